// The command line run over real installation folders: start-up's messages and
// exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/single_instance.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/standard_files.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using test::Installation;
using test::run_cli;

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : inst(test::make_temp_dir("mbc-startup")) {}
  ~StartupTest() override { fs::remove_all(inst.root()); }

  test::ProcessResult run(std::vector<std::string> args = {"export", "--yes"}) {
    return run_cli(args, inst.environment());
  }

  Installation inst;
};

TEST_F(StartupTest, StoppingMessagesOfStartUp) {
  test::write_minimal_installation(inst);
  auto r = run();
  EXPECT_EQ(r.err, "Verdemar: Nessun dipendente da elaborare\n");
  EXPECT_EQ(r.status, 1);

  fs::remove(inst.file_path(test::kFixedData));
  std::ofstream(inst.file_path(test::kFixedData)).close();
  r = run();
  EXPECT_EQ(r.err, "Verdemar: Mancano i dati fissi.\n");
  EXPECT_EQ(r.status, 1);

  std::ofstream(inst.file_path(test::kProcessing)).close();
  r = run();
  EXPECT_EQ(r.err, "Verdemar: Manca data elaborazione.\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(StartupTest, NoSettingsAndNoPathFilesIsAConfigurationError) {
  test::write_minimal_installation(inst);
  fs::remove_all(inst.config_home() / "MONTEBRUNO");
  const auto r = run();
  EXPECT_EQ(r.err,
            "Verdemar: ERRORE DI CONFIGURAZIONE! CONTROLLARE I PERCORSI DI Verdemar CON IL "
            "PROGRAMMA TRAMONTE\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(StartupTest, EmptyPathFileIsAConfigurationError) {
  test::write_minimal_installation(inst);
  fs::remove_all(inst.config_home() / "MONTEBRUNO");
  inst.put_path_files("", inst.programs().string());
  const auto r = run();
  EXPECT_EQ(r.err,
            "Verdemar: ERRORE DI CONFIGURAZIONE! CONTROLLARE I PERCORSI DI Verdemar CON IL "
            "PROGRAMMA TRAMONTE\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(StartupTest, PathFilesServeWhenTheStoredFoldersAreGone) {
  test::write_minimal_installation(inst);
  inst.put_stored_settings("/nonexistent/archivi", inst.programs().string());
  // The path files speak Windows: a drive path on drive C.
  fs::create_directories(inst.drive_c() / "VERDEMAR");
  fs::rename(inst.archives(), inst.drive_c() / "VERDEMAR" / "ARCHIVI");
  inst.put_path_files("C:\\VERDEMAR\\ARCHIVI", inst.programs().string());
  const auto r = run();
  EXPECT_EQ(r.err, "Verdemar: Nessun dipendente da elaborare\n");
}

TEST_F(StartupTest, MissingCatalogueGoesThroughTheErrorReport) {
  test::write_minimal_installation(inst);
  fs::remove(inst.archives() / "VDBASE.DAT");
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  const std::string first = "Verdemar MBCEDOXLS: Errore 53 Impossibile trovare il file (" +
                            (inst.archives() / "VDBASE.DAT").string() + ")\n";
  EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
  EXPECT_NE(r.err.find("CARICACONFIGURAZIONE\nFAIOPEN\nDAMMIFILE$ (395)\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Verdemar: CHIUDERE TUTTE LE APPLICAZIONI DELLA TASK\nLANCIARE RIPRISTINO "
                       "TASK\n"),
            std::string::npos);
}

TEST_F(StartupTest, CommandLineOverridesWinAndMustExist) {
  test::write_minimal_installation(inst);
  fs::remove_all(inst.config_home() / "MONTEBRUNO");
  auto r = run({"--archives", inst.archives().string(), "export", "--programs",
                inst.programs().string(), "--yes"});
  EXPECT_EQ(r.err, "Verdemar: Nessun dipendente da elaborare\n");
  r = run({"export", "--archives", (inst.root() / "manca").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Verdemar: Cartella inesistente: " + (inst.root() / "manca").string() + "\n");
}

TEST_F(StartupTest, SecondInstanceEndsAtOnce) {
  test::write_minimal_installation(inst);
  const auto env = inst.environment();
  test::ScopedEnv scoped;
  scoped.set("XDG_RUNTIME_DIR", env.at("XDG_RUNTIME_DIR"));
  ASSERT_TRUE(acquire_single_instance());
  const auto r = run();
  release_single_instance();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "MBCEDOXLS: il programma e' gia' in esecuzione.\n");
}

TEST(CommandLine, HelpAndUsage) {
  auto r = run_cli({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("export"), std::string::npos);
  EXPECT_NE(r.out.find("dump-db"), std::string::npos);
  r = run_cli({});
  EXPECT_EQ(r.status, 2);
  r = run_cli({"export", "--kind", "mensile"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "mbcedoxls-cli: tipo sconosciuto: mensile\nUsare 'mbcedoxls-cli --help' per "
            "l'aiuto.\n");
  r = run_cli({"boh"});
  EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace mbc
