/*
 * Checks the annotation lines written for one payslip. Each line is a label followed by six
 * "|"-separated columns, and a rule puts its figure into one of those columns. A BodyFixture holds
 * the employee's fields, formulas, items and processing date. Tests fill it with set or set_text,
 * call load with or without the extra month, then compare lines(). A fixture that is loaded a
 * second time needs ctx.ws.reset() first, and the fields set earlier stay in place. Table tests go
 * through expect_lines, which builds a fresh fixture for each case, and TFRZERO50 is called on the
 * context directly, without a load.
 */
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
  // One formula, "PAGA BASE", gives the payslip a body. There are no items, so every line that a
  // test expects comes from the fields it sets.
  Annotations() {
    test::FormulaSpec base;
    base.description = "PAGA BASE";
    b.formulas({base});
  }
  // EXPECT_TRUE reports a failed load but still returns whatever lines() holds, so the comparison
  // that follows runs anyway.
  Lines load(bool extra_month = false) {
    EXPECT_TRUE(b.load(extra_month));
    return b.lines();
  }

  // Shared by every load of one test; a second load reuses the fields already set, after
  // ctx.ws.reset().
  test::BodyFixture b;
};

// Nothing set: no rule fires and the list is empty.
TEST_F(Annotations, BlankRecordGivesNoLine) {
  EXPECT_EQ(load(), Lines{});
}

TEST_F(Annotations, AValueMustBePositiveUnlessTheLineIsForced) {
  b.set("P535", -3);
  b.set("P792", 1);  // suspended tax: forced lines, with their values as they are
  b.set("P793", -12.5);
  EXPECT_EQ(load(),
            (Lines{"*** IRPEF NETTA SOSPESA|-12.5|||||", "*** IRPEF NETTA 1012 SOSPESA||||||"}));
  // After the reset P535 at 12.5 is positive, so its line appears in the fifth column. With P792
  // back at 0, the forced lines are gone.
  b.ctx.ws.reset();
  b.set("P535", 12.5);
  b.set("P792", 0);
  EXPECT_EQ(load(), (Lines{"*** TR.SINDACALE|||||12.5|"}));
}

// The rule depends on CODFISCSTUDIO. The first holder gets labels ending in "VELA" and the second
// gets the plain ones, both with Q090 in the fourth and fifth columns. Any other holder gets
// nothing.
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
    // The reset clears the previous load, while Q088, Q089 and Q090 stay set for every holder.
    b.ctx.ws.reset();
    b.ctx.rt.settings.CODFISCSTUDIO = c.holder;
    EXPECT_EQ(load(), c.lines) << c.holder;
  }
}

// One employee of a table of rules: the exported month, the kind of processing, the
// leaving date, the fields set (formulas and items too), and the lines written from the
// rules by hand.
struct RuleCase {
  // Names the case in the failure message.
  const char* what;
  // Written as DDMMYYYY, like every date in these tables.
  const char* date;  // processing date, the exported month
  // The processing kind, '0' or '1', passed to processing().
  char kind;
  // An empty string means the employee has not left; otherwise the date goes into P017.
  const char* leaving;
  // Runs after processing, so it can override the date or install its own formulas.
  std::function<void(test::BodyFixture&)> fields;
  Lines lines;
  // Passed to load, to build the extra month's payslip instead of the normal one.
  bool extra_month = false;
};

// Each case gets its own fixture, so nothing set for one case can reach the next.
void expect_lines(const std::vector<RuleCase>& cases) {
  for (const auto& c : cases) {
    test::BodyFixture f;
    test::FormulaSpec base;
    // A default FormulaSpec gives the body a formula; cases that need a particular formula install
    // their own in fields.
    f.formulas({base});
    f.processing(c.date, c.kind);
    if (*c.leaving) f.set_text("P017", c.leaving);
    c.fields(f);
    // ASSERT_TRUE returns from expect_lines at the first failed load, which skips the remaining
    // cases.
    ASSERT_TRUE(f.load(c.extra_month)) << c.what;
    EXPECT_EQ(f.lines(), c.lines) << c.what;
  }
}

// Fields set to numbers, and the installation when one is named.
std::function<void(test::BodyFixture&)> with(std::vector<std::pair<const char*, double>> values,
                                             const char* holder = "") {
  // The pairs and the holder are copied in, because the callback runs after with() has returned.
  return [values, holder](test::BodyFixture& f) {
    for (const auto& [name, value] : values) f.set(name, value);
    // Always assigned, so a case that names no installation sets the holder to "".
    f.ctx.rt.settings.CODFISCSTUDIO = holder;
  };
}

