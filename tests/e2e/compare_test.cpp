// The comparison of two months on an installation whose two history databases differ in
// known ways: items changed, added and removed; one employee hired, one who left, one
// without a stored payslip in the month checked; company totals. Run on both database
// kinds through the real command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/cp1252.h"
#include "foundation/descriptors.h"
#include "support/demo_installation.h"
#include "support/formulas.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/row_columns.h"
#include "support/sqlite_writer.h"
#include "support/standard_files.h"
#include "support/suite_tables.h"

namespace mbc::test {
namespace {

namespace fs = std::filesystem;
using namespace MBREPOSITORY;

// Every file of a folder with its bytes.
std::map<std::string, std::string> folder_bytes(const fs::path& folder) {
  // Keys are paths relative to the folder, so two snapshots of the same folder are equal only when
  // the same files hold the same bytes.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = read_file(e.path());
  return out;
}

// Ten employees in two companies (1-5 and 6-10); November 2026 is the processing month.
class CompareTest : public ::testing::TestWithParam<DbKind> {
 protected:
  // Builds the demo installation, reads the employee archive, derives an October and a November
  // version of each record, then rewrites the extraction list and writes both months' history
  // databases from them.
  void SetUp() override {
    root = make_temp_dir("mbc-compare");
    inst = std::make_unique<Installation>(root);
    DemoSpec spec;
    spec.employees = 10;
    spec.companies = 2;
    spec.databases = GetParam();
    write_demo_installation(*inst, spec);
    const std::string employees = read_file(inst->file_path(kEmployees));
    // Employee records are fixed length and back to back, so employee n starts at (n - 1) *
    // length.
    const auto length = static_cast<std::size_t>(inst->record_length(kEmployees));
    auto record = [&](int n) {
      return employees.substr(static_cast<std::size_t>(n - 1) * length, length);
    };

    // Each month's records paired with the employee number, which put_history turns into the row
    // key.
    std::vector<std::pair<int, std::string>> october, november;
    for (int n = 1; n <= 10; ++n) {
      std::string oct = record(n);
      std::string nov = record(n);
      if (n == 2) {
        // Base pay's rate up, item 30 gone, item 10 new; net pay up 14 %.
        set_pay_items(oct, {{1, 168, 9.5}, {100, 2100, 0.0919}, {110, 1, 300}, {30, 3, 45.6}});
        set_pay_items(nov, {{1, 168, 10}, {100, 2100, 0.0919}, {110, 1, 300}, {10, 4, 12.5}});
        set_number(oct, Q173, 1400);
        set_number(nov, Q173, 1600);
      }
      // The October value stays as the demo wrote it; only November's is raised.
      if (n == 6) set_number(nov, Q173, 1534.27 + 6 + 50);  // a small change of net pay
      if (n == 7) set_field(oct, P017, "15102026");         // left in October
      if (n == 9) set_field(oct, P017, "");                 // leaves in November
      if (n != 5) october.emplace_back(n, oct);             // 5 is hired in November
      if (n != 3 && n != 7) november.emplace_back(n, nov);  // 3 has no payslip stored
    }
    // 7 left in October: the list of November no longer holds him.
    long r = 1;
    // Every employee but 7 goes into the extraction list, numbered from record 1 without gaps, so
    // r reaches 10 after nine records and the record "9999999999" follows the last of them.
    for (int n = 1; n <= 10; ++n)
      if (n != 7)
        inst->put_record(kExtraction, r++, extraction_record(company_of(n), group_of(n), n));
    inst->put_record(kExtraction, r, "9999999999");
    // History databases for the two months compared, named by their YYYYMM.
    put_history("202610", october);
    put_history("202611", november);
    inst->put_stored_settings(inst->archives().string(), inst->programs().string());
  }
  void TearDown() override { fs::remove_all(root); }

  // 1 to 5 give company 1 and 6 to 10 give company 2: 1 + 8 / 10 is 1 for n = 5 and 1 + 10 / 10 is
  // 2 for n = 6.
  static int company_of(int n) { return 1 + (n - 1) * 2 / 10; }
  // In company 1 the group alternates, 2 for odd and 1 for even numbers; company 2 has group 1
  // alone.
  static int group_of(int n) { return company_of(n) == 1 ? 1 + n % 2 : 1; }

