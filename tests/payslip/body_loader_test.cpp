/*
 * Tests the payslip body loader and the body ordering. Each item case runs in a fresh BodyFixture:
 * the case's formula is written to the archive, its pay item goes into the employee record, the
 * body is loaded and BodyFixture::lines() is compared with the expected columns. Further tests
 * cover the end codes of the item list, repeated codes, summary mode, a missing archive,
 * FlagConguaglio and the military service dates. ordina_righe_corpo is checked against a reference
 * exchange sort on random bodies.
 */
#include "payslip/body_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "payslip/body_fixture.h"

namespace mbc {
namespace {

using test::FormulaSpec;
using test::PayItem;

// The key of a pay item's line: code, blank, the description in 18 characters.
std::string key(const char* code, std::string description) {
  // resize pads or cuts the description to 18 characters, so "PAGA BASE" gets nine blanks and the
  // key "001 PAGA BASE         " is 22 characters long.
  description.resize(18, ' ');
  return std::string(code) + " " + description;
}

// Every other field keeps FormulaSpec's default value; the cases below change them one at a time
// through with().
FormulaSpec formula(int code, const char* description, int z011, int z012) {
  FormulaSpec f;
  f.code = code;
  f.description = description;
  f.Z011 = z011;
  f.Z012 = z012;
  return f;
}

// One pay item of formula 1 on an individual payslip: the columns its formula puts it
// in, or no line at all.
struct ItemCase {
  const char* what;
  FormulaSpec formula;
  PayItem item;
  const char* line;  // as BodyFixture::lines() shows it after the key; nullptr: no line
};

// The spec is taken by value and one int member is set through a pointer-to-member, so calls can
// nest to change several fields of kEarned while the constants stay as they are.
FormulaSpec with(FormulaSpec f, int FormulaSpec::*field, int value) {
  f.*field = value;
  return f;
}

// The two specs differ only in Z011; the cases show that Z011 1 moves the product to the
// Trattenute column.
const FormulaSpec kEarned = formula(1, "PAGA BASE", 0, 1);
const FormulaSpec kWithheld = formula(1, "PAGA BASE", 1, 1);

// A PayItem here is {code, quantity, rate}. For example, 168 × 9.5 = 1596 goes to Competenze, and
// 2100 × 0.0919 = 192.99 goes to Trattenute. 3 × 0.33335 = 1.00005 rounds to 1. A date of 1032017
// is padded to 01032017, and 10320.17 becomes 1032017 after being multiplied by 100.
const ItemCase kItemCases[] = {
    {"earned, quantity and rate", kEarned, {1, 168, 9.5}, "||168|9.5|1596||"},
    {"withheld, quantity and rate", kWithheld, {1, 2100, 0.0919}, "||2100|0.0919||192.99|"},
    {"earned, amount only", with(kEarned, &FormulaSpec::Z012, 0), {1, 1, 10.33}, "||||10.33||"},
    {"withheld, amount only", with(kWithheld, &FormulaSpec::Z012, 0), {1, 2, 5}, "|||||10|"},
    {"any column type but 0 withholds an amount-only item",
     with(with(kEarned, &FormulaSpec::Z011, 3), &FormulaSpec::Z012, 0),
     {1, 2, 5},
     "|||||10|"},
    {"only type 1 withholds an item with quantity and rate",
     with(kEarned, &FormulaSpec::Z011, 3),
     {1, 2, 5},
     "||2|5|10||"},
    {"the Importo column", with(kEarned, &FormulaSpec::Z011, 2), {1, 3, 45.6}, "|136.8|3|45.6|||"},
    {"amount shown alone", with(kEarned, &FormulaSpec::Z046, 1), {1, 2, 10}, "||||20||"},
    {"amount shown alone, amount 0", with(kEarned, &FormulaSpec::Z046, 1), {1, 2, 0}, nullptr},
    {"quantity shown alone", with(kEarned, &FormulaSpec::Z046, 2), {1, 8, 10.5}, "||8||||"},
    {"quantity shown alone, quantity 0",
     with(kEarned, &FormulaSpec::Z046, 2),
     {1, 0, 10.5},
     nullptr},
    {"rate shown alone", with(kEarned, &FormulaSpec::Z046, 3), {1, 0, 1.25}, "|||1.25|||"},
    {"rate shown alone, rate 0", with(kEarned, &FormulaSpec::Z046, 3), {1, 4, 0}, nullptr},
    {"all three, amount 0", kEarned, {1, 4, 0}, nullptr},
    {"the amount is rounded to cents", kEarned, {1, 3, 0.33335}, "||3|0.33335|1||"},
    {"never printed (99)", with(kEarned, &FormulaSpec::Z049, 99), {1, 1, 1}, nullptr},
    {"individual payslips only", with(kEarned, &FormulaSpec::Z015, 1), {1, 1, 1}, "||1|1|1||"},
    {"summaries only", with(kEarned, &FormulaSpec::Z015, 2), {1, 1, 1}, nullptr},
    {"never shown (3)", with(kEarned, &FormulaSpec::Z015, 3), {1, 1, 1}, nullptr},
    {"date item, seven digits",
     with(kEarned, &FormulaSpec::Z016, 7),
     {1, 1032017, 1},
     "||||||01032017"},
    {"date item, eight digits",
     with(kEarned, &FormulaSpec::Z016, 7),
     {1, 15032024, 1},
     "||||||15032024"},
    {"date item with decimals, times 100",
     with(kEarned, &FormulaSpec::Z016, 7),
     {1, 10320.17, 1},
     "||||||01032017"},
};

TEST(BodyItems, ColumnsByFormula) {
  for (const auto& c : kItemCases) {
    // Each case needs a fresh fixture because the archive and the record buffers would otherwise
    // carry over from the case before.
    test::BodyFixture b;
    b.formulas({c.formula});
    b.items({c.item});
    ASSERT_TRUE(b.load()) << c.what;
    // Every case uses formula 1, so the only line any case can produce starts with this key.
    const std::string base_key = key("001", "PAGA BASE");
    std::vector<std::string> expected;
    if (c.line != nullptr) expected.push_back(base_key + c.line);
    EXPECT_EQ(b.lines(), expected) << c.what;
  }
}

// Code 5 has no formula and is skipped. The end code stops the list, so the item {1, 1, 7} after
// it never shows. Formula 2 has Z012 0, so 1 × 3 appears only as the amount 3.
TEST(BodyItems, TheListEndsAtCode999OrCode0AndSkipsMissingFormulas) {
  for (int end : {999, 0}) {
    test::BodyFixture b;
    b.formulas({kEarned, formula(2, "CONTINGENZA", 0, 0)});
    b.items({{1, 1, 10}, {5, 1, 1}, {2, 1, 3}, {end, 0, 0}, {1, 1, 7}});
    ASSERT_TRUE(b.load());
    EXPECT_EQ(b.lines(), (std::vector<std::string>{key("001", "PAGA BASE") + "||1|10|10||",
                                                   key("002", "CONTINGENZA") + "||||3||"}))
        << "end code " << end;
  }
}

TEST(BodyItems, EqualCodesAreTwoLinesOnAPayslipAndOneInASummary) {
  test::BodyFixture b;
  // Z016 7 formats the value as a date. With Z046 2 only the quantity is shown, so 1032017 prints
  // as 01032017 in DataRif.
  FormulaSpec date = formula(9, "DATA ASSUNZIONE", 0, 1);
  date.Z016 = 7;
  date.Z046 = 2;  // the quantity is the date
  b.formulas({kEarned, date});
  b.items({{1, 10, 2}, {1, 5, 3}, {9, 1032017, 0}});
  ASSERT_TRUE(b.load());
  EXPECT_EQ(b.lines(),
            (std::vector<std::string>{key("001", "PAGA BASE") + "||10|2|20||",
                                      key("001", "PAGA BASE") + "||5|3|15||",
                                      key("009", "DATA ASSUNZIONE") + "||||||01032017"}));

  // A summary merges by key, shows no rates and no dates, and goes on adding up over the
  // next employee.
  b.ctx.ws.reset();
  // After the reset, loading twice in summary mode adds the same items again. The quantities come
  // to (10 + 5) × 2 = 30 and the amounts to (20 + 15) × 2 = 70. The rate column stays empty and
  // the date item leaves no line.
  b.ctx.ws.ModoRiepilogo = true;
  ASSERT_TRUE(b.load());
  ASSERT_TRUE(b.load());
  EXPECT_EQ(b.lines(), (std::vector<std::string>{key("001", "PAGA BASE") + "||30||70||"}));
}

TEST(BodyItems, MissingFormulasArchiveIsSaidAndChangesNothing) {
  test::BodyFixture b;
  // formulas() is never called, so no formulas archive exists when load runs.
  b.items({{1, 1, 1}});
  // lines() skips element 0, so the pushed line is the first one shown. The last check proves that
  // the failed load left the line in place.
  b.ctx.ws.CorpoCedolino.push_back({"*** PRIMA", 1, 0, 0, 0, 0, 0, ""});
  EXPECT_FALSE(b.load());
  EXPECT_EQ(b.ui.texts(), (std::vector<std::string>{"L'archivio formule non esiste."}));
  EXPECT_EQ(b.ui.shown[0].style, kStyleCritical);
  EXPECT_EQ(b.ui.shown[0].title, "Verdemar");
  EXPECT_EQ(b.lines(), (std::vector<std::string>{"*** PRIMA|1|||||"}));
}

TEST(BodyItems, FlagConguaglio) {
  const struct {
    const char* date;
    bool flag_s;
    const char* leaving;
    int p054;
    bool expected;
  } cases[] = {
      {"31122026", false, "", 0, true},           // December, no leaving date
      {"31122026", true, "", 0, false},           // December with the S flag
      {"30112026", false, "", 0, false},          // another month
      {"31122026", false, "15122026", 0, false},  // a leaver without the settlement
      {"30112026", false, "15112026", 1, true},   // a leaver with it, any month
  };
  // processing() sets the exported date. The leaving date P017 is written only when a case gives
  // one, while P054 is written in every case, 0 included.
  for (const auto& c : cases) {
    test::BodyFixture b;
    b.formulas({kEarned});
    b.processing(c.date, '1');
    b.ctx.ws.ElabFlagS = c.flag_s;
    if (*c.leaving) b.set_text("P017", c.leaving);
    b.set("P054", c.p054);
    ASSERT_TRUE(b.load());
    EXPECT_EQ(b.ctx.ws.FlagConguaglio, c.expected) << c.date << " " << c.leaving;
  }
}

// A formula that names P203 or P204 anywhere, printed or not, brings the military
// service dates, on individual payslips only, before the pay items.
TEST(BodyItems, MilitaryServiceDatesComeFromTheFormulasRead) {
  for (bool summary : {false, true}) {
    test::BodyFixture b;
    FormulaSpec hidden = formula(7, "MILITARE", 0, 0);
    // Z049 99 keeps this formula from printing. Its expression still names P203 and P204, which is
    // enough to bring in the dates, and item 7 itself gives no line.
    hidden.Z049 = 99;
    hidden.expression = "P203 P204";
    b.formulas({kEarned, hidden});
    b.items({{7, 1, 1}, {1, 1, 10}});
    b.set_text("P203", "01091995");
    b.set_text("P204", "31081996");
    b.ctx.ws.ModoRiepilogo = summary;
    ASSERT_TRUE(b.load());
    std::vector<std::string> expected;
    if (!summary) {
      expected = {"      S.MILITARE DAL ||||||01091995", "      S.MILITARE AL ||||||31081996"};
    }
    // In a summary, the rate column is blank, just as in the merged summary test above.
    expected.push_back(key("001", "PAGA BASE") + (summary ? "||1||10||" : "||1|10|10||"));
    EXPECT_EQ(b.lines(), expected) << "summary " << summary;
  }
}

// The exchange sort the files have always been ordered by, as it was written.
void exchange_sort(std::vector<RigaCorpo>& c) {
  const std::size_t n = c.size() - 1;
  for (std::size_t i = 1; i <= n; ++i)
    if (c[i].Voce.rfind("***", 0) == 0) c[i].Voce.replace(0, 3, "ZZZ");
  // Only the first three characters are compared. Swapping across distance leaves lines with equal
  // prefixes in an order that depends on the swaps made.
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = i + 1; j <= n; ++j) {
      if (c[i].Voce.substr(0, 3) > c[j].Voce.substr(0, 3)) {
        c[0] = c[i];
        c[i] = c[j];
        c[j] = c[0];
      }
    }
  }
  for (std::size_t i = 1; i <= n; ++i)
    if (c[i].Voce.rfind("ZZZ", 0) == 0) c[i].Voce.replace(0, 3, "***");
}