// The municipal and regional surcharges by month, kind of processing and leaving date.
TEST_F(Annotations, SurchargesByMonthAndLeavingDate) {
  // Traces for November (month 11). Q318 at 11 reaches the month, so the installment line appears,
  // while 10 does not. Kind 0 drops it. A December leaver gets one line with Q343. A leaver in
  // another month gets AP with Q340 and AC with Q343. A negative Q343 of -40 is printed as 40 in
  // the fourth column. A leaving in November 2025 counts as an earlier month because the year is
  // compared as well. The Q674 advance is written from March to November only.
  expect_lines({
      {"installment while its count reaches the month",
       "30112026",
       '1',
       "",
       with({{"Q343", 180}, {"Q318", 11}, {"Q340", 20}}),
       {"*** RATA ADD.COM. |||||20|", "*** ADD.COMUNALE  |180|||||"}},
      {"no installment past its count",
       "30112026",
       '1',
       "",
       with({{"Q343", 180}, {"Q318", 10}, {"Q340", 20}}),
       {"*** ADD.COMUNALE  |180|||||"}},
      {"no installment in a processing of kind 0",
       "30112026",
       '0',
       "",
       with({{"Q343", 180}, {"Q318", 11}, {"Q340", 20}}),
       {"*** ADD.COMUNALE  |180|||||"}},
      {"leaver in December",
       "31122026",
       '1',
       "15122026",
       with({{"Q343", 100}, {"Q340", 90}}),
       {"*** AD.COM.CESSATI|||||100|"}},
      {"leaver in another month",
       "30112026",
       '1',
       "15112026",
       with({{"Q343", 100}, {"Q340", 90}}),
       {"*** AD.COM.CESS.AP|||||90|", "*** AD.COM.CESS.AC|||||100|"}},
      {"leaver with a credit in the leaving month",
       "30112026",
       '1',
       "15112026",
       with({{"Q343", -40}}),
       {"*** ACC.AD.COM.CR.CESS.AC||||40||"}},
      {"leaver of an earlier month with a credit",
       "30112026",
       '1',
       "15102026",
       with({{"Q343", -40}}),
       {"*** AD.COM.CRED.AC||||40||", "*** AD.COM.CESS.AC||||40||"}},
      {"no credit line in March for an earlier leaver",
       "31032026",
       '1',
       "15022026",
       with({{"Q343", -40}}),
       {"*** AD.COM.CESS.AC||||40||"}},
      {"settled leaving without surcharges",
       "30112026",
       '1',
       "15112026",
       with({{"Q343", 100}, {"Q340", 90}, {"P054", 1}, {"P118", 2}}),
       {}},
      {"regional installment of a non-leaver with a balance",
       "31032026",
       '1',
       "",
       with({{"Q342", 250}, {"Q320", 25}}),
       {"*** RATA ADD.REG. |||||25|", "*** ADD.REGIONALE |250|||||"}},
      {"regional lines of a leaver",
       "30112026",
       '1',
       "15112026",
       with({{"Q342", 250}, {"Q320", 25}}),
       {"*** AD.REG.CESS.AP|||||25|", "*** AD.REG.CESS.AC|||||250|",
        "*** ADD.REGIONALE |250|||||"}},
      {"a leaving in the same month of the year before is an earlier month's",
       "30112026",
       '1',
       "15112025",
       with({{"Q343", -40}}),
       {"*** AD.COM.CRED.AC||||40||", "*** AD.COM.CESS.AC||||40||"}},
      {"regional installment while its count reaches the month",
       "30112026",
       '1',
       "",
       with({{"Q235", 1}, {"Q315", 11}, {"Q320", 25}}),
       {"*** RATA ADD.REG. |||||25|"}},
      {"no regional installment past its count",
       "30112026",
       '1',
       "",
       with({{"Q235", 1}, {"Q315", 10}, {"Q320", 25}}),
       {}},
      // The municipal advance: installments from March to November.
      {"advance installment in March",
       "31032026",
       '1',
       "",
       with({{"Q674", 60}}),
       {"*** RATA ACC.COM. |60|||||"}},
      {"no advance installment in February", "28022026", '1', "", with({{"Q674", 60}}), {}},
      {"advance installment in November",
       "30112026",
       '1',
       "",
       with({{"Q674", 60}}),
       {"*** RATA ACC.COM. |60|||||"}},
      {"no advance installment in December", "31122026", '1', "", with({{"Q674", 60}}), {}},
      {"a leaver's advance in March",
       "31032026",
       '1',
       "15032026",
       with({{"Q675", 70}}),
       {"*** ACC.COM.CESSATI|||||70|"}},
      {"no leaver's advance in February", "28022026", '1', "15022026", with({{"Q675", 70}}), {}},
      {"a leaver's advance in November",
       "30112026",
       '1',
       "15112026",
       with({{"Q675", 70}}),
       {"*** ACC.COM.CESSATI|||||70|"}},
      {"no leaver's advance in December", "31122026", '1', "15122026", with({{"Q675", 70}}), {}},
  });
}

