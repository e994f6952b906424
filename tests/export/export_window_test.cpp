// The checks and the question before an export run, over a real installation; the
// question is answered "No", so nothing is written.

#include "export/export_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "databases/presence_database.h"
#include "foundation/cp1252.h"
#include "payslip/startup.h"
#include "support/fake_interaction.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/sqlite_writer.h"
#include "support/standard_files.h"
#include "support/suite_tables.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

class ExportWindowTest : public ::testing::Test {
 protected:
  ExportWindowTest() : dir("mbc-window"), inst(dir.path()), ctx(ui) {
    test::write_minimal_installation(inst, "15112026");
    test::write_database(test::DbKind::Sqlite, inst.archives() / PresenceDatabase::kFileName,
                         {test::presenze_table(), test::gruppi_table(),
                          test::giustificativi_table(), test::festivita_table()});
    ctx.rt.settings.PERCORSOARCHIVI = inst.archives().string();
    ctx.rt.settings.PERCORSOPROGRAMMI = inst.programs().string();
    EXPECT_TRUE(LibLeggiDataElaborazione(ctx));
    window.Form_Load();
  }

  // Presses "Crea File Cedolino" with the two periods and answers "No"; what was shown.
  // The payslip month's history database is there unless `with_history` is false.
  std::vector<test::ShownMessage> click(const std::string& payslip, const std::string& attendance,
                                        bool with_history = true) {
    const std::string month = padded_period(payslip);
    const fs::path history =
        inst.archives() / ("VD" + month.substr(month.size() - 4) + month.substr(0, 2) + ".MDB");
    const bool period = month.size() == 7 && month.find('/') == 2 &&
                        month.find_first_not_of("0123456789/") == std::string::npos &&
                        month.find('/', 3) == std::string::npos;
    if (with_history && period && !fs::exists(history))
      test::write_database(test::DbKind::Sqlite, history, {test::cedstorico_table()});
    ui.shown.clear();
    ui.answers = {false};
    window.opts.txtmmaaced = payslip;
    window.opts.txtmmaapres = attendance;
    EXPECT_FALSE(window.cmdSalvaCedo_Click());
    return ui.shown;
  }

  test::TempDir dir;
  test::Installation inst;
  test::FakeInteraction ui;
  RunContext ctx;
  ExportWindow window{ctx};
};

// The processing date moves to the last day of the payslip month when it lies in
// another month.
TEST_F(ExportWindowTest, ProcessingDateMovesToTheLastDayOfTheChosenMonth) {
  const struct {
    const char* period;
    const char* date;
  } cases[] = {
      {"12/2025", "31122025"}, {"02/2024", "29022024"}, {"02/2025", "28022025"},
      {"04/2026", "30042026"}, {"11/2026", "15112026"},  // already inside: unchanged
  };
  for (const auto& c : cases) {
    ctx.ws.DataElab = "15112026";
    click(c.period, "11/2026");
    EXPECT_EQ(ctx.ws.DataElab, c.date) << c.period;
  }
}

TEST_F(ExportWindowTest, PeriodsBefore042016AreRefusedWithTheirMessage) {
  const std::string refused_payslip =
      "Data cedolino inserita e' inferiore al periodo 04/2016\r\rContattare Montebruno Rudoziz";
  const std::string refused_attendance =
      "Data presenze inserita e' inferiore al periodo 04/2016\r\rContattare Montebruno Rudoziz";
  const struct {
    const char* payslip;
    const char* attendance;
    std::string message;  // empty: the checks pass and the question is asked
  } cases[] = {
      {"03/2016", "11/2026", refused_payslip},    {"04/2016", "11/2026", ""},
      {"11/2026", "03/2016", refused_attendance}, {"11/2026", "04/2016", ""},
      {"12/2015", "12/2015", refused_payslip},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.payslip) + " " + c.attendance);
    const auto shown = click(c.payslip, c.attendance);
    ASSERT_EQ(shown.size(), 1u);
    if (c.message.empty()) {
      EXPECT_TRUE(shown[0].question);
    } else {
      EXPECT_FALSE(shown[0].question);
      EXPECT_EQ(shown[0].text, c.message);
      EXPECT_EQ(shown[0].style, kStyleInformation);
      EXPECT_EQ(shown[0].title, "Creazione file Cedolino XLS");
    }
  }
}

// A month typed with one digit has one reading: the box takes it as two digits; a text
// that is no period stays as typed, for the message to quote.
TEST_F(ExportWindowTest, AMonthOfOneDigitIsTakenAsTwo) {
  const auto shown = click("2/2026", "3/2026");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].question) << shown[0].text;
  EXPECT_NE(shown[0].text.find("per il periodo '02/2026'"), std::string::npos) << shown[0].text;
  EXPECT_EQ(window.opts.txtmmaaced, "02/2026");
  EXPECT_EQ(window.opts.txtmmaapres, "03/2026");
  for (const char* text : {"1/26", "0/2026", "13/2026", "1//2026", "a/2026"}) {
    EXPECT_EQ(padded_period(text), text);
    const auto refused = click(text, "11/2026");
    ASSERT_EQ(refused.size(), 1u) << text;
    EXPECT_FALSE(refused[0].question) << text;
  }
}

TEST_F(ExportWindowTest, ConfirmationNamesTheKindThePeriodAndTheFolder) {
  const char* const intro[] = {
      "Creazione file Cedolino individuale per il periodo '",
      "Creazione file Cedolino Riepilogo per ditta per il periodo '",
      "Creazione file Cedolino Riepilogo per sottoditta per il periodo '",
      "Creazione file Cedolino Riepilogo per reparto per il periodo '",
  };
  const std::string folder = utf8_to_cp1252((inst.programs() / "DATACEDO").string()) + "/";
  for (int kind = 0; kind < 4; ++kind) {
    window.optTipoStampa_Click(kind);
    const auto shown = click("11/2026", "11/2026");
    ASSERT_EQ(shown.size(), 1u) << kind;
    EXPECT_EQ(shown[0].text, std::string(intro[kind]) +
                                 "11/2026' .\r\n\r\nIl cedolino sar\xE0 salvato in  '" + folder +
                                 "' .\r\n\r\nContinuare?");
    EXPECT_TRUE(shown[0].question);
    EXPECT_EQ(shown[0].style, kStyleYesNo + kStyleInformation + 256);
    EXPECT_EQ(shown[0].title, "Verdemar");
  }
}

// The month's history database is looked for before the question: missing, it is named
// with its folder and nothing is asked, prepared or written.
TEST_F(ExportWindowTest, AMissingHistoryDatabaseIsSaidBeforeTheQuestion) {
  const auto shown = click("10/2026", "10/2026", false);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].question);
  EXPECT_EQ(shown[0].style, kStyleCritical);
  EXPECT_EQ(shown[0].text,
            "Manca l'archivio storico dei cedolini VD202610.MDB nella cartella "
            "degli archivi '" +
                inst.archives().string() + "/': la creazione dei file non viene avviata.");
  EXPECT_FALSE(fs::exists(inst.programs() / "DATACEDO"));
}

}  // namespace
}  // namespace mbc
