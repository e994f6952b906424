#include "payslip/annotation_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "payslip/body_fixture.h"

namespace mbc {
namespace {

using Lines = std::vector<std::string>;

// An individual payslip of November 2026 (a processing of kind 1) without pay items.
class Annotations : public ::testing::Test {
 protected:
  Annotations() {
    test::FormulaSpec base;
    base.description = "PAGA BASE";
    b.formulas({base});
  }
  Lines load(bool extra_month = false) {
    EXPECT_TRUE(b.load(extra_month));
    return b.lines();
  }

  test::BodyFixture b;
};

TEST_F(Annotations, BlankRecordGivesNoLine) {
  EXPECT_EQ(load(), Lines{});
}

TEST_F(Annotations, AValueMustBePositiveUnlessTheLineIsForced) {
  b.set("P535", -3);
  b.set("P792", 1);  // suspended tax: forced lines, with their values as they are
  b.set("P793", -12.5);
  EXPECT_EQ(load(),
            (Lines{"*** IRPEF NETTA SOSPESA|-12.5|||||", "*** IRPEF NETTA 1012 SOSPESA||||||"}));
  b.ctx.ws.reset();
  b.set("P535", 12.5);
  b.set("P792", 0);
  EXPECT_EQ(load(), (Lines{"*** TR.SINDACALE|||||12.5|"}));
}

TEST_F(Annotations, TravelLinesOnlyAtTheirTwoInstallations) {
  b.set("Q089", 1);
  b.set("Q088", 1);
  b.set("Q090", 40);
  const struct {
    const char* holder;
    Lines lines;
  } cases[] = {
      {"11111111111", {"*** TRASFERTA ITALIA VELA||||40||", "*** REC. CONG. C/B ORE VELA|||||40|"}},
      {"12300000022", {"*** TRASFERTA ITALIA||||40||", "*** REC. CONG. C/B ORE|||||40|"}},
      {"01928374650", {}},
  };
  for (const auto& c : cases) {
    b.ctx.ws.reset();
    b.ctx.rt.settings.CODFISCSTUDIO = c.holder;
    EXPECT_EQ(load(), c.lines) << c.holder;
  }
}

// The municipal and regional surcharges by month, kind of processing and leaving date.
TEST_F(Annotations, SurchargesByMonthAndLeavingDate) {
  const struct {
    const char* what;
    const char* date;  // processing date, the exported month
    char kind;
    const char* leaving;
    std::function<void(test::BodyFixture&)> fields;
    Lines lines;
  } cases[] = {
      {"installment while its count reaches the month",
       "30112026",
       '1',
       "",
       [](auto& f) {
         f.set("Q343", 180);
         f.set("Q318", 11);
         f.set("Q340", 20);
       },
       {"*** RATA ADD.COM. |||||20|", "*** ADD.COMUNALE  |180|||||"}},
      {"no installment past its count",
       "30112026",
       '1',
       "",
       [](auto& f) {
         f.set("Q343", 180);
         f.set("Q318", 10);
         f.set("Q340", 20);
       },
       {"*** ADD.COMUNALE  |180|||||"}},
      {"no installment in a processing of kind 0",
       "30112026",
       '0',
       "",
       [](auto& f) {
         f.set("Q343", 180);
         f.set("Q318", 11);
         f.set("Q340", 20);
       },
       {"*** ADD.COMUNALE  |180|||||"}},
      {"leaver in December",
       "31122026",
       '1',
       "15122026",
       [](auto& f) {
         f.set("Q343", 100);
         f.set("Q340", 90);
       },
       {"*** AD.COM.CESSATI|||||100|"}},
      {"leaver in another month",
       "30112026",
       '1',
       "15112026",
       [](auto& f) {
         f.set("Q343", 100);
         f.set("Q340", 90);
       },
       {"*** AD.COM.CESS.AP|||||90|", "*** AD.COM.CESS.AC|||||100|"}},
      {"leaver with a credit in the leaving month",
       "30112026",
       '1',
       "15112026",
       [](auto& f) { f.set("Q343", -40); },
       {"*** ACC.AD.COM.CR.CESS.AC||||40||"}},
      {"leaver of an earlier month with a credit",
       "30112026",
       '1',
       "15102026",
       [](auto& f) { f.set("Q343", -40); },
       {"*** AD.COM.CRED.AC||||40||", "*** AD.COM.CESS.AC||||40||"}},
      {"no credit line in March for an earlier leaver",
       "31032026",
       '1',
       "15022026",
       [](auto& f) { f.set("Q343", -40); },
       {"*** AD.COM.CESS.AC||||40||"}},
      {"settled leaving without surcharges",
       "30112026",
       '1',
       "15112026",
       [](auto& f) {
         f.set("Q343", 100);
         f.set("Q340", 90);
         f.set("P054", 1);
         f.set("P118", 2);
       },
       {}},
      {"regional installment of a non-leaver with a balance",
       "31032026",
       '1',
       "",
       [](auto& f) {
         f.set("Q342", 250);
         f.set("Q320", 25);
       },
       {"*** RATA ADD.REG. |||||25|", "*** ADD.REGIONALE |250|||||"}},
      {"regional lines of a leaver",
       "30112026",
       '1',
       "15112026",
       [](auto& f) {
         f.set("Q342", 250);
         f.set("Q320", 25);
       },
       {"*** AD.REG.CESS.AP|||||25|", "*** AD.REG.CESS.AC|||||250|",
        "*** ADD.REGIONALE |250|||||"}},
  };
  for (const auto& c : cases) {
    test::BodyFixture f;
    test::FormulaSpec base;
    f.formulas({base});
    f.processing(c.date, c.kind);
    if (*c.leaving) f.set_text("P017", c.leaving);
    c.fields(f);
    ASSERT_TRUE(f.load()) << c.what;
    EXPECT_EQ(f.lines(), c.lines) << c.what;
  }
}

// The month's net severance accrual comes once per severance section: twice on an
// individual payslip, one line with the sum in a summary.
TEST_F(Annotations, NetSeveranceOfTheMonthOncePerSection) {
  b.set("P778", 1);
  b.set("P921", 1);
  b.set("P922", 100);
  EXPECT_EQ(load(),
            (Lines{"*** TFR.NETTO MESE|100|||||", "*** TFR.NETTO EROGATO Qu.I.R.||||100||",
                   "*** TFR.NETTO MESE|100|||||", "*** TFR.NETTO EROGATO Qu.I.R.||||100||"}));
  b.ctx.ws.reset();
  b.ctx.ws.ModoRiepilogo = true;
  EXPECT_EQ(load(),
            (Lines{"*** TFR.NETTO MESE|200|||||", "*** TFR.NETTO EROGATO Qu.I.R.||||200||"}));

  // Without the monthly payout: the yearly base over the divisor, less the fund's share.
  b.ctx.ws.reset();
  b.ctx.ws.ModoRiepilogo = false;
  b.set("P778", 0);
  b.set("P921", 0);
  b.set("P260", 2010);
  b.set("P240", 2101);
  EXPECT_EQ(load(), (Lines{"*** TFR.NETTO MESE|138.38|||||"}));
}

TEST_F(Annotations, Tfrzero50) {
  const struct {
    const char* what;
    std::function<void(test::BodyFixture&)> fields;
    double expected;
  } cases[] = {
      {"default rate 0.5", [](auto&) {}, 5},
      {"no contribution (P083)", [](auto& f) { f.set("P083", 1); }, 0},
      {"fixed-data rate", [](auto& f) { f.set("F020", 0.75); }, 7.5},
      {"the employee's rate first",
       [](auto& f) {
         f.set("F020", 0.75);
         f.set("P620", 1);
       },
       10},
      {"P101 1", [](auto& f) { f.set("P101", 1); }, 2.5},
      {"P101 2", [](auto& f) { f.set("P101", 2); }, 3.75},
      {"P101 3", [](auto& f) { f.set("P101", 3); }, 3},
      {"P114 1", [](auto& f) { f.set("P114", 1); }, 3.125},
      {"P114 2", [](auto& f) { f.set("P114", 2); }, 1.25},
      {"P107 1", [](auto& f) { f.set("P107", 1); }, 2.5},
      {"inside two years from hiring",
       [](auto& f) {
         f.set_text("P916", "2");
         f.set_text("P013", "01012025");
       },
       0},
      {"past two years from hiring",
       [](auto& f) {
         f.set_text("P916", "2");
         f.set_text("P013", "01012024");
       },
       5},
      {"hiring code from 2018", [](auto& f) { f.set_text("P958", "07"); }, 0},
      {"hiring code past its exemption date",
       [](auto& f) {
         f.set_text("P958", "07");
         f.set_text("P939", "31122025");
       },
       5},
  };
  for (const auto& c : cases) {
    test::BodyFixture f;
    f.set("P240", 1000);
    c.fields(f);
    EXPECT_DOUBLE_EQ(TFRZERO50(f.ctx), c.expected) << c.what;
  }
}

TEST_F(Annotations, LoanInstallments) {
  b.set("PA41", 1);
  b.set("PA44", 150);
  b.set("PB54", 70);
  EXPECT_EQ(load(), (Lines{"*** CESSIONE 1/5|||||150|"}));
  // The additional month takes its installment from PB54 when the period record says
  // so (character 9 "0").
  b.ctx.ws.reset();
  b.processing("30112026", '0');
  EXPECT_EQ(load(true), (Lines{"*** CESSIONE 1/5|||||70|"}));
  b.ctx.ws.reset();
  b.processing("30112026", '1');
  EXPECT_EQ(load(true), (Lines{"*** CESSIONE 1/5|||||150|"}));
  b.ctx.ws.reset();
  b.set("PA41", 4);
  EXPECT_EQ(load(), (Lines{"*** RATA PRESTITO IMPORTO FISSO|||||150|"}));
  b.ctx.ws.reset();
  b.set_text("PA46", " PRESTITO BANCA ");
  EXPECT_EQ(load(), (Lines{"*** PRESTITO BANCA|||||150|"}));
}

// The theoretical tax-relief lines: the figure right-aligned in nine characters after
// a 23-character label; individual payslips of the normal month only.
TEST_F(Annotations, TaxReliefFigures) {
  b.set("Q654", 1200);
  b.set("Q661", 1234567.89);
  EXPECT_EQ(load(), (Lines{"*** REDD.RIF.DET.FIGLI 234567.89||||||",
                           "*** DETR.FIGLI TEORICA      0.00||||||",  // divisor 0
                           "*** COEFF. DETR.FIGLI     0.0000||||||",
                           "*** DETR.FAM.NUMEROSE       0.00||||||",
                           "*** CRED.INC.FAM.NUMER.||||||", "*** ULT.REDD.CALC.DETR.||||||"}));
  b.ctx.ws.reset();
  b.set("Q661", 28000);
  b.set("Q662", 0.6234);
  const Lines lines = load();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "*** DETR.FIGLI TEORICA   1924.93||||||");
  EXPECT_EQ(lines[2], "*** COEFF. DETR.FIGLI     0.6234||||||");
  b.ctx.ws.reset();
  EXPECT_EQ(load(true), Lines{});
  b.ctx.ws.reset();
  b.ctx.ws.ModoRiepilogo = true;
  EXPECT_EQ(load(), Lines{});
}

TEST_F(Annotations, VariablePayLines) {
  test::FormulaSpec variable;
  variable.code = 80;
  variable.description = "VARIABILI";
  variable.Z157 = 1;
  variable.Z012 = 0;
  b.formulas({variable});
  b.items({{80, 1, 0}});  // not printed itself (amount 0), still found by the scan
  b.set("Q780", 10);
  b.set("Q781", 5);
  EXPECT_EQ(load(), (Lines{"nnn VAR.RETRIBUTIVE SU MM PR.||||||"}));
  b.ctx.ws.reset();
  b.processing("31012026", '1');
  EXPECT_EQ(load(),
            (Lines{"nnn VAR.RETRIBUTIVE SU MM PR.||||||", "ooo VAR.RETR. '+' DM10 A000|10|||||",
                   "ooo VAR.RETR. '-' DM10 D000|5|||||"}));
  b.ctx.ws.reset();
  b.set("T463", 1);
  EXPECT_EQ(load(), Lines{});
}

TEST_F(Annotations, LabelsWithTexts) {
  b.set_text("P795", "IMPIEGATO 3 LIVELLO  ");
  b.set_text("Q283", "3");
  b.set("Q285", 20);
  b.set_text("QA36", "2");
  b.set_text("QA35", "10");
  b.set("QA38", 15);
  EXPECT_EQ(load(),
            (Lines{"   Qualifica:IMPIEGATO 3 LIVELLO||||||", "*** R.3 C.DEB.ART.1 DL3/2020|||||20|",
                   "*** R.2 di 10 C.DEB.S.INTEGRAT.|||||15|"}));
  // A qualification of zeros, or one the record says not to show, gives no line.
  for (auto set : std::vector<std::function<void()>>{[&] { b.set_text("P795", "0000"); },
                                                     [&] {
                                                       b.set_text("P795", "OPERAIO");
                                                       b.set("P768", 1);
                                                     }}) {
    b.ctx.ws.reset();
    set();
    const Lines lines = load();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("   Qualifica:", 0), std::string::npos);
  }
}

TEST_F(Annotations, PerformanceBonusAdjustmentInTheAdjustingMonth) {
  b.processing("31122026", '1');
  b.set("Q358", 1);
  b.set("Q362", 100);
  b.set("Q361", 130);
  EXPECT_EQ(load(), (Lines{"*** CONG.PRE.RIS.CR.|30|||||"}));
  b.ctx.ws.reset();
  b.set("Q361", 60);
  EXPECT_EQ(load(), (Lines{"*** CONG.PRE.RIS.DB.|40|||||"}));
  b.ctx.ws.reset();
  b.processing("30112026", '1');  // no adjustment in November
  EXPECT_EQ(load(), Lines{});
}

}  // namespace
}  // namespace mbc
