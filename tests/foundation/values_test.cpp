/*
 * Checks the number and date helpers used by the loaders and exports. FORMATTADECIMALI is compared
 * with fixed cases, with a text read back through Val, and with two other ways of getting its
 * result: detail::formattadecimali_text, which writes the text, and rounded_as_text, which rounds
 * from the digits. Both comparisons run over a generated set of amounts, bit for bit or character
 * for character, and an error must occur on both sides or on neither. NUMEROESTESO, TESTOINTERO,
 * TRONCAINTERO and ANNOBISESTILE have their own case tables.
 */
#include "foundation/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/basic.h"
#include "foundation/errors.h"

namespace mbc {
namespace {

// The cases show how halves and signs are handled. Halves round away from zero. A negative value
// below 1 in magnitude loses its leading zero ("-.13"), while a positive one keeps it. A count of
// 0 decimals prints two.
TEST(FormattaDecimali, RoundsHalfAwayAndPadsTheDecimals) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {1234.5, 2, "1234.50"},
      {0.125, 2, "0.13"},
      {-0.125, 2, "-.13"},
      {2.5, 1, "2.5"},
      {0, 2, "0.00"},
      {-7, 2, "-7.00"},
      {-1234.567, 2, "-1234.57"},
      {1234.565, 2, "1234.57"},
      {1.005, 2, "1.01"},
      {99.995, 2, "100.00"},
      {-0.999, 2, "-1.00"},
      {0.004, 2, "0.00"},
      {-0.004, 2, "-.00"},
      {12.5, 5, "12.50000"},
      {0.123456, 4, "0.1235"},
      {123456789.123, 2, "123456789.12"},
      {1e-7, 5, "0.00000"},
      {0.5, 0, "0.50"},
      {1e16, 2, "10000000000000000.00"},
      {-1.5e16, 2, "-15000000000000000.00"},
      {1.23456789012345e20, 3, "123456789012345000000.000"},
  };
  for (const Case& c : cases) {
    // Each case runs twice: once with an int literal, and once with an int16_t variable that goes
    // to the overload taking the count by reference.
    EXPECT_EQ(FORMATTADECIMALI(c.value, c.decimals), c.expected)
        << "FORMATTADECIMALI(" << c.value << ", " << c.decimals << ")";
    std::int16_t decimals = static_cast<std::int16_t>(c.decimals);
    EXPECT_EQ(FORMATTADECIMALI(c.value, decimals), c.expected)
        << "FORMATTADECIMALI(" << c.value << ", " << c.decimals << ") by reference";
  }
}

// The by-reference overload writes 2 back into a count of 0 and leaves any other count as it was.
TEST(FormattaDecimali, ZeroDecimalsBecomeTwoForTheCaller) {
  std::int16_t decimals = 0;
  EXPECT_EQ(FORMATTADECIMALI(7, decimals), "7.00");
  EXPECT_EQ(decimals, 2);

  std::int16_t five = 5;
  EXPECT_EQ(FORMATTADECIMALI(7, five), "7.00000");
  EXPECT_EQ(five, 5);
}

// A negative count raises kErrInvalidCall and produces no text.
TEST(FormattaDecimali, NegativeDecimalsAreAnInvalidCall) {
  try {
    FORMATTADECIMALI(1.0, -1);
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrInvalidCall);
  }
}

// Whatever the magnitude, the text carries exactly the requested decimals and reads
// back as the rounded value.
TEST(FormattaDecimali, TextReadsBackAsTheValue) {
  // 0.00049 and 0.0005 sit on either side of the rounding half at two decimals. The large values
  // go past where doubles still hold whole cents.
  const double values[] = {0.01,       0.1,  1,    12.34,  999.999, 123456.78, 1e9 + 0.5,
                           3.14159e12, 1e14, 5e15, 2.5e17, 0.00049, 0.0005};
  for (const double v : values) {
    for (const double signed_v : {v, -v}) {
      const std::string text = FORMATTADECIMALI(signed_v, 2);
      const auto point = text.find('.');
      ASSERT_NE(point, std::string::npos) << text;
      EXPECT_EQ(text.size() - point - 1, 2u) << text;
      EXPECT_EQ(text.find('E'), std::string::npos) << text;
      const double back = Val(text);
      // The tolerance is half a cent. Above that, it is a relative bound, because for values such
      // as 2.5e17 adjacent doubles are far more than a cent apart.
      EXPECT_NEAR(back, signed_v, std::max(0.005, std::abs(signed_v) * 1e-14))
          << text << " for " << signed_v;
    }
  }
}

