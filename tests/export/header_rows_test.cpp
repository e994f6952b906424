/*
 * Checks the semicolon-separated header row that ScriviRigheTesta builds in the working set's
 * RigaCorrente from the header CaricaTestaCedolino loads. The fixture puts a sample employee into
 * the run's buffers and sets archive fields through references into them. Each test then loads the
 * header and renders the row against a fixed date. Individual rows are compared whole, with a
 * decimal comma or point; summary rows take their kind from the options and their counts from the
 * working set. Other tests check that rendering works on copies, leaving TestaCedolino as loaded,
 * and that the run's clock is read from SOURCE_DATE_EPOCH as UTC.
 */
#include "export/header_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "export/export_options.h"
#include "foundation/descriptors.h"
#include "payslip/header_loader.h"
#include "payslip/payslip_slots.h"
#include "payslip/run_context.h"
#include "support/fake_interaction.h"
#include "support/repository_files.h"
#include "support/sample_employee.h"
#include "support/test_environment.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;
using test::set_field;
using test::set_number;

// The same day as the fixture's fixed clock, so rows rendered with this date and rows dated by the
// clock agree.
constexpr const char* kOggi = "02/06/2025";

// One employee of company 1 in May 2025, loaded by the header loader as the export
// run loads it.
class HeaderRowsTest : public ::testing::Test {
 protected:
  // `ui` and `ctx` are declared before the three references, so the buffers exist when `dip`,
  // `dit` and `fis` bind to them; a field set through them is what the loader later reads.
  HeaderRowsTest()
      : ctx(ui, test::environment_of({{"SOURCE_DATE_EPOCH", "1748822400"}})),  // 2025-06-02
        dip(ctx.rt.buffers[Buffer::DIPX]),
        dit(ctx.rt.buffers[Buffer::DITX]),
        fis(ctx.rt.buffers[Buffer::FISX]) {
    test::put_sample_employee(ctx);
    ctx.rt.files.buffer(6) = "31052025N ";
    ctx.ws.TabScorporo[8][6].Larghezza = 16;
    opts.txtmmaaced = "05/2025";
    opts.txtmmaapres = "05/2025";

    set_field(dit, T046, "1234567");
    set_field(dit, T308, "0411");
    set_field(dip, P032, "2");
    set_field(dip, P010, "VIA PO 12");
    set_field(dip, P009, "GENOVA");
    set_field(dip, P011, "GE");
    set_field(dip, P446, "D969");
    set_field(dip, P029, "3");
    set_number(dip, P251, 85.25);
    set_number(dip, P208, 12.5);
    set_number(dip, P058, 1234.5);
    set_number(dip, P198, 12.5);
    set_number(dip, P060, 100.12345);
    set_number(dip, P063, 7.5);
    set_number(dip, P065, 3);
    set_field(dip, P447, "0");
    set_field(dip, P045, "3");
    set_field(dip, P160, "0");
  }

  // Renders with the fixed date and returns the row the working set now holds.
  std::string row() {
    ScriviRigheTesta(ctx, opts, kOggi);
    return ctx.ws.RigaCorrente;
  }

  std::string individual_row() {
    EXPECT_TRUE(CaricaTestaCedolino(ctx));
    return row();
  }

  std::string summary_row(int dipendenti, int collaboratori, int soci) {
    // The reset clears the previous case. The summary mode is set before loading, and the counts
    // only after it, so the row shows the counts given here.
    ctx.ws.reset();
    ctx.ws.ModoRiepilogo = true;
    opts.txtriepilogo = "Riepilogo per Ditta ";
    EXPECT_TRUE(CaricaTestaCedolino(ctx));
    ctx.ws.NumDipendenti = dipendenti;
    ctx.ws.NumCollaboratori = collaboratori;
    ctx.ws.NumSoci = soci;
    return row();
  }

  test::FakeInteraction ui;
  RunContext ctx;
  ExportOptions opts;
  std::string& dip;
  std::string& dit;
  std::string& fis;
};

