/*
 * Tests the run-time's number and text routines: reading numbers from text (Val), writing them
 * (CStr, Str), rounding conversions, trimming and substrings, number masks (Format), calendar
 * helpers, and independence from the process locale. Several tests check a fast path against a
 * reference over many texts: Val against detail::val_without_shortcut, CStr against the C
 * library's "%.15g", and FormatNumberText against Format(Val(text)). The random tests use fixed
 * seeds, so every run checks the same inputs and a failure can be repeated. Errors are checked
 * through the number carried by RunTimeError.
 */
#include "foundation/basic.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>

#include "support/scoped_locale.h"

namespace mbc {
namespace {

// Runs f and returns the number of the RunTimeError it throws, or 0 when it throws none; any other
// exception passes through. A result of 0 therefore means success, so two calls that both succeed
// compare equal.
template <typename F>
int error_number_of(F&& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(Val, ReadsTheLeadingNumberAsTheRunTimeDoes) {
  struct Case {
    const char* text;
    double expected;
  };
  // Blanks, tabs and newlines are skipped anywhere inside the number ("\t7\n8" gives 78, "1 e 2"
  // gives 100). D works as an exponent letter like E, and an unfinished exponent is ignored ("1E+"
  // gives 1). A comma or CR ends the number, and an underflow such as "1E-400" gives 0 rather than
  // an error.
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {" 1 2 3", 123},
      {"\t7\n8", 78},
      {"12abc", 12},
      {"-1.5", -1.5},
      {"+2", 2},
      {"- 5", -5},
      {"  -  .25", -0.25},
      {"--5", 0},
      {".5", 0.5},
      {"1.2.3", 1.2},
      {"1,5", 1},
      {"0000012", 12},
      {"1E3", 1000},
      {"1e-2", 0.01},
      {"1D2", 100},
      {"2d+1", 20},
      {"1 e 2", 100},
      {"1E", 1},
      {"1E+", 1},
      {"1Ex", 1},
      {"1.5E+16", 1.5e16},
      {"12\r3", 12},
      {"0.005", 0.005},
      {"1E-400", 0},
      {"00000000000000000000000000000001", 1},
      {"-000123.4500", -123.45},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Val(c.text), c.expected) << "Val(\"" << c.text << "\")";
  }
}

// The common field is read by a shortcut: on texts of the characters that matter (digits,
// blanks, points, signs, exponents) it must give what the whole reading gives, bit for
// bit (a negative zero would print "-0").
TEST(Val, ShortcutAgreesWithTheWholeReading) {
  // The fixed seed makes all 200000 texts the same on every run.
  std::mt19937 random(20261213);
  // Zeros and blanks appear more than once, so they come up more often than the other characters.
  const std::string alphabet = "0123456789000000  ..-+E\t";
  for (int n = 0; n < 200000; ++n) {
    std::string text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    // Every third text is replaced by an archive-like field, e.g. " -12345.67 ", with zero to two
    // blanks on each side.
    if (n % 3 == 0) {
      // Mostly a field as the archives hold it: digits, perhaps a point and a sign.
      text = std::to_string(random() % 100000000) + "." + std::to_string(random() % 1000);
      if (n % 2 == 0) text = "-" + text;
      text = std::string(random() % 3, ' ') + text + std::string(random() % 3, ' ');
    }
    // An error on either side becomes the same sentinel value, so the two readings must fail
    // together.
    double fast = 0;
    double whole = 0;
    try {
      fast = Val(text);
    } catch (const RunTimeError&) {
      fast = -1234.5;
    }
    try {
      whole = detail::val_without_shortcut(text);
    } catch (const RunTimeError&) {
      whole = -1234.5;
    }
    // Bit patterns are compared rather than values, because == treats -0.0 and 0.0 as equal.
    ASSERT_EQ(std::memcmp(&fast, &whole, sizeof fast), 0) << "Val(\"" << text << "\")";
  }
}

TEST(Val, OverflowIsARunTimeError) {
  EXPECT_EQ(error_number_of([] { Val("1E400"); }), kErrOverflow);
  // About -1.23E+309, beyond the largest double, so the negative side overflows too.
  EXPECT_EQ(error_number_of([] { Val("-123456789E301"); }), kErrOverflow);
}

TEST(CStr, WritesNumbersAsTheRunTime) {
  struct Case {
    double value;
    const char* expected;
  };
  // CStr writes at most 15 significant digits and drops the zero before the point. It switches to
  // E notation from 1E+15 up and below .0001, with at least two exponent digits. 0.1+0.2 writes
  // ".3" because of the 15-digit rounding, and 999999999999999.9 rounds to 16 digits, so it takes
  // the E form.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-7, "-7"},
      {100, "100"},
      {0.25, ".25"},
      {-0.25, "-.25"},
      {1234.5, "1234.5"},
      {0.1 + 0.2, ".3"},
      {1.0 / 3.0, ".333333333333333"},
      {2.0 / 3.0, ".666666666666667"},
      {-2.0 / 3.0, "-.666666666666667"},
      {123456789012345.6, "123456789012346"},
      {999999999999999, "999999999999999"},
      {999999999999999.9, "1E+15"},
      {1e15, "1E+15"},
      {1.5e16, "1.5E+16"},
      {-1.23456789012345e20, "-1.23456789012345E+20"},
      {1e100, "1E+100"},
      {0.0001, ".0001"},
      {0.00012345, ".00012345"},
      {0.00001, "1E-05"},
      {-1.5e-7, "-1.5E-07"},
      {1.005, "1.005"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CStr(c.value), c.expected) << "CStr(" << c.expected << ")";
  }
}