// Each rule's condition on both sides, and the rows that take a figure's absolute value.
TEST_F(Annotations, EachRuleOnBothSidesOfItsCondition) {
  // Each rule is checked with its condition met and then not met. Negative values such as Q970 at
  // -250 are printed as 250. Q973 appears only outside December, within the surcharge condition.
  // P227 with F084 applies up to June 2019, and F408 from July 2019. A notice goes to
  // CONTR.PREAVV. only with P054 1 and P118 2. The bonus reliefs need the company's T flags and
  // are dropped in the extra month. PA41 kind 5 has no label, so it writes no line unless PA46
  // gives one.
  expect_lines({
      {"a transfer to the pension fund of a member",
       "30112026",
       '1',
       "",
       [](auto& f) {
         // P401 set to "012" marks the employee as a fund member, without which Q201 writes
         // nothing.
         f.set_text("P401", "012");
         f.set("Q201", 300);
       },
       {"*** TFR TRASF.F.P.|300|||||"}},
      {"no transfer without a fund", "30112026", '1', "", with({{"Q201", 300}}), {}},
      {"absolute figures, the second inside the surcharge condition",
       "30112026",
       '1',
       "",
       with({{"Q970", -250}, {"Q973", -30}}),
       {"*** IMP.LE FORM.SOGGETTE 1012|250|||||", "*** TRATT.IRPEF 1012 FORM.SOGG.|||||30|"}},
      {"absolute figures in December, outside the surcharge condition",
       "31122026",
       '1',
       "",
       with({{"Q970", -250}, {"Q973", -30}}),
       {"*** IMP.LE FORM.SOGGETTE 1012|250|||||"}},
      {"family allowance of the old law up to June 2019",
       "30062019",
       '1',
       "",
       with({{"P227", 2}, {"F084", 100}, {"F408", 200}}),
       {"*** ANF L.451 N.F.|2|||||", "*** ANF L.451 EURO|100|||||"}},
      {"family allowance of the new law from July 2019",
       "31072019",
       '1',
       "",
       with({{"P227", 2}, {"F084", 100}, {"F408", 200}}),
       {"*** ANF L.85  N.F.|2|||||", "*** ANF L.85  EURO|200|||||"}},
      {"productivity relief from a printed formula",
       "30112026",
       '1',
       "",
       [](auto& f) {
         // An item of formula 50 whose Z012 and Z013 let it print is what allows Q275 to produce
         // the relief line.
         test::FormulaSpec bonus;
         bonus.code = 50;
         bonus.description = "PREMIO";
         bonus.Z012 = 0;
         bonus.Z013 = 8;
         f.formulas({bonus});
         f.items({{50, 1, 0}});
         f.set("Q275", 40);
       },
       {"*** IMP.SOST.SGR.P.RISULTATO|||||40|"}},
      {"no productivity relief from a formula never printed",
       "30112026",
       '1',
       "",
       [](auto& f) {
         test::FormulaSpec bonus;
         bonus.code = 50;
         bonus.description = "PREMIO";
         bonus.Z012 = 0;
         bonus.Z013 = 8;
         // Z049 at 99 marks the formula as never printed, so the same item and Q275 give no line.
         bonus.Z049 = 99;
         f.formulas({bonus});
         f.items({{50, 1, 0}});
         f.set("Q275", 40);
       },
       {}},
      {"suspended tax in the adjusting month: the progressive figure too",
       "31122026",
       '1',
       "",
       with({{"P792", 1}}),
       {"*** IRPEF NETTA SOSPESA||||||", "*** IRPEF NETTA 1012 SOSPESA||||||",
        "*** PROGR.IRPEF NETTA SOSPESA||||||"}},
      {"values that alone decide their line",
       "30112026",
       '1',
       "",
       with({{"P248", 11}, {"P253", 12}, {"Q514", 13}, {"Q987", 14}}),
       {"*** RIT.ANTIC.T.F.R.AC|||||14|", "*** CONTR.ARR.A.P.|11|||||",
        "*** F.P.QUOTA VOL.|12|||||", "*** IMP.FISC.ALTRO DAT.|13|||||"}},
      {"a leaver's municipal advance in any month",
       "31122026",
       '1',
       "15122026",
       with({{"Q674", 60}}),
       {"*** ACC.COMUNALE A.C.|60|||||"}},
      {"a leaver's advance in December where it is withheld in every month",
       "31122026",
       '1',
       "15122026",
       with({{"Q675", 70}}, "12300000044"),
       {"*** ACC.COM.CESSATI|||||70|"}},
      {"a leaver's advance in November there, once",
       "30112026",
       '1',
       "15112026",
       with({{"Q675", 70}}, "12300000044"),
       {"*** ACC.COM.CESSATI|||||70|"}},
      {"every bonus relief the company chose",
       "30112026",
       '1',
       "",
       with({{"T746", 1},
             {"T464", 1},
             {"T590", 1},
             {"T640", 1},
             {"T647", 1},
             {"Q275", 40},
             {"Q785", 30},
             {"Q903", 31},
             {"Q928", 32},
             {"Q931", 33}}),
       {"*** IMP.SOST.SGR.P.RISULTATO|||||40|", "*** IMP.PR.RIS.SGRAV.|30|||||",
        "*** IM.PR.RIS.SG.2010|31|||||", "*** IM.PR.CON.SG.2010|32|||||",
        "*** IM.PR.CON.SG.2011|33|||||"}},
      {"the other flags of the first two reliefs",
       "30112026",
       '1',
       "",
       with({{"T748", 1}, {"T504", 1}, {"Q275", 40}, {"Q785", 30}}),
       {"*** IMP.SOST.SGR.P.RISULTATO|||||40|", "*** IMP.PR.RIS.SGRAV.|30|||||"}},
      {"no bonus relief the company did not choose",
       "30112026",
       '1',
       "",
       with({{"Q275", 40}, {"Q785", 30}, {"Q903", 31}, {"Q928", 32}, {"Q931", 33}}),
       {}},
      {"no bonus relief in the extra month",
       "30112026",
       '1',
       "",
       with({{"T746", 1},
             {"T464", 1},
             {"T590", 1},
             {"T640", 1},
             {"T647", 1},
             {"Q275", 40},
             {"Q785", 30},
             {"Q903", 31},
             {"Q928", 32},
             {"Q931", 33}}),
       {},
       true},
      {"notice owed at a resignation",
       "30112026",
       '1',
       "",
       with({{"P054", 1}, {"P118", 2}, {"Q053", 500}}),
       {"*** CONTR.PREAVV. |500|||||"}},
      {"notice paid otherwise",
       "30112026",
       '1',
       "",
       with({{"P054", 1}, {"P118", 1}, {"Q053", 500}}),
       {"*** IND.PREAVVISO |500|||||"}},
      {"no notice without the severance settled",
       "30112026",
       '1',
       "",
       with({{"P118", 2}, {"Q053", 500}}),
       {}},
      {"the treasury fund's lines without the company's choice",
       "30112026",
       '1',
       "",
       with({{"P600", 100}, {"P794", 1}}),
       {"*** TFR TRASF.F.TES.|100|||||"}},
      {"the treasury fund's lines with it",
       "30112026",
       '1',
       "",
       with({{"T467", 1}, {"P600", 100}, {"P794", 1}}),
       {"*** CTR.F.P.NON DEDUCIB|100|||||"}},
      {"severance paid out",
       "30112026",
       '1',
       "",
       with({{"PA48", 1}, {"PA50", 70}, {"PA53", 1}, {"PA49", 20}}),
       {"*** TFR EROGATO||||70||", "*** 1012 SU TFR EROGATO||||20||"}},
      {"severance of the month",
       "30112026",
       '1',
       "",
       with({{"PA50", 70}, {"PA49", 20}}),
       {"*** TFR MESE|70|||||", "*** TFR MESE|20|||||"}},
      {"the fund's recoveries at the settlement",
       "30112026",
       '1',
       "",
       with({{"P054", 1}, {"Q700", 10}, {"P602", 20}}),
       {"*** REC.IMP.SOST. F.T.|10|||||", "*** REC.PREST.TFR F.T.|20|||||"}},
      {"the fund's recoveries otherwise",
       "30112026",
       '1',
       "",
       with({{"Q700", 10}, {"P602", 20}}),
       {"*** REC.IMP.SOST. F.T.|10|||||"}},
      {"other dependents, and the large-family credit without the children's rows",
       "30112026",
       '1',
       "",
       with({{"Q653", 500}, {"Q663", 0.5}, {"Q772", 250}}),
       {"*** REDD.RIF.DET.A.FAM      0.00||||||", "*** DETR.A.FAM.TEORICA   1000.00||||||",
        "*** COEFF. DETR. A.FAM    0.5000||||||", "*** ULT.REDD.CALC.DETR.||||||",
        "*** CRED.INC.FAM.NUMER.||||250||"}},
      {"the large-family credit once, with the children's rows",
       "30112026",
       '1',
       "",
       with({{"Q654", 1200}, {"Q772", 250}}),
       {"*** REDD.RIF.DET.FIGLI      0.00||||||", "*** DETR.FIGLI TEORICA      0.00||||||",
        "*** COEFF. DETR.FIGLI     0.0000||||||", "*** DETR.FAM.NUMEROSE       0.00||||||",
        "*** CRED.INC.FAM.NUMER.||||250||", "*** ULT.REDD.CALC.DETR.||||||"}},
      {"no spouse",
       "30112026",
       '1',
       "",
       with({{"Q651", 300}, {"F400", 12000}}),
       {"*** REDD.FIGLIO NO CON  12000.00||||||", "*** DETR.NO CON.TEORICA     0.00||||||",
        "*** COEFF. DETR.NO CON.   0.0000||||||", "*** ULT.REDD.CALC.DETR.||||||"}},
      {"the allowance of the 1996 law to those marked for it",
       "30112026",
       '1',
       "",
       with({{"P127", 1}, {"Q189", 40}}),
       {"*** ANF FINANZ.96 |40|||||"}},
      {"no allowance of the 1996 law to the others", "30112026", '1', "", with({{"Q189", 40}}), {}},
      {"the solidarity contribution",
       "30112026",
       '1',
       "",
       with({{"P850", 10}, {"P240", 1000}}),
       {"*** IMP.CTR.S.A.24 C.21|1000|||||", "*** CTR SOL.ART.24 C.21|||||10|"}},
      {"the extra month's solidarity contribution",
       "30112026",
       '1',
       "",
       with({{"P851", 5}, {"P240", 1000}}),
       {"*** IMP.CTR.S.A.24 C.21|1000|||||", "*** CTR S.A24 C6 MM AGG|||||5|"}},
      {"no taxable base without its contribution", "30112026", '1', "", with({{"P240", 1000}}), {}},
      {"the detaxed total with its flag, the taxable part with the total",
       "30112026",
       '1',
       "",
       with({{"P758", 1}, {"Q776", 3000}, {"Q778", 2500}}),
       {"*** PROGR.LORDO DETASS.|3000|||||", "*** IMP.FISCALE  DETASS|2500|||||"}},
      {"no detaxed total without its flag",
       "30112026",
       '1',
       "",
       with({{"Q776", 3000}, {"Q778", 2500}}),
       {"*** IMP.FISCALE  DETASS|2500|||||"}},
      {"no taxable part without the total", "30112026", '1', "", with({{"Q778", 2500}}), {}},
      {"detaxed at another employer",
       "30112026",
       '1',
       "",
       with({{"Q808", 80}}),
       {"*** IMP.FISC.ALTRO DAT.|80|||||", "*** GIA' DETASSATO|80|||||"}},
      {"the excess over the ceiling",
       "30112026",
       '1',
       "",
       with({{"P881", 50}}),
       {"*** IMP.ECC.MASSIMALE  |50|||||"}},
      {"the excess over the ceiling at the company's charge",
       "30112026",
       '1',
       "",
       with({{"P881", 50}, {"P884", 1}}),
       {"*** CTR.ECC.MASS C/DITT|50|||||"}},
      {"the credits of an employee who is no leaver",
       "30112026",
       '1',
       "",
       with({{"P905", 10}, {"P022", 20}, {"PC33", 30}, {"Q013", 5000}}),
       {"*** CREDITO ART.1 DL.66/2014||||10||", "*** REDDITO CALCOLO DL.3/2020|5000|||||",
        "*** CREDITO ART.1 DL.3/2020||||20||", "*** SOMMA INTEGR. L.207/2024||||30||"}},
      {"the credits not due (P165) of an employee who is no leaver",
       "30112026",
       '1',
       "",
       with({{"P165", 1}, {"P905", 10}, {"P022", 20}, {"PC33", 30}, {"Q013", 5000}}),
       {"*** REDDITO CALCOLO DL.3/2020|5000|||||"}},
      {"the credits of a leaver, P165 or not",
       "30112026",
       '1',
       "15112026",
       with({{"P165", 1}, {"P905", 10}, {"P022", 20}, {"PC33", 30}, {"Q013", 5000}}),
       {"*** CREDITO ART.1 DL.66/2014||||10||", "*** REDDITO CALCOLO DL.3/2020|5000|||||",
        "*** CREDITO ART.1 DL.3/2020||||20||", "*** SOMMA INTEGR. L.207/2024||||30||"}},
      {"no income for the credit without one", "30112026", '1', "", with({{"Q013", 5000}}), {}},
      {"the supplementary sum of an employee who is no leaver",
       "30112026",
       '1',
       "",
       with({{"QA41", 15}, {"Q013", 5000}}),
       {"*** REDDITO CALCOLO S.INTEGR.|5000|||||", "*** CONG.CRED.SOMMA INTEGRAT.||||15||"}},
      {"no supplementary sum's lines for a leaver",
       "30112026",
       '1',
       "15112026",
       with({{"QA41", 15}, {"Q013", 5000}}),
       {}},
      {"a kind of loan without a label",
       "30112026",
       '1',
       "",
       with({{"PA41", 5}, {"PA44", 150}}),
       {}},
      {"a kind of loan with its own text",
       "30112026",
       '1',
       "",
       [](auto& f) {
         // PA46's text becomes the label of this loan kind, with PA44 in the fifth column.
         f.set("PA41", 5);
         f.set("PA44", 150);
         f.set_text("PA46", "PRESTITO SOCIALE");
       },
       {"*** PRESTITO SOCIALE|||||150|"}},
  });
}

