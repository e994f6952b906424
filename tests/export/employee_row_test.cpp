/*
 * Tests for CREARIGADIPENDENTE. Each call reads the period record of file 6 again, writes the
 * title line once while title_due is set, and then lets the head writer start the row. The body
 * and the tail writer follow, and a tail returning false drops the row. A missing archive ends the
 * program with an error report before any writer runs. The fixture builds a temporary installation
 * whose processing date is 31052026 and deletes it afterwards.
 */
#include "export/employee_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export/column_titles.h"
#include "foundation/errors.h"
#include "payslip/payslip_slots.h"
#include "support/fake_interaction.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/row_columns.h"
#include "support/standard_files.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

class EmployeeRowTest : public ::testing::Test {
 protected:
  // The installation is written before the settings point the run at its archives.
  EmployeeRowTest() : inst(test::make_temp_dir("mbc-row")), ctx(ui) {
    test::write_minimal_installation(inst, "31052026");
    ctx.rt.settings.PERCORSOARCHIVI = inst.archives().string();
    opts.txtmmaaced = "05/2026";
    opts.txtmmaapres = "05/2026";
  }
  ~EmployeeRowTest() override {
    // The run's files are closed before the temporary installation is deleted.
    ctx.rt.files.close_all();
    fs::remove_all(inst.root());
  }

  ScriviLinea writer() {
    return [this](const std::string& line) { lines.push_back(line); };
  }

  test::Installation inst;
  test::FakeInteraction ui;
  RunContext ctx;
  ExportOptions opts;
  // Shared across calls: cleared once the title line is written, so later calls write rows only.
  bool title_due = true;
  std::vector<std::string> lines;
};

TEST_F(EmployeeRowTest, TitleLineOnceThenOneLinePerRow) {
  std::string period_seen;
  auto head = [&](RunContext& c, const ExportOptions&) {
    // The first eight characters of file 6's buffer are the period date the head writer would use.
    period_seen = c.rt.files.buffer(6).substr(0, 8);
    c.ws.RigaCorrente = "H;";
  };
  auto tail = [](RunContext& c, const ExportOptions&) {
    c.ws.RigaCorrente += "T;";
    return true;
  };
  // Head "H;", the empty body "0;" with its 1800 padding separators, then tail "T;".
  const std::string row = "H;0;" + std::string(1800, ';') + "T;";

  CREARIGADIPENDENTE(ctx, opts, title_due, writer(), head, tail);
  EXPECT_FALSE(title_due);
  EXPECT_EQ(period_seen, "31052026");
  // The period record is read again for every row, also after its file was closed.
  std::string& buffer = ctx.rt.files.buffer(6);
  // Spoiling the buffer does not change what the next row sees, so the record is read again on
  // each call.
  buffer.assign(buffer.size(), 'X');
  CREARIGADIPENDENTE(ctx, opts, title_due, writer(), head, tail);
  EXPECT_EQ(period_seen, "31052026");
  ctx.rt.files.close(6);
  inst.put_record(test::kProcessing, 1, test::processing_record("30062026"));
  CREARIGADIPENDENTE(ctx, opts, title_due, writer(), head, tail);
  EXPECT_EQ(period_seen, "30062026");

  // One title line and the three rows.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], CREADESCRIZIONI(ctx, opts));
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], row) << "line " << i;
}

TEST_F(EmployeeRowTest, RefusedRowWritesNothingButTheDueTitle) {
  auto head = [](RunContext& c, const ExportOptions&) { c.ws.RigaCorrente = "H;"; };
  auto refuse = [](RunContext& c, const ExportOptions&) {
    c.ws.RigaCorrente.clear();
    return false;
  };
  // Only the first call writes the title; the refused rows add nothing, and the second call does
  // not repeat the title.
  CREARIGADIPENDENTE(ctx, opts, title_due, writer(), head, refuse);
  CREARIGADIPENDENTE(ctx, opts, title_due, writer(), head, refuse);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(test::columns_of(lines[0]).size(), 504u);
}

