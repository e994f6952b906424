// A whole run in this process, start-up to written files, driven as the windows drive
// it: what the run takes from its surroundings, and how it ends when something fails
// inside it.

#include "export/export_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/export_window.h"
#include "foundation/installation_lock.h"
#include "foundation/platform.h"
#include "foundation/scope_exit.h"
#include "foundation/syncs.h"
#include "payslip/startup.h"
#include "support/demo_installation.h"
#include "support/fake_interaction.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/row_columns.h"
#include "support/standard_files.h"
#include "support/test_environment.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// The export window with its defaults and "Crea File Cedolino" pressed once.
class ExportingHost : public ExportWindowHost {
 public:
  bool show_modal(RunContext& ctx) override {
    ExportWindow window(ctx);
    OnUnwind keep_report([&] { report = window.report; });
    window.Form_Load();
    window.optTipoStampa_Click(kind);
    window.cmdSalvaCedo_Click();
    report = window.report;
    window.Form_Unload();
    return window.Uscita;
  }

  int kind = 0;
  ExportReport report;
};

// A demo installation of a few employees.
void write_small_demo(test::Installation& inst, int employees, int companies) {
  test::DemoSpec spec;
  spec.employees = employees;
  spec.companies = companies;
  test::write_demo_installation(inst, spec);
}

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// Two runs in one process, each with its own clock, drives and settings folder: each
// writes its own installation's files with its own date, whatever the process's
// environment says.
TEST(ExportRun, TakesClockDrivesAndFoldersOnlyFromItsRunContext) {
  const test::TempDir dir("mbc-two-runs");
  const struct {
    const char* name;
    const char* epoch;
    const char* date;
    bool on_drive_e;  // the settings name the folders on drive E
  } runs[] = {{"uno", "1748822400", "02/06/2025", false},
              {"due", "1765497600", "12/12/2025", true}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    test::Installation inst(dir.path() / r.name);
    write_small_demo(inst, 3, 1);
    auto vars = inst.environment();
    vars["SOURCE_DATE_EPOCH"] = r.epoch;
    if (r.on_drive_e) {
      inst.put_stored_settings("E:/ARCHIVI", "E:/PROGRAMMI");
      vars["VERDEMAR_DRIVE_E"] = inst.root().string();
    }
    test::FakeInteraction ui;
    ui.answers = {true};
    RunContext ctx(ui, test::environment_of(vars));
    ExportingHost host;
    ASSERT_EQ(MAIN(ctx, host), 0) << ::testing::PrintToString(ui.texts());
    ASSERT_EQ(host.report.files.size(), 1u);
    const fs::path file = inst.programs() / "DATACEDO" / host.report.files[0].name;
    const auto lines = test::lines_of(test::read_file(file));
    ASSERT_EQ(lines.size(), 4u);  // the titles and three employees
    EXPECT_NE(lines[1].find(std::string(";") + r.date + ";"), std::string::npos);
  }
}

// The person's side of the run fails inside the export (here the progress display):
// the error report names the procedure, the program ends with status 1, the file
// already finished stays and is reported, the one being written is given up.
class FailingProgress : public test::FakeInteraction {
 public:
  void progress(long done, long total, std::string_view company) override {
    FakeInteraction::progress(done, total, company);
    if (done == fail_at) throw std::runtime_error("display lost");
  }
  long fail_at = 0;
};

TEST(ExportRun, AnUnexpectedExceptionInsideTheRunEndsInTheErrorReport) {
  const test::TempDir dir("mbc-run-fails");
  test::Installation inst(dir.path());
  write_small_demo(inst, 4, 2);
  FailingProgress ui;
  ui.answers = {true};
  ui.fail_at = 4;  // the last employee, in the second company's file
  RunContext ctx(ui, test::environment_of(inst.environment()));
  ExportingHost host;
  host.kind = 1;  // one summary file per company
  EXPECT_EQ(MAIN(ctx, host), 1);

  const auto texts = ui.texts();
  ASSERT_GE(texts.size(), 4u);
  const std::string& error = texts[texts.size() - 3];
  EXPECT_EQ(error.substr(0, error.find('\r')), "Errore 51 Errore interno (display lost)");
  EXPECT_NE(error.find("\r\nCREARIGADIPENDENTE\r\n"), std::string::npos) << error;
  EXPECT_EQ(texts[texts.size() - 2],
            "CHIUDERE TUTTE LE APPLICAZIONI DELLA TASK\r\nLANCIARE RIPRISTINO TASK");
  EXPECT_EQ(texts.back().substr(0, texts.back().find(':')),
            "Creazione interrotta dopo 1 file scritti");
  ASSERT_EQ(host.report.files.size(), 1u);
  EXPECT_TRUE(host.report.abandoned);
  EXPECT_FALSE(host.report.completed);
  // The finished file and the installation's lock file; no temporary file is left.
  const auto left = files_in(inst.programs() / "DATACEDO");
  EXPECT_NE(std::find(left.begin(), left.end(), fs::path(host.report.files[0].name)), left.end());
  for (const auto& f : left) EXPECT_EQ(f.string().find(".tmp"), std::string::npos) << f;
}

