// Faults, damaged inputs and a hostile output folder, end to end: the real command
// line over a copy of the demo installation, one table row per fault. After every row
// the archives folder is as it was, but for record 35 of archive 138, and DATACEDO
// holds no temporary file of the program.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "databases/database.h"
#include "foundation/cp1252.h"
#include "foundation/installation_lock.h"
#include "foundation/platform.h"
#include "foundation/safe_files.h"
#include "support/demo_installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/sqlite_writer.h"
#include "support/standard_files.h"
#include "support/suite_tables.h"
#include "support/test_system.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using test::DbKind;
using test::read_file;

// Writes `bytes` as they are and truncates any earlier content; an empty string leaves an empty
// file, which the empty-formulas row relies on.
void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Every file of a folder by name (links read through; a link to nothing reads empty; a
// FIFO or a device is named, never opened, which would wait).
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // Taken before and after each row's run to compare the archives folder file by file; the
  // iterator used here throws if the folder is missing.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::error_code ec;
    // fs::status follows links; its error code keeps a dangling link from throwing, and such an
    // entry goes on to read_file.
    files[e.path().filename().string()] =
        fs::is_other(fs::status(e.path(), ec)) ? "(not a file)" : read_file(e.path());
  }
  return files;
}

// The files of DATACEDO, the installation's lock file left out.
std::vector<std::string> outputs(const fs::path& dir) {
  // The error-code form makes a DATACEDO that was never created read as no files, which every row
  // expecting nothing written counts on. The sort lets results compare with sorted expected lists.
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename() != InstallationLock::kFileName)
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Declared ahead so that FaultCase's functions can take a FaultRun&.
struct FaultRun;

// arrange runs on the fresh copy before the archives are snapshotted, so its own changes to them
// become part of the baseline. args are appended to "export --yes". status is the expected exit
// status. err_has and out_has must appear in stderr and stdout, and err_lacks must not appear.
// check, when set, runs last.
struct FaultCase {
  std::string name;
  std::function<void(FaultRun&)> arrange;
  std::vector<std::string> args = {};
  int status = 0;
  std::vector<std::string> err_has = {};
  std::vector<std::string> out_has = {};
  std::vector<std::string> err_lacks = {};
  std::function<void(FaultRun&, const test::ProcessResult&)> check = {};
};

// One row's installation: a fresh copy of the demo.
struct FaultRun {
  // The database format of the row's files; sqlite_history overrides it for one rewrite.
  DbKind kind;
  std::unique_ptr<test::TempDir> folder;  // removed with the row, also on an early return
  fs::path root;
  std::unique_ptr<test::Installation> inst;
  // Limits for the child process, such as file_size, passed to run_cli.
  test::ProcessLimits limits;
  std::unique_ptr<InstallationLock> held;  // a lock another run holds

  fs::path archives() const { return inst->archives(); }
  fs::path out_dir() const { return inst->programs() / "DATACEDO"; }
  fs::path history() const { return archives() / "VD202611.MDB"; }