  // Writes one row per record to VD<yyyymm>.MDB in the archives, as Access or SQLite by the test's
  // parameter: a key of company, group and employee padded to 3, 3 and 4 digits (employee 7 gives
  // "0020010007"), the month, "0", and the record converted from CP1252 to UTF-8.
  void put_history(const std::string& yyyymm,
                   const std::vector<std::pair<int, std::string>>& records) {
    FixtureTable t = cedstorico_table();
    for (const auto& [n, r] : records) {
      char key[32];
      std::snprintf(key, sizeof key, "%03d%03d%04d", company_of(n), group_of(n), n);
      t.rows.push_back({key, yyyymm, "0", cp1252_to_utf8(r)});
    }
    write_database(GetParam(), inst->archives() / ("VD" + yyyymm + ".MDB"), {t});
  }

  // Runs "compare --yes" with the extra arguments appended, in the installation's environment.
  ProcessResult compare(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"compare", "--yes"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_cli(args, inst->environment());
  }
  fs::path out_dir() const { return inst->programs() / "DATACEDO"; }
  // The output folder's file names, sorted, leaving out names that begin with a dot; empty when
  // the folder does not exist.
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    if (fs::exists(out_dir()))
      for (const auto& e : fs::directory_iterator(out_dir()))
        if (e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The rows of a file as (code, item, column, before, after, kind).
  using Row =
      std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>;
  // Skips the title line and expects 11 columns on every other line; the item code and name are
  // joined by a space only when the code is present, so "001" and "PAGA BASE" give "001 PAGA BASE"
  // while an empty code leaves "NETTO".
  std::vector<Row> rows_of(const std::string& name) const {
    std::vector<Row> out;
    const auto lines = lines_of(read_file(out_dir() / name));
    for (std::size_t k = 1; k < lines.size(); ++k) {
      const auto f = columns_of(lines[k]);
      EXPECT_EQ(f.size(), 11u) << lines[k];
      if (f.size() != 11) continue;
      out.emplace_back(f[1], (f[3].empty() ? "" : f[3] + " ") + f[4], f[5], f[6], f[7], f[10]);
    }
    return out;
  }

  fs::path root;
  std::unique_ptr<Installation> inst;
};

// One file per company of the November payroll, each compared with October; the rows follow the
// employees, with those no longer in the list at the end.
TEST_P(CompareTest, EachEmployeeGivesExactlyTheExpectedRows) {
  // Snapshot taken before the run, to prove that comparing writes nothing among the archives.
  const auto archives_before = folder_bytes(inst->archives());
  const auto r = compare({"--report", (root / "report.json").string()});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(written(),
            (std::vector<std::string>{"CONF001112026_102026.TXT", "CONF002112026_102026.TXT"}));
  // A comparison changes nothing among the archives: no mark, no attendance copy.
  EXPECT_EQ(folder_bytes(inst->archives()), archives_before);

  // The title line, with the two months named in the value columns.
  EXPECT_EQ(lines_of(read_file(out_dir() / "CONF001112026_102026.TXT")).at(0),
            "DITTA;CODICE;NOMINATIVO;CODICE VOCE;VOCE;COLONNA;VALORE 10/2026;VALORE 11/2026;"
            "DIFFERENZA;VARIAZIONE %;TIPO DIFFERENZA;");
  // Employee 2's changes, then 3 without a November payslip and 5 hired; the employees whose
  // records are equal in both months give no row.
  const std::vector<Row> first = {
      {"0002", "001 PAGA BASE", "Competenze", "1596,00", "1680,00", "VARIATA"},
      {"0002", "001 PAGA BASE", "Base", "9,50000", "10,00000", "VARIATA"},
      {"0002", "010 STRAORDINARIO 25%", "Competenze", "", "50,00", "NUOVA VOCE"},
      {"0002", "010 STRAORDINARIO 25%", "Quantit\xE0", "", "4,00", "NUOVA VOCE"},
      {"0002", "010 STRAORDINARIO 25%", "Base", "", "12,50000", "NUOVA VOCE"},
      {"0002", "*** RETR.TEORICA EMENS", "Importo", "1596,00", "1680,00", "VARIATA"},
      {"0002", "030 MALATTIA C/INPS", "Importo", "136,80", "", "VOCE ASSENTE"},
      {"0002", "030 MALATTIA C/INPS", "Quantit\xE0", "3,00", "", "VOCE ASSENTE"},
      {"0002", "030 MALATTIA C/INPS", "Base", "45,60000", "", "VOCE ASSENTE"},
      {"0002", "NETTO", "Importo", "1400,00", "1600,00", "OLTRE SOGLIA"},
      {"0003", "NETTO", "Importo", "1537,27", "", "CEDOLINO MANCANTE"},
      {"0005", "NETTO", "Importo", "", "1539,27", "ASSUNTO"},
  };
  EXPECT_EQ(rows_of("CONF001112026_102026.TXT"), first);
  const std::vector<Row> second = {
      {"0006", "NETTO", "Importo", "1540,27", "1590,27", "VARIATA"},
      // Leaving: the local taxes' lines of the rest of the year take the month's place.
      {"0009", "CESSAZIONE 20/11/2026", "", "", "", "CESSATO"},
      {"0009", "*** AD.COM.CESS.AP", "Trattenute", "", "90,00", "NUOVA VOCE"},
      {"0009", "*** AD.COM.CESS.AC", "Trattenute", "", "189,00", "NUOVA VOCE"},
      {"0009", "*** AD.REG.CESS.AC", "Trattenute", "", "250,00", "NUOVA VOCE"},
      {"0009", "*** ADD.COMUNALE", "Importo", "189,00", "", "VOCE ASSENTE"},
      // Not in November's list, after those it holds.
      {"0007", "NETTO", "Importo", "1541,27", "", "CESSATO"},
  };
  EXPECT_EQ(rows_of("CONF002112026_102026.TXT"), second);
  // Named by his stored payslip, the list having no entry for him.
  EXPECT_EQ(columns_of(lines_of(read_file(out_dir() / "CONF002112026_102026.TXT")).at(7)).at(2),
            "MARINO GIOSU\xC8");
  // The difference and its percent, as the export writes amounts.
  const auto net = columns_of(lines_of(read_file(out_dir() / "CONF001112026_102026.TXT")).at(10));
  // 1600 - 1400 = 200, and 200 / 1400 = 14.2857 %, written 14,29 with the decimal comma.
  EXPECT_EQ(net.at(8), "200,00");
  EXPECT_EQ(net.at(9), "14,29");

  const std::string json = read_file(root / "report.json");
  // 1, 2, 4, 6, 8, 9, 10 have a payslip in both months; 2, 6 and 9 differ.
  for (const char* field : {"\"compared\": 7", "\"differ\": 3", "\"over_threshold\": 1",
                            "\"rows\": 19", "\"command\": \"compare\""})
    EXPECT_NE(json.find(field), std::string::npos) << field << "\n" << json;
  EXPECT_NE(r.out.find("confrontati: 7, con differenze: 3, oltre la soglia: 1"), std::string::npos)
      << r.out;
}

// Runs compare twice on the same installation, each run rewriting the same file names.
TEST_P(CompareTest, TheThresholdDecidesWhatIsOverIt) {
  ASSERT_EQ(compare({"--threshold", "3"}).status, 0);
  // 50 on 1540.27 is 3.2 %.
  EXPECT_EQ(std::get<5>(rows_of("CONF002112026_102026.TXT").at(0)), "OLTRE SOGLIA");
  // At 15 % employee 2's 14.29 % is no longer over the threshold; --decimal-point writes the
  // amounts with a point.
  ASSERT_EQ(compare({"--threshold", "15", "--decimal-point"}).status, 0);
  const auto rows = rows_of("CONF001112026_102026.TXT");
  // Index 9 is employee 2's net pay, the tenth row of the first file.
  EXPECT_EQ(rows.at(9), Row("0002", "NETTO", "Importo", "1400.00", "1600.00", "VARIATA"));
}

// With --kind ditta each file holds one company's totals of both months instead of rows per
// employee.
TEST_P(CompareTest, CompanyTotalsAreComparedAsTheSummaryGathersThem) {
  ASSERT_EQ(compare({"--kind", "ditta"}).status, 0);
  EXPECT_EQ(written(),
            (std::vector<std::string>{"CONF001112026_102026.TXT", "CONF002112026_102026.TXT"}));
  // The first row with that item and column, or an empty Row when none matches, which then fails
  // the comparison.
  auto find = [](const std::vector<Row>& rows, const std::string& item, const std::string& col) {
    for (const Row& r : rows)
      if (std::get<1>(r) == item && std::get<2>(r) == col) return r;
    return Row{};
  };
  const auto first = rows_of("CONF001112026_102026.TXT");
  // October: 1, 2, 3, 4; November: 1, 2, 4, 5. Base pay 168 hours at 9.50 + n % 7, and
  // 10.00 for 2 in November.
  EXPECT_EQ(find(first, "001 PAGA BASE", "Competenze"),
            Row("", "001 PAGA BASE", "Competenze", "7728,00", "8148,00", "VARIATA"));
  EXPECT_EQ(find(first, "NETTO", "Importo"),
            Row("", "NETTO", "Importo", "6010,81", "6212,81", "VARIATA"));
  const auto second = rows_of("CONF002112026_102026.TXT");
  // 7 left in October: the company's net pay falls by a fifth.
  EXPECT_EQ(find(second, "NETTO", "Importo"),
            Row("", "NETTO", "Importo", "7711,35", "6220,08", "OLTRE SOGLIA"));
  // The whole of both files: each item and named total that moved, and only those (the
  // quantities too), in the order of the payslip's lines.
  const auto text_of = [](const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& r : rows)
      out.push_back(std::get<1>(r) + "|" + std::get<2>(r) + "|" + std::get<3>(r) + "|" +
                    std::get<4>(r) + "|" + std::get<5>(r));
    return out;
  };
  EXPECT_EQ(text_of(first), (std::vector<std::string>{
                                "001 PAGA BASE|Competenze|7728,00|8148,00|VARIATA",
                                "004 SUPERMINIMO|Competenze|255,00|135,00|VARIATA",
                                "010 STRAORDINARIO 25%|Competenze|212,50|206,25|VARIATA",
                                "010 STRAORDINARIO 25%|Quantit\xE0|17,00|16,50|VARIATA",
                                "011 STRAORDINARIO 50%|Competenze|84,00|42,00|VARIATA",
                                "011 STRAORDINARIO 50%|Quantit\xE0|6,00|3,00|VARIATA",
                                "020 FERIE GODUTE|Quantit\xE0|24,00|20,00|VARIATA",
                                "030 MALATTIA C/INPS|Importo|364,80|182,40|VARIATA",
                                "030 MALATTIA C/INPS|Quantit\xE0|8,00|4,00|VARIATA",
                                "050 PREMIO RISULTATO|Competenze|1000,00|500,00|VARIATA",
                                "080 VARIABILI MM PREC.|Competenze|70,40|35,20|VARIATA",
                                "100 CONTRIBUTI INPS|Trattenute|772,70|772,88|VARIATA",
                                "100 CONTRIBUTI INPS|Quantit\xE0|8408,00|8410,00|VARIATA",
                                "101 FONDO EST|Trattenute|40,00|36,00|VARIATA",
                                "110 IRPEF|Trattenute|1208,00|1210,00|VARIATA",
                                "130 TRATT. SINDACALE|Trattenute|26,50|14,00|VARIATA",
                                "160 ANTICIPO|Trattenute|400,00|200,00|VARIATA",
                                "*** RETR.TEORICA EMENS|Importo|9578,39|9878,39|VARIATA",
                                "*** TFR.NETTO MESE|Importo|557,95|559,42|VARIATA",
                                "*** ADD.COMUNALE|Importo|730,00|732,00|VARIATA",
                                "*** PREMIO RIS.NON SOGG.|Importo|1000,00|500,00|VARIATA",
                                "*** TR.SINDACALE|Trattenute|12,50||VOCE ASSENTE",
                                "*** PROGR.LORDO DETASS.|Importo|3000,00||VOCE ASSENTE",
                                "*** IMPOSTA MESE DETASS|Trattenute|30,00||VOCE ASSENTE",
                                "NETTO|Importo|6010,81|6212,81|VARIATA",
                                "IMPONIBILE CONTRIBUTI|Base|8410,00|8412,00|VARIATA",
                                "IMPONIBILE TFR|Base|8100,00|8120,00|VARIATA",
                                "ACCANTONAMENTO TFR|Importo|8502,00|8522,00|VARIATA",
                            }));
  EXPECT_EQ(text_of(second), (std::vector<std::string>{
                                 "001 PAGA BASE|Competenze|9996,00|8400,00|VARIATA",
                                 "001 PAGA BASE|Quantit\xE0|840,00|672,00|VARIATA",
                                 "002 CONTINGENZA|Competenze|2604,00|2083,20|VARIATA",
                                 "002 CONTINGENZA|Quantit\xE0|840,00|672,00|VARIATA",
                                 "003 E.D.R.|Competenze|53,65|43,32|VARIATA",
                                 "004 SUPERMINIMO|Competenze|510,00|375,00|VARIATA",
                                 "010 STRAORDINARIO 25%|Competenze|237,50|181,25|VARIATA",
                                 "010 STRAORDINARIO 25%|Quantit\xE0|19,00|14,50|VARIATA",
                                 "011 STRAORDINARIO 50%|Competenze|28,00|14,00|VARIATA",
                                 "011 STRAORDINARIO 50%|Quantit\xE0|2,00|1,00|VARIATA",
                                 "020 FERIE GODUTE|Quantit\xE0|16,00|12,00|VARIATA",
                                 "030 MALATTIA C/INPS|Importo|228,00|182,40|VARIATA",
                                 "030 MALATTIA C/INPS|Quantit\xE0|5,00|4,00|VARIATA",
                                 "050 PREMIO RISULTATO|Competenze|2000,00|1500,00|VARIATA",
                                 "060 BUONI PASTO|Importo|455,00|315,00|VARIATA",
                                 "060 BUONI PASTO|Quantit\xE0|65,00|45,00|VARIATA",
                                 "070 ASSEGNO NUCLEO FAM|Competenze|295,00|157,50|VARIATA",
                                 "080 VARIABILI MM PREC.|Competenze|140,80|105,60|VARIATA",
                                 "100 CONTRIBUTI INPS|Trattenute|968,63|775,00|VARIATA",
                                 "100 CONTRIBUTI INPS|Quantit\xE0|10540,00|8433,00|VARIATA",
                                 "101 FONDO EST|Trattenute|72,00|52,00|VARIATA",
                                 "110 IRPEF|Trattenute|1540,00|1233,00|VARIATA",
                                 "111 ADDIZ. REGIONALE|Trattenute|127,00|101,60|VARIATA",
                                 "112 ADDIZ. COMUNALE|Trattenute|60,50|48,40|VARIATA",
                                 "120 TFR MESE|Importo|726,00|580,80|VARIATA",
                                 "120 TFR MESE|Quantit\xE0|5,00|4,00|VARIATA",
                                 "130 TRATT. SINDACALE|Trattenute|64,00|51,50|VARIATA",
                                 "160 ANTICIPO|Trattenute|800,00|600,00|VARIATA",
                                 "*** ADD.COMUNALE|Importo|753,00|564,00|VARIATA",
                                 "*** ADD.REGIONALE|Importo|1250,00|1000,00|VARIATA",
                                 "*** RETR.TEORICA EMENS|Importo|13163,65|10901,52|VARIATA",
                                 "*** PREMIO RIS.NON SOGG.|Importo|2000,00|1500,00|VARIATA",
                                 "*** TFR.NETTO MESE|Importo|717,67|574,87|VARIATA",
                                 "*** AD.COM.CESS.AP|Trattenute||90,00|NUOVA VOCE",
                                 "*** AD.COM.CESS.AC|Trattenute|187,00|189,00|VARIATA",
                                 "NETTO|Importo|7711,35|6220,08|OLTRE SOGLIA",
                                 "IMPONIBILE CONTRIBUTI|Base|10540,00|8433,00|VARIATA",
                                 "IMPONIBILE TFR|Base|10400,00|8330,00|VARIATA",
                                 "ACCANTONAMENTO TFR|Importo|10902,50|8732,00|VARIATA",
                             }));
  // No total row carries an employee code, and none has equal values in the two months.
  for (const auto* rows : {&first, &second})
    for (const Row& r : *rows) {
      EXPECT_EQ(std::get<0>(r), "") << "a company total has no employee code";
      EXPECT_NE(std::get<3>(r), std::get<4>(r)) << std::get<1>(r);
    }
  // The second line's name column holds the company's name, not an employee's.
  const auto line = columns_of(lines_of(read_file(out_dir() / "CONF002112026_102026.TXT")).at(1));
  EXPECT_EQ(line.at(2), "PANIFICIO FRATELLI ESPOSITO");
}

// The workbook is read back by a Python script that prints one tab-separated line per fact:
// "cell", sheet, row, column, type ("s" text, "n" number), number format and value; "fill", sheet,
// row, column and colour.
TEST_P(CompareTest, TheWorkbookHoldsTypedDifferencesAndTheCompanyTotals) {
  ASSERT_EQ(compare({"--format", "xlsx"}).status, 0);
  EXPECT_EQ(written(),
            (std::vector<std::string>{"CONF001112026_102026.xlsx", "CONF002112026_102026.xlsx"}));
  const auto r = run_process(MBC_PYTHON3,
                             {MBC_XLSX_READER, (out_dir() / "CONF001112026_102026.xlsx").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  auto has = [&](const std::string& line) {
    EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;
  };
  has("sheets\tDifferenze\tTotali");
  has("freeze\tDifferenze\tA2");
  // A1:K13 covers the 11 columns and the title line plus the 12 rows of the first file.
  has("filter\tDifferenze\tA1:K13");
  has("cell\tDifferenze\t1\t1\ts\tGeneral\tDITTA");
  has("cell\tDifferenze\t2\t2\ts\tGeneral\t0002");
  has("cell\tDifferenze\t3\t6\ts\tGeneral\tBase");
  // Amounts are stored as numbers with their own format, not as the text of the TXT file.
  has("cell\tDifferenze\t3\t7\tn\t0.00000\t9.5");
  has("cell\tDifferenze\t5\t6\ts\tGeneral\tQuantit\u00E0");
  // Net pay over the threshold: the row highlighted, its change in percent a number.
  has("cell\tDifferenze\t11\t10\tn\t0.00\t14.29");
  // Sheet row 11 is row index 9 plus the title line: employee 2's net pay.
  has("fill\tDifferenze\t11\t11\tFFFFC7CE");
  // Row 10, item 030's base that is no longer there, is not over the threshold and has no fill.
  EXPECT_EQ(r.out.find("fill\tDifferenze\t10\t"), std::string::npos);
  // Both months' totals side by side, and the head counts.
  has("cell\tTotali\t3\t1\ts\tGeneral\tCEDOLINI");
  // Company 1 has four payslips in each month: 1 to 4 in October, 1, 2, 4 and 5 in November.
  has("cell\tTotali\t3\t2\tn\tGeneral\t4");
  has("cell\tTotali\t3\t3\tn\tGeneral\t4");
  has("cell\tTotali\t6\t1\ts\tGeneral\tNETTO");
  has("cell\tTotali\t6\t2\tn\t0.00\t6010.81");
  has("cell\tTotali\t6\t3\tn\t0.00\t6212.81");
}

// Bad choices: a clear message, and no file at all.
TEST_P(CompareTest, BadChoicesStopBeforeAnythingIsWritten) {
  // Without October's database the comparison by default has no earlier month to read.
  fs::remove(inst->archives() / "VD202610.MDB");
  // Status 1 for choices refused against the data, 2 for values the command line itself rejects;
  // said is a part of the expected message.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;
  } cases[] = {
      {{"--with", "11/2026"}, 1, "sono lo stesso (11/2026)"},
      {{"--payslip", "12/2026"}, 1, "12/2026 \u00E8 successivo al periodo di elaborazione 11/2026"},
      {{},
       1,
       "Manca l'archivio storico dei cedolini VD202610.MDB del mese 10/2026 nella cartella '"},
      {{"--threshold", "dieci"}, 2, "valore non valido per --threshold: 'dieci'"},
      {{"--threshold", "1000,5"}, 2, "--threshold"},
      {{"--threshold", "-1"}, 2, "--threshold"},
      {{"--kind", "reparto"}, 2, "individuale o ditta"},
      {{"--with", "13/2026"}, 2, "--with"},
  };
  for (const auto& c : cases) {
    const auto r = compare(c.args);
    EXPECT_EQ(r.status, c.status) << c.said << "\n" << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // Every refused run stops before creating the output folder.
    EXPECT_FALSE(fs::exists(out_dir())) << c.said;
  }
  // The missing-archive message names the archives folder it looked in.
  EXPECT_NE(compare({}).err.find(inst->archives().string()), std::string::npos);
}

// Each test runs once on Access and once on SQLite databases, named for the test report.
INSTANTIATE_TEST_SUITE_P(BothDatabases, CompareTest, ::testing::Values(DbKind::Jet, DbKind::Sqlite),
                         [](const auto& param) {
                           return param.param == DbKind::Jet ? std::string("Access")
                                                             : std::string("Sqlite");
                         });

}  // namespace
}  // namespace mbc::test
