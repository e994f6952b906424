/*
 * Tests the settings and path layer of the foundation library. It covers parsing the stored folder
 * keys, mapping suite paths with drive letters and backslashes to native paths, and finding
 * existing files whatever their case. It also checks the fixed texts for system errors, the file
 * routines that raise RunTimeError, configuration loading from a test installation, and the
 * project-information message. Environments come from test::environment_of rather than the real
 * process, and FakeInteraction records what would be shown to the user.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/errors.h"
#include "foundation/paths.h"
#include "foundation/platform.h"
#include "foundation/program_version.h"
#include "foundation/runtime.h"
#include "foundation/settings.h"
#include "foundation/single_instance.h"
#include "support/fake_interaction.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/standard_files.h"
#include "support/test_environment.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// Keys are read outside any section or under [General], and other sections are ignored. CRLF line
// ends are accepted, quoted values have doubled backslashes reduced to one, and an absent key
// gives an empty string.
TEST(StoredSettings, ReadsTheTwoKeysAsQtWritesThem) {
  const struct {
    const char* name;
    const char* text;
    const char* archives;
    const char* programs;
  } cases[] = {
      {"general section", "[General]\nPERCORSOARCHIVI=/srv/arc\nPERCORSOPROGRAMMI=/srv/pro\n",
       "/srv/arc", "/srv/pro"},
      {"no section", "PERCORSOARCHIVI=/a\r\nPERCORSOPROGRAMMI=/p\r\n", "/a", "/p"},
      {"other section ignored", "[Altro]\nPERCORSOARCHIVI=/x\n[General]\nPERCORSOPROGRAMMI=/p\n",
       "", "/p"},
      {"escapes and quotes", "[General]\nPERCORSOARCHIVI=\"C:\\\\VERDEMAR\\\\ARC\"\n",
       "C:\\VERDEMAR\\ARC", ""},
      {"missing", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredFolders f = parse_stored_settings(c.text);
    EXPECT_EQ(f.archives, c.archives);
    EXPECT_EQ(f.programs, c.programs);
  }
}

TEST(SuitePaths, DrivesAndSeparators) {
  // Drive letters map through VERDEMAR_DRIVE_<letter> variables, matched regardless of case. A
  // letter with no variable gives nullopt, and a path with no drive only has its backslashes
  // turned into slashes.
  const DriveMap drives =
      test::environment_of({{"VERDEMAR_DRIVE_C", "/drive/c"}, {"VERDEMAR_DRIVE_E", "/mnt/e"}})
          .drives;
  EXPECT_EQ(native_path(drives, "C:\\VDSTUDIO\\VDPERARK.VDP"),
            fs::path("/drive/c/VDSTUDIO/VDPERARK.VDP"));
  EXPECT_EQ(native_path(drives, "e:\\ARC"), fs::path("/mnt/e/ARC"));
  EXPECT_EQ(native_path(drives, "D:\\ARC"), std::nullopt);
  EXPECT_EQ(native_path(drives, "/srv/arc\\VDBASE.DAT"), fs::path("/srv/arc/VDBASE.DAT"));
  // Drive C without its variable: the user's data folder.
  EXPECT_EQ(native_path(test::environment_of({{"HOME", "/home/u"}}).drives, "C:\\X"),
            fs::path("/home/u/.local/share/MONTEBRUNO/C/X"));
  EXPECT_EQ(native_path(test::environment_of({{"XDG_DATA_HOME", "/d"}}).drives, "C:"),
            fs::path("/d/MONTEBRUNO/C"));
  // Joining goes the other way: the suite's backslash separator is used whatever the host system.
  EXPECT_EQ(join_suite_path("/srv/arc", "VDBASE.DAT"), "/srv/arc\\VDBASE.DAT");
}

// The state folder, where the lock goes when the runtime folder is not fit for it.
TEST(SuitePaths, TheStateFolderComesFromTheEnvironment) {
  // XDG_STATE_HOME wins when set; otherwise HOME/.local/state is used, and with neither variable
  // the result is an empty path.
  EXPECT_EQ(test::environment_of({{"HOME", "/home/u"}}).state_home,
            fs::path("/home/u/.local/state"));
  EXPECT_EQ(test::environment_of({{"HOME", "/home/u"}, {"XDG_STATE_HOME", "/s"}}).state_home,
            fs::path("/s"));
  EXPECT_EQ(test::environment_of({}).state_home, fs::path());
}

TEST(SuitePaths, CaseInsensitiveLookupFindsCopiedFolders) {
  const test::TempDir dir("mbc-paths");
  const fs::path& root = dir.path();
  fs::create_directories(root / "Verdemar" / "Archivi");
  std::ofstream(root / "Verdemar" / "Archivi" / "VdPres.mdb") << "x";
  // The file itself, under its own name where the system tells case apart (a system
  // that does not finds it under the name asked).
  std::error_code ec;
  // fs::equivalent compares the files themselves, so the check holds on systems that tell case
  // apart and on those that do not. ec keeps it from throwing.
  EXPECT_TRUE(fs::equivalent(find_existing(root / "VERDEMAR" / "ARCHIVI" / "VDPRES.MDB"),
                             root / "Verdemar" / "Archivi" / "VdPres.mdb", ec));
  // When no entry matches, the path asked for comes back unchanged.
  EXPECT_EQ(find_existing(root / "VERDEMAR" / "NONE.MDB"), root / "VERDEMAR" / "NONE.MDB");
}

// The folder lookup ignores the case of the Windows-1252 letters of UTF-8 names too.
TEST(SuitePaths, CaseInsensitiveLookupFoldsAccentedLetters) {
  const test::TempDir dir("mbc-paths");
  const fs::path& root = dir.path();
  fs::create_directories(root / "Societ\xC3\xA0" / "Archivi");  // Società
  std::ofstream(root / "Societ\xC3\xA0" / "Archivi" / "Perci\xC3\xB2.dat") << "x";
  EXPECT_EQ(find_existing(root / "SOCIET\xC3\x80" / "ARCHIVI" / "PERCI\xC3\x92.DAT"),
            root / "Societ\xC3\xA0" / "Archivi" / "Perci\xC3\xB2.dat");
  // Letters the code page lacks stay apart: Cyrillic is not folded into "?".
  fs::create_directories(root / "\xD0\x9C\xD0\xB8\xD1\x80");  // Мир
  EXPECT_EQ(find_existing(root / "\xD0\x94\xD0\xBE\xD0\xBC"),
            root / "\xD0\x94\xD0\xBE\xD0\xBC");  // Дом
}

// Each errno value, including the platform's own quota code, maps to a fixed text; 0 gets the
// generic text.
TEST(SystemErrors, EachReasonHasItsOwnText) {
  const struct {
    int errnum;
    const char* text;
  } cases[] = {
      {EACCES, "Autorizzazione negata"},
      {ENOTDIR, "Non \xE8 una cartella"},
      {EISDIR, "\xC8 una cartella"},
      {ENOSPC, "Disco pieno"},
      {platform::kQuotaExceeded, "Quota del disco superata"},
      {EROFS, "File system di sola lettura"},
      {EIO, "Errore di I/O sulla periferica"},
      {ENAMETOOLONG, "Nome troppo lungo"},
      {ELOOP, "Troppi collegamenti simbolici"},
      {EMFILE, "Troppi file aperti"},
      {EEXIST, "Esiste gi\xE0"},
      {0, "Errore del sistema"},
  };
  for (const auto& c : cases) EXPECT_EQ(system_error_text(c.errnum), c.text) << c.errnum;
}

// ADD_FAILURE marks the test failed if no exception is thrown. A file in the way gives
// kErrPermissionDenied, a missing parent gives kErrPathNotFound, and each description ends with
// the path in parentheses.
TEST(FileRoutines, CreaDirSaysWhyItFailed) {
  const test::TempDir dir("mbc-files");
  test::FakeInteraction ui;
  Runtime rt(ui);
  std::ofstream(dir.path() / "DATACEDO") << "un file";
  try {
    CreaDir(rt, (dir.path() / "DATACEDO").string());
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrPermissionDenied);
    EXPECT_EQ(e.description(),
              "Non \xE8 una cartella (" + (dir.path() / "DATACEDO").string() + ")");
  }
  try {
    CreaDir(rt, (dir.path() / "MANCA" / "SUB").string());
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrPathNotFound);
    EXPECT_EQ(e.description(),
              "Impossibile trovare il percorso (" + (dir.path() / "MANCA" / "SUB").string() + ")");
  }
}

// The task number and the holder's fiscal code as the installation's files give them.
TEST(Configuration, TaskNumberAndHolderFiscalCodeComeFromTheirFiles) {
  const test::TempDir dir("mbc-config");
  test::Installation inst(dir.path());
  test::write_minimal_installation(inst);
  // Characters 31-41 are the fiscal code; 30 and 42 are there to be left out.
  inst.put_record(test::kHolder, 1, std::string(29, 'N') + "Q" + " ab1234567z" + "W");
  // Only the task file's first word becomes NUMEROTASK: "7" from "7 POSTAZIONE".
  inst.put_task_file("7 POSTAZIONE");
  const Environment env = test::environment_of(inst.environment());
  {
    test::FakeInteraction ui;
    Runtime rt(ui, env);
    CARICACONFIGURAZIONE(rt);
    EXPECT_EQ(rt.settings.PERCORSOARCHIVI, inst.archives().string());
    EXPECT_EQ(rt.settings.CODFISCSTUDIO, "AB1234567Z");
    EXPECT_EQ(rt.settings.NUMEROTASK, "7");
  }
  // With the task file gone, loading still succeeds and leaves the task number empty.
  fs::remove(inst.drive_c() / "MBSTASK" / "MBSTASK.INI");
  test::FakeInteraction ui;
  Runtime rt(ui, env);
  CARICACONFIGURAZIONE(rt);
  EXPECT_EQ(rt.settings.NUMEROTASK, "");
}

TEST(FileRoutines, CreaDirAndCopiaFile) {
  const test::TempDir dir("mbc-files");
  const fs::path& root = dir.path();
  test::FakeInteraction ui;
  Runtime rt(ui);
  CreaDir(rt, (root / "DATACEDO").string());
  EXPECT_TRUE(fs::is_directory(root / "DATACEDO"));
  // The second call returns quietly.
  CreaDir(rt, (root / "DATACEDO").string());  // an existing folder is no error
  EXPECT_THROW(CreaDir(rt, (root / "MANCA" / "SUB").string()), RunTimeError);

  std::ofstream(root / "a.txt") << "nuovo";
  std::ofstream(root / "b.txt") << "vecchio contenuto";
  EXPECT_TRUE(ESISTEFILE(rt, (root / "b.txt").string()));
  EXPECT_FALSE(ESISTEFILE(rt, (root / "DATACEDO").string()));  // a folder is not a file
  // The destination starts longer than the source. Without truncation its first line would read
  // "nuovoo contenuto", so the check below shows the old content is fully replaced.
  COPIAFILE(rt, (root / "a.txt").string(), (root / "b.txt").string());
  std::ifstream in(root / "b.txt");
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "nuovo");
  // No message was shown to the user by any of these calls.
  EXPECT_TRUE(ui.shown.empty());
}

TEST(ProjectInformation, ShowsTheProgramAndProjectNamesAndTheVersion) {
  test::FakeInteraction ui;
  Runtime rt(ui);
  INFORMAZIONIPROGETTO(rt);
  ASSERT_EQ(ui.shown.size(), 1u);
  // Lines in the message are separated by a lone carriage return.
  EXPECT_EQ(ui.shown[0].text,
            "Programma verdemar\r\rNome EXE : MBCEDOXLS.EXE\rNome VBP : MBCEDOXLS.VBP\r"
            "Versione : " +
                std::string(program_version()) + "\r");
  EXPECT_NE(std::string(program_version()), "0");  // the build's, not the fallback
  EXPECT_EQ(ui.shown[0].title, "Informazioni Progetto verdemar");
  EXPECT_EQ(ui.shown[0].style, kStyleInformation);
}

}  // namespace
}  // namespace mbc