// Amounts as the loaders meet them, their products and thirds, tiny and huge values,
// the edges of the plain text (1E-4, 1E15) and of the rounding half.
std::vector<double> amounts_to_check() {
  // The fixed seed makes the generated amounts the same on every run, so any failure can be
  // repeated.
  std::mt19937_64 random(20261213);
  std::vector<double> values = {0.0,
                                -0.0,
                                0.005,
                                -0.005,
                                0.0049999999,
                                1e-20,
                                5e-6,
                                1e14,
                                9.99999999999999e14,
                                1e15,
                                1e300,
                                -1e300,
                                123456789.125,
                                0.0001,
                                0.00009999999999,
                                0.000095,
                                -0.00015,
                                0.5,
                                -0.5,
                                0.045,
                                -0.045,
                                2.675,
                                1.005,
                                999999999999999.4,
                                99999999999999.99,
                                12.5,
                                -7.0};
  for (int n = 0; n < 6000; ++n) {
    // The remainder minus 1e10 gives a whole number in [-1e10, 1e10). Divided by 100, it becomes
    // an amount of up to about ±1e8 with two decimals.
    const double cents =
        static_cast<double>(static_cast<std::int64_t>(random() % 20000000000) - 10000000000) / 100;
    // This gives a rate from 0 to 99.99999 with five decimals. Multiplying by it produces amounts
    // with many more digits than cents.
    const double rate = static_cast<double>(random() % 10000000) / 100000;
    values.push_back(cents);
    values.push_back(cents * rate);
    values.push_back(cents / 3);
    // This is an integer below 1e6 scaled by 2 to a power between 0 and -59. The results are exact
    // binary fractions, some of them very small.
    values.push_back(
        std::ldexp(static_cast<double>(random() % 1000000), -static_cast<int>(random() % 60)));
  }
  return values;
}

// The loaders round amounts from their digits instead of writing and reading the text:
// bit for bit the same as the text, for every count of decimals; the same error where
// the text gives one.
TEST(FormattaDecimali, RoundingFromTheDigitsAgreesWithTheText) {
  // Both lambdas map an error to the same sentinel. The sentinel is exactly representable, so
  // matching errors still compare equal bit for bit.
  auto text_way = [](double v, int d) {
    try {
      return Val(detail::formattadecimali_text(v, d));
    } catch (const RunTimeError&) {
      return -7777.25;
    }
  };
  auto digits_way = [](double v, int d) {
    try {
      return rounded_as_text(v, d);
    } catch (const RunTimeError&) {
      return -7777.25;
    }
  };
  for (const double v : amounts_to_check()) {
    // A count of -1 is included so that the invalid-call error is compared as well.
    for (int d = -1; d <= 10; ++d) {
      const double a = text_way(v, d);
      const double b = digits_way(v, d);
      // memcmp tells -0.0 from 0.0, which an equality test on doubles would not.
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << v << " with " << d << " decimals";
    }
  }
}

// The amount text is written from the digits directly: character for character what
// CStr and NUMEROESTESO give ("-.50" included), the same error where they give one.
TEST(FormattaDecimali, WrittenFromTheDigitsAsTheTextWritesIt) {
  // A thrown error becomes the text "error N", so a throw on one side and a string on the other
  // count as a mismatch.
  auto text_of = [](auto&& way, double v, int d) {
    try {
      return way(v, d);
    } catch (const RunTimeError& e) {
      return "error " + std::to_string(e.number());
    }
  };
  const auto direct = [](double v, int d) { return FORMATTADECIMALI(v, d); };
  const auto through_text = [](double v, int d) { return detail::formattadecimali_text(v, d); };
  for (const double v : amounts_to_check()) {
    for (int d = -1; d <= 16; ++d) {
      ASSERT_EQ(text_of(direct, v, d), text_of(through_text, v, d))
          << v << " with " << d << " decimals";
    }
  }
  EXPECT_EQ(FORMATTADECIMALI(-0.5, 2), "-.50");
  EXPECT_EQ(FORMATTADECIMALI(0.5, 2), "0.50");
  EXPECT_EQ(FORMATTADECIMALI(2.675, 2), "2.68");
}