// Amount-like values (whole units, cents, cents plus a rounding half, up to nine
// decimals) against the C library's correctly rounded 15 significant digits.
TEST(CStr, AmountsKeepTheirFifteenSignificantDigits) {
  std::mt19937_64 random(20261212);
  // Reference text: "%.15g" with the zero before the point removed, also after a minus sign, and
  // the exponent letter in capitals; e.g. -0.5 gives "-0.5", then "-.5".
  auto expected = [](double v) {
    std::array<char, 64> buf{};
    std::snprintf(buf.data(), buf.size(), "%.15g", v);
    std::string t = buf.data();
    if (t.rfind("0.", 0) == 0) t.erase(0, 1);
    if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
    for (char& c : t) c = c == 'e' ? 'E' : c;
    return t;
  };
  // i % 7 cycles through all seven scales.
  const double scales[] = {1, 10, 100, 1000, 10000, 1e6, 1e9};
  for (int i = 0; i < 20000; ++i) {
    const double scale = scales[i % 7];
    // Up to 15 digits, most of them short as amounts are.
    const auto digits = static_cast<int>(random() % 15) + 1;
    // k is uniform below 10^digits; 10^15 fits in the unsigned 64-bit modulus.
    const auto k = static_cast<double>(random() % static_cast<std::uint64_t>(std::pow(10, digits)));
    // The double just below a cents tie, together with its own predecessor, probes values where
    // the 15th digit decides the rounding.
    const double near_half = std::nextafter(k / 100 + 0.005, 0.0);
    for (double v :
         {k / scale, -k / scale, k / 100 + 0.005, k / scale * 3, k / scale * 1.1, near_half,
          std::nextafter(near_half, 0.0), k / 1000 + 0.0005, k / 1e6 + 5e-7, 5e-6}) {
      // A zero is skipped because the C library writes "-0" for a negative zero, while CStr writes
      // "0".
      if (v == 0) continue;  // "-0" from the C library
      ASSERT_EQ(CStr(v), expected(v)) << "k=" << k << " scale=" << scale;
    }
  }
}

// A blank takes the place of the sign for zero and for positive values.
TEST(CStr, StrAddsTheBlankOfNonNegativeValues) {
  EXPECT_EQ(Str(5), " 5");
  EXPECT_EQ(Str(0), " 0");
  EXPECT_EQ(Str(0.25), " .25");
  EXPECT_EQ(Str(-5), "-5");
  EXPECT_EQ(Str(-0.25), "-.25");
}

TEST(CStr, NonFiniteValuesOverflow) {
  EXPECT_EQ(error_number_of([] { CStr(std::numeric_limits<double>::infinity()); }), kErrOverflow);
  EXPECT_EQ(error_number_of([] { CStr(std::nan("")); }), kErrOverflow);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    double expected;
  };
  // Halves go to the even neighbour on both signs, so -0.5 gives a negative zero. 4503599627370497
  // is 2^52+1: doubles of that size hold no fraction, so the value must come back unchanged.
  const Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {1.5, 2},
      {-0.5, -0.0},
      {2.4999, 2},
      {2.5001, 3},
      {-2.5001, -3},
      {7, 7},
      {1e300, 1e300},
      {4503599627370497.0, 4503599627370497.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_half_even(c.value), c.expected) << "round_half_even(" << c.value << ")";
  }
}

