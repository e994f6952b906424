// The export run end to end: the real command line over the generated demo
// installation, on Access and on SQLite databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>

#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/descriptors.h"
#include "foundation/platform.h"
#include "payslip/payslip_slots.h"
#include "support/demo_export_test.h"
#include "support/demo_installation.h"
#include "support/jet_writer.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/row_columns.h"
#include "support/sqlite_writer.h"
#include "support/standard_files.h"
#include "support/suite_tables.h"
#include "support/test_system.h"

namespace mbc {
namespace {

using test::lines_of;
using test::read_file;

namespace fs = std::filesystem;
using test::DbKind;

std::vector<std::string> lines_of_lf(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    out.push_back(text.substr(start, at - start));
  return out;
}

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ExportTest : public test::DemoExportTest {
 protected:
  // The report's lines of the folders the run used.
  std::string folder_lines() const {
    return "  cartella degli archivi: " + inst->archives().string() +
           "\n  cartella dei programmi: " + inst->programs().string() + "\n";
  }
  // The report's line of a file.
  std::string file_line(const std::string& name, int rows) const {
    return "  file " + (out_dir() / name).string() + ": " + std::to_string(rows) + " righe\n";
  }

  // Record `n` of archive `file` as the installation holds it.
  std::string record_of(int file, long n) const {
    const auto length = static_cast<std::size_t>(inst->record_length(file));
    return read_file(inst->file_path(file))
        .substr(static_cast<std::size_t>(n - 1) * length, length);
  }
  // The month's history database holding only `record` (an employee record, Windows-1252)
  // under its own employee code.
  void store_history(const std::string& yyyymm, const std::string& record) {
    test::FixtureTable t = test::cedstorico_table();
    t.rows.push_back({record.substr(2, 10), yyyymm, "0", cp1252_to_utf8(record)});
    test::write_database(GetParam(), inst->archives() / ("VD" + yyyymm + ".MDB"), {t});
  }
  void rewrite_extraction(const std::vector<std::string>& records) {
    fs::remove(inst->file_path(test::kExtraction));
    long n = 1;
    for (const auto& r : records) inst->put_record(test::kExtraction, n++, r);
    inst->put_record(test::kExtraction, n, "9999999999");
  }
};

TEST_P(ExportTest, IndividualFilesOnePerCompanyWithTitlesAndRows) {
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_in(out_dir()), (std::vector<std::string>{"CEDO001112026.TXT", "CEDO002112026.TXT",
                                                           "CEDO003112026.TXT"}));
  EXPECT_EQ(r.out, "Resoconto:\n  cedolino 11/2026, presenze 11/2026, tipo individuale\n" +
                       folder_lines() + file_line("CEDO001112026.TXT", 14) +
                       file_line("CEDO002112026.TXT", 12) + file_line("CEDO003112026.TXT", 12) +
                       "  escluso 0023 RINALDI GIOSU\xC3\x88 (ditta 002): socio non elaborato "
                       "dalle paghe (P045 = "
                       "9, P415 diverso da 1)\n"
                       "  escluso 0033 LOMBARDO MARIO (ditta 003): nessun cedolino memorizzato "
                       "per il periodo\n  avvisi: 0\n");
  EXPECT_NE(r.err.find("Cedolino XLS: Creazione Cedolino importabile in Excel terminato.\n"),
            std::string::npos);