// Row 90 by the employee's choice: the items marked "RT" (earned added, withheld taken
// away, those never printed left out), or the pay elements over the days in service.
TEST_F(Annotations, TheoreticalPay) {
  using Values = std::vector<std::pair<const char*, double>>;
  // The items: 10 x 100 earned, 30.50 withheld, 500 never printed.
  const auto items = [](Values values, const char* holder = "") {
    // Three formulas, each marked "RT" and kept off the payslip by Z015. Code 1 earns 10 x 100 =
    // 1000. Code 100 (Z011 1) withholds 30.5. Code 140 (Z049 99) is never printed, so its 500 is
    // left out. The result is 1000 - 30.5 = 969.5.
    return [values, holder](test::BodyFixture& f) {
      std::vector<test::FormulaSpec> formulas(3);
      for (auto& spec : formulas) {
        spec.Z156 = "RT";
        spec.Z015 = 3;  // not on the payslip itself
      }
      formulas[0].code = 1;
      formulas[0].description = "PAGA BASE";
      formulas[1].code = 100;
      formulas[1].description = "CONTRIBUTI";
      formulas[1].Z011 = 1;
      formulas[2].code = 140;
      formulas[2].description = "ARROTONDAMENTO";
      formulas[2].Z049 = 99;
      f.formulas(formulas);
      f.items({{1, 10, 100}, {100, 1, 30.5}, {140, 1, 500}});
      // The values and the installation are set after the formulas and items.
      with(values, holder)(f);
    };
  };
  // The elements: 3000 a month; the hiring date when given.
  const auto elements = [](Values values, const char* hired = "") {
    // P757 1 selects the elements, and P058 2400 + P060 600 give 3000 a month. These values are
    // appended after the caller's, so they win over any of the same name.
    values.insert(values.end(), {{"P757", 1}, {"P058", 2400}, {"P060", 600}});
    return [values, hired](test::BodyFixture& f) {
      with(values)(f);
      // The hiring date goes into P013 only when one is given; otherwise the month starts on day
      // 1.
      if (*hired) f.set_text("P013", hired);
    };
  };
  // Row 90 puts the amount in the first column.
  const auto line = [](const char* amount) {
    return Lines{std::string("*** RETR.TEORICA EMENS|") + amount + "|||||"};
  };
  // November has 30 days, so 3000 comes to 100 a day. Hired on the 10th gives 21 days: 2100.
  // Leaving on the 20th gives 20 days: 2000. Hired on the 10th and leaving on the 20th gives 11
  // days: 1100. For February 2028, 29 days, hired on the 15th gives 15 days: 3000 x 15 / 29 =
  // 1551.72. Part time at 62.5 gives 3000 x 0.625 = 1875.
  const char* month = "30112026";
  expect_lines({
      {"items: earned less withheld", month, '1', "", items({}), line("969.5")},
      {"items, P757 2", month, '1', "", items({{"P757", 2}}), line("969.5")},
      {"items of an hourly employee at the installations that leave them out",
       month,
       '1',
       "",
       items({{"P050", 1}}, "12300000033"),
       {}},
      {"items of an hourly employee elsewhere", month, '1', "", items({{"P050", 1}}),
       line("969.5")},
      {"no line for P757 3", month, '1', "", items({{"P757", 3}}), {}},
      {"elements for the whole month", month, '1', "", elements({}), line("3000")},
      {"elements from the hiring day", month, '1', "", elements({}, "10112026"), line("2100")},
      {"elements up to the leaving day", month, '1', "20112026", elements({}, "01032019"),
       line("2000")},
      {"elements from hiring to leaving, both days counted", month, '1', "20112026",
       elements({}, "10112026"), line("1100")},
      {"one day in service", month, '1', "10112026", elements({}, "10112026"), line("100")},
      {"left in an earlier month", month, '1', "31102026", elements({}), {}},
      {"left in the same month of the year before", month, '1', "15112025", elements({}), {}},
      {"leaving in a later month", month, '1', "15122026", elements({}), line("3000")},
      {"hired in a later month", month, '1', "", elements({}, "01122026"), {}},
      {"hired the same month of the year after", month, '1', "", elements({}, "10112027"), {}},
      {"the company percentage P047 1 chooses, and P891", month, '1', "",
       elements({{"P047", 1}, {"T063", 10}, {"T064", 50}, {"P891", 7}}), line("3307")},
      {"the company percentage P047 10 chooses", month, '1', "",
       elements({{"P047", 10}, {"T660", 50}, {"T368", 20}}), line("3600")},
      {"no percentage past 10", month, '1', "", elements({{"P047", 11}, {"T368", 20}}),
       line("3000")},
      {"part time", month, '1', "", elements({{"P019", 62.5}}), line("1875")},
      {"a part-time percentage of 100 changes nothing", month, '1', "", elements({{"P019", 100}}),
       line("3000")},
      {"February of a leap year, hired on the 15th", "29022028", '1', "", elements({}, "15022028"),
       line("1551.72")},
  });
  // Each payslip's figure starts from nothing: the next employee of the run gets his own.
  const std::pair<std::function<void(test::BodyFixture&)>, const char*> runs[] = {
      {items({}), "969.5"}, {elements({}), "3000"}};
  // One fixture loads two employees in turn. The second must again get 969.5 or 3000, not a sum
  // carried over from the first.
  for (const auto& [fields, amount] : runs) {
    test::BodyFixture f;
    // A default formula first. The items runner then replaces it with its own three.
    f.formulas({test::FormulaSpec{}});
    fields(f);
    for (int employee = 1; employee <= 2; ++employee) {
      // Each load is preceded by a reset, as between employees of one run.
      f.ctx.ws.reset();
      ASSERT_TRUE(f.load());
      EXPECT_EQ(f.lines(), line(amount)) << employee;
    }
  }
}