TEST(Rounding, CIntAndCLngRoundHalfEvenWithinRange) {
  struct Case {
    double value;
    int expected;
  };
  // CInt's range is -32768..32767. -32768.5 goes to the even -32768 and stays in range, while
  // 32767.5 would go to 32768 and overflow (see the overflow test).
  const Case int_cases[] = {
      {2.5, 2},         {3.5, 4},         {-2.5, -2},         {-3.5, -4},
      {32767.4, 32767}, {-32768, -32768}, {-32768.5, -32768}, {0.4999999, 0},
  };
  for (const Case& c : int_cases) {
    EXPECT_EQ(CInt(c.value), c.expected) << "CInt(" << c.value << ")";
  }
  // CLng uses the 32-bit range; the lowest value is written as -2147483647 - 1 because 2147483648
  // does not fit an int literal.
  EXPECT_EQ(CLng(2147483647.4), 2147483647);
  EXPECT_EQ(CLng(-2147483648.5), -2147483647 - 1);
  EXPECT_EQ(CLng(1000.5), 1000);
  EXPECT_EQ(CLng(1001.5), 1002);
}

TEST(Rounding, CIntAndCLngOverflow) {
  // NaN overflows like the out-of-range values.
  const double int_out[] = {32767.5, 32768, -32768.6, -32769, 1e300, std::nan("")};
  for (const double v : int_out) {
    EXPECT_EQ(error_number_of([v] { CInt(v); }), kErrOverflow) << "CInt(" << v << ")";
  }
  const double long_out[] = {2147483647.5, -2147483649.0, std::nan("")};
  for (const double v : long_out) {
    EXPECT_EQ(error_number_of([v] { CLng(v); }), kErrOverflow) << "CLng(" << v << ")";
  }
}

// Int floors and Fix truncates toward zero; the two differ only on negative values with a
// fraction.
TEST(Rounding, IntFloorsAndFixTruncates) {
  EXPECT_EQ(Int(1.5), 1);
  EXPECT_EQ(Int(-1.5), -2);
  EXPECT_EQ(Int(-2), -2);
  EXPECT_EQ(Fix(1.5), 1);
  EXPECT_EQ(Fix(-1.5), -1);
  EXPECT_EQ(Fix(-2), -2);
}

// Only spaces are removed: a tab stays.
TEST(Text, TrimsOnlyBlanks) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(LTrim("  a b  "), "a b  ");
  EXPECT_EQ(RTrim("  a b  "), "  a b");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("    "), "");
  EXPECT_EQ(LTrim(""), "");
  EXPECT_EQ(RTrim(" "), "");
}