// The user asks the run to stop (the window's button, the console's Ctrl+C): while the
// confirmation is asked, or while the second company's file is being filled. The run
// stops before the next employee and returns as a finished run does, its report marked:
// the files finished before stay whole and reported, the one being filled is given up
// with its temporary, and its employees leave the report.
class StoppingUser : public test::FakeInteraction {
 public:
  bool ask(std::string_view text, int style, std::string_view title) override {
    if (stop_at == 0) flag->request();
    return FakeInteraction::ask(text, style, title);
  }
  void progress(long done, long total, std::string_view company) override {
    FakeInteraction::progress(done, total, company);
    if (done == stop_at) flag->request();
  }
  Interruption* flag = nullptr;
  long stop_at = 0;
};

TEST(ExportRun, AStopAskedByTheUserEndsTheRunBetweenEmployees) {
  const struct {
    long stop_at;
    std::size_t files;
    std::string message;
  } cases[] = {
      {0, 0, "Creazione interrotta su richiesta: nessun file \xE8 stato scritto."},
      {4, 1, "Creazione interrotta su richiesta dopo 1 file scritti:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop_at);
    const test::TempDir dir("mbc-run-stopped");
    test::Installation inst(dir.path());
    write_small_demo(inst, 6, 2);
    StoppingUser ui;
    ui.answers = {true};
    ui.stop_at = c.stop_at;
    RunContext ctx(ui, test::environment_of(inst.environment()));
    ui.flag = &ctx.rt.interruption;
    ExportingHost host;
    EXPECT_EQ(MAIN(ctx, host), 0);
    EXPECT_TRUE(host.report.interrupted);
    EXPECT_TRUE(host.report.abandoned);
    EXPECT_FALSE(host.report.completed);
    ASSERT_EQ(host.report.files.size(), c.files);
    EXPECT_EQ(ui.texts().back().substr(0, c.message.size()), c.message);
    std::vector<fs::path> expected;
    for (const auto& f : host.report.files) {
      expected.emplace_back(f.name);
      const auto lines = test::lines_of(test::read_file(inst.programs() / "DATACEDO" / f.name));
      EXPECT_EQ(static_cast<long>(lines.size()), f.rows + 1) << f.name;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_in(inst.programs() / "DATACEDO"), expected);
    for (const auto& w : host.report.written) EXPECT_EQ(w.file, host.report.files.at(0).name);
  }
}

// An archive goes wrong under the run, after the first company's file: the companies
// archive's reads fail, or the employee archive is cut short. Neither is taken for a
// missing record: the run stops on error 57 naming the file, the first company's file
// stays and is reported, the second is not made.
class ArchiveTrouble : public test::FakeInteraction {
 public:
  void progress(long done, long total, std::string_view company) override {
    FakeInteraction::progress(done, total, company);
    if (done == at && trouble) std::exchange(trouble, nullptr)();
  }
  long at = 0;
  std::function<void()> trouble;
};

platform::FileIdentity g_failing;
int fail_reads(platform::NativeHandle h, long long, std::size_t) {
  return platform::identity_of(h) == g_failing ? EIO : 0;
}

TEST(ExportRun, AnArchiveThatFailsUnderTheRunStopsItOnAnIoError) {
  const struct {
    const char* name;
    const char* error;
    bool cut;
    int archive;
    long at;  // employees done: the second company's file is begun at the third
  } cases[] = {
      {"failing reads", "Errore 57 Errore di I/O sulla periferica (", false, test::kCompanies, 2},
      {"cut short", "Errore 57 Archivio accorciato durante l'elaborazione (", true,
       test::kEmployees, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempDir dir("mbc-run-archive");
    test::Installation inst(dir.path());
    write_small_demo(inst, 4, 2);
    const fs::path archive = inst.file_path(c.archive);
    ArchiveTrouble ui;
    ui.answers = {true};
    ui.at = c.at;
    ui.trouble = [&] {
      if (c.cut) {
        fs::resize_file(archive, 15000);
      } else {
        g_failing = platform::identity_of(archive);
        platform::set_read_fault(&fail_reads);
      }
    };
    RunContext ctx(ui, test::environment_of(inst.environment()));
    ExportingHost host;
    host.kind = 1;  // one summary file per company
    EXPECT_EQ(MAIN(ctx, host), 1);
    platform::set_read_fault(nullptr);
    const auto texts = ui.texts();
    const auto error = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
      return t.rfind("Errore 57", 0) == 0;
    });
    ASSERT_NE(error, texts.end()) << ::testing::PrintToString(texts);
    EXPECT_EQ(error->rfind(c.error + archive.string(), 0), 0u) << *error;
    ASSERT_EQ(host.report.files.size(), 1u);
    EXPECT_TRUE(host.report.abandoned);
    EXPECT_EQ(files_in(inst.programs() / "DATACEDO"),
              (std::vector<fs::path>{host.report.files[0].name}));
  }
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// What the run changes outside its output files is made durable before the run ends: a
// power cut after it must bring back neither the lock file nor the unmarked record 35 of
// archive 138. Each sync is seen when it is made, with what the disk held then.
TEST(ExportRun, TheLockFilesRemovalAndTheExportMarkAreSynced) {
  const test::TempDir dir("mbc-run-syncs");
  test::Installation inst(dir.path());
  write_small_demo(inst, 3, 1);
  const fs::path output = inst.programs() / "DATACEDO";
  const fs::path marks = inst.file_path(test::kExportMarks);
  struct Seen {
    fs::path name;
    bool lock_file_there;
    std::string mark;  // columns 77-80 of record 35
  };
  std::vector<Seen> seen;
  test::FakeInteraction ui;
  ui.answers = {true};
  RunContext ctx(ui, test::environment_of(inst.environment()));
  ExportingHost host;
  {
    const syncs::Watch watch([&](const fs::path& name) {
      seen.push_back({name, fs::exists(output / InstallationLock::kFileName),
                      test::read_file(marks).substr(34 * 80 + 76, 4)});
    });
    ASSERT_EQ(MAIN(ctx, host), 0) << ::testing::PrintToString(ui.texts());
  }
  const auto mark_synced = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
    return same_file(s.name, marks) && s.mark == "3456";
  });
  EXPECT_NE(mark_synced, seen.end());
  const auto lock_synced = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
    return same_file(s.name, output) && !s.lock_file_there;
  });
  EXPECT_NE(lock_synced, seen.end());
}

// What start-up leaves on the procedure trace when the window opens: the check after the
// list takes the records the list has just read, and still lists each read as it did when
// it read them again, so that an error report shows the same steps.
TEST(ExportRun, CheckAfterTheListListsEveryRecordItTakes) {
  const test::TempDir dir("mbc-trace");
  test::Installation inst(dir.path());
  write_small_demo(inst, 3, 1);
  struct TraceHost : ExportWindowHost {
    bool show_modal(RunContext& ctx) override {
      const auto slots = ctx.rt.trace.oldest_first();
      trace.assign(slots.begin(), slots.end());
      return true;
    }
    std::vector<std::string> trace;
  } host;
  test::FakeInteraction ui;
  RunContext ctx(ui, test::environment_of(inst.environment()));
  ASSERT_EQ(MAIN(ctx, host), 0);
  ASSERT_GE(host.trace.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(host.trace.begin(), host.trace.begin() + 4),
            (std::vector<std::string>{"LEGGIREC (2-1)", "LEGGIREC (2-2)", "LEGGIREC (2-3)",
                                      "CaricaScorporo"}));
}

}  // namespace
}  // namespace mbc