TEST_F(HeaderRowsTest, IndividualRowWithDecimalComma) {
  // The last amount is the sum of the amounts from 1234,5000 on: 1234.5 + 12.5 + 100.12345 + 7.5 +
  // 3 = 1357.62345. The first two amounts, 85,25 and 12,50, are not added.
  EXPECT_EQ(individual_row(),
            "0045;EDILIZIA BIANCHI E FIGLI DI MARIO S.R.L.;01234567890;VIA ROMA 1;GENOVA;"
            "1234567      0411;001 002 0045;BIANCHI MARIO LUIGI;BNCMRA80A01D969X;VIA PO 12;"
            "GENOVA;GE;D969;01IMPIEGAT;1234567890AB;01032015;;15071980;SANTA MARGHERITA;"
            "05/2025;02/06/2025;06/2025 03;1234567890;85,25000;12,50000;1234,5000;12,50000;"
            "0,00000;100,12345;0,00000;7,50000;;3,00000;;;;;;1357,62345;");
  // Rendering records itself as the trace's current entry.
  EXPECT_EQ(ctx.rt.trace.slot(ctx.rt.trace.index()), "ScriviRigheTesta");
}

TEST_F(HeaderRowsTest, IndividualRowWithDecimalPointLeavesTheWorkingSetAlone) {
  // With the option off, amounts keep the decimal point.
  opts.ChkVirgola = false;
  set_field(dip, P027, "000000");
  set_field(dip, P006, "RECCO");
  opts.txtmmaaced = "13/2025";  // differs from the period record: shown as chosen
  EXPECT_EQ(individual_row(),
            "0045;EDILIZIA BIANCHI E FIGLI DI MARIO S.R.L.;01234567890;VIA ROMA 1;GENOVA;"
            "1234567      0411;001 002 0045;BIANCHI MARIO LUIGI;BNCMRA80A01D969X;VIA PO 12;"
            "GENOVA;GE;D969;01IMPIEGAT;1234567890AB;01032015;;15071980;RECCO;"
            "13/2025;02/06/2025;;1234567890;85.25000;12.50000;1234.5000;12.50000;"
            "0.00000;100.12345;0.00000;7.50000;;3.00000;;;;;;1357.62345;");
  // The rendering works on copies: the header keeps its amounts and its period.
  opts.ChkVirgola = true;
  // A second rendering, with the comma this time, shows that the first one changed no field: the
  // header still holds points and the loaded period.
  ScriviRigheTesta(ctx, opts, kOggi);
  EXPECT_EQ(ctx.ws.TestaCedolino[testa::kPagaGiornaliera], "85.25000");
  EXPECT_EQ(ctx.ws.TestaCedolino[testa::kMinimoTabellare], "1234.5000");
  EXPECT_EQ(ctx.ws.TestaCedolino[testa::kTotaleElementi], "1357.62345");
  EXPECT_EQ(ctx.ws.TestaCedolino[testa::kPeriodo], "05/2025");
  EXPECT_EQ(ctx.ws.TestaCedolino[testa::kComuneNascita], "RECCO");
}

// A ";" or a line break in an archive text would move every later column: it becomes a
// blank in the row, while the working set keeps the text as the archive holds it.
TEST_F(HeaderRowsTest, SeparatorsInArchiveTextsBecomeBlanksInTheRowOnly) {
  set_field(dip, P010, "VIA PO; 12");
  ASSERT_TRUE(CaricaTestaCedolino(ctx));
  ctx.ws.TestaCedolino[testa::kRagioneSociale] = "ROSSI; BIANCHI\r\nSNC";
  const std::string r = row();
  // Thirty-nine separators, as in an unaltered individual row, so no column was added. Each of
  // ";", CR and LF became one blank: "ROSSI; BIANCHI\r\nSNC" gives "ROSSI  BIANCHI  SNC".
  EXPECT_EQ(std::count(r.begin(), r.end(), ';'), 39);
  EXPECT_EQ(r.substr(0, r.find(";01234567890;")), "0045;ROSSI  BIANCHI  SNC");
  EXPECT_NE(r.find(";VIA PO  12;GENOVA;"), std::string::npos) << r;
  EXPECT_EQ(ctx.ws.TestaCedolino[testa::kRagioneSociale], "ROSSI; BIANCHI\r\nSNC");
}

// Amounts whose text is longer than the column's width keep their leading digits.
TEST_F(HeaderRowsTest, LargeAndNegativeAmountsAreWrittenWhole) {
  // The total uses the amounts as loaded, not as shown: 99999999.99999 + 12345678.9 - 7.5 +
  // 45678901.23456 = 158024572.63455, although the third column shows 100000000,0000.
  set_number(dip, P251, 99999.99999);
  set_number(dip, P208, -12.5);
  set_number(dip, P058, 99999999.99999);
  set_number(dip, P198, 12345678.9);
  set_number(dip, P060, 0);
  set_number(dip, P063, -7.5);
  set_number(dip, P065, 0);
  set_number(dip, P355, 45678901.23456);
  individual_row();
  const std::string& r = ctx.ws.RigaCorrente;
  // The 11 skipped characters are "1234567890;". The last match is the column just before the
  // amounts, since "1234567890AB" has no ";" after those digits.
  const std::string tail = r.substr(r.rfind("1234567890;") + 11);
  EXPECT_EQ(tail,
            "99999,99999;-12,50000;100000000,0000;12345678,90000;0,00000;0,00000;0,00000;"
            "-7,50000;;;;;;;45678901,23456;158024572,63455;");
}