// Mid counts from 1. A length past the end is clipped, and a start past the end gives an empty
// text.
TEST(Text, MidLeftRightStayInBounds) {
  EXPECT_EQ(Mid("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(Mid("ABCDEF", 2), "BCDEF");
  EXPECT_EQ(Mid("ABC", 2, 10), "BC");
  EXPECT_EQ(Mid("ABC", 3, 1), "C");
  EXPECT_EQ(Mid("ABC", 4), "");
  EXPECT_EQ(Mid("ABC", 100, 5), "");
  EXPECT_EQ(Mid("ABC", 1, 0), "");
  EXPECT_EQ(Mid("", 1, 3), "");
  EXPECT_EQ(Left("ABC", 2), "AB");
  EXPECT_EQ(Left("ABC", 5), "ABC");
  EXPECT_EQ(Left("ABC", 0), "");
  EXPECT_EQ(Right("ABC", 2), "BC");
  EXPECT_EQ(Right("ABC", 5), "ABC");
  EXPECT_EQ(Right("ABC", 0), "");
  EXPECT_EQ(Space(3), "   ");
  EXPECT_EQ(Space(0), "");
}

// A start below 1 and any negative count are refused with an invalid-call error.
TEST(Text, InvalidArgumentsAreInvalidCalls) {
  EXPECT_EQ(error_number_of([] { Mid("ABC", 0); }), kErrInvalidCall);
  EXPECT_EQ(error_number_of([] { Mid("ABC", -3, 2); }), kErrInvalidCall);
  EXPECT_EQ(error_number_of([] { Left("ABC", -1); }), kErrInvalidCall);
  EXPECT_EQ(error_number_of([] { Right("ABC", -1); }), kErrInvalidCall);
  EXPECT_EQ(error_number_of([] { Space(-1); }), kErrInvalidCall);
}

TEST(FormatMask, WritesNumbersWithTheMask) {
  struct Case {
    double value;
    const char* mask;
    const char* expected;
  };
  // '0' forces a digit, '#' makes one optional, and the integer part grows past the mask. Rounding
  // follows the written decimal value, so 2.675 and 1.005, stored slightly below, still round up.
  // -0.004 rounds to zero and loses its sign. Past 15 significant digits, zeros follow. "#" of 0
  // gives an empty text, and "0.##" of 5 keeps the point.
  const Case cases[] = {
      {1234.5, "#########0.#0", "1234.50"},
      {0, "#########0.#0", "0.00"},
      {0.5, "#########0.#0", "0.50"},
      {-1234.5, "#####0.#0", "-1234.50"},
      {-0.5, "#####0.#0", "-0.50"},
      {1234567, "#####0.#0", "1234567.00"},
      {0.125, "0.#0", "0.13"},
      {-0.125, "0.#0", "-0.13"},
      {2.675, "0.#0", "2.68"},
      {1.005, "0.#0", "1.01"},
      {9.995, "0.#0", "10.00"},
      {99.999, "###########0.#0", "100.00"},
      {0.0000001, "0.#0", "0.00"},
      {-0.004, "0.#0", "0.00"},
      {-0.005, "0.#0", "-0.01"},
      {12.5, "#########0.####0", "12.50000"},
      {1234.5, "#########0.####0", "1234.50000"},
      {0.123456, "#########0.####0", "0.12346"},
      {12.5, "#########0.###0", "12.5000"},
      {0.123456, "0.###0", "0.1235"},
      {0.00005, "0.###0", "0.0001"},
      {1e20, "0.#0", "100000000000000000000.00"},
      {123456789012345678.0, "0", "123456789012346000"},
      {5, "000", "005"},
      {1234, "000", "1234"},
      {0, "000", "000"},
      {7.5, "00", "08"},
      {2.5, "00", "03"},
      {-2.5, "00", "-03"},
      {12, "0000000000", "0000000012"},
      {0.5, "#.00", ".50"},
      {0, "#", ""},
      {5, "0.##", "5."},
      {5.1, "0.##", "5.1"},
      {5.125, "0.##", "5.13"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.value, c.mask), c.expected)
        << "Format(" << c.value << ", \"" << c.mask << "\")";
  }
}

TEST(FormatMask, OtherMaskCharactersAreRefused) {
  // A thousands comma and a second point are both outside the mask characters.
  EXPECT_EQ(error_number_of([] { Format(1, "#,##0.00"); }), kErrInvalidCall);
  EXPECT_EQ(error_number_of([] { Format(1, "0.0.0"); }), kErrInvalidCall);
}

TEST(Calendar, WeekdayOfKnownDates) {
  struct Case {
    int day, month, year, expected;
  };
  // Weekdays count 1 for Sunday to 7 for Saturday; 31 Dec 2023 was a Sunday. 1900 is not leap,
  // 2000 is, and the 1582 and 1776 dates test the Gregorian calendar before 1900.
  const Case cases[] = {
      {1, 1, 2000, 7},  {29, 2, 2000, 3},  {1, 3, 2000, 4}, {1, 1, 1900, 2},
      {28, 2, 1900, 4}, {1, 3, 1900, 5},   {4, 7, 1776, 5}, {31, 12, 2023, 1},
      {1, 3, 2024, 6},  {15, 10, 1582, 6}, {1, 1, 2001, 2}, {31, 12, 1999, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Weekday(c.day, c.month, c.year), c.expected)
        << c.day << "/" << c.month << "/" << c.year;
  }
}

// Walks every day from 1 Jan 1600 to 31 Dec 2400: the weekday must advance by one
// each day, and the month lengths must add up to the Gregorian year.
TEST(Calendar, WeekdaysAndMonthLengthsAreConsistent) {
  // Starts from the computed weekday and advances it by one each day; % 7 + 1 wraps 7 back to 1.
  int expected = Weekday(1, 1, 1600);
  for (int year = 1600; year <= 2400; ++year) {
    int year_days = 0;
    for (int month = 1; month <= 12; ++month) {
      const int days = days_in_month(month, year);
      year_days += days;
      for (int day = 1; day <= days; ++day) {
        ASSERT_EQ(Weekday(day, month, year), expected) << day << "/" << month << "/" << year;
        expected = expected % 7 + 1;
      }
    }
    // Gregorian rule: every fourth year, except centuries not divisible by 400.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    ASSERT_EQ(year_days, leap ? 366 : 365) << year;
  }
}

TEST(Calendar, DaysInMonth) {
  EXPECT_EQ(days_in_month(2, 1900), 28);
  EXPECT_EQ(days_in_month(2, 2000), 29);
  EXPECT_EQ(days_in_month(2, 2023), 28);
  EXPECT_EQ(days_in_month(2, 2024), 29);
  EXPECT_EQ(days_in_month(4, 2024), 30);
  EXPECT_EQ(days_in_month(12, 2024), 31);
  // Month 13 and month 0 are both invalid calls.
  EXPECT_EQ(error_number_of([] { days_in_month(13, 2024); }), kErrInvalidCall);
  EXPECT_EQ(error_number_of([] { Weekday(1, 0, 2024); }), kErrInvalidCall);
}

// A text laid out without going through its value must read as Format(Val(text)) does:
// the texts the fast way takes (plain decimals) and those it leaves (blanks, more
// decimals than the mask, more than 15 digits, signs alone), on the masks the rows use.
TEST(FormatMask, TextLaidOutAsItsValueWouldBe) {
  // The last two masks hold more digits than a double's 15 significant ones.
  const std::array<std::string_view, 9> masks = {"#########0.#0",
                                                 "#########0.###0",
                                                 "#########0.####0",
                                                 "0000000000",
                                                 "#0.00#",
                                                 "#.##",
                                                 "###",
                                                 "0000000000000000.0000000000000000",
                                                 "00000000000000000.00000000000000000"};
  // Texts at the edges: signed zeros, bare points and signs, surrounding blanks, an exponent, a
  // comma, and values at and past 15 digits.
  const std::array<std::string, 24> fixed = {"0",
                                             "-0",
                                             "+0",
                                             "0.0",
                                             "-0.00",
                                             ".5",
                                             "5.",
                                             "-.05",
                                             "007.50",
                                             "12.345",
                                             "1e3",
                                             " 12.5",
                                             "12.5 ",
                                             "-",
                                             ".",
                                             "",
                                             "1.2.3",
                                             "+12.3",
                                             "99.995",
                                             "123456789012345",
                                             "1234567890123456",
                                             "0.000000000000001",
                                             "-999999999999.99",
                                             "12,5"};
  std::mt19937 random(20261213);
  // The sign is chosen from four cases: none (twice), '-' or '+'. Up to 17 whole digits follow,
  // with a first digit of 0-2 so leading zeros occur. Two texts in three get a point with zero to
  // six decimals.
  auto some_text = [&] {
    std::string t;
    const int sign = static_cast<int>(random() % 4);
    if (sign == 1) t += '-';
    if (sign == 2) t += '+';
    const int whole = static_cast<int>(random() % 18);
    for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + random() % (k == 0 ? 3 : 10));
    if (random() % 3 != 0) {
      t += '.';
      const int decimals = static_cast<int>(random() % 7);
      for (int k = 0; k < decimals; ++k) t += static_cast<char>('0' + random() % 10);
    }
    return t;
  };
  for (const std::string_view mask : masks) {
    // The mask is parsed once and reused by FormatNumberText for every text.
    const NumberMask m(mask);
    auto check = [&](const std::string& t) {
      std::string expected;
      std::string got;
      // Both the error number and the text must match; when both calls throw, both strings stay
      // empty.
      const int expected_error = error_number_of([&] { expected = Format(Val(t), mask); });
      const int got_error = error_number_of([&] { got = FormatNumberText(t, m); });
      EXPECT_EQ(got_error, expected_error) << '"' << t << "\" with " << mask;
      EXPECT_EQ(got, expected) << '"' << t << "\" with " << mask;
    };
    for (const auto& t : fixed) check(t);
    for (int k = 0; k < 20000; ++k) check(some_text());
  }
}

