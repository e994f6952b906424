// The command line run over real installation folders: start-up's messages and
// exit statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "foundation/descriptors.h"
#include "foundation/settings.h"
#include "foundation/single_instance.h"
#include "payslip/startup.h"
#include "support/fake_interaction.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/standard_files.h"
#include "support/test_environment.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using test::Installation;
using test::run_cli;

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : inst(test::make_temp_dir("mbc-startup")) {}
  // Removing the whole temporary root after each test means no files left by one test reach the
  // next.
  ~StartupTest() override { fs::remove_all(inst.root()); }

  // With no arguments it runs "export --yes", which the tests use as the ordinary run. The child
  // gets only the variables the installation supplies, so it looks for its folders inside the
  // temporary root.
  test::ProcessResult run(std::vector<std::string> args = {"export", "--yes"}) {
    return run_cli(args, inst.environment());
  }

  // Each test gets its own installation under a fresh temporary folder, made in the constructor
  // and deleted in the destructor.
  Installation inst;
};

// The three stops are checked one after another on the same installation, so each step keeps the
// changes of the steps before it.
TEST_F(StartupTest, StoppingMessagesOfStartUp) {
  test::write_minimal_installation(inst);
  // The minimal installation has no employees, so start-up gets through and stops at the first
  // stop after loading.
  auto r = run();
  EXPECT_EQ(r.err, "Verdemar: Nessun dipendente da elaborare\n");
  EXPECT_EQ(r.status, 1);

  // The file is removed and then recreated, so that the fixed-data file exists but has zero
  // length.
  fs::remove(inst.file_path(test::kFixedData));
  std::ofstream(inst.file_path(test::kFixedData)).close();
  r = run();
  EXPECT_EQ(r.err, "Verdemar: Mancano i dati fissi.\n");
  EXPECT_EQ(r.status, 1);

  // Creating the file truncates any processing file already there. The fixed data are still empty,
  // yet the expected text changes, so the processing date is reported ahead of the fixed data.
  std::ofstream(inst.file_path(test::kProcessing)).close();
  r = run();
  EXPECT_EQ(r.err, "Verdemar: Manca data elaborazione.\n");
  EXPECT_EQ(r.status, 1);
}

// The configuration error keeps its text and says, below it, what was tried and how to
// give the folders.
TEST_F(StartupTest, ConfigurationErrorSaysWhatWasTried) {
  test::write_minimal_installation(inst);
  // Deleting this folder removes the stored settings file, so the first run has no source for
  // either folder.
  fs::remove_all(inst.config_home() / "MONTEBRUNO");
  // The messages show each Windows path next to the host folder it stands for, and drive C maps to
  // this folder.
  const std::string c = inst.drive_c().string();
  const std::string head =
      "Verdemar: ERRORE DI CONFIGURAZIONE! CONTROLLARE I PERCORSI DI Verdemar CON IL PROGRAMMA "
      "TRAMONTE\n"
      "  Cartelle e file provati:\n";
  const std::string how =
      "  Indicare le cartelle con --archives e --programs, oppure nelle impostazioni; un percorso "
      "\"X:\\...\" vuole la variabile VERDEMAR_DRIVE_X con la cartella che fa da unit\xC3\xA0 "
      "X.\n";
  // The settings file path appears in both expected messages, whether or not the file exists.
  const std::string conf = (inst.config_home() / "MONTEBRUNO" / "VERDEMAR.conf").string();
  auto r = run();
  EXPECT_EQ(r.status, 1);
  // Each source is listed in the order it is tried: the two options, the settings file, then the
  // two path files, each with its outcome.
  EXPECT_EQ(r.err, head +
                       "    --archives: non indicata\n"
                       "    --programs: non indicata\n"
                       "    impostazioni " +
                       conf +
                       ": file inesistente\n"
                       "    C:\\VDSTUDIO\\VDPERARK.VDP (" +
                       c +
                       "/VDSTUDIO/VDPERARK.VDP): file inesistente\n"
                       "    C:\\VDSTUDIO\\VDPERPRO.VDP (" +
                       c + "/VDSTUDIO/VDPERPRO.VDP): file inesistente\n" + how);

  // An empty path file, a path file on a drive without its variable, stored settings
  // naming a folder that is gone.
  inst.put_path_files("", "E:\\VERDEMAR\\PROGRAMMI");
  // Only the archives folder named by the stored settings is missing. Its programs entry points at
  // a real folder and is reported as "(esiste)".
  inst.put_stored_settings("/nonexistent/archivi", inst.programs().string());
  r = run();
  EXPECT_EQ(r.status, 1);
  // The settings line now lists each key with its folder and state. The empty archives path file
  // reports "vuota". The programs path file names drive E, whose variable the environment does not
  // set.
  EXPECT_EQ(r.err, head +
                       "    --archives: non indicata\n"
                       "    --programs: non indicata\n"
                       "    impostazioni " +
                       conf +
                       ":\n"
                       "      PERCORSOARCHIVI \xE2\x86\x92 /nonexistent/archivi (cartella "
                       "inesistente)\n"
                       "      PERCORSOPROGRAMMI \xE2\x86\x92 " +
                       inst.programs().string() +
                       " (esiste)\n"
                       "    C:\\VDSTUDIO\\VDPERARK.VDP (" +
                       c +
                       "/VDSTUDIO/VDPERARK.VDP): \"\" \xE2\x86\x92 vuota\n"
                       "    C:\\VDSTUDIO\\VDPERPRO.VDP (" +
                       c +
                       "/VDSTUDIO/VDPERPRO.VDP): \"E:\\VERDEMAR\\PROGRAMMI\" \xE2\x86\x92 "
                       "VERDEMAR_DRIVE_E non \xC3\xA8 impostata\n" +
                       how);
}