// The month's net severance accrual comes once per severance section: twice on an
// individual payslip, one line with the sum in a summary.
TEST_F(Annotations, NetSeveranceOfTheMonthOncePerSection) {
  // P778, P921 and P922 at 100 give the pair of lines once in each of the two severance sections
  // of an individual payslip.
  b.set("P778", 1);
  b.set("P921", 1);
  b.set("P922", 100);
  EXPECT_EQ(load(),
            (Lines{"*** TFR.NETTO MESE|100|||||", "*** TFR.NETTO EROGATO Qu.I.R.||||100||",
                   "*** TFR.NETTO MESE|100|||||", "*** TFR.NETTO EROGATO Qu.I.R.||||100||"}));
  b.ctx.ws.reset();
  // In summary mode the two sections merge into one pair carrying the sum: 100 + 100 = 200.
  b.ctx.ws.ModoRiepilogo = true;
  EXPECT_EQ(load(),
            (Lines{"*** TFR.NETTO MESE|200|||||", "*** TFR.NETTO EROGATO Qu.I.R.||||200||"}));

  // Without the monthly payout: the yearly base over the divisor, less the fund's share.
  b.ctx.ws.reset();
  b.ctx.ws.ModoRiepilogo = false;
  // With P778 and P921 off, the line is computed from P260 and P240 and printed rounded to two
  // decimals.
  b.set("P778", 0);
  b.set("P921", 0);
  b.set("P260", 2010);
  b.set("P240", 2101);
  EXPECT_EQ(load(), (Lines{"*** TFR.NETTO MESE|138.38|||||"}));
}