// The number routines must give the same text whatever locale the process runs in.
void expect_locale_free() {
  EXPECT_EQ(CStr(1234.5), "1234.5");
  EXPECT_EQ(Str(-0.25), "-.25");
  EXPECT_EQ(CStr(1.5e16), "1.5E+16");
  EXPECT_EQ(Val("1234.5"), 1234.5);
  EXPECT_EQ(Val("1234,5"), 1234);
  EXPECT_EQ(Format(1234.5, "#########0.#0"), "1234.50");
  EXPECT_EQ(Format(1234567.891, "#####0.#0"), "1234567.89");
}

TEST(Locale, CommaDecimalCLocaleChangesNothing) {
  // Installs the comma-decimal C locale for this scope and stops the test if the system lacks it.
  test::ScopedLocale comma(test::kCommaDecimalLocale);
  ASSERT_TRUE(comma.installed()) << test::kCommaDecimalLocale
                                 << " is missing: scripts/setup.sh generates it";
  expect_locale_free();
}

// Comma decimal point, dot thousands separator, groups of three: a stream under this locale would
// write 1234.5 as "1.234,5".
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(Locale, CommaDecimalGlobalLocaleChangesNothing) {
  // std::locale::global returns the previous locale. It is restored afterwards; the EXPECT checks
  // do not return early, so the restore always runs.
  const std::locale saved =
      std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  expect_locale_free();
  std::locale::global(saved);
}

}  // namespace
}  // namespace mbc