TEST_F(EmployeeRowTest, MissingPeriodArchiveEndsTheRunWithTheErrorReport) {
  fs::remove(inst.file_path(test::kProcessing));
  bool head_ran = false;
  auto head = [&](RunContext&, const ExportOptions&) { head_ran = true; };
  auto tail = [](RunContext&, const ExportOptions&) { return true; };
  // The error is raised while opening file 6, before the head writer runs and before any line is
  // written.
  EXPECT_THROW(CREARIGADIPENDENTE(ctx, opts, title_due, writer(), head, tail), ProgramEnd);
  EXPECT_FALSE(head_ran);
  EXPECT_TRUE(lines.empty());
  ASSERT_FALSE(ui.shown.empty());
  const std::string path = inst.file_path(test::kProcessing).string();
  // The ten-name trace: seven still empty, then the steps that led to the error.
  EXPECT_EQ(ui.shown[0].text, "Errore 53 Impossibile trovare il file (" + path +
                                  ")\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                                  "CREARIGADIPENDENTE\r\nFAIOPEN\r\nDAMMIFILE$ (6)\r\n");
}

// With the real writers every row has the title line's columns plus the 1800 body
// fields, and a value lands under its own title on both sides of the body.
TEST_F(EmployeeRowTest, RowsOfBothLayoutsLineUpWithTheirTitles) {
  struct Case {
    const char* name;
    bool summary;
    const char* kind_title;
    const char* kind_value;
  } cases[] = {
      {"individual", false, "MATRICOLA INPS", "1234567890"},
      {"summary", true, "TIPO RIEPILOGO", "RIEPILOGO PER DITTA N.DIP.            2"},
  };
  // This overload supplies the real head and tail writers and takes the presence data.
  PresenceDatabase no_presence;  // the additional-month payslip has no day grid
  opts.CheckMMAGG = true;
  opts.txtriepilogo = "Riepilogo per Ditta";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    title_due = true;
    // The working set is reset so the first case's state cannot reach the second.
    ctx.ws.reset();
    ctx.ws.ModoRiepilogo = c.summary;
    ctx.ws.NumDipendenti = 2;
    ctx.ws.TestaCedolino[testa::kMatricolaInps] = "1234567890";
    ctx.ws.TestaCedolino[testa::kMinimoTabellare] = "1500.5";
    ctx.ws.CorpoCedolino.push_back({"001 PAGA BASE", 0, 168, 0, 0, 9.5, 798, ""});
    ctx.ws.CorpoCedolino.push_back({"*** NOTE", 1, 0, 0, 0, 0, 0, ""});
    ctx.ws.CodaValori[coda::kAccantonamentoTfr] = "123.45";
    ctx.ws.CodaValori[coda::kStudio] = "STUDIO ROSSI";
    ctx.ws.CodaValori[coda::kPrimoDettaglioTfr] = "77.10";

    CREARIGADIPENDENTE(ctx, opts, title_due, no_presence, writer());
    ASSERT_EQ(lines.size(), 2u);
    const auto titles = test::columns_of(lines[0]);
    const auto row = test::columns_of(lines[1]);
    ASSERT_EQ(titles.size(), 504u);
    ASSERT_EQ(row.size(), 504u + 1800u);

    // EXPECT_LT reports a missing title, which find would return as 504.
    auto index = [&](const std::string& title) {
      const auto i = std::find(titles.begin(), titles.end(), title) - titles.begin();
      EXPECT_LT(i, 504) << title;
      return static_cast<std::size_t>(i);
    };
    const std::size_t count_at = index("NUMERO VOCI");
    // Columns up to "NUMERO VOCI" line up one to one. The count is its value, and the 1800 body
    // fields follow it, so later titles are found 1800 fields further on.
    auto at = [&](const std::string& title) {
      const std::size_t n = index(title);
      return n <= count_at ? row[n] : row[n + 1800];
    };
    EXPECT_EQ(at(c.kind_title), c.kind_value);
    // "1500.5" is written with four decimals and a comma.
    EXPECT_EQ(at("MINIMO TABELLARE"), "1500,5000");
    EXPECT_EQ(at("TOTALE"), "0,00000");
    // The count is 2, the number of body lines.
    EXPECT_EQ(at("NUMERO VOCI"), "2");
    EXPECT_EQ(at("ACCANTON. TFR"), "123,45");
    EXPECT_EQ(at("STUDIO"), "STUDIO ROSSI");
    // The detail value appears only on the individual row, under "DETRAZIONE LAV.DIP.".
    EXPECT_EQ(at("DETRAZIONE LAV.DIP."), c.summary ? "" : "77,10");
    const auto first_body =
        std::find(titles.begin(), titles.end(), "NUMERO VOCI") - titles.begin() + 1;
    EXPECT_EQ(row[static_cast<std::size_t>(first_body)], "001 PAGA BASE");
    // The second body group starts six fields after the first; only the summary row rewrites "***"
    // as "ZZZ".
    EXPECT_EQ(row[static_cast<std::size_t>(first_body) + 6], c.summary ? "ZZZ NOTE" : "*** NOTE");
  }
}

}  // namespace
}  // namespace mbc