TEST_F(Annotations, Tfrzero50) {
  // Each case carries its label, the fields it sets and the figure TFRZERO50 must return.
  const struct {
    const char* what;
    std::function<void(test::BodyFixture&)> fields;
    double expected;
  } cases[] = {
      {"default rate 0.5", [](auto&) {}, 5},
      {"no contribution (P083)", with({{"P083", 1}}), 0},
      {"fixed-data rate", with({{"F020", 0.75}}), 7.5},
      {"the employee's rate first", with({{"F020", 0.75}, {"P620", 1}}), 10},
      {"P101 1", with({{"P101", 1}}), 2.5},
      {"P101 2", with({{"P101", 2}}), 3.75},
      {"P101 3", with({{"P101", 3}}), 3},
      {"P114 1", with({{"P114", 1}}), 3.125},
      {"P114 2", with({{"P114", 2}}), 1.25},
      {"P107 1", with({{"P107", 1}}), 2.5},
      {"inside two years from hiring",
       [](auto& f) {
         // With P916 "2", hiring in January 2025 is inside two years of November 2026.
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
         // Code "07" is exempt up to the month of P939. December 2025 is before November 2026, so
         // the 5 is back.
         f.set_text("P958", "07");
         f.set_text("P939", "31122025");
       },
       5},
      {"hiring code up to its exemption month",
       [](auto& f) {
         // P939 in November 2026, the exported month itself, still exempts.
         f.set_text("P958", "07");
         f.set_text("P939", "30112026");
       },
       0},
      {"hiring code a month past its exemption month",
       [](auto& f) {
         f.set_text("P958", "07");
         f.set_text("P939", "31102026");
       },
       5},
      {"hiring code from January 2018",
       [](auto& f) {
         // Code "00" exempts from January 2018. December 2017 is outside that range and gives 5.
         f.processing("31012018", '1');
         f.set_text("P958", "00");
       },
       0},
      {"hiring code before 2018",
       [](auto& f) {
         f.processing("31122017", '1');
         f.set_text("P958", "00");
       },
       5},
      {"two years from hiring, the last month",
       [](auto& f) {
         // The two years include the hiring month. Hired in December 2024, the 24 months run to
         // November 2026, so 0. Hired in November 2024, they end in October, so 5.
         f.set_text("P916", "2");
         f.set_text("P013", "01122024");
       },
       0},
      {"two years from hiring, the month after",
       [](auto& f) {
         f.set_text("P916", "2");
         f.set_text("P013", "01112024");
       },
       5},
      {"one year from hiring, the hiring month",
       [](auto& f) {
         // One year: hired in November 2026 gives 0, while November 2025 has run its 12 months and
         // gives 5.
         f.set_text("P916", "1");
         f.set_text("P013", "01112026");
       },
       0},
      {"one year from hiring, a year on",
       [](auto& f) {
         f.set_text("P916", "1");
         f.set_text("P013", "01112025");
       },
       5},
      {"three years for any other code",
       [](auto& f) {
         // Any other P916 code means three years. December 2023 to November 2026 is 36 months, so
         // still exempt.
         f.set_text("P916", "A");
         f.set_text("P013", "01122023");
       },
       0},
      {"hired after the exported month",
       [](auto& f) {
         // A hiring date after the exported month grants no exemption.
         f.set_text("P916", "2");
         f.set_text("P013", "01122026");
       },
       5},
  };
  // Each case has a fresh fixture with P240 at 1000. The default rate of 0.5 gives 5, which is 0.5
  // per cent of 1000. F020 at 0.75 gives 7.5, and P620 1 gives 10. P101, P114 and P107 scale the
  // result down, for example P101 1 gives 2.5, half of 5. An exemption gives 0.
  for (const auto& c : cases) {
    test::BodyFixture f;
    f.set("P240", 1000);
    c.fields(f);
    EXPECT_DOUBLE_EQ(TFRZERO50(f.ctx), c.expected) << c.what;
  }
}