// Orders lines 1 to end - 1 among themselves.
void exchange_sort_prefix(std::vector<RigaCorpo>& lines, std::size_t end) {
  // The copy includes slot 0 and the lines up to end - 1. Once sorted, it is written back over the
  // same positions, and the lines from end onward are left as they were.
  std::vector<RigaCorpo> prefix(lines.begin(), lines.begin() + static_cast<long>(end));
  exchange_sort(prefix);
  std::copy(prefix.begin(), prefix.end(), lines.begin());
}

TEST(BodyOrder, SameOrderAsTheExchangeSortOnRandomBodies) {
  // The fixed seed makes every round repeat exactly, so a failing round number can be run again.
  std::mt19937 random(20261213);
  const std::string alphabet = " 019*Znoz\xE8";
  for (int round = 0; round < 3000; ++round) {
    std::vector<RigaCorpo> lines(1);
    // Each body has 0 to 39 lines with Voce strings of up to five characters, and about one line
    // in three is prefixed with "*** ".
    const int count = static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) {
      RigaCorpo r;
      const int length = static_cast<int>(random() % 6);
      for (int i = 0; i < length; ++i) r.Voce += alphabet[random() % alphabet.size()];
      if (random() % 3 == 0) r.Voce = "*** " + r.Voce;
      // When two lines share a Voce, their Importo tells them apart, so the check can see whether
      // they come out in the same order as the exchange sort leaves them.
      r.Importo = k;  // tells lines with the same Voce apart
      lines.push_back(r);
    }
    // Half the bodies are in order but for some lines at the end, as a summary's are.
    if (round % 2 == 1) {
      const std::size_t in_order =
          lines.size() - std::min<std::size_t>(lines.size() - 1, random() % 4);
      exchange_sort_prefix(lines, in_order);
    }
    std::vector<RigaCorpo> expected = lines;
    exchange_sort(expected);
    ordina_righe_corpo(lines);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 1; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].Voce, expected[i].Voce) << "round " << round << ", line " << i;
      // Both Voce and Importo are compared because the order among equal keys must match the
      // exchange sort's order too.
      ASSERT_EQ(lines[i].Importo, expected[i].Importo) << "round " << round << ", line " << i;
    }
  }
}

// A leading blank sorts below the digits, which puts "   Q" first. Lower-case prefixes sort above
// "ZZZ", so they follow the annotation lines.
TEST(BodyOrder, BlanksFirstThenItemsThenAnnotationsThenLowerCase) {
  std::vector<RigaCorpo> lines(1);
  for (const char* v : {"ooo B", "*** B", "100 X", "nnn A", "   Q", "*** A", "001 Y", "ZZZ C"})
    lines.push_back({v, 0, 0, 0, 0, 0, 0, ""});
  ordina_righe_corpo(lines);
  std::vector<std::string> order;
  for (std::size_t i = 1; i < lines.size(); ++i) order.push_back(lines[i].Voce);
  // "ZZZ C" sorts with the annotation lines and comes out of the sort as one of them.
  EXPECT_EQ(order, (std::vector<std::string>{"   Q", "001 Y", "100 X", "*** A", "*** B", "*** C",
                                             "nnn A", "ooo B"}));
}

}  // namespace
}  // namespace mbc