  const auto lines = lines_of(read_file(out_dir() / "CEDO001112026.TXT"));
  ASSERT_EQ(lines.size(), 15u);
  const auto titles = test::columns_of(lines[0]);
  ASSERT_EQ(titles.size(), 504u);
  EXPECT_EQ(titles[0], "MATR.DIP.");
  EXPECT_EQ(titles[22], "MATRICOLA INPS");
  EXPECT_EQ(titles[503], "DETTAGLIO ASS./PRES.");
  const std::size_t row_fields = test::columns_of(lines[1]).size();
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(test::columns_of(lines[i]).size(), row_fields) << "row " << i;
}

// Employee 1 of the demo, worked out by hand from what the generator writes: hired
// 01/03/2006, November 2026 (1st a Sunday and a holiday), ill on the 16th, two hours of
// paid leave on the 20th.
TEST_P(ExportTest, OneEmployeeColumnByColumn) {
  ASSERT_EQ(run().status, 0);
  const auto lines = lines_of(read_file(out_dir() / "CEDO001112026.TXT"));
  const auto f = test::columns_of(lines[1]);
  EXPECT_EQ(f[0], "0001");
  EXPECT_EQ(f[1], "OFFICINE MECCANICHE BRAMBILLA");
  EXPECT_EQ(f[2], "01234560157");
  EXPECT_EQ(f[6], "001 002 0001");
  EXPECT_EQ(f[7], "ROSSI MARIO ");  // surname and name, a blank, the second name (none)
  EXPECT_EQ(f[15], "01032006");
  EXPECT_EQ(f[19], "11/2026");
  EXPECT_EQ(f[20], "12/12/2025");
  EXPECT_EQ(f[25], "1651,1200");  // minimum 1650.12 + employee number, four decimals
  EXPECT_EQ(f[26], "528,20000");
  // The body: the qualification first, the pay items by formula code (the accounting
  // rounding 140 is never printed), then the annotation lines.
  ASSERT_EQ(f[39], "21");
  auto group = [&](int k) {
    std::string g;
    for (int i = 0; i < 6; ++i) g += f[static_cast<std::size_t>(40 + 6 * (k - 1) + i)] + ";";
    return g;
  };
  EXPECT_EQ(group(1), "Qualifica:IMPIEGATO 3 LIVELLO;;;;;;");
  EXPECT_EQ(group(2), "001 PAGA BASE;;168,00;10,50000;1764,00;;");
  EXPECT_EQ(group(4), "003 E.D.R.;;;;10,33;;");
  EXPECT_EQ(group(6), "020 FERIE GODUTE;;8,00;;;;");                   // quantity only
  EXPECT_EQ(group(8), "025 MAGG. TURNO NOTTE;;;1,25000;;;");           // rate only
  EXPECT_EQ(group(9), "030 MALATTIA C/INPS;136,80;3,00;45,60000;;;");  // the Importo column
  EXPECT_EQ(group(12), "100 CONTRIBUTI INPS;;2101,00;0,09190;;193,08;");
  EXPECT_EQ(group(13), "110 IRPEF;;;;;301,00;");
  // 2010 / 13.5 less the fund's share, 0.5% of 2101.
  EXPECT_EQ(group(17), "*** TFR.NETTO MESE;138,38;;;;;");
  EXPECT_EQ(group(18), "*** ADD.COMUNALE;181,00;;;;;");
  EXPECT_EQ(group(20), "*** RETR.TEORICA EMENS;2295,13;;;;;");  // the items marked RT
  EXPECT_EQ(group(21), "*** CESSIONE 1/5;;;;;150,00;");
  EXPECT_EQ(group(22), ";;;;;;");
  // The tail follows the 300 body groups of six fields: its titles are those from
  // "FERIE QUOTA MENSILE" (title 41) on.
  const std::size_t tail = 40 + 300 * 6;
  EXPECT_EQ(f[tail + 0], "2,17");  // holidays accrued in the month
  EXPECT_EQ(f[tail + 1], "1,50");
  EXPECT_EQ(f[tail + 48 - 41], "2110,50");  // "ACCANTON. TFR"
  EXPECT_EQ(f[tail + 87 - 41], "1535,27");  // "NETTO"
  // Net pay 1535.27 in thousands, hundreds, tens and units: 1, 5, 3, 5.
  EXPECT_EQ(f[tail + 95 - 41] + ";" + f[tail + 96 - 41] + ";" + f[tail + 97 - 41] + ";" +
                f[tail + 98 - 41],
            "1,00;5,00;3,00;5,00");
  // The day groups follow the tail; 13 columns a day, the legend last.
  const std::size_t legend = f.size() - 1;
  const std::size_t day1 = legend - 31 * 13;
  auto day = [&](int d) {
    std::string s;
    for (std::size_t k = 0; k < 13; ++k)
      s += f[day1 + static_cast<std::size_t>(d - 1) * 13 + k] + ";";
    return s;
  };
  EXPECT_EQ(day(1), "01 Do;F;;;;;;;;;;;;");
  EXPECT_EQ(day(2), "02 Lu;08:00;;;;;;;;;;;;");
  EXPECT_EQ(day(16), "16 Lu;;12;08:00;;;;;;;;;;");
  EXPECT_EQ(day(20), "20 Ve;06:00;7;02:00;;;;;;;;;02:00;");
  EXPECT_EQ(f[legend].substr(0, 50), "7 Permesso retribuito    12 Malattia              ");
}

TEST_P(ExportTest, SameFilesByteForByteOnEveryRun) {
  ASSERT_EQ(run().status, 0);
  const std::string first = read_file(out_dir() / "CEDO002112026.TXT");
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(read_file(out_dir() / "CEDO002112026.TXT"), first);
}

// A company with one group keeps the plain name; only a company with more than one
// group in the run gets a file per group, and the report says so.
TEST_P(ExportTest, SummaryKindsSplitFilesByTheirGroup) {
  const struct {
    const char* kind;
    std::vector<std::string> files;
  } cases[] = {
      {"ditta", {"RIEPD001112026.TXT", "RIEPD002112026.TXT", "RIEPD003112026.TXT"}},
      {"sottoditta",
       {"RIEPS001112026_001.TXT", "RIEPS001112026_002.TXT", "RIEPS002112026.TXT",
        "RIEPS003112026.TXT"}},
      {"reparto",
       {"RIEPR001112026_010.TXT", "RIEPR001112026_020.TXT", "RIEPR002112026.TXT",
        "RIEPR003112026.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    fs::remove_all(out_dir());
    const auto r = run({"--kind", c.kind});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_in(out_dir()), c.files);
    const bool split = std::string(c.kind) != "ditta";
    EXPECT_EQ(r.out.find("  nota: la ditta 001 ha pi\xC3\xB9 gruppi: un file per gruppo, con il "
                         "gruppo dopo \"_\"\n") != std::string::npos,
              split)
        << r.out;
    EXPECT_EQ(r.out.find("la ditta 002"), std::string::npos) << r.out;
    const auto lines = lines_of(read_file(out_dir() / c.files[0]));
    const auto titles = test::columns_of(lines[0]);
    EXPECT_EQ(titles[22], "TIPO RIEPILOGO");
    EXPECT_EQ(titles[52], "SOC. DITTA");
    for (std::size_t i = 2; i < lines.size(); ++i)
      EXPECT_EQ(test::columns_of(lines[i]).size(), test::columns_of(lines[1]).size())
          << "row " << i;
  }
}

TEST_P(ExportTest, DecimalPointOption) {
  ASSERT_EQ(run({"--decimal-point"}).status, 0);
  const auto f = test::columns_of(lines_of(read_file(out_dir() / "CEDO001112026.TXT"))[1]);
  EXPECT_EQ(f[25], "1651.1200");
}

// Found before the confirmation is asked: no question, no folder, no mark in archive 138,
// the database named with the folder it is missing from.
TEST_P(ExportTest, MissingHistoryIsSaidBeforeTheQuestionAndNothingIsWritten) {
  fs::remove(inst->archives() / "VD202611.MDB");
  const std::string marks = read_file(inst->file_path(test::kExportMarks));
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Verdemar: Manca l'archivio storico dei cedolini VD202611.MDB nella cartella "
            "degli archivi '" +
                inst->archives().string() + "/': la creazione dei file non viene avviata.\n");
  EXPECT_FALSE(fs::exists(out_dir()));
  EXPECT_EQ(read_file(inst->file_path(test::kExportMarks)), marks);
}

TEST_P(ExportTest, PeriodChecksAndConfirmation) {
  auto r = run({"--payslip", "03/2016"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Creazione file Cedolino XLS: Data cedolino inserita e' inferiore al "
                       "periodo 04/2016\n\nContattare Montebruno Rudoziz\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(files_in(out_dir()).empty());

  r = test::run_cli({"export"}, inst->environment());  // no --yes and no terminal
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("rilanciare con --yes"), std::string::npos);
  EXPECT_TRUE(files_in(out_dir()).empty());
}

TEST_P(ExportTest, ExportMarkRecordIsWrittenOnceAndOnlyIt) {
  const fs::path marks = inst->file_path(test::kExportMarks);
  const std::string before = read_file(marks);
  ASSERT_EQ(run().status, 0);
  std::string expected = before;
  const std::size_t rec = 34 * 80;
  expected.replace(rec + 76, 4, "3456");
  for (std::size_t at : {40, 48, 56}) expected.replace(rec + at, 6, "000000");
  EXPECT_EQ(read_file(marks), expected);
}

// A marks archive whose record 35 is cut short is reported and left as it is; the
// export goes on.
TEST_P(ExportTest, ShortExportMarkRecordIsLeftAlone) {
  const fs::path marks = inst->file_path(test::kExportMarks);
  const std::string cut = read_file(marks).substr(0, 34 * 80 + 50);
  {
    std::ofstream out(marks, std::ios::binary | std::ios::trunc);
    out << cut;
  }
  const auto r = run();
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("L'archivio 138 non ha il record 35 completo: non viene aggiornato."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(marks), cut);
  EXPECT_FALSE(files_in(out_dir()).empty());
}

// The JSON report: a schema number, the run's choices and times, every file with its
// full path, employees left out field by field; with "--report -" on stdout, the text
// report then on stderr.
TEST_P(ExportTest, JsonReportForScripts) {
  const fs::path report = root / "report.json";
  auto r = run({"--report", report.string(), "--kind=ditta"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string json = read_file(report);
  for (const std::string& part : std::vector<std::string>{
           "{\n  \"schema\": 2,\n  \"command\": \"export\",\n  \"status\": 0,\n  \"completed\": "
           "true,\n  \"started\": \"",
           std::string("\"period\": {\"payslip\": \"11/2026\", \"attendance\": \"11/2026\"},\n  "
                       "\"kind\": \"ditta\",\n  \"archives\": \"" +
                       inst->archives().string() + "\",\n  \"programs\": \"" +
                       inst->programs().string() +
                       "\",\n  \"options\": {\"extra_month\": false, "
                       "\"decimal_point\": false, \"presence_marks\": false, \"format\": "
                       "\"txt\"},"),
           "{\"path\": \"" + (out_dir() / "RIEPD001112026.TXT").string() +
               "\", \"name\": \"RIEPD001112026.TXT\", \"rows\": 14}",
           std::string("{\"code\": \"0033\", \"name\": \"LOMBARDO MARIO\", \"company\": \"003\", "
                       "\"company_name\": \"STUDIO TECNICO DE LUCA\", \"group\": \"001\", "
                       "\"reason\": \"nessun cedolino memorizzato per il periodo\"}"),
           std::string("\"warnings\": [],\n  \"messages\": [\n    \"Verdemar: Creazione file "
                       "Cedolino Riepilogo per ditta per il periodo '11/2026' .\\n\\nIl cedolino")})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;

  r = run({"--report", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\n  \"schema\": 2,", 0), 0u) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 4), "]\n}\n");
  EXPECT_NE(r.err.find("Resoconto:\n  cedolino 11/2026"), std::string::npos) << r.err;
}

// The JSON report is written as the output files are: whole, through a temporary file,
// keeping the permissions of the file it replaces; where the name is a link, the file
// it leads to, as a shell redirection would; a device or a FIFO in place, never replaced.
TEST_P(ExportTest, TheReportIsWrittenWholeWhereverItGoes) {
  if (GetParam() != DbKind::Sqlite) GTEST_SKIP() << "the report does not depend on the database";
  if (!test::has_file_modes())
    GTEST_SKIP() << "no links, FIFOs, /dev/full nor permission bits for a user on this system";
  const fs::path reports = root / "reports";
  fs::create_directories(reports);
  const fs::path real = reports / "real.json";
  std::ofstream(real) << "earlier";
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path link = root / "link.json";
  ASSERT_TRUE(test::make_link(real, link));
  const platform::FileIdentity before = platform::identity_of(real);
  auto r = run({"--report", link.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  // A new file renamed over it, not rewritten.
  EXPECT_FALSE(platform::identity_of(real) == before);
  EXPECT_EQ(read_file(real).rfind("{\n  \"schema\": 2,", 0), 0u);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(reports), fs::directory_iterator()), 1);

  r = run({"--report", "/dev/null"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  const fs::path fifo = root / "fifo";
  ASSERT_TRUE(test::make_fifo(fifo));
  auto reader = std::async(std::launch::async, [&] { return read_file(fifo); });
  r = run({"--report", fifo.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reader.get().rfind("{\n  \"schema\": 2,", 0), 0u);
  EXPECT_TRUE(fs::is_fifo(fifo));

  r = run({"--report", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mbcedoxls-cli: impossibile scrivere /dev/full (scrittura: Disco pieno)"),
            std::string::npos)
      << r.err;

  // A folder that cannot be written (not even by root's child, which runs without the
  // capabilities that bypass file modes): refused before the run, the file there kept.
  fs::permissions(reports, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string earlier = read_file(real);
  r = run({"--report", real.string()});
  fs::permissions(reports, fs::perms::owner_all);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--report: nella cartella " + reports.string() + " non si pu"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(real), earlier);
  EXPECT_EQ(std::distance(fs::directory_iterator(reports), fs::directory_iterator()), 1);
}

TEST_P(ExportTest, PreviousYearsSearchFindsTheStoredRecordByFiscalCode) {
  // November 2025: employee 2 was stored under another code of company 1, with the same
  // fiscal code.
  const std::string current = read_file(inst->file_path(test::kEmployees)).substr(15000, 15000);
  test::FixtureTable t = test::cedstorico_table();
  t.rows.push_back({"0019990002", "202511", "0", current});
  test::write_database(GetParam(), inst->archives() / "VD202511.MDB", {t});
  const auto r = run({"--payslip", "11/2025"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(file_line("CEDO001112025.TXT", 1)), std::string::npos) << r.out;
}

TEST_P(ExportTest, SkippedEmployeesAreReportedAndTheOthersWritten) {
  // An employee number beyond the employee archive, listed before the end marker.
  const std::string extraction = read_file(inst->file_path(test::kExtraction));
  const long records = static_cast<long>(extraction.size() / 10);
  inst->put_record(test::kExtraction, records, test::extraction_record(3, 1, 9999));
  inst->put_record(test::kExtraction, records + 1, "9999999999");
  // December attendance: employee 9 left on 20 November.
  const auto r = run({"--attendance", "12/2026"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Verdemar: Dipendente inesistente.\n"), std::string::npos) << r.err;
  // The demo has no attendance in December: a warning of its own.
  EXPECT_NE(r.err.find("Verdemar: Nessuna presenza registrata per il mese 12/2026: le colonne dei "
                       "giorni restano vuote.\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "Resoconto:\n  cedolino 11/2026, presenze 12/2026, tipo individuale\n" +
                       folder_lines() + file_line("CEDO001112026.TXT", 13) +
                       file_line("CEDO002112026.TXT", 12) + file_line("CEDO003112026.TXT", 12) +
                       "  escluso 0023 RINALDI GIOSU\xC3\x88 (ditta 002): socio non elaborato "
                       "dalle paghe (P045 = "
                       "9, P415 diverso da 1)\n"
                       "  escluso 0009 BRUNO MARIO (ditta 001): cessato prima del mese delle "
                       "presenze\n"
                       "  escluso 0033 LOMBARDO MARIO (ditta 003): nessun cedolino memorizzato "
                       "per il periodo\n"
                       "  escluso 0000 (ditta 003): dipendente inesistente\n"
                       "  avvisi: 2\n");
}

TEST_P(ExportTest, DaysBeforeHiringAreEmpty) {
  ASSERT_EQ(run().status, 0);
  const auto lines = lines_of(read_file(out_dir() / "CEDO001112026.TXT"));
  const auto f = test::columns_of(lines[5]);  // employee 5, hired on 10 November
  ASSERT_EQ(f[0], "0005");
  const std::size_t day1 = f.size() - 1 - 31 * 13;
  EXPECT_EQ(f[day1 + 8 * 13], " ");  // day 9: only a blank label
  EXPECT_EQ(f[day1 + 8 * 13 + 1], "");
  EXPECT_EQ(f[day1 + 9 * 13], "10 Ma");
  EXPECT_EQ(f[day1 + 9 * 13 + 1], "08:00");
}

// The exchange sort is not stable and its order shows in the running totals: over
// companies 3, 1, 3, 1 it puts employee 29 before employee 28.
TEST_P(ExportTest, SummaryRowsFollowTheExchangeOrder) {
  fs::remove(inst->file_path(test::kExtraction));
  long n = 1;
  for (const auto& r : {test::extraction_record(3, 1, 28), test::extraction_record(1, 1, 1),
                        test::extraction_record(3, 1, 29), test::extraction_record(1, 2, 2)})
    inst->put_record(test::kExtraction, n++, r);
  inst->put_record(test::kExtraction, n, "9999999999");
  ASSERT_EQ(run({"--kind", "ditta"}).status, 0);
  const auto lines = lines_of(read_file(out_dir() / "RIEPD003112026.TXT"));
  ASSERT_EQ(lines.size(), 3u);
  auto net = [&](std::size_t row) {
    const auto f = test::columns_of(lines[row]);
    return f[f.size() - 418];  // "NETTO": before the holder, 12 severance columns, the days
  };
  EXPECT_EQ(net(1), "1563,27");  // employee 29 alone
  EXPECT_EQ(net(2), "3125,54");  // then employee 28 added
}

// The additional-month payslip: "_AGG" files, and the history looked up with kind "1".
// The demo stores none, so every employee is left out: no file would get an employee
// row, none is written, and the run says so.
TEST_P(ExportTest, ExtraMonthUsesItsOwnFilesAndHistoryKind) {
  const auto r = run({"--extra-month"});
  // A run that writes no employee row has not done its job.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("\nmbcedoxls-cli: nessuna riga di dipendente scritta.\n"), std::string::npos)
      << r.err;
  EXPECT_TRUE(files_in(out_dir()).empty());
  EXPECT_NE(r.out.find("  non scritto CEDO_AGG001112026.TXT: nessuna riga di dipendente\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  escluso 0001 ROSSI MARIO (ditta 001): nessun cedolino memorizzato per il "
                       "periodo\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("  nessuna riga di dipendente scritta\n"), std::string::npos);
  EXPECT_NE(r.err.find("Cedolino XLS: Nessun dipendente ha una riga da esportare: nessun file "
                       "\xC3\xA8 stato scritto.\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("terminato"), std::string::npos);
}

// The sector record is the company's own: S004 set only in company 3's sector record
// gives the SSN contribution title and label to company 3's file alone.
TEST_P(ExportTest, EachCompanyReadsItsOwnSectorRecord) {
  std::string sector = record_of(test::kSectors, 3);
  test::set_number(sector, MBREPOSITORY::S004, 1.5);
  inst->put_record(test::kSectors, 3, sector);
  ASSERT_EQ(run().status, 0);
  for (const char* name : {"CEDO001112026.TXT", "CEDO002112026.TXT", "CEDO003112026.TXT"}) {
    SCOPED_TRACE(name);
    const auto lines = lines_of(read_file(out_dir() / name));
    const bool own = std::string(name) == "CEDO003112026.TXT";
    EXPECT_EQ(lines[0].find(";IMPONIBILE CONT.SSN;") != std::string::npos, own);
  }
}

// Separators and line breaks inside archive texts become blanks in the row; every row
// keeps its columns.
TEST_P(ExportTest, SeparatorsInsideArchiveTextsDoNotMoveColumns) {
  std::string company = record_of(test::kCompanies, 1);
  test::set_field(company, MBREPOSITORY::T002, "ROSSI; BIANCHI SNC");
  test::set_field(company, MBREPOSITORY::T004, "VIA\r\nROMA;1");
  inst->put_record(test::kCompanies, 1, company);
  ASSERT_EQ(run().status, 0);
  const auto plain = lines_of(read_file(out_dir() / "CEDO002112026.TXT"));
  const auto lines = lines_of(read_file(out_dir() / "CEDO001112026.TXT"));
  ASSERT_EQ(lines.size(), 15u);
  const auto f = test::columns_of(lines[1]);
  EXPECT_EQ(f.size(), test::columns_of(plain[1]).size());
  EXPECT_EQ(f[1], "ROSSI  BIANCHI SNC");
  EXPECT_EQ(f[3], "VIA  ROMA 1");
}

// Column of tail slot `slot` (individual rows) counted back from the legend: the 31
// day groups, then the 60 tail columns in which the slots up to coda::kImpostaNetta
// sit at their own number and the severance detail five columns earlier.
std::string tail_slot(const std::vector<std::string>& f, int slot) {
  const std::size_t tail = f.size() - 1 - 31 * 13 - 60;
  const int at = slot <= coda::kImpostaNetta ? slot : slot - 5;
  return f[tail + static_cast<std::size_t>(at)];
}

// Exporting October while November is being processed: an employee who left in
// October gets the severance of the month and its detail, and the annotation lines of
// one who left in the month.
TEST_P(ExportTest, EarlierMonthSeesItsOwnLeavers) {
  std::string employee = record_of(test::kEmployees, 2);
  test::set_field(employee, MBREPOSITORY::P017, "15102026");
  test::set_number(employee, MBREPOSITORY::Q657, 1000);
  test::set_number(employee, test::RepositoryFiles::standard().descriptor("Q343"), -40);
  store_history("202610", employee);
  const auto r = run({"--payslip", "10/2026", "--attendance", "10/2026"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(read_file(out_dir() / "CEDO001102026.TXT"));
  ASSERT_EQ(lines.size(), 2u) << r.out;
  const auto f = test::columns_of(lines[1]);
  EXPECT_EQ(tail_slot(f, coda::kTfrLiquidato), "1000,00");
  EXPECT_EQ(tail_slot(f, coda::kPrimoDettaglioTfr + 1), "1000,00");
  // The municipal credit at the leaving, not that of an earlier leaver.
  const auto credit = std::find(f.begin(), f.end(), "*** ACC.AD.COM.CR.CESS.AC");
  ASSERT_NE(credit, f.end()) << lines[1];
  EXPECT_EQ(*(credit + 4), "40,00");
  EXPECT_EQ(std::find(f.begin(), f.end(), "*** AD.COM.CRED.AC"), f.end());
  EXPECT_EQ(std::find(f.begin(), f.end(), "*** AD.COM.CESS.AC"), f.end());
}

// The first severance detail is written only for December: exporting December 2025 while November
// 2026 is processed moves the processing date into December.
TEST_P(ExportTest, DecemberOfAnEarlierYearWritesSlot53) {
  std::string employee = record_of(test::kEmployees, 2);
  test::set_number(employee, MBREPOSITORY::Q174, 50);
  store_history("202512", employee);
  store_history("202611", employee);
  ASSERT_EQ(run({"--payslip", "12/2025"}).status, 0);
  auto f = test::columns_of(lines_of(read_file(out_dir() / "CEDO001122025.TXT"))[1]);
  EXPECT_EQ(tail_slot(f, coda::kPrimoDettaglioTfr), "50,00");
  ASSERT_EQ(run().status, 0);
  f = test::columns_of(lines_of(read_file(out_dir() / "CEDO001112026.TXT"))[1]);
  EXPECT_EQ(tail_slot(f, coda::kPrimoDettaglioTfr), "0,00");
}

// "Individuale" walks the extraction as it is: company 2 before company 1.
TEST_P(ExportTest, IndividualKeepsTheExtractionOrder) {
  rewrite_extraction({test::extraction_record(2, 1, 20), test::extraction_record(1, 1, 1),
                      test::extraction_record(1, 2, 2)});
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto second = r.out.find(file_line("CEDO002112026.TXT", 1));
  const auto first = r.out.find(file_line("CEDO001112026.TXT", 2));
  ASSERT_NE(first, std::string::npos) << r.out;
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_LT(second, first) << r.out;
}

// A marks file that already holds the mark is only read: read-only, it stops nothing.
// One that must change and cannot says why.
TEST_P(ExportTest, ReadOnlyMarksFileIsWrittenOnlyWhenItMustChange) {
  const fs::path marks = inst->file_path(test::kExportMarks);
  std::string record = record_of(test::kExportMarks, 35);
  fs::permissions(marks, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("Verdemar MBCEDOXLS: Errore 70 Autorizzazione negata (" + marks.string() + ")\n"),
      std::string::npos)
      << r.err;
  fs::permissions(marks, fs::perms::owner_write, fs::perm_options::add);
  record.replace(76, 4, "3456");
  inst->put_record(test::kExportMarks, 35, record);
  fs::permissions(marks, fs::perms::owner_write, fs::perm_options::remove);
  r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(record_of(test::kExportMarks, 35), record);
}

// The system's reason, in Italian, after the run-time's number.
TEST_P(ExportTest, OutputFolderThatIsAFileSaysSo) {
  std::ofstream(out_dir()) << "x";
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Verdemar MBCEDOXLS: Errore 70 Non \xC3\xA8 una cartella (" +
                       out_dir().string() + ")\n"),
            std::string::npos)
      << r.err;
}

// The confirmation asked at a terminal: No ends the run with status 3 and writes nothing.
TEST_P(ExportTest, NoAtTheConfirmationExitsWithThree) {
  auto r = test::run_cli({"export"}, inst->environment(), "n\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("\n\nContinuare?\n[s/N] "), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(files_in(out_dir()).empty());
  r = test::run_cli({"export"}, inst->environment(), "s\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_in(out_dir()).size(), 3u);
}

// list walks the run without writing anything: archive 138 as it was, no output
// folder, the attendance model read but not copied; the listing in the run's order with the
// file of each row or why it is left out.
TEST_P(ExportTest, ListShowsWhoWouldBeWrittenWithoutWriting) {
  const fs::path marks = inst->file_path(test::kExportMarks);
  const std::string before = read_file(marks);
  fs::rename(inst->archives() / "VDPRES.MDB", inst->archives() / "VDPREXXX.MDB");
  auto r = test::run_cli({"list", "--kind", "sottoditta"}, inst->environment());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(marks), before);
  EXPECT_FALSE(fs::exists(out_dir()));
  EXPECT_FALSE(fs::exists(inst->archives() / "VDPRES.MDB"));
  EXPECT_EQ(r.err, "Dipendenti nell'elenco: 40 (da scrivere 38, esclusi 2)\n");
  const auto lines = lines_of_lf(r.out);
  ASSERT_EQ(lines.size(), 41u);
  // The partner the extraction's filter leaves out comes last, with the reason.
  EXPECT_EQ(lines.back(),
            "0023;RINALDI GIOSU\xC3\x88;002;PANIFICIO FRATELLI ESPOSITO;001;;socio non elaborato "
            "dalle paghe (P045 = 9, P415 diverso da 1)");
  EXPECT_EQ(lines[0], "CODICE;NOME;DITTA;DESCRIZIONE DITTA;GRUPPO;FILE;ESCLUSIONE");
  // Sub-companies: company 1's group 001 first.
  EXPECT_EQ(lines[1],
            "0002;BIANCHI CHIARA;001;OFFICINE MECCANICHE BRAMBILLA;001;"
            "RIEPS001112026_001.TXT;");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "0033;LOMBARDO MARIO;003;STUDIO TECNICO DE LUCA;001;;nessun cedolino "
                      "memorizzato per il periodo"),
            lines.end());

  // Departments: GRUPPO is the department, as the file name's group says.
  r = test::run_cli({"list", "--kind", "reparto"}, inst->environment());
  ASSERT_EQ(r.status, 0) << r.err;
  int split = 0;
  for (const auto& line : lines_of_lf(r.out)) {
    const auto f = test::columns_of(line + ";");
    ASSERT_EQ(f.size(), 7u) << line;
    const auto under = f[5].find('_');
    if (under == std::string::npos) continue;
    ++split;
    EXPECT_EQ(f[4], f[5].substr(under + 1, 3)) << line;
  }
  EXPECT_GT(split, 0) << r.out;

  // The additional month: nobody has a stored payslip of that kind.
  r = test::run_cli({"list", "--extra-month", "--payslip=11/2026"}, inst->environment());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Dipendenti nell'elenco: 40 (da scrivere 0, esclusi 40)\n");
  EXPECT_EQ(lines_of_lf(r.out)[1],
            "0001;ROSSI MARIO;001;OFFICINE MECCANICHE BRAMBILLA;002;;nessun cedolino "
            "memorizzato per il periodo");
  EXPECT_EQ(read_file(marks), before);
  EXPECT_FALSE(fs::exists(out_dir()));
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, ExportTest, ::testing::Values(DbKind::Jet, DbKind::Sqlite),
                         [](const auto& p) {
                           return p.param == DbKind::Jet ? "Access" : "SQLite";
                         });

}  // namespace
}  // namespace mbc