TEST_F(Annotations, LoanInstallments) {
  // PA41 1 writes the installment PA44 under the CESSIONE 1/5 label, and PB54 is ignored in the
  // normal month.
  b.set("PA41", 1);
  b.set("PA44", 150);
  b.set("PB54", 70);
  EXPECT_EQ(load(), (Lines{"*** CESSIONE 1/5|||||150|"}));
  // The additional month takes its installment from PB54 when the period record says
  // so (character 9 "0").
  b.ctx.ws.reset();
  // In the extra month of a kind-0 processing the installment comes from PB54, giving 70. With
  // kind 1 it stays PA44, giving 150.
  b.processing("30112026", '0');
  EXPECT_EQ(load(true), (Lines{"*** CESSIONE 1/5|||||70|"}));
  b.ctx.ws.reset();
  b.processing("30112026", '1');
  EXPECT_EQ(load(true), (Lines{"*** CESSIONE 1/5|||||150|"}));
  b.ctx.ws.reset();
  // PA41 4 switches the label; PA44 still gives the amount.
  b.set("PA41", 4);
  EXPECT_EQ(load(), (Lines{"*** RATA PRESTITO IMPORTO FISSO|||||150|"}));
  b.ctx.ws.reset();
  // PA46's text replaces the label, trimmed at both ends, even though PA41 is still 4.
  b.set_text("PA46", " PRESTITO BANCA ");
  EXPECT_EQ(load(), (Lines{"*** PRESTITO BANCA|||||150|"}));
}

