/*
 * Tests that the payslip tail loader fills the tail value slots and label slots of the working set
 * from the record buffers, a holder name and a processing record. The fixture builds a processing
 * record from an eight-character date, one kind character and 20 blanks, and copies the same date
 * into DataElab. Tests write fields through FieldDescriptor, whose buffer() selects the record
 * buffer. Table-driven tests clear every buffer and reset the working set for each row. The
 * summary tests skip the reset between loads so that the accumulated slots add up.
 */
#include "payslip/tail_loader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/descriptors.h"
#include "payslip/payslip_slots.h"
#include "payslip/run_context.h"
#include "support/fake_interaction.h"
#include "support/repository_files.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;

// Blank records, processing date 30/06/2019 of a current payroll (kind "0"), an
// individual payslip.
class TailLoaderTest : public ::testing::Test {
 protected:
  // Every test starts from a June 2019 current-payroll record unless it calls set_processing
  // again.
  TailLoaderTest() : ctx(ui) { set_processing("30062019", '0'); }

  // The kind lands at character 9 of the record. DataElab gets the same date because leaving month
  // and December are judged from DataElab, as the exported-period test shows.
  void set_processing(const std::string& ddmmyyyy, char kind) {
    processing = ddmmyyyy + kind + std::string(20, ' ');
    ctx.ws.DataElab = ddmmyyyy;
  }
  // The descriptor names its own buffer, so one helper serves employee, company, sector and
  // computed fields alike.
  void set(const FieldDescriptor& d, double value) {
    test::set_number(ctx.rt.buffers[d.buffer()], d, value);
  }
  void set_text(const FieldDescriptor& d, const std::string& value) {
    test::set_field(ctx.rt.buffers[d.buffer()], d, value);
  }
  // Blanks every record buffer so no field from the previous case leaks into the next one.
  void clear_records() {
    for (auto& b : ctx.rt.buffers.slots) b.clear();
  }
  // EXPECT rather than ASSERT lets a failed load still report the slot mismatches that follow it.
  void load() { EXPECT_TRUE(CaricaCodaCedolino(ctx, holder, processing)); }
  const std::string& slot(int n) const { return ctx.ws.CodaValori[static_cast<std::size_t>(n)]; }
  const std::string& label(int n) const {
    return ctx.ws.CodaEtichette[static_cast<std::size_t>(n)];
  }
  // Both ends are inclusive.
  std::vector<std::string> slots(int from, int to) const {
    std::vector<std::string> out;
    for (int n = from; n <= to; ++n) out.push_back(slot(n));
    return out;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    // Collects labels from kSocNoAr through kAap; LabelCase lists eleven of them in this order.
    for (int n = etichetta::kSocNoAr; n <= etichetta::kAap; ++n) out.push_back(label(n));
    return out;
  }

  test::FakeInteraction ui;
  RunContext ctx;
  std::string processing;
  std::string holder = "STUDIO PAGHE BIANCHI E VERDI SRL VIA ROMA";
};