// NUMEROESTESO rewrites the text in place. The mantissa's point moves by the exponent, with zeros
// added as needed, and "1.5E+1" ends as "15" with no trailing point. Small values get a leading
// point with no zero. Text that is not a complete exponent form, including "1E+999", is left as it
// is.
TEST(NumeroEsteso, RewritesExponentFormAsPlainDigits) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"1E+16", "10000000000000000"},
      {"1.5E+16", "15000000000000000"},
      {"-1.23456789012345E+20", "-123456789012345000000"},
      {"1.25E+1", "12.5"},
      {"1.5E+1", "15"},
      {"1E-05", ".00001"},
      {"-2.5E-07", "-.00000025"},
      {"1.23456789012345E-05", ".0000123456789012345"},
      {" 1E+16", " 10000000000000000"},
      {"1234.5", "1234.5"},
      {"-.25", "-.25"},
      {"", ""},
      {"abc", "abc"},
      {"1E+", "1E+"},
      {"1E+1x", "1E+1x"},
      {"1E+999", "1E+999"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    NUMEROESTESO(text);
    EXPECT_EQ(text, c.expected) << "NUMEROESTESO(\"" << c.text << "\")";
  }
}

// CStr gives the text the runtime writes for each value. The rewrite must drop the exponent and
// still read back to the same value, even for 4.9e-324.
TEST(NumeroEsteso, KeepsTheValueOfEveryRunTimeText) {
  const double values[] = {1e15, 1.5e16,  -9.87654321e18, 1.5e300,
                           1e-5, -3.2e-9, 4.9e-324,       123456789012345678.0};
  for (const double v : values) {
    const std::string original = CStr(v);
    std::string text = original;
    NUMEROESTESO(text);
    EXPECT_EQ(text.find('E'), std::string::npos) << original;
    EXPECT_EQ(Val(text), Val(original)) << original << " -> " << text;
  }
}

// The cases show a cut toward zero, except that a value just short of a whole number goes to it:
// 0.95 gives 1 and -1.95 gives -2, while 0.85 gives 0. A result of zero prints without a sign, as
// -0.05 shows.
TEST(TestoIntero, AbsorbsTheRepresentationError) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {0.95, "1"},
      {0.85, "0"},
      {11.9999999, "12"},
      {-3.00000001, "-3"},
      {2.5, "2"},
      {-2.5, "-2"},
      {0, "0"},
      {-0.05, "0"},
      {123456, "123456"},
      {-1.95, "-2"},
      {1e16, "10000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TESTOINTERO(c.value), c.expected) << "TESTOINTERO(" << c.value << ")";
  }
}

// The tolerance here is far smaller than in TESTOINTERO: 0.9999995 becomes 1, while -1.5 is still
// cut to -1.
TEST(TroncaIntero, CutsTowardZeroAfterTheTolerance) {
  struct Case {
    double value;
    double expected;
  };
  const Case cases[] = {
      {2.9999999, 3}, {-1.5, -1}, {2.5, 2},         {0.9999995, 1}, {-0.0000005, 0},
      {7, 7},         {-7, -7},   {-2.9999999, -3}, {0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TRONCAINTERO(c.value), c.expected) << "TRONCAINTERO(" << c.value << ")";
  }
}

// Years divisible by 4 are leap years, except centuries, which are leap years only when divisible
// by 400.
TEST(AnnoBisestile, GregorianRule) {
  EXPECT_FALSE(ANNOBISESTILE(1900));
  EXPECT_TRUE(ANNOBISESTILE(2000));
  EXPECT_TRUE(ANNOBISESTILE(2024));
  EXPECT_FALSE(ANNOBISESTILE(2023));
  EXPECT_FALSE(ANNOBISESTILE(2100));
  EXPECT_TRUE(ANNOBISESTILE(2400));
}

}  // namespace
}  // namespace mbc