  // Rewrites the month's history with the demo's rows, changed by `edit`, on `key`.
  void rewrite_history(const std::function<void(test::FixtureRow&)>& edit,
                       std::vector<std::string> key = {"KDIPENDENTE", "KPERIODO", "KTIPOELAB"}) {
    // Every CEDSTORICO row is read, converted cell by cell from CP1252 to UTF-8 and passed to
    // `edit`. The file is then deleted and written anew in `kind`, holding the edited rows, with
    // `key` as the table's key.
    test::FixtureTable t = test::cedstorico_table();
    t.key = std::move(key);
    {
      auto db = db::Database::open(history());
      db->for_each_row("CEDSTORICO", [&](const std::vector<std::string>& cells) {
        test::FixtureRow row;
        for (const auto& c : cells) row.push_back(cp1252_to_utf8(c));
        // Cells are optional: edits test a cell before using it, and may set it to std::nullopt to
        // empty it.
        edit(row);
        t.rows.push_back(std::move(row));
      });
    }
    fs::remove(history());
    test::write_database(kind, history(), {t});
  }
  // The month's history as a SQLite file, whatever the row's kind, with `sql` run on it.
  void sqlite_history(const std::string& sql) {
    // The kind is SQLite only for this rewrite and is then put back, so later rewrites in the same
    // row use the row's own format. An empty `sql` leaves the rewritten file as it is. A failed
    // ASSERT ends only this function.
    const DbKind was = kind;
    kind = DbKind::Sqlite;
    rewrite_history([](test::FixtureRow&) {});
    kind = was;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::utf8_name(history()).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // The old file is removed so that none of its records outlive the new ones. Three triples give
  // records 1 to 3 and the marker at 4. The first number picks the company, and so the CEDO file;
  // the third is the employee code, as the repeated-company row shows.
  void extraction(const std::vector<std::array<int, 3>>& records) {
    fs::remove(inst->file_path(test::kExtraction));
    long n = 1;
    for (const auto& r : records)
      inst->put_record(test::kExtraction, n++, test::extraction_record(r[0], r[1], r[2]));
    inst->put_record(test::kExtraction, n, "9999999999");
  }
  // The planted content lets a check tell a file left alone from one the run replaced.
  void earlier_files(const std::vector<std::string>& names) {
    fs::create_directories(out_dir());
    for (const auto& n : names) write_file(out_dir() / n, "earlier run\r\n");
  }
  // The catalogue's record length of archive `number` (5 characters at column 33).
  void record_length_text(int number, const std::string& five) {
    std::string cat = read_file(archives() / "VDBASE.DAT");
    // VDBASE.DAT is handled as 79-byte records, with archive n's record at (n - 1) * 79 and the
    // length at offset 32; for archive 2 that is byte 111. Five characters replace five, so the
    // catalogue keeps its size.
    cat.replace(static_cast<std::size_t>(number - 1) * 79 + 32, 5, five);
    write_file(archives() / "VDBASE.DAT", cat);
  }
};

std::vector<FaultCase> fault_cases() {
  std::vector<FaultCase> cases;

  cases.push_back({
      .name = "a link at every final name is replaced, never written through",
      .arrange =
          [](FaultRun& r) {
            // Links at the demo's three output names all point at victim.txt. The check wants
            // victim.txt unchanged and each name to be a regular file of its own.
            fs::create_directories(r.out_dir());
            write_file(r.root / "victim.txt", "victim");
            for (const char* n : {"CEDO001112026.TXT", "CEDO002112026.TXT", "CEDO003112026.TXT"})
              fs::create_symlink(r.root / "victim.txt", r.out_dir() / n);
          },
      .status = 0,
      .check =
          [](FaultRun& r, const test::ProcessResult&) {
            EXPECT_EQ(read_file(r.root / "victim.txt"), "victim");
            for (const char* n : {"CEDO001112026.TXT", "CEDO002112026.TXT", "CEDO003112026.TXT"})
              EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(r.out_dir() / n))) << n;
          },
  });

  cases.push_back({
      .name = "a dangling link at the attendance database is not followed",
      .arrange =
          [](FaultRun& r) {
            // The attendance database is moved aside, and a link to a file that does not exist
            // takes its name. The check wants the target still absent, the link kept and DATACEDO
            // empty.
            fs::rename(r.archives() / "VDPRES.MDB", r.archives() / "VDPREXXX.MDB");
            fs::create_directories(r.root / "elsewhere");
            fs::create_symlink(r.root / "elsewhere" / "VDPRES.MDB", r.archives() / "VDPRES.MDB");
          },
      .status = 1,
      .err_has = {"VDPRES.MDB: collegamento a un file che non si legge"},
      .check =
          [](FaultRun& r, const test::ProcessResult&) {
            EXPECT_FALSE(fs::exists(r.root / "elsewhere" / "VDPRES.MDB"));
            EXPECT_TRUE(fs::is_symlink(r.archives() / "VDPRES.MDB"));
            EXPECT_TRUE(outputs(r.out_dir()).empty());
          },
  });

  cases.push_back({
      .name = "the temporaries a killed run left are removed, nothing else",
      .arrange =
          [](FaultRun& r) {
            // Two leftovers named like the program's temporaries are removed and reported.
            // .profile and notes.tmp123456 do not follow that naming and stay, and so does the
            // link named like a temporary, which the test's final loop also spares.
            fs::create_directories(r.out_dir());
            write_file(r.out_dir() / ".CEDO001112026.TXT.tmp48213", "half");
            write_file(r.out_dir() / ".RIEPD002112026.TXT.mbctmpQx7Lp2", "half");
            write_file(r.out_dir() / ".profile", "mine");
            write_file(r.out_dir() / "notes.tmp123456", "mine");
            fs::create_symlink(r.root / "victim.txt", r.out_dir() / ".CEDO003112026.TXT.tmp1");
          },
      .status = 0,
      .out_has = {"  rimosso .CEDO001112026.TXT.tmp48213: file temporaneo di un'esecuzione "
                  "interrotta\n",
                  "  rimosso .RIEPD002112026.TXT.mbctmpQx7Lp2: "},
      .check =
          [](FaultRun& r, const test::ProcessResult&) {
            EXPECT_EQ(outputs(r.out_dir()),
                      (std::vector<std::string>{".CEDO003112026.TXT.tmp1", ".profile",
                                                "CEDO001112026.TXT", "CEDO002112026.TXT",
                                                "CEDO003112026.TXT", "notes.tmp123456"}));
          },
  });

  cases.push_back({
      .name = "a file-size limit is a write error, not a signal, and the run gives up",
      .arrange = [](FaultRun& r) { r.limits.file_size = 20000; },
      .status = 1,
      .err_has = {"Verdemar: Errore di scrittura del file CEDO001112026.TXT: File troppo grande.\n"
                  "Creazione interrotta: senza finestre non si riprova.\n"},
      .err_lacks = {"Riprovare"},
      .check = [](FaultRun& r,
                  const test::ProcessResult&) { EXPECT_TRUE(outputs(r.out_dir()).empty()); },
  });

  cases.push_back({
      .name = "a run abandoned on its third file reports the two written and the earlier one",
      .arrange =
          [](FaultRun& r) {
            // Two small files, then one too big for the limit.
            r.extraction({{1, 1, 2},
                          {2, 1, 15},
                          {3, 1, 28},
                          {3, 1, 29},
                          {3, 1, 30},
                          {3, 1, 31},
                          {3, 1, 32},
                          {3, 1, 33},
                          {3, 1, 34},
                          {3, 1, 35}});
            r.earlier_files({"CEDO001112026.TXT", "CEDO003112026.TXT"});
            r.limits.file_size = 15000;
          },
      .args = {"--report", "REPORT"},
      .status = 1,
      .err_has = {"Verdemar: Creazione interrotta dopo 2 file scritti: CEDO001112026.TXT "
                  "CEDO002112026.TXT.\nLa cartella contiene ora file di due esecuzioni: restano "
                  "1 file di un'esecuzione precedente per lo stesso periodo: CEDO003112026.TXT.\n"},
      .out_has = {"/CEDO001112026.TXT: 1 righe\n", "/CEDO002112026.TXT: 1 righe\n",
                  "  interrotto\n", "  resta CEDO003112026.TXT: di un'esecuzione precedente\n"},
      .check =
          [](FaultRun& r, const test::ProcessResult& p) {
            // An interrupted run still names the folders it worked in.
            EXPECT_TRUE(has(p.out, "  cartella degli archivi: " + r.archives().string() + "\n"))
                << p.out;
            EXPECT_TRUE(has(
                p.out, "  cartella dei programmi: " + r.out_dir().parent_path().string() + "\n"))
                << p.out;
            EXPECT_TRUE(read_file(r.out_dir() / "CEDO003112026.TXT") == "earlier run\r\n");
            EXPECT_FALSE(read_file(r.out_dir() / "CEDO001112026.TXT") == "earlier run\r\n");
            const std::string json = read_file(r.root / "REPORT");
            EXPECT_TRUE(has(json, "\"name\": \"CEDO001112026.TXT\", \"rows\": 1}")) << json;
            EXPECT_TRUE(has(json, "\"name\": \"CEDO002112026.TXT\", \"rows\": 1}")) << json;
            EXPECT_FALSE(has(json, "\"name\": \"CEDO003112026.TXT\"")) << json;
            EXPECT_TRUE(has(json, "\"earlier_files\": [\n    \"CEDO003112026.TXT\"\n  ]")) << json;
            EXPECT_TRUE(has(json, "\"abandoned\": true")) << json;
          },
  });

  cases.push_back({
      .name = "a file that cannot take its name is asked before what the next company says",
      .arrange =
          [](FaultRun& r) {
            // The first company's name held by a folder; the second company's list
            // names an employee the archive lacks.
            r.extraction({{1, 1, 2}, {2, 1, 15}, {2, 1, 999}});
            // A folder with a subfolder takes the first output name, so writing that file fails.
            // The run must stop before it reports company 2's employee 999 as missing, and the
            // folder and its content must stay.
            fs::create_directories(r.out_dir() / "CEDO001112026.TXT" / "kept");
          },
      .status = 1,
      .err_has =
          {"Verdemar: Errore di scrittura del file CEDO001112026.TXT: \xC3\x88 una cartella.\n"
           "Creazione interrotta: senza finestre non si riprova.\n"},
      .err_lacks = {"inesistente"},
      .check =
          [](FaultRun& r, const test::ProcessResult&) {
            EXPECT_EQ(outputs(r.out_dir()), std::vector<std::string>{"CEDO001112026.TXT"});
            EXPECT_TRUE(fs::is_directory(r.out_dir() / "CEDO001112026.TXT" / "kept"));
          },
  });

  cases.push_back({
      .name = "a file given up at its rename ends the run there: later employees unreported",
      .arrange =
          [](FaultRun& r) {
            // The second company's name held by a folder; the third company's 0033 has
            // no stored payslip, left out without a message while its rows are made.
            fs::create_directories(r.out_dir() / "CEDO002112026.TXT" / "kept");
          },
      .args = {"--report", "REPORT"},
      .status = 1,
      .err_has =
          {"Verdemar: Errore di scrittura del file CEDO002112026.TXT: \xC3\x88 una cartella.\n",
           "Creazione interrotta dopo 1 file scritti: CEDO001112026.TXT.\n"},
      .out_has = {"/CEDO001112026.TXT: 14 righe\n", "  interrotto\n"},
      .check =
          [](FaultRun& r, const test::ProcessResult& p) {
            EXPECT_FALSE(has(p.out, "0033")) << p.out;
            EXPECT_FALSE(has(read_file(r.root / "REPORT"), "0033"));
            EXPECT_EQ(outputs(r.out_dir()),
                      (std::vector<std::string>{"CEDO001112026.TXT", "CEDO002112026.TXT"}));
          },
  });

  cases.push_back({
      .name = "a read-only DATACEDO stops the run before anything is written",
      .arrange =
          [](FaultRun& r) {
            fs::create_directories(r.out_dir());
            // Read and execute only, for everyone, so nothing can be created inside. The check
            // restores owner_all so that the row's folder can be removed.
            fs::permissions(r.out_dir(), fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
          },
      .status = 1,
      .err_has = {"Verdemar: Impossibile scrivere nella cartella '"},
      .err_lacks = {"Riprovare"},
      .check =
          [](FaultRun& r, const test::ProcessResult&) {
            EXPECT_TRUE(outputs(r.out_dir()).empty());
            fs::permissions(r.out_dir(), fs::perms::owner_all);
          },
  });

  cases.push_back({
      .name = "stored records without CED_DIPE: a warning each, their file not written",
      .arrange =
          [](FaultRun& r) {
            r.earlier_files({"CEDO002112026.TXT"});
            r.rewrite_history([](test::FixtureRow& row) {
              // Every row whose first cell starts with "002" loses cell 3, the CED_DIPE named in
              // the warning, so no company 2 employee can be exported. Its planted earlier file
              // must keep its content, while company 1 still gets 14 rows and the warnings count
              // 13.
              if (row[0]->rfind("002", 0) == 0) row[3] = std::nullopt;
            });
          },
      .status = 0,
      .err_has = {"\xC3\xA8 vuoto (CED_DIPE): il dipendente non viene esportato.\n",
                  "Verdemar: Il file CEDO002112026.TXT non avrebbe righe di dipendenti: non "
                  "viene scritto e resta quello di un'esecuzione precedente.\n"},
      .out_has = {"  escluso 0015 ", ": cedolino memorizzato danneggiato: CED_DIPE vuoto\n",
                  "  non scritto CEDO002112026.TXT: nessuna riga di dipendente\n",
                  "/CEDO001112026.TXT: 14 righe\n", "  avvisi: 13\n"},
      .check =
          [](FaultRun& r, const test::ProcessResult&) {
            EXPECT_TRUE(read_file(r.out_dir() / "CEDO002112026.TXT") == "earlier run\r\n");
          },
  });

  cases.push_back({
      .name = "a CEDSTORICO key declared in another order is sought by its names",
      .arrange =
          [](FaultRun& r) {
            // The same three fields in another order: the payslips are still found, and companies
            // 1 and 3 get 14 and 12 rows.
            r.rewrite_history([](test::FixtureRow&) {}, {"KPERIODO", "KTIPOELAB", "KDIPENDENTE"});
          },
      .status = 0,
      .out_has = {"/CEDO001112026.TXT: 14 righe\n", "/CEDO003112026.TXT: 12 righe\n"},
  });

  cases.push_back({
      .name = "a CEDSTORICO key on other fields is a damaged history",
      .arrange =
          [](FaultRun& r) {
            // With only two of the three fields, error 3343 is expected, with a message listing
            // the fields found and those expected.
            r.rewrite_history([](test::FixtureRow&) {}, {"KDIPENDENTE", "KPERIODO"});
          },
      .status = 1,
      .err_has = {"Errore 3343 Formato di database non riconosciuto (",
                  "VD202611.MDB: l'indice CHIAVE di CEDSTORICO ha i campi (KDIPENDENTE, "
                  "KPERIODO) invece di KDIPENDENTE, KPERIODO, KTIPOELAB)"},
      .check = [](FaultRun& r,
                  const test::ProcessResult&) { EXPECT_TRUE(outputs(r.out_dir()).empty()); },
  });

  cases.push_back({
      .name = "a damaged history database: 3343 naming it, nothing left in DATACEDO",
      .arrange =
          [](FaultRun& r) {
            std::string bytes = read_file(r.history());
            // For Jet, 4096-byte pages are scanned from page 3, and the first page whose first
            // byte is 0x02 has byte 52 set to 0xFF; if no page matches, the bytes go back
            // unchanged. For SQLite, the 200 bytes from offset 100 are overwritten with 0xFF.
            if (r.kind == DbKind::Jet) {
              // The physical index count of CEDSTORICO's definition.
              for (std::size_t p = 3; p * 4096 < bytes.size(); ++p)
                if (bytes[p * 4096] == '\x02') {
                  bytes[p * 4096 + 52] = '\xff';
                  break;
                }
            } else {
              bytes.replace(100, 200, std::string(200, '\xff'));
            }
            write_file(r.history(), bytes);
          },
      .status = 1,
      .err_has = {"Errore 3343 Formato di database non riconosciuto (", "VD202611.MDB"},
      .check = [](FaultRun& r,
                  const test::ProcessResult&) { EXPECT_TRUE(outputs(r.out_dir()).empty()); },
  });

  cases.push_back({
      .name = "a history database cut short on a page boundary is damaged, not empty",
      .arrange =
          [](FaultRun& r) {
            const std::string bytes = read_file(r.history());
            // Four 4096-byte pages, 16384 bytes, are cut from the end, so the file still ends on a
            // page boundary. The run must give error 3343 rather than read the history as having
            // no payslips.
            write_file(r.history(), bytes.substr(0, bytes.size() - 4 * 4096));
          },
      .status = 1,
      .err_has = {"Errore 3343 Formato di database non riconosciuto (", "VD202611.MDB"},
      .check = [](FaultRun& r,
                  const test::ProcessResult&) { EXPECT_TRUE(outputs(r.out_dir()).empty()); },
  });

  cases.push_back({
      .name = "a company record cut short: each of its employees reported with the reason",
      .arrange =
          [](FaultRun& r) {
            const fs::path companies = r.inst->file_path(test::kCompanies);
            // Two whole records and 100 bytes of the third are kept, so with record length L the
            // file is 2L + 100 bytes. Company 3's employees are each excluded with the reason, and
            // only the files of companies 1 and 2 are written.
            write_file(companies, read_file(companies).substr(0, 2 * test::kCompanyLength + 100));
          },
      .status = 0,
      .err_has =
          {"Verdemar: Il record della ditta '3' \xC3\xA8 incompleto nell'archivio delle ditte: i "
           "suoi dipendenti non vengono elaborati.\n"},
      .out_has = {"  escluso 0028 ", ": record della ditta incompleto\n", "  escluso 0040 "},
      .check =
          [](FaultRun& r, const test::ProcessResult& p) {
            EXPECT_EQ(outputs(r.out_dir()),
                      (std::vector<std::string>{"CEDO001112026.TXT", "CEDO002112026.TXT"}));
            std::size_t n = 0;
            // Each search starts one past the last match, so every occurrence of the reason is
            // counted once; 13 are expected.
            for (std::size_t at = 0;
                 (at = p.out.find(": record della ditta incompleto\n", at)) != std::string::npos;
                 ++at)
              ++n;
            EXPECT_EQ(n, 13u);
          },
  });

  cases.push_back({
      .name = "an empty formulas archive is a missing one: nothing written",
      .arrange = [](FaultRun& r) { write_file(r.inst->file_path(test::kFormulas), ""); },
      .status = 1,
      .err_has =
          {"Verdemar: L'archivio formule \xC3\xA8 vuoto: nessun cedolino avrebbe le sue voci.\n"},
      .check = [](FaultRun& r,
                  const test::ProcessResult&) { EXPECT_TRUE(outputs(r.out_dir()).empty()); },
  });

  cases.push_back({
      .name = "a FIFO (a folder where there are none) where the formulas archive should be: "
              "named, never waited on",
      .arrange =
          [](FaultRun& r) {
            const fs::path formulas = r.inst->file_path(test::kFormulas);
            fs::remove(formulas);
            // When make_fifo returns false, a folder takes the archive's name instead. Either way,
            // the message must name VDFORMUL.DAT without saying the archive does not exist.
            if (!test::make_fifo(formulas)) fs::create_directory(formulas);
          },
      .status = 1,
      .err_has = {"VDFORMUL.DAT"},
      .err_lacks = {"L'archivio formule non esiste."},
      .check = [](FaultRun& r,
                  const test::ProcessResult&) { EXPECT_TRUE(outputs(r.out_dir()).empty()); },
  });

  cases.push_back({
      .name = "a formulas archive short of the codes the payslips name: one warning, counted",
      .arrange =
          [](FaultRun& r) {
            // The formulas up to code 100 kept: the withheld items' go.
            const fs::path formulas = r.inst->file_path(test::kFormulas);
            const auto length = static_cast<std::size_t>(r.inst->record_length(test::kFormulas));
            // The archive is cut to its first 100 records, 100 times its record length. The
            // warning then lists the codes beyond 100 that the payslips name and counts 313 items
            // dropped.
            write_file(formulas, read_file(formulas).substr(0, 100 * length));
          },
      .args = {"--report", "REPORT"},
      .status = 0,
      .err_has = {"Verdemar: Nell'archivio formule mancano le formule 101, 110, 111, 112, 120, "
                  "130, 140, 150, 160, nominate dai cedolini: 313 voci non vengono esportate.\n"},
      .check =
          [](FaultRun&, const test::ProcessResult& p) {
            const std::string warning = "Nell'archivio formule mancano le formule";
            const auto at = p.err.find(warning);
            ASSERT_NE(at, std::string::npos);
            // The second search starts one past the first match, so a second hit means the warning
            // was said twice.
            EXPECT_EQ(p.err.find(warning, at + 1), std::string::npos) << "said once";
            EXPECT_TRUE(has(p.out, "  avvisi: 1\n")) << p.out;
          },
  });

  cases.push_back({
      .name = "a company listed again later: its employees join its first file",
      .arrange =
          [](FaultRun& r) {
            r.earlier_files({"CEDO001112026.TXT"});
            // Company 1 appears in three separate runs of entries and employee 2 twice. The
            // repeated-code warning appears once, company 1's file gets rows 2, 3 and 4, and
            // company 2's file gets rows 15 and 16.
            r.extraction({{1, 1, 2}, {2, 1, 15}, {1, 1, 3}, {2, 1, 16}, {1, 1, 4}, {1, 1, 2}});
          },
      .status = 0,
      .err_has = {" compare pi\xC3\xB9 volte nell'estrazione: viene esportato una volta sola.\n"},
      .out_has = {"/CEDO001112026.TXT: 3 righe\n", "/CEDO002112026.TXT: 2 righe\n",
                  "  avvisi: 1\n"},
      .check =
          [](FaultRun& r, const test::ProcessResult& p) {
            EXPECT_EQ(outputs(r.out_dir()),
                      (std::vector<std::string>{"CEDO001112026.TXT", "CEDO002112026.TXT"}));
            // Each file once, in the extraction's order within the company.
            const auto first = p.out.find("/CEDO001112026.TXT");
            // Searching again from one past the first mention shows that the file is reported
            // once, not once per run of its company's entries.
            EXPECT_EQ(p.out.find("/CEDO001112026.TXT", first + 1), std::string::npos) << p.out;
            const std::string rows = read_file(r.out_dir() / "CEDO001112026.TXT");
            // A row begins after "\r\n", so each code is found only at the start of a row, and the
            // codes must follow the order of their first entries.
            const auto row = [&](const std::string& code) { return rows.find("\r\n" + code); };
            ASSERT_NE(row("0002"), std::string::npos) << rows.substr(0, 300);
            EXPECT_LT(row("0002"), row("0003"));
            EXPECT_LT(row("0003"), row("0004"));
          },
  });

  cases.push_back({
      .name = "two employee records with one code: the second left out, named",
      .arrange =
          [](FaultRun& r) {
            const fs::path employees = r.inst->file_path(test::kEmployees);
            const std::string bytes = read_file(employees);
            const std::size_t length = test::kEmployeeLength;
            // Record 3 takes record 2's code (10 characters at column 3).
            std::string third = bytes.substr(2 * length, length);
            // Records are numbered from 1, so record 3 starts at 2 * length and record 2's code at
            // length + 2. Sharing that code drops one employee, and company 1's file gets 13 rows
            // where the demo gives 14.
            third.replace(2, 10, bytes.substr(length + 2, 10));
            r.inst->put_record(test::kEmployees, 3, third);
          },
      .args = {"--report", "REPORT"},
      .status = 0,
      .err_has = {" \xC3\xA8 di due dipendenti (record 2 e 3 dell'archivio dei dipendenti): il "
                  "secondo non viene esportato.\n"},
      .out_has = {"/CEDO001112026.TXT: 13 righe\n", ": codice dipendente duplicato\n"},
      .check =
          [](FaultRun& r, const test::ProcessResult&) {
            const std::string json = read_file(r.root / "REPORT");
            EXPECT_TRUE(has(json, "\"reason\": \"codice dipendente duplicato\"")) << json;
          },
  });

  cases.push_back({
      .name = "a value that overflows in a stored payslip: the employee and the field named",
      .arrange =
          [](FaultRun& r) {
            // The leaving date (P017, 8 characters at column 4225) of employee 0015.
            r.rewrite_history([](test::FixtureRow& row) {
              // Offset 4224 is column 4225 counted from 0. "1E309" exceeds the largest double and
              // is written only where cell 3 exists and the first cell ends in "0015". The run
              // stops at company 2, and company 1's file is the only one left.
              if (row[3] && row[0]->ends_with("0015")) row[3]->replace(4224, 8, "1E309   ");
            });
          },
      .status = 1,
      .err_has = {"Errore 6 Overflow (campo P017) - dipendente 0015 ", ", ditta 002\n"},
      .check =
          [](FaultRun& r, const test::ProcessResult&) {
            EXPECT_EQ(outputs(r.out_dir()), std::vector<std::string>{"CEDO001112026.TXT"});
          },
  });

  cases.push_back({
      .name = "a SQLite history its writer left midway: to be mended by that writer",
      .arrange =
          [](FaultRun& r) {
            r.sqlite_history("");
            // A transaction that has written pages, copied with its journal while open:
            // the copy is a writer killed midway.
            const fs::path scratch = r.root / "scratch.db";
            fs::copy_file(r.history(), scratch);
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(platform::utf8_name(scratch).c_str(), &db), SQLITE_OK);
            // With a cache of one page, the UPDATE writes changed pages into the database file and
            // keeps the originals in the rollback journal, so the journal is not empty.
            ASSERT_EQ(sqlite3_exec(db,
                                   "PRAGMA cache_size = 1; BEGIN; UPDATE CEDSTORICO SET "
                                   "CED_DIPE = CED_DIPE || 'x';",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            ASSERT_TRUE(fs::file_size(r.root / "scratch.db-journal") > 0);
            // Database and journal are copied over the history while the transaction is open; the
            // scratch copy is then rolled back and removed. The snapshot includes the journal, so
            // the unchanged-archives check requires the run to leave it in place and not replay
            // it.
            fs::copy_file(scratch, r.history(), fs::copy_options::overwrite_existing);
            fs::copy_file(r.root / "scratch.db-journal", r.history().string() + "-journal");
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            fs::remove(scratch);
          },
      .status = 1,
      .err_has = {"Errore 3734 Database da ripristinare (",
                  "VD202611.MDB: una scrittura \xC3\xA8 rimasta a met\xC3\xA0 (giornale da "
                  "completare): il "
                  "database deve essere ripristinato dal programma che lo scrive)"},
      .err_lacks = {"3343"},
      .check = [](FaultRun& r,
                  const test::ProcessResult&) { EXPECT_TRUE(outputs(r.out_dir()).empty()); },
  });

  cases.push_back({
      .name = "a SQLite history in WAL mode in a read-only folder: said as such",
      .arrange =
          [](FaultRun& r) {
            r.sqlite_history("PRAGMA journal_mode = WAL;");
            // WAL mode needs its -wal and -shm files beside the database, and no write bit is left
            // on the archives folder. The check gives owner_write back first, so the folder can be
            // cleaned up.
            fs::permissions(
                r.archives(),
                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
          },
      .status = 1,
      .err_has = {"Errore 3051 Impossibile aprire il database (",
                  "VD202611.MDB: il database ha bisogno dei suoi file di lavoro, che non si "
                  "possono creare: la cartella \xC3\xA8 in sola lettura ("},
      .err_lacks = {"3343"},
      .check =
          [](FaultRun& r, const test::ProcessResult&) {
            fs::permissions(r.archives(), fs::perms::owner_write, fs::perm_options::add);
            EXPECT_TRUE(outputs(r.out_dir()).empty());
          },
  });

  // Four texts for the employees archive's record length, each a row of its own, named after its
  // value; each is expected to give error 59 naming archive 2.
  for (const char* length : {"9E+99", "1E308", "9E9  ", "32768"}) {
    cases.push_back({
        .name = std::string("a record length of ") + length + " in VDBASE.DAT",
        .arrange = [length](FaultRun& r) { r.record_length_text(test::kEmployees, length); },
        .status = 1,
        .err_has = {"Errore 59 Lunghezza del record non valida (VDBASE.DAT: lunghezza record "
                    "dell'archivio 2 non valida)"},
    });
  }

  cases.push_back({
      .name = "another run holds the installation",
      .arrange =
          [](FaultRun& r) {
            fs::create_directories(r.out_dir());
            // The test itself takes the lock and must hold it before the run starts; outputs()
            // leaves the lock file out, so the check sees only what the run made.
            r.held = std::make_unique<InstallationLock>(r.out_dir());
            ASSERT_EQ(r.held->state(), InstallationLock::State::kHeld);
          },
      .status = 1,
      .err_has = {"Verdemar: Un'altra creazione dei file cedolino \xC3\xA8 in corso su questa "
                  "installazione"},
      .check = [](FaultRun& r,
                  const test::ProcessResult&) { EXPECT_TRUE(outputs(r.out_dir()).empty()); },
  });

  return cases;
}

// Each instance runs every row with database files in one format, named "Access" or "SQLite"
// below.
class FaultTest : public ::testing::TestWithParam<DbKind> {};

TEST_P(FaultTest, EveryFaultGivesAClearMessageAndLosesNothing) {
  const test::TempDir demo("mbc-fault-demo");
  {
    test::Installation inst(demo.path());
    test::DemoSpec spec;
    spec.databases = GetParam();
    test::write_demo_installation(inst, spec);
  }
  for (const FaultCase& c : fault_cases()) {
    SCOPED_TRACE(c.name);
    FaultRun r;
    r.kind = GetParam();
    r.folder = std::make_unique<test::TempDir>("mbc-fault");
    r.root = r.folder->path();
    // Each copy has its standard files declared, its repository files written and its stored
    // settings pointed at its own archives and programs folders. victim.txt exists in every row
    // for the link rows to aim at.
    test::copy_tree(demo.path(), r.root);
    r.inst = std::make_unique<test::Installation>(r.root);
    test::declare_standard_files(*r.inst);
    test::RepositoryFiles::standard().write(*r.inst);
    r.inst->put_stored_settings(r.inst->archives().string(), r.inst->programs().string());
    write_file(r.root / "victim.txt", "victim");
    c.arrange(r);
    const auto before = snapshot(r.archives());

    std::vector<std::string> args{"export", "--yes"};
    // The placeholder REPORT becomes a file in the row's own folder, removed with it.
    for (const auto& a : c.args) args.push_back(a == "REPORT" ? (r.root / "REPORT").string() : a);
    auto env = r.inst->environment();
    // The same SOURCE_DATE_EPOCH is set for every row and both formats.
    env["SOURCE_DATE_EPOCH"] = "1765497600";
    const auto p = test::run_cli(args, env, std::nullopt, r.limits);

    EXPECT_EQ(p.status, c.status) << p.err;
    for (const auto& s : c.err_has) EXPECT_TRUE(has(p.err, s)) << s << "\n--- stderr:\n" << p.err;
    for (const auto& s : c.err_lacks) EXPECT_FALSE(has(p.err, s)) << s << "\n" << p.err;
    for (const auto& s : c.out_has) EXPECT_TRUE(has(p.out, s)) << s << "\n--- stdout:\n" << p.out;
    if (c.check) c.check(r, p);

    // The archives folder: only record 35 of archive 138 may have changed.
    const auto after = snapshot(r.archives());
    // A file created or removed in the archives folder changes the count and stops the row here.
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : before) {
      std::string now = after.at(name);
      // Record 35, 80 bytes at offset 34 * 80 = 2720, is copied back from before only when the
      // size is unchanged and the record exists; any other change to VDCONTAT.DAT fails.
      if (name == "VDCONTAT.DAT" && now.size() == bytes.size() && bytes.size() >= 35 * 80)
        now.replace(34 * 80, 80, bytes.substr(34 * 80, 80));
      EXPECT_TRUE(now == bytes) << name << " changed";
    }
    // No temporary file of the program left in DATACEDO (a planted link is not one).
    std::error_code ec;
    // A name that looks temporary fails only when it is a regular file itself, so the planted link
    // passes.
    for (const auto& e : fs::directory_iterator(r.out_dir(), ec))
      EXPECT_FALSE(is_output_temporary(e.path().filename().string()) &&
                   fs::is_regular_file(fs::symlink_status(e.path())))
          << e.path();
    // Releases the lock taken by the held-installation row before the next row starts.
    r.held.reset();
  }
}

// The name generator labels each instance by its format instead of an index.
INSTANTIATE_TEST_SUITE_P(BothDatabases, FaultTest, ::testing::Values(DbKind::Jet, DbKind::Sqlite),
                         [](const auto& p) {
                           return p.param == DbKind::Jet ? "Access" : "SQLite";
                         });

}  // namespace
}  // namespace mbc