TEST_F(TailLoaderTest, SetsAndRestoresTheHourglassAndTracesItself) {
  load();
  EXPECT_EQ(ui.busy_changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(ctx.rt.trace.slot(ctx.rt.trace.index()), "CaricaCodaCedolino");
}

TEST_F(TailLoaderTest, BlankRecordsLeaveUntouchedSlotsAtZeroAndRenderTheRest) {
  load();
  // Set slots of blank fields, accumulated slots as amount texts of 0, integer slots
  // as "0", slots no step writes still "0".
  EXPECT_EQ(
      slots(coda::kFerieQuotaMensile, coda::kAccantonamentoTfr),
      (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0", "0.00"}));
  EXPECT_EQ(slot(coda::kGiorniInps), "0");
  EXPECT_EQ(slot(coda::kGiorniMinimale), "0");
  EXPECT_EQ(slot(coda::kSettimaneInps), "0");
  EXPECT_EQ(slot(coda::kTfrLiquidato), "0.00");
  EXPECT_EQ(slot(coda::kNettoLire), "0");
  EXPECT_EQ(slot(coda::kPrimoDettaglioTfr), "0");  // no leaving date, not December
  EXPECT_EQ(slot(coda::kTestoAssegni), "0");
  EXPECT_EQ(slot(coda::kTestoAssegni + 1), "0");
  // The 41-character holder is cut to its first 30 characters.
  EXPECT_EQ(slot(coda::kStudio), "STUDIO PAGHE BIANCHI E VERDI S");
}

// The allowance text names the member and table (with T428 set, at any date).
struct AllowanceCase {
  const char* what;
  const char* p158;
  const char* p021;
  double p023;
  const char* testo_assegni;
  const char* assegni;
};

const AllowanceCase kAllowanceCases[] = {
    {"table 0", "0", "3", 0, "N:03/T:11 ", "0.00"},
    {"table 1", "1", "3", 0, "N:03/T:12 ", "0.00"},
    {"table 8", "8", "1", 0, "N:01/T:19 ", "0.00"},
    {"table 9", "9", "1", 0, "N:01/T:20B", "0.00"},
    {"table A is blank", "A", "1", 0, "N:01/T:   ", "0.00"},
    {"table B", "B", "1", 0, "N:01/T:20A", "0.00"},
    {"table C", "C", "1", 0, "N:01/T:21A", "0.00"},
    {"table D", "D", "1", 0, "N:01/T:21C", "0.00"},
    {"table E is blank", "E", "1", 0, "N:01/T:   ", "0.00"},
    {"table F", "F", "1", 0, "N:01/T:21B", "0.00"},
    {"table G", "G", "1", 0, "N:01/T:21D", "0.00"},
    {"unknown table H gives 11", "H", "1", 0, "N:01/T:11 ", "0.00"},
    {"lower-case b is unknown", "b", "1", 0, "N:01/T:11 ", "0.00"},
    {"blank table gives 11", " ", "1", 0, "N:01/T:11 ", "0.00"},
    {"member 9", "1", "9", 0, "N:09/T:12 ", "0.00"},
    {"member A", "1", "A", 0, "N:10/T:12 ", "0.00"},
    {"member I", "1", "I", 0, "N:18/T:12 ", "0.00"},
    {"member L", "1", "L", 0, "N:19/T:12 ", "0.00"},
    {"member M", "1", "M", 0, "N:20/T:12 ", "0.00"},
    {"member J is 0", "1", "J", 12.5, "N:00/T:12 ", "12.50"},
    {"member K is 0", "1", "K", 12.5, "N:00/T:12 ", "12.50"},
    {"lower-case a is 0", "1", "a", 12.5, "N:00/T:12 ", "12.50"},
    {"member 0 blanks the table", "1", "0", 12.5, "N:00/T:   ", "12.50"},
    {"blank member keeps the table", "1", " ", 12.5, "N:00/T:12 ", "12.50"},
    {"no member and no amount: untouched", "1", "J", 0, "0", "0"},
    {"no member, blank table code", "1", "0", 0, "0", "0"},
};

TEST_F(TailLoaderTest, AllowanceMemberAndTableCodes) {
  for (const auto& c : kAllowanceCases) {
    SCOPED_TRACE(c.what);
    clear_records();
    ctx.ws.reset();
    set(T428, 1);
    set_text(P158, c.p158);
    set_text(P021, c.p021);
    set(P023, c.p023);
    load();
    EXPECT_EQ(slot(coda::kTestoAssegni), c.testo_assegni);
    EXPECT_EQ(slot(coda::kAssegniFamiliari), c.assegni);
  }
}

// From 07/2019 companies without T428 show the days (P179) and months (P178).
struct AllowanceDateCase {
  const char* what;
  const char* date;
  double t428;
  double p178;
  double p179;
  const char* testo_assegni;
  const char* assegni;
};

// From July 2019 without T428, the slots read "GG " and "MM " followed by the days and months
// right-aligned in seven characters; 26 days gives "GG   26.00". A longer value is not cut:
// 12345.5 months gives "MM 12345.50". A non-zero T428, or a date before July 2019, keeps
// "N:03/T:12 " with the P023 amount. Zero days and months leave both slots at "0".
const AllowanceDateCase kAllowanceDateCases[] = {
    {"June 2019 without T428", "30062019", 0, 2, 26, "N:03/T:12 ", "40.00"},
    {"July 2019 without T428", "31072019", 0, 2, 26, "GG   26.00", "MM    2.00"},
    {"fractions and large values", "31122024", 0, 12345.5, 0.25, "GG    0.25", "MM 12345.50"},
    {"July 2019, no days or months", "31072019", 0, 0, 0, "0", "0"},
    {"July 2019 with T428", "31072019", 7, 2, 26, "N:03/T:12 ", "40.00"},
    {"2024 with T428", "31012024", 1, 2, 26, "N:03/T:12 ", "40.00"},
};

TEST_F(TailLoaderTest, AllowanceTextsByDateAndT428) {
  for (const auto& c : kAllowanceDateCases) {
    SCOPED_TRACE(c.what);
    clear_records();
    ctx.ws.reset();
    set_processing(c.date, '0');
    set(T428, c.t428);
    set_text(P158, "1");
    set_text(P021, "3");
    set(P023, 40);
    set(P178, c.p178);
    set(P179, c.p179);
    load();
    EXPECT_EQ(slot(coda::kTestoAssegni), c.testo_assegni);
    EXPECT_EQ(slot(coda::kAssegniFamiliari), c.assegni);
  }
}

struct LabelCase {
  const char* what;
  bool summary;
  double p575, pa13, p401, p187, p160, p094, s004;
  std::array<const char*, 11> labels;
};

// INPDAP replaces the FAP pair, and ENPALS wins over both. A P401 fund adds FONDO/PENSIONE, or
// with P187 two CTR. pairs. GESCAL fills its pair unless P094 gives the FAP/ECC. labels, and a
// non-zero S004 adds CONT.SSN. Summary rows keep the fund labels empty and show CONT.AAP. with no
// AAP field set.
const LabelCase kLabelCases[] = {
    {"plain individual",
     false,
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     {"SOC.NO AR", "FAP", "FAP", "", "", "", "", "", "", "", ""}},
    {"INPDAP",
     false,
     1,
     0,
     0,
     0,
     0,
     0,
     0,
     {"SOC.NO AR", "INPDAP", "INPDAP", "", "", "", "", "", "", "", ""}},
    {"ENPALS wins over INPDAP",
     false,
     1,
     1,
     0,
     0,
     0,
     0,
     0,
     {"SOC.NO AR", "ENPALS", "ENPALS", "", "", "", "", "", "", "", ""}},
    {"pension fund",
     false,
     0,
     0,
     5,
     0,
     0,
     0,
     0,
     {"SOC.NO AR", "FAP", "FAP", "FONDO", "PENSIONE", "", "", "", "", "", ""}},
    {"P187 in individual output",
     false,
     0,
     0,
     5,
     1,
     0,
     0,
     0,
     {"SOC.NO AR", "FAP", "FAP", "CTR.", "BESUSSO", "", "", "CTR.", "NEGRI", "", ""}},
    {"GESCAL",
     false,
     0,
     0,
     0,
     0,
     1,
     0,
     0,
     {"SOC.NO AR", "FAP", "FAP", "", "", "", "", "GESCAL", "GESCAL", "", ""}},
    {"FAP excess wins over GESCAL",
     false,
     0,
     0,
     0,
     0,
     1,
     1,
     0,
     {"SOC.NO AR", "FAP", "FAP", "", "", "FAP", "FAP", "ECC.", "ECC.", "", ""}},
    {"sector with SSN",
     false,
     0,
     0,
     0,
     0,
     0,
     0,
     1.5,
     {"SOC.NO AR", "FAP", "FAP", "", "", "", "", "", "", "CONT.SSN", ""}},
    {"summary: fund labels always empty",
     true,
     0,
     0,
     5,
     0,
     0,
     0,
     0,
     {"SOC.NO AR", "FAP", "FAP", "", "", "", "", "", "", "", "CONT.AAP."}},
    {"summary: no CTR. labels for P187",
     true,
     0,
     0,
     5,
     1,
     0,
     0,
     0,
     {"SOC.NO AR", "FAP", "FAP", "", "", "", "", "", "", "", "CONT.AAP."}},
};

TEST_F(TailLoaderTest, ContributionAndFundLabels) {
  for (const auto& c : kLabelCases) {
    SCOPED_TRACE(c.what);
    clear_records();
    ctx.ws.reset();
    ctx.ws.ModoRiepilogo = c.summary;
    set(P575, c.p575);
    set(PA13, c.pa13);
    // P401 is a text field, so a non-zero flag writes "005" and a zero one writes blanks.
    set_text(P401, c.p401 != 0 ? "005" : "   ");
    set(P187, c.p187);
    set(P160, c.p160);
    set(P094, c.p094);
    set(S004, c.s004);
    load();
    std::vector<std::string> expected(c.labels.begin(), c.labels.end());
    EXPECT_EQ(labels(), expected);
  }
}

// The SSN rebate in the SSN case (P054 = 1): one hundredth of the contribution base up to 1721.35
// (whole part), a flat 17.21 above.
struct SsnCase {
  const char* what;
  double p240;
  double f039;
  const char* contributi;
  const char* ssn;
};

const SsnCase kSsnCases[] = {
    {"base exactly at the ceiling", 1721.35, 1000, "1721.35", "28.00"},
    {"base one cent above", 1721.36, 1000, "1721.36", "28.21"},
    {"small base", 350.99, 1000, "350.99", "14.00"},
    {"fiscal limit exactly at the ceiling", 1000, 1721.35, "1000.00", "21.00"},
    {"fiscal limit above: no rebate", 1000, 1721.36, "1000.00", "0.00"},
};

TEST_F(TailLoaderTest, SsnRebateAtTheCeiling) {
  for (const auto& c : kSsnCases) {
    SCOPED_TRACE(c.what);
    clear_records();
    ctx.ws.reset();
    set(P054, 1);
    set(S004, 2.5);
    set(P182, 1);
    set(F039, c.f039);
    set(P240, c.p240);
    // P282 - P284 + (P283 - P285) = 11
    set(P282, 10);
    set(P284, 3);
    set(P283, 5);
    set(P285, 1);
    load();
    EXPECT_EQ(slot(coda::kImponibileContributi), c.contributi);
    EXPECT_EQ(slot(coda::kRitenutaSsn), c.ssn);
    EXPECT_EQ(label(etichetta::kSsn), "CONG.SSN ");
  }
}

struct AapCase {
  const char* what;
  char kind;  // character 9 of the processing record
  double p157, s080, p724, p221, q167, q004, p054;
  const char* ritenuta;
  const char* aap_base;
  const char* aap_amount;
  const char* aap_label;
};

// The AAP base is the amount divided by the S080 rate times 100: a current payroll uses P724,
// giving 40 / 2.5 × 100 = 1600, and any other kind uses P221, giving 1200. The withholding is Q225
// less the AAP amount, 100 − 40 = 60. P157 = 1 or a zero rate gives no AAP. The SSN case drops the
// base and label but keeps the amount. Q167 there negates the amount, or takes −Q004 when the
// amount is 0, and outside the SSN case Q167 drops it.
const AapCase kAapCases[] = {
    {"current payroll takes P724", '0', 0, 2.5, 40, 30, 0, 0, 0, "60.00", "1600.00", "40.00",
     "CONT.AAP."},
    {"other payroll takes P221", '1', 0, 2.5, 40, 30, 0, 0, 0, "70.00", "1200.00", "30.00",
     "CONT.AAP."},
    {"P157 = 1: no AAP", '0', 1, 2.5, 40, 30, 0, 0, 0, "100.00", "0.00", "0.00", ""},
    {"no sector rate: no AAP", '0', 0, 0, 40, 30, 0, 0, 0, "100.00", "0.00", "0.00", ""},
    {"SSN case drops the base", '0', 0, 2.5, 40, 30, 0, 0, 1, "60.00", "0.00", "40.00", ""},
    {"Q167 with AAP 0 takes -Q004", '0', 1, 0, 0, 0, 1, 25.5, 1, "100.00", "0.00", "-25.50", ""},
    {"Q167 changes the sign", '0', 0, 2.5, 40, 30, 1, 25.5, 1, "100.00", "0.00", "-40.00", ""},
    {"Q167 outside the SSN case: amount dropped", '0', 0, 2.5, 40, 30, 1, 25.5, 0, "100.00", "0.00",
     "0.00", ""},
};

TEST_F(TailLoaderTest, AapAmountBaseAndLabel) {
  for (const auto& c : kAapCases) {
    SCOPED_TRACE(c.what);
    clear_records();
    ctx.ws.reset();
    set_processing("30062019", c.kind);
    set(P157, c.p157);
    set(S080, c.s080);
    set(P724, c.p724);
    set(P221, c.p221);
    set(Q167, c.q167);
    set(Q004, c.q004);
    set(P054, c.p054);
    set(Q225, 100);
    load();
    EXPECT_EQ(slot(coda::kRitenutaContributi), c.ritenuta);
    EXPECT_EQ(slot(coda::kImponibileAap), c.aap_base);
    EXPECT_EQ(slot(coda::kRitenutaAap), c.aap_amount);
    EXPECT_EQ(label(etichetta::kAap), c.aap_label);
  }
}

// In both modes the AAP base and amount come out as 0.00, while the SSN and AAP labels are emptied
// only in individual output.
TEST_F(TailLoaderTest, P118AndP054ClearAapAndLabelsInIndividualOutputOnly) {
  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "summary" : "individual");
    clear_records();
    ctx.ws.reset();
    ctx.ws.ModoRiepilogo = summary;
    set(P118, 2);
    set(P054, 1);
    set(S004, 1);
    set(S080, 2.5);
    set(P724, 40);
    set(Q167, 1);
    load();
    EXPECT_EQ(slot(coda::kImponibileAap), "0.00");
    EXPECT_EQ(slot(coda::kRitenutaAap), "0.00");
    EXPECT_EQ(label(etichetta::kSsn), summary ? "CONG.SSN " : "");
    EXPECT_EQ(label(etichetta::kAap), summary ? "CONT.AAP." : "");
  }
}

// Severance this month and its detail by the leaving date.
struct SeveranceCase {
  const char* what;
  const char* date;  // processing date
  const char* p017;
  double p256;
  const char* tfr_liquidato;
  std::array<const char*, 6> detail;
};

// The paid severance is the sum of the last five detail amounts, 3 + 4 + 5 + 50 + 6 = 68, where
// the second detail is Q657 + Q277. Q174 fills the first detail only for a leaver in the exported
// month, or in December. Leaving in another month zeroes everything unless P256 is set, and then
// the details return while the paid severance stays at "0".
const SeveranceCase kSeveranceCases[] = {
    {"no leaving date", "30062019", "", 0, "68.00", {"0", "3.00", "4.00", "5.00", "50.00", "6.00"}},
    {"no leaving date in December",
     "31122019",
     "",
     0,
     "68.00",
     {"1.50", "3.00", "4.00", "5.00", "50.00", "6.00"}},
    {"left this month",
     "30062019",
     "15062019",
     0,
     "68.00",
     {"1.50", "3.00", "4.00", "5.00", "50.00", "6.00"}},
    {"left another month", "30062019", "15052019", 0, "0", {"0", "0", "0", "0", "0", "0"}},
    {"left another month with P256",
     "30062019",
     "15052019",
     2,
     "0",
     {"1.50", "3.00", "4.00", "5.00", "50.00", "6.00"}},
};

TEST_F(TailLoaderTest, SeveranceByLeavingDate) {
  for (const auto& c : kSeveranceCases) {
    SCOPED_TRACE(c.what);
    clear_records();
    ctx.ws.reset();
    set_processing(c.date, '0');
    // An empty p017 leaves the leaving date blank, as in the first two rows.
    if (*c.p017 != '\0') set_text(P017, c.p017);
    set(P256, c.p256);
    set(Q174, 1.5);
    set(Q657, 1);
    set(Q277, 2);
    set(Q651, 4);
    set(Q648, 5);
    set(Q653, 6);
    // fifth detail amount: 10 + 20 + 5 + 7 + 3 + 5 = 50
    set(Q649, 10);
    set(Q650, 20);
    set(Q652, 5);
    set(Q668, 7);
    set(Q665, 3);
    set(Q741, 5);
    load();
    EXPECT_EQ(slot(coda::kTfrLiquidato), c.tfr_liquidato);
    EXPECT_EQ(slots(coda::kPrimoDettaglioTfr, coda::kUltimoDettaglioTfr),
              std::vector<std::string>(c.detail.begin(), c.detail.end()));
  }
}

struct NetPayCase {
  const char* what;
  double q173;
  double p093;
  std::array<const char*, 6> breakdown;
  const char* lire;
  const char* netto;
};

// The net is rounded to a whole amount half to even, so 1234.5 gives 1234 and 1999.5 gives 2000,
// then split into thousands, hundreds, tens and units, with the last two slots left at "0". The
// sign goes onto every digit. The lire slot is the net times 1936.27 with its whole part kept:
// 1234.56 × 1936.27 = 2390441.49, giving "2390441". P093 zeroes only the breakdown.
const NetPayCase kNetPayCases[] = {
    {"rounded up", 1234.56, 0, {"1", "2", "3", "5", "0", "0"}, "2390441", "1234.56"},
    {"half to even, down", 1234.5, 0, {"1", "2", "3", "4", "0", "0"}, "2390325", "1234.50"},
    {"below a thousand", 999.4, 0, {"0", "9", "9", "9", "0", "0"}, "1935108", "999.40"},
    {"rounding carries into the thousands",
     1999.5,
     0,
     {"2", "0", "0", "0", "0", "0"},
     "3871572",
     "1999.50"},
    {"tens of thousands", 12345, 0, {"12", "3", "4", "5", "0", "0"}, "23903253", "12345.00"},
    {"negative net pay", -1234.56, 0, {"-1", "-2", "-3", "-5", "0", "0"}, "-2390441", "-1234.56"},
    {"P093 set: no breakdown", 1234.56, 1, {"0", "0", "0", "0", "0", "0"}, "2390441", "1234.56"},
};

// Exporting another month than the one processed: the leaving month and December are
// those of the exported period (DataElab); the processing record gives only its kind.
TEST_F(TailLoaderTest, ExportedPeriodDecidesLeaversAndDecember) {
  // The processing record says November 2026 while DataElab says October, so the October leaver
  // counts as leaving this month and Q657 is paid.
  processing = "301120260" + std::string(20, ' ');
  ctx.ws.DataElab = "31102026";
  set_text(P017, "15102026");
  set(Q657, 1);
  set(Q174, 1.5);
  load();
  EXPECT_EQ(slot(coda::kTfrLiquidato), "1.00");
  EXPECT_EQ(slots(coda::kPrimoDettaglioTfr, coda::kPrimoDettaglioTfr + 1),
            (std::vector<std::string>{"1.50", "1.00"}));

  // Clearing the records drops P017 and Q657, so only the December test on Q174 remains.
  clear_records();
  ctx.ws.reset();
  ctx.ws.DataElab = "31122025";
  set(Q174, 1.5);
  load();
  EXPECT_EQ(slot(coda::kPrimoDettaglioTfr), "1.50");
  // Without a clear, Q174 still holds 1.5, so the "0" comes from November not being December.
  ctx.ws.reset();
  ctx.ws.DataElab = "30112026";
  load();
  EXPECT_EQ(slot(coda::kPrimoDettaglioTfr), "0");
}

TEST_F(TailLoaderTest, NetPayBreakdownAndFormerCurrency) {
  for (const auto& c : kNetPayCases) {
    SCOPED_TRACE(c.what);
    clear_records();
    ctx.ws.reset();
    set(Q173, c.q173);
    set(P093, c.p093);
    load();
    EXPECT_EQ(slots(coda::kNettoMigliaia, coda::kUltimaCifraNetto),
              std::vector<std::string>(c.breakdown.begin(), c.breakdown.end()));
    EXPECT_EQ(slot(coda::kNettoLire), c.lire);
    EXPECT_EQ(slot(coda::kNetto), c.netto);
  }
}

TEST_F(TailLoaderTest, InstallationCases) {
  struct Case {
    const char* what;
    const char* codfisc;
    const char* competenze;
    const char* studio;
  };
  // P241 100 less Q022 30 gives 70.00, and only the second holder adds Q090 to reach 75.00. The
  // third holder writes 30 blanks in place of the holder name.
  const Case cases[] = {
      {"ordinary installation", "01234567890", "70.00", "STUDIO PAGHE BIANCHI E VERDI S"},
      {"installation adding Q090", "12300000022", "75.00", "STUDIO PAGHE BIANCHI E VERDI S"},
      {"installation without a name", "12300000033", "70.00", "                              "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_records();
    ctx.ws.reset();
    ctx.rt.settings.CODFISCSTUDIO = c.codfisc;
    set(P241, 100);
    set(Q022, 30);
    set(Q088, 1);
    set(Q090, 5);
    load();
    EXPECT_EQ(slot(coda::kTotaleCompetenze), c.competenze);
    EXPECT_EQ(slot(coda::kStudio), c.studio);
  }
}

TEST_F(TailLoaderTest, ProcessingKindChoosesTheDeduction) {
  // withholdings by law = P258 + Q021 - Q022 + Q224, less P851 (current payroll) or P850.
  for (const char kind : {'0', '1'}) {
    SCOPED_TRACE(std::string("kind ") + kind);
    clear_records();
    ctx.ws.reset();
    set_processing("30062019", kind);
    set(P258, 100);
    set(Q021, 20);
    set(Q022, 5);
    set(Q224, 1);
    set(P851, 10);
    set(P850, 3);
    load();
    // Kind '0': 100 + 20 − 5 + 1 − 10 = 106. Kind '1': 116 − 3 = 113.
    EXPECT_EQ(slot(coda::kTrattenuteLegge), kind == '0' ? "106.00" : "113.00");
  }
}

TEST_F(TailLoaderTest, ProcessingRecordDefaultsToTheBufferOfArchive6) {
  set_processing("31122019", '1');
  // The processing record goes into the archive-6 buffer, because the two-argument call takes it
  // from there.
  ctx.rt.files.buffer(6) = processing;
  set(Q174, 1.5);
  set(P258, 100);
  set(P851, 10);
  set(P850, 3);
  EXPECT_TRUE(CaricaCodaCedolino(ctx, holder));
  EXPECT_EQ(slot(coda::kPrimoDettaglioTfr), "1.50");  // December
  // Kind '1' subtracts P850: 100 − 3.
  EXPECT_EQ(slot(coda::kTrattenuteLegge), "97.00");   // P850
}

// Two employees in one summary: most slots add up, set slots hold the last employee.
TEST_F(TailLoaderTest, SummaryAccumulatesTwoEmployees) {
  ctx.ws.ModoRiepilogo = true;
  struct Employee {
    double p112, q039, q046, p240, p322, q173, q898, q022;
    const char* p444;
  };
  // The second employee's values are the ones that set slots and the breakdown must show.
  const Employee employees[] = {
      {8, 1234.5, 0.25, 1000.1, 3, 1500.45, 7, 0.01, "4"},
      {6.5, 2000.05, 0, 500.2, 2, 1999.99, 9, 0.02, "9"},
  };
  // Only the records are cleared here, never the working set, so each load adds onto the slots of
  // the one before.
  for (const auto& e : employees) {
    clear_records();
    set(P112, e.p112);
    set(Q039, e.q039);
    set(Q046, e.q046);
    set(P240, e.p240);
    set(P322, e.p322);
    set(Q173, e.q173);
    set(Q898, e.q898);
    set(Q022, e.q022);
    // P444 feeds the weeks slot, which is written only in individual output, as the check after
    // the mode switch shows.
    set_text(P444, e.p444);
    load();
  }
  EXPECT_EQ(slot(coda::kFerieQuotaMensile), "6.50");          // set: the last employee
  EXPECT_EQ(slot(coda::kAccantonamentoTfr), "3234.30");       // 1234.25 + 2000.05
  EXPECT_EQ(slot(coda::kProgrImponibileFiscale), "1500.30");  // summary: P240, not Q898 + Q013
  EXPECT_EQ(slot(coda::kGiorniInps), "5");                    // integer text
  EXPECT_EQ(slot(coda::kSettimaneInps), "0");                 // individual output only
  EXPECT_EQ(slot(coda::kImponibileContributi), "1500.30");
  EXPECT_EQ(slot(coda::kRitenutaContributi), "0.00");
  EXPECT_EQ(slot(coda::kCongCredito), "0.03");
  EXPECT_EQ(slot(coda::kNettoLire), "6777797");  // 2905276 + 3872521
  EXPECT_EQ(slot(coda::kNetto), "3500.44");
  EXPECT_EQ(slots(coda::kNettoMigliaia, coda::kNettoUnita),
            (std::vector<std::string>{"2", "0", "0", "0"}));  // the last employee
  EXPECT_EQ(slot(coda::kStudio), "STUDIO PAGHE BIANCHI E VERDI S");

  // The same two employees one by one in individual output (reset in between).
  ctx.ws.ModoRiepilogo = false;
  ctx.ws.reset();
  clear_records();
  set(Q898, 7);
  set(Q013, 1.25);
  set_text(P444, "4");
  load();
  // In individual output the fiscal progressive is Q898 + Q013: 7 + 1.25.
  EXPECT_EQ(slot(coda::kProgrImponibileFiscale), "8.25");
  EXPECT_EQ(slot(coda::kSettimaneInps), "4");
}

// Amounts beyond the widths of the output keep every digit in the working set.
TEST_F(TailLoaderTest, LargeAmountsKeepAllTheirDigits) {
  ctx.ws.ModoRiepilogo = true;
  // Two loads of 99999999.99 add up to 199999999.98, and all twelve characters are kept in the
  // working set.
  for (int i = 0; i < 2; ++i) {
    clear_records();
    set(Q039, 99999999.99);
    set(P240, 99999999.99);
    load();
  }
  EXPECT_EQ(slot(coda::kAccantonamentoTfr), "199999999.98");
  EXPECT_EQ(slot(coda::kImponibileContributi), "199999999.98");
}

}  // namespace
}  // namespace mbc
