#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/errors.h"
#include "foundation/paths.h"
#include "foundation/runtime.h"
#include "foundation/settings.h"
#include "support/fake_interaction.h"
#include "support/process.h"
#include "support/scoped_env.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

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
  test::ScopedEnv env;
  env.set("VERDEMAR_DRIVE_C", "/drive/c");
  env.set("VERDEMAR_DRIVE_E", "/mnt/e");
  env.unset("VERDEMAR_DRIVE_D");
  EXPECT_EQ(native_path("C:\\VDSTUDIO\\VDPERARK.VDP"), fs::path("/drive/c/VDSTUDIO/VDPERARK.VDP"));
  EXPECT_EQ(native_path("e:\\ARC"), fs::path("/mnt/e/ARC"));
  EXPECT_EQ(native_path("D:\\ARC"), std::nullopt);
  EXPECT_EQ(native_path("/srv/arc\\VDBASE.DAT"), fs::path("/srv/arc/VDBASE.DAT"));
  EXPECT_EQ(join_suite_path("/srv/arc", "VDBASE.DAT"), "/srv/arc\\VDBASE.DAT");
}

TEST(SuitePaths, CaseInsensitiveLookupFindsCopiedFolders) {
  const test::TempDir dir("mbc-paths");
  const fs::path& root = dir.path();
  fs::create_directories(root / "Verdemar" / "Archivi");
  std::ofstream(root / "Verdemar" / "Archivi" / "VdPres.mdb") << "x";
  EXPECT_EQ(find_existing(root / "VERDEMAR" / "ARCHIVI" / "VDPRES.MDB"),
            root / "Verdemar" / "Archivi" / "VdPres.mdb");
  EXPECT_EQ(find_existing(root / "VERDEMAR" / "NONE.MDB"), root / "VERDEMAR" / "NONE.MDB");
}

TEST(FileRoutines, CreaDirAndCopiaFile) {
  const test::TempDir dir("mbc-files");
  const fs::path& root = dir.path();
  test::FakeInteraction ui;
  Runtime rt(ui);
  CreaDir(rt, (root / "DATACEDO").string());
  EXPECT_TRUE(fs::is_directory(root / "DATACEDO"));
  CreaDir(rt, (root / "DATACEDO").string());  // an existing folder is no error
  EXPECT_THROW(CreaDir(rt, (root / "MANCA" / "SUB").string()), RunTimeError);

  std::ofstream(root / "a.txt") << "nuovo";
  std::ofstream(root / "b.txt") << "vecchio contenuto";
  EXPECT_TRUE(ESISTEFILE((root / "b.txt").string()));
  EXPECT_FALSE(ESISTEFILE((root / "DATACEDO").string()));  // a folder is not a file
  COPIAFILE(rt, (root / "a.txt").string(), (root / "b.txt").string());
  std::ifstream in(root / "b.txt");
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "nuovo");
  EXPECT_TRUE(ui.shown.empty());
}

TEST(ProjectInformation, ShowsTheProgramAndProjectNames) {
  test::FakeInteraction ui;
  Runtime rt(ui);
  INFORMAZIONIPROGETTO(rt);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text,
            "Programma verdemar\r\rNome EXE : MBCEDOXLS.EXE\rNome VBP : MBCEDOXLS.VBP\r");
  EXPECT_EQ(ui.shown[0].title, "Informazioni Progetto verdemar");
  EXPECT_EQ(ui.shown[0].style, kStyleInformation);
}

}  // namespace
}  // namespace mbc