TEST_F(StartupTest, PathFilesServeWhenTheStoredFoldersAreGone) {
  test::write_minimal_installation(inst);
  // Stored archives point nowhere, so start-up must fall back to the archives path file.
  inst.put_stored_settings("/nonexistent/archivi", inst.programs().string());
  // The path files speak Windows: a drive path on drive C.
  fs::create_directories(inst.drive_c() / "VERDEMAR");
  // Moving the archives under the drive C folder makes "C:\VERDEMAR\ARCHIVI" resolve to the real
  // archives.
  fs::rename(inst.archives(), inst.drive_c() / "VERDEMAR" / "ARCHIVI");
  inst.put_path_files("C:\\VERDEMAR\\ARCHIVI", inst.programs().string());
  const auto r = run();
  // Reaching the no-employees stop shows the configuration was accepted with the path-file
  // archives.
  EXPECT_EQ(r.err, "Verdemar: Nessun dipendente da elaborare\n");
}

// The procedure trace and the closing notice are for support: on the terminal with
// --verbose only; the JSON report always has them.
TEST_F(StartupTest, MissingCatalogueGoesThroughTheErrorReport) {
  test::write_minimal_installation(inst);
  // Without this file, loading the configuration fails with a program error rather than a
  // configuration message.
  fs::remove(inst.archives() / "VDBASE.DAT");
  const std::string first = "Verdemar MBCEDOXLS: Errore 53 Impossibile trovare il file (" +
                            (inst.archives() / "VDBASE.DAT").string() + ")\n";
  const std::string trace = "CARICACONFIGURAZIONE\nFAIOPEN\nDAMMIFILE$ (395)\n";
  const std::string notice =
      "Verdemar: CHIUDERE TUTTE LE APPLICAZIONI DELLA TASK\nLANCIARE RIPRISTINO TASK\n";
  // "--report -" makes the JSON report appear on standard output, where the test looks for it.
  auto r = run({"export", "--yes", "--report", "-"});
  EXPECT_EQ(r.status, 1);
  // Without --verbose, standard error carries only the first line and a hint; the trace and the
  // notice go to the report alone.
  EXPECT_EQ(r.err, first + "(--verbose mostra la traccia delle procedure)\n");
  // Inside the JSON string, line ends are escaped, hence the doubled backslashes in the search
  // text.
  EXPECT_NE(r.out.find("CARICACONFIGURAZIONE\\nFAIOPEN\\nDAMMIFILE$ (395)\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"Verdemar: CHIUDERE TUTTE LE APPLICAZIONI DELLA TASK\\nLANCIARE "
                       "RIPRISTINO TASK\""),
            std::string::npos)
      << r.out;

  // With -v before the subcommand, the trace and the notice follow the first line on standard
  // error.
  r = run({"-v", "export", "--yes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
  EXPECT_NE(r.err.find(trace), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(notice), std::string::npos) << r.err;
}

TEST_F(StartupTest, CommandLineOverridesWinAndMustExist) {
  test::write_minimal_installation(inst);
  fs::remove_all(inst.config_home() / "MONTEBRUNO");
  // The test accepts "--archives" before the subcommand and "--programs" after it. With the
  // settings folder removed, these two options are the only source.
  auto r = run({"--archives", inst.archives().string(), "export", "--programs",
                inst.programs().string(), "--yes"});
  EXPECT_EQ(r.err, "Verdemar: Nessun dipendente da elaborare\n");
  // The "--archives=" form is checked too. A named folder that does not exist stops the run with
  // status 1.
  r = run({"export", "--archives=" + (inst.root() / "manca").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Verdemar: Cartella inesistente: " + (inst.root() / "manca").string() + "\n");
  // A drive path: the variable that would give the drive's folder is named.
  r = run({"export", "--archives", "D:\\ARCH", "-y"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Verdemar: Cartella inesistente: D:\\ARCH\n"
            "  La variabile VERDEMAR_DRIVE_D non \xC3\xA8 impostata: un percorso \"D:\\...\" sta "
            "per $VERDEMAR_DRIVE_D/...\n");
  // Drive C is mapped in this environment, so the message gives the host folder that was searched.
  r = run({"export", "--archives", "C:\\ARCH", "-y"});
  EXPECT_EQ(r.err, "Verdemar: Cartella inesistente: C:\\ARCH\n  Cercata in " +
                       (inst.drive_c() / "ARCH").string() + "\n");
}

// A second copy says which lock is held, and by which process.
TEST_F(StartupTest, SecondInstanceEndsAtOnce) {
  test::write_minimal_installation(inst);
  const auto env = inst.environment();
  // The test process takes the lock in the same runtime folder the child will use, so the child
  // finds it held.
  SingleInstance lock(env.at("XDG_RUNTIME_DIR"));
  ASSERT_TRUE(lock.acquire());
  const auto r = run();
  // The lock is released only after the child has ended, so it stays held for the whole run.
  lock.release();
  std::string name;
  // The message names the holder's process id and name; the holder is this test process, so its
  // own name is read here.
  std::getline(std::ifstream("/proc/self/comm"), name);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "MBCEDOXLS: il programma \xC3\xA8 gi\xC3\xA0 in esecuzione.\n  Blocco " +
                       env.at("XDG_RUNTIME_DIR") + "/mbcedoxls.lock, tenuto dal processo " +
                       std::to_string(::getpid()) + " (" + name + ").\n");
}

// A lock folder another user could reach (a batch run's folder under /tmp, made first by
// someone else, a link planted in it): the lock goes to the state folder and the run
// says why; the file the link named is untouched. With no fit folder at all the
// program does not start.
TEST_F(StartupTest, TheLockNeverGoesWhereAnotherUserCanReachIt) {
  test::write_minimal_installation(inst);
  auto env = inst.environment();
  const fs::path run_dir = env.at("XDG_RUNTIME_DIR");
  const fs::path victim = inst.root() / "victim.txt";
  std::ofstream(victim) << "precious";
  fs::create_directories(run_dir);
  // perms::all leaves the runtime folder writable by every user, which the program treats as
  // reachable by others.
  fs::permissions(run_dir, fs::perms::all);
  // The lock name in that folder is a link to a file outside, so opening the lock through it would
  // write to that file.
  fs::create_symlink(victim, run_dir / "mbcedoxls.lock");
  auto r = run_cli({"export", "--yes"}, env);
  const fs::path state = fs::path(env.at("XDG_STATE_HOME")) / "mbcedoxls";
  // The lock moves to the state folder with a notice, and start-up then carries on to the usual
  // no-employees stop.
  EXPECT_EQ(r.err, "MBCEDOXLS: Il blocco del programma \xC3\xA8 in " + state.string() +
                       ": la cartella " + run_dir.string() +
                       " \xC3\xA8 accessibile ad altri utenti.\nVerdemar: Nessun dipendente da "
                       "elaborare\n");
  // The linked file keeps its content, so the program never opened or truncated the lock through
  // the link.
  EXPECT_EQ(test::read_file(victim), "precious");

  fs::remove_all(state);
  // With the state folder itself replaced by a link, no fit lock folder remains, and the run ends
  // with status 1.
  fs::create_symlink(inst.root(), state);
  r = run_cli({"export", "--yes"}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "MBCEDOXLS: Il programma non parte senza il suo blocco: la cartella " +
                       run_dir.string() + " \xC3\xA8 accessibile ad altri utenti, la cartella " +
                       state.string() + " al suo posto c'\xC3\xA8 un collegamento.\n");
  EXPECT_EQ(test::read_file(victim), "precious");
}

// A folder given alone wins; the other comes from the stored settings, else from its
// path file, never from the installation that file names for both.
TEST_F(StartupTest, OneFolderGivenAloneWinsAndTheOtherComesFromTheNextSource) {
  test::write_minimal_installation(inst);
  // Removing the settings leaves the path files as the only source for the folder not given.
  fs::remove_all(inst.config_home() / "MONTEBRUNO");
  const fs::path other = inst.root() / "ALTRA";  // an installation with nothing in it
  fs::create_directories(other / "ARCHIVI");
  fs::create_directories(other / "PROGRAMMI");
  inst.put_path_files((other / "ARCHIVI").string(), (other / "PROGRAMMI").string());
  // The path files name an empty installation. Getting to the no-employees stop shows that
  // --archives won and only the programs folder came from the path file.
  auto r = run({"--archives", inst.archives().string(), "list"});
  EXPECT_EQ(r.err, "Verdemar: Nessun dipendente da elaborare\n");

  // The stored settings now name the empty archives and the real programs. --archives must still
  // override the stored archives.
  inst.put_stored_settings((other / "ARCHIVI").string(), inst.programs().string());
  r = run({"--archives", inst.archives().string(), "list"});
  EXPECT_EQ(r.err, "Verdemar: Nessun dipendente da elaborare\n");

  fs::remove_all(inst.config_home() / "MONTEBRUNO");
  // The VDSTUDIO folder holds both path files, so after this no source names the folder not given
  // on the command line.
  fs::remove_all(inst.drive_c() / "VDSTUDIO");
  r = run({"--archives", inst.archives().string(), "list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Verdemar: Manca la cartella dei programmi: indicarla con --programs, con "
            "PERCORSOPROGRAMMI nelle impostazioni o nel file C:\\VDSTUDIO\\VDPERPRO.VDP.\n");
  // Giving only --programs gives the matching message for the archives.
  r = run({"--programs", inst.programs().string(), "list"});
  EXPECT_EQ(r.err,
            "Verdemar: Manca la cartella degli archivi: indicarla con --archives, con "
            "PERCORSOARCHIVI nelle impostazioni o nel file C:\\VDSTUDIO\\VDPERARK.VDP.\n");
}

// Whatever escapes a procedure, not only the program's own errors, ends in the error
// report with the procedure trace and status 1.
class ThrowingWindow : public ExportWindowHost {
 public:
  explicit ThrowingWindow(std::function<void()> thrower) : thrower_(std::move(thrower)) {}
  // The procedure name is pushed before throwing, so the report's trace must show it was entered.
  bool show_modal(RunContext& ctx) override {
    ctx.rt.push("frmCedoStpXLS: Form_Load");
    thrower_();
    return true;
  }

 private:
  std::function<void()> thrower_;
};

TEST_F(StartupTest, EverythingEscapingAProcedureReachesTheErrorReport) {
  // The installation gets one company, sector, employee and extraction record so that MAIN gets as
  // far as opening the export window.
  test::write_minimal_installation(inst, "30112026");
  test::RepositoryFiles::standard().write(inst);
  std::string company = inst.blank_record(test::kCompanies);
  test::set_number(company, MBREPOSITORY::T001, 1);
  test::set_field(company, MBREPOSITORY::T067, "0001");
  inst.put_record(test::kCompanies, 1, company);
  inst.put_record(test::kSectors, 1, "01");
  std::string employee = inst.blank_record(test::kEmployees);
  test::set_field(employee, MBREPOSITORY::P001, "0010010001");
  inst.put_record(test::kEmployees, 1, employee);
  inst.put_record(test::kExtraction, 1, test::extraction_record(1, 1, 1));
  inst.put_record(test::kExtraction, 2, "9999999999");
  const Environment env = test::environment_of(inst.environment());

  // Each case pairs a throw with the first line the error report must show for it. The list covers
  // a standard exception, a filesystem error with its path, a library error with its text, and a
  // thrown non-exception.
  const struct {
    const char* what;
    std::function<void()> thrower;
    std::string first_line;
  } cases[] = {
      {"memory", [] { throw std::bad_alloc(); }, "Errore 7 Memoria esaurita"},
      {"file system",
       [] {
         throw fs::filesystem_error("create_directory", fs::path("/srv/DATACEDO"),
                                    std::make_error_code(std::errc::not_a_directory));
       },
       "Errore 75 Non \xE8 una cartella (/srv/DATACEDO)"},
      {"library", [] { throw std::out_of_range("vector::at"); },
       "Errore 51 Errore interno (vector::at)"},
      {"not an exception", [] { throw 42; }, "Errore 51 Errore interno"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeInteraction ui;
    // MAIN runs in this process with a fake interaction, so every message it shows is recorded in
    // ui.shown instead of drawn.
    RunContext ctx(ui, env);
    ThrowingWindow window(c.thrower);
    const int status = MAIN(ctx, window);
    EXPECT_EQ(status, 1);
    // Exactly two messages are expected: the error report, then the closing notice.
    ASSERT_EQ(ui.shown.size(), 2u);
    // The report uses "\r\n" line ends, so the first line is the text up to the first '\r'.
    EXPECT_EQ(ui.shown[0].text.substr(0, ui.shown[0].text.find('\r')), c.first_line);
    EXPECT_NE(ui.shown[0].text.find("\r\nfrmCedoStpXLS: Form_Load\r\n"), std::string::npos);
    EXPECT_EQ(ui.shown[0].title, "Verdemar MBCEDOXLS");
    EXPECT_EQ(ui.shown[1].text,
              "CHIUDERE TUTTE LE APPLICAZIONI DELLA TASK\r\nLANCIARE RIPRISTINO TASK");
  }
}

// The demo's settings name absolute folders, whatever folder it was generated from.
TEST(Demo, SettingsNameAbsoluteFolders) {
  const test::TempDir dir("mbc-demo");
  // The demo is generated from a relative path, so the test can check that the settings written
  // turn it into absolute folders.
  const fs::path relative = fs::relative(dir.path() / "demo");
  ASSERT_TRUE(relative.is_relative());
  const auto r = test::run_process(MBC_MAKE_DEMO_PATH, {relative.string(), "3", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const StoredFolders folders = parse_stored_settings(
      test::read_file(dir.path() / "demo" / "config" / "MONTEBRUNO" / "VERDEMAR.conf"));
  // Comparing with dir.path() holds only if the stored folder was made absolute when the demo was
  // generated.
  EXPECT_EQ(fs::path(folders.archives), dir.path() / "demo" / "ARCHIVI");
  EXPECT_EQ(fs::path(folders.programs), dir.path() / "demo" / "PROGRAMMI");
}

}  // namespace
}  // namespace mbc