// The theoretical tax-relief lines: the figure right-aligned in nine characters after
// a 23-character label; individual payslips of the normal month only.
TEST_F(Annotations, TaxReliefFigures) {
  // The income of 1234567.89 needs ten characters in a nine-character field, and only "234567.89"
  // appears. Q654 brings in the children's rows, and their other figures print as zero.
  b.set("Q654", 1200);
  b.set("Q661", 1234567.89);
  EXPECT_EQ(load(), (Lines{"*** REDD.RIF.DET.FIGLI 234567.89||||||",
                           "*** DETR.FIGLI TEORICA      0.00||||||",  // divisor 0
                           "*** COEFF. DETR.FIGLI     0.0000||||||",
                           "*** DETR.FAM.NUMEROSE       0.00||||||",
                           "*** CRED.INC.FAM.NUMER.||||||", "*** ULT.REDD.CALC.DETR.||||||"}));
  b.ctx.ws.reset();
  // With Q661 and Q662 set, the theoretical relief and the coefficient appear as the second and
  // third lines, the coefficient with four decimals.
  b.set("Q661", 28000);
  b.set("Q662", 0.6234);
  const Lines lines = load();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "*** DETR.FIGLI TEORICA   1924.93||||||");
  EXPECT_EQ(lines[2], "*** COEFF. DETR.FIGLI     0.6234||||||");
  b.ctx.ws.reset();
  // The same fields give no relief lines on the extra month's payslip.
  EXPECT_EQ(load(true), Lines{});
  b.ctx.ws.reset();
  b.ctx.ws.ModoRiepilogo = true;
  // Summary payslips get no relief lines either.
  EXPECT_EQ(load(), Lines{});
}

TEST_F(Annotations, VariablePayLines) {
  test::FormulaSpec variable;
  variable.code = 80;
  variable.description = "VARIABILI";
  // Z157 marks the formula as variable pay, and its item of amount 0 is found although it prints
  // nothing.
  variable.Z157 = 1;
  variable.Z012 = 0;
  b.formulas({variable});
  b.items({{80, 1, 0}});  // not printed itself (amount 0), still found by the scan
  b.set("Q780", 10);
  b.set("Q781", 5);
  // In November only the "nnn" heading appears.
  EXPECT_EQ(load(), (Lines{"nnn VAR.RETRIBUTIVE SU MM PR.||||||"}));
  b.ctx.ws.reset();
  // In January the two "ooo" lines follow, with Q780 as the plus figure and Q781 as the minus
  // figure.
  b.processing("31012026", '1');
  EXPECT_EQ(load(),
            (Lines{"nnn VAR.RETRIBUTIVE SU MM PR.||||||", "ooo VAR.RETR. '+' DM10 A000|10|||||",
                   "ooo VAR.RETR. '-' DM10 D000|5|||||"}));
  b.ctx.ws.reset();
  // T463 suppresses all the variable-pay lines.
  b.set("T463", 1);
  EXPECT_EQ(load(), Lines{});
  // A variable-pay formula never printed does not count.
  test::BodyFixture never;
  // Z049 at 99 makes the formula never printed, so even in January with Q780 set there are no
  // lines.
  variable.Z049 = 99;
  never.formulas({variable});
  never.items({{80, 1, 0}});
  never.processing("31012026", '1');
  never.set("Q780", 10);
  ASSERT_TRUE(never.load());
  EXPECT_EQ(never.lines(), Lines{});
}

TEST_F(Annotations, LabelsWithTexts) {
  // Trailing spaces are trimmed from the qualification, which follows "   Qualifica:".
  b.set_text("P795", "IMPIEGATO 3 LIVELLO  ");
  // Q283 becomes the number after "R."; QA36 and QA35 give "R.2 di 10", each with its amount in
  // the fifth column.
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
    // rfind at position 0 tests whether the first line starts with the prefix. The lines must be
    // non-empty because the other fields still write theirs.
    EXPECT_EQ(lines[0].rfind("   Qualifica:", 0), std::string::npos);
  }
}

TEST_F(Annotations, PerformanceBonusAdjustmentInTheAdjustingMonth) {
  // December is the adjusting month. Q362 100 against Q361 130 gives a credit of 30.
  b.processing("31122026", '1');
  b.set("Q358", 1);
  b.set("Q362", 100);
  b.set("Q361", 130);
  EXPECT_EQ(load(), (Lines{"*** CONG.PRE.RIS.CR.|30|||||"}));
  b.ctx.ws.reset();
  // Q361 at 60 falls short of 100, so the difference of 40 goes on the debit line.
  b.set("Q361", 60);
  EXPECT_EQ(load(), (Lines{"*** CONG.PRE.RIS.DB.|40|||||"}));
  b.ctx.ws.reset();
  b.processing("30112026", '1');  // no adjustment in November
  EXPECT_EQ(load(), Lines{});
}

}  // namespace
}  // namespace mbc
