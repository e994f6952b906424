// The matching of two payslips: lines by their whole text and equal texts by their
// order, the columns rounded as the body writes them, the named totals, the threshold,
// and what a payslip of one month only is.

#include "export/comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payslip/payslip_slots.h"

namespace mbc {
namespace {

// A body line with only the key and the two named amounts set; other fields keep their defaults.
RigaCorpo line(const std::string& voce, double competenze, double trattenute = 0) {
  RigaCorpo r;
  r.Voce = voce;
  r.Competenze = competenze;
  r.Trattenute = trattenute;
  return r;
}

// One total per named total, all zero except the one on slot coda::kNetto. Equal net amounts
// therefore add no row, and the tests see only the lines they change.
PayslipFacts facts(std::vector<RigaCorpo> lines, double net = 1000) {
  PayslipFacts f;
  f.lines = std::move(lines);
  f.totals.assign(named_totals().size(), 0);
  for (std::size_t k = 0; k < named_totals().size(); ++k)
    if (named_totals()[k].slot == coda::kNetto) f.totals[k] = net;
  return f;
}

// The threshold is a percentage; the months let the comparison date a hiring or a leaving.
ComparisonSettings settings(double threshold = 10) {
  ComparisonSettings s;
  s.threshold = threshold;
  s.before_month = "10/2026";
  s.after_month = "11/2026";
  return s;
}

// One text line per difference. The key is split at its first space into code and description
// ("020 FERIE" gives "020|FERIE"), a missing side is "-", and std::to_string writes six decimals.
std::string shown(const std::vector<Difference>& diffs) {
  std::string out;
  for (const auto& d : diffs) {
    out += std::string(difference_text(d.kind)) + " " + d.item_code + "|" + d.item + "|" + d.column;
    out += "|" + (d.before ? std::to_string(*d.before) : std::string("-"));
    out += "|" + (d.after ? std::to_string(*d.after) : std::string("-")) + "\n";
  }
  return out;
}

TEST(Comparison, LinesOfEqualTextAreMatchedByTheirOrder) {
  // Two lines "020 FERIE" on each payslip: the second one changed, the first did not.
  const auto before = facts({line("020 FERIE", 100), line("020 FERIE", 50), line("001 BASE", 1)});
  const auto after = facts({line("001 BASE", 1), line("020 FERIE", 100), line("020 FERIE", 60)});
  // The first "020 FERIE" lines match each other and are unchanged, while the second pair goes
  // from 50 to 60. "001 BASE" moving to the front does not matter.
  EXPECT_EQ(shown(compare_payslips(before, after, settings())),
            "VARIATA 020|FERIE|Competenze|50.000000|60.000000\n");
}

TEST(Comparison, AThirdLineOfTheSameTextIsNew) {
  const auto before = facts({line("020 FERIE", 100)});
  const auto after = facts({line("020 FERIE", 100), line("020 FERIE", 20, 5)});
  // An unmatched extra line gives one row per non-zero column; swapping the payslips turns NUOVA
  // VOCE into VOCE ASSENTE.
  EXPECT_EQ(shown(compare_payslips(before, after, settings())),
            "NUOVA VOCE 020|FERIE|Competenze|-|20.000000\n"
            "NUOVA VOCE 020|FERIE|Trattenute|-|5.000000\n");
  EXPECT_EQ(shown(compare_payslips(after, before, settings())),
            "VOCE ASSENTE 020|FERIE|Competenze|20.000000|-\n"
            "VOCE ASSENTE 020|FERIE|Trattenute|5.000000|-\n");
}

TEST(Comparison, ValuesEqualAsWrittenGiveNoRow) {
  // 0.004 apart: both are written 10.00.
  EXPECT_TRUE(compare_payslips(facts({line("001 BASE", 10.001)}), facts({line("001 BASE", 9.997)}),
                               settings())
                  .empty());
}

// Over the threshold means strictly over. For 1000 to 1100 at 10%, the change of 100 is exactly
// the limit and stays VARIATA. A change from 0 is always over, whatever the threshold.
TEST(Comparison, NetPayOverTheThreshold) {
  const struct {
    double before, after, threshold;
    const char* kind;
  } cases[] = {
      {1000, 1100, 10, "VARIATA"},  // exactly 10 %: not over it
      {1000, 1100.01, 10, "OLTRE SOGLIA"},
      {1000, 899.99, 10, "OLTRE SOGLIA"},  // down as well as up
      {1000, 1001, 0, "OLTRE SOGLIA"},
      {0, 1, 1000, "OLTRE SOGLIA"},  // any change from nothing
  };
  for (const auto& c : cases) {
    const auto diffs =
        compare_payslips(facts({}, c.before), facts({}, c.after), settings(c.threshold));
    ASSERT_EQ(diffs.size(), 1u);
    EXPECT_EQ(diffs[0].item, "NETTO");
    EXPECT_STREQ(difference_text(diffs[0].kind), c.kind) << c.before << " " << c.after;
  }
}

TEST(Comparison, APayslipOfOneMonthOnly) {
  // With only one side present, the dates decide. A hiring within the after month gives ASSUNTO, a
  // leaving within the before month gives CESSATO, and anything else gives CEDOLINO MANCANTE, each
  // on NETTO with the present side's amount.
  auto with_dates = [](const char* hired, const char* left) {
    PayslipFacts f = facts({}, 1500);
    f.hired = hired;
    f.left = left;
    return f;
  };
  const struct {
    bool in_before;
    const char* hired;
    const char* left;
    const char* kind;
  } cases[] = {
      {false, "10112026", "", "ASSUNTO"},
      {false, "01032010", "", "CEDOLINO MANCANTE"},  // hired long ago: its payslip is missing
      {true, "01032010", "15102026", "CESSATO"},
      {true, "01032010", "", "CEDOLINO MANCANTE"},
  };
  for (const auto& c : cases) {
    const auto f = with_dates(c.hired, c.left);
    const auto diffs = c.in_before ? compare_payslips(f, std::nullopt, settings())
                                   : compare_payslips(std::nullopt, f, settings());
    ASSERT_EQ(diffs.size(), 1u);
    EXPECT_STREQ(difference_text(diffs[0].kind), c.kind) << c.hired << " " << c.left;
    EXPECT_EQ(diffs[0].item, "NETTO");
    EXPECT_EQ((c.in_before ? diffs[0].before : diffs[0].after).value_or(0), 1500);
  }
  // With neither payslip present there is nothing to compare.
  EXPECT_TRUE(compare_payslips(std::nullopt, std::nullopt, settings()).empty());
}

TEST(Comparison, ChangeAndPercentAsWritten) {
  Difference d;
  d.before = 1400;
  d.after = 1600;
  EXPECT_DOUBLE_EQ(d.change(), 200);
  // 200 / 1400 = 14.2857..., rounded to two decimals as 14.29. With no before value, or a before
  // of zero, there is no percentage.
  EXPECT_DOUBLE_EQ(d.percent().value_or(-1), 14.29);
  d.before = 0;
  EXPECT_FALSE(d.percent());
  d.before.reset();
  EXPECT_FALSE(d.percent());
}

}  // namespace
}  // namespace mbc