// In a summary row the first field is empty, the name field is 60 blanks, the employee columns are
// empty and the kind and count take their place.
TEST_F(HeaderRowsTest, SummaryRowWithCountOfEmployees) {
  EXPECT_EQ(summary_row(5, 0, 0),
            ";EDILIZIA BIANCHI E FIGLI DI MARIO S.R.L.;01234567890;VIA ROMA 1;GENOVA;;"
            "001 002 0045;" +
                std::string(60, ' ') +
                ";;;;;;;;;;;;05/2025;02/06/2025;;"
                "RIEPILOGO PER DITTA N.DIP.            5;;;;"
                "0,0000;0,00000;0,00000;0,00000;0,00000;0,00000;;;;;;;;0,00000;");
}

// The count has a field of its own after the kind, so every summary row has one field
// more there than an individual row, whatever was counted.
TEST_F(HeaderRowsTest, SummaryKindAndCountColumns) {
  const struct {
    int dipendenti, collaboratori, soci;
    const char* columns;  // column 23, the count's field, columns 24 and 25
  } cases[] = {
      {5, 0, 0, "RIEPILOGO PER DITTA N.DIP.            5;;;;"},
      {0, 0, 0, "RIEPILOGO PER DITTA;;;;"},
      {0, 12, 0, "RIEPILOGO PER DITTA N.CO.CO.CO/PRO   12;;;;"},
      {3, 0, 1, "RIEPILOGO PER DITTA N.SOCI            1;;;;"},  // the last count given wins
      {40, 2, 0, "RIEPILOGO PER DITTA N.CO.CO.CO/PRO    2;;;;"},
      {12345, 0, 0, "RIEPILOGO PER DITTA N.DIP.         12345;;;;"},
  };
  for (const auto& c : cases) {
    const std::string r = summary_row(c.dipendenti, c.collaboratori, c.soci);
    const auto from = r.find("RIEPILOGO");
    ASSERT_NE(from, std::string::npos);
    // In a summary row the first amount is written with four decimals; "0,0000;" marks where the
    // kind and count columns end.
    const auto to = r.find("0,0000;", from);
    EXPECT_EQ(r.substr(from, to - from), c.columns)
        << c.dipendenti << " " << c.collaboratori << " " << c.soci;
    // Forty separators against an individual row's 39: the count's own field, even when nothing is
    // counted.
    EXPECT_EQ(std::count(r.begin(), r.end(), ';'), 40)
        << c.dipendenti << " " << c.collaboratori << " " << c.soci;
  }
  // Clears the summary mode left by the last case; individual_row does not reset the working set
  // itself.
  ctx.ws.reset();
  ctx.ws.ModoRiepilogo = false;
  const std::string individual = individual_row();
  EXPECT_EQ(std::count(individual.begin(), individual.end(), ';'), 39);
}

// The date of the run's clock, a fixed one read as UTC (SOURCE_DATE_EPOCH).
TEST_F(HeaderRowsTest, ProcessingDateComesFromTheRunClock) {
  ASSERT_TRUE(CaricaTestaCedolino(ctx));
  // Without a date argument the date comes from the run clock: 1748822400 seconds read as UTC
  // gives 02/06/2025.
  ScriviRigheTesta(ctx, opts);
  EXPECT_NE(ctx.ws.RigaCorrente.find(";05/2025;02/06/2025;"), std::string::npos);
  // Second 86399 is still the first day and 86400 begins the second, so the date counts whole UTC
  // days from 1970.
  EXPECT_EQ(DataOdierna(Clock{86399}), "01/01/1970");
  const auto today = test::environment_of({{"SOURCE_DATE_EPOCH", "86400"}}).clock;
  EXPECT_EQ(DataOdierna(today), "02/01/1970");
  // An empty text, a negative number, digits with trailing letters and a number too large to hold
  // all leave the clock without a UTC time.
  for (const char* not_a_time : {"", "-5", "12abc", "99999999999999999999"})
    EXPECT_FALSE(test::environment_of({{"SOURCE_DATE_EPOCH", not_a_time}}).clock.utc())
        << not_a_time;
}

}  // namespace
}  // namespace mbc
