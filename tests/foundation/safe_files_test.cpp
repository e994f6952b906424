// Creating files in a folder that may hold links planted by someone else, the
// leftovers of killed runs, and the installation lock.
#include "foundation/safe_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "foundation/installation_lock.h"
#include "foundation/platform.h"
#include "support/process.h"
#include "support/test_system.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using test::read_file;

// Writes the bytes as given and truncates any file already there. The unnamed stream closes at the
// end of the statement, so the content is on disk before the next line reads it.
void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Each test gets a fresh folder from test::make_temp_dir, and teardown removes the folder with all
// it holds. Links, leftovers and lock files planted by one test therefore never reach the next.
class SafeFilesTest : public ::testing::Test {
 protected:
  SafeFilesTest() : dir(test::make_temp_dir("mbc-safe")) {}
  ~SafeFilesTest() override { fs::remove_all(dir); }
  fs::path dir;
};

// Accepted rows are hidden names of an output file (as in the rows marked true) followed by
// ".mbctmp" with exactly six letters or digits, or by ".tmp" with one to six digits. Any other
// suffix length, another character, a visible name or a name that is not an output's is refused.
TEST(SafeFiles, WhichNamesAreTheProgramsTemporaries) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".CEDO001112026.TXT.mbctmpAb3dE9", true},
      {".RIEPS001112026_002.TXT.mbctmp000000", true},
      {".CEDO_AGG001112026.TXT.mbctmpzzzzzz", true},
      {".RIEPD001112026.xlsx.mbctmpAb3dE9", true},       // a workbook being written
      {".CONF001112026_102026.TXT.mbctmpAb3dE9", true},  // a comparison of two months
      {".CONF_AGG001112026_102026.xlsx.mbctmpAb3dE9", true},
      {".CEDO001112026.TXT.tmp123456", true},  // earlier versions: up to six digits
      {".riepd002112026.txt.tmp7", true},
      {".CEDO001112026.TXT.mbctmpAb3dE", false},    // five random characters
      {".CEDO001112026.TXT.mbctmpAb3dE9x", false},  // seven
      {".CEDO001112026.TXT.mbctmpAb-dE9", false},
      {".CEDO001112026.TXT.tmp1234567", false},
      {".CEDO001112026.TXT.tmp", false},
      {"CEDO001112026.TXT.tmp123456", false},  // not hidden
      {".profile.tmp123456", false},           // not an output file's name
      {".VDPRES.MDB.mbctmpAb3dE9", false},
      {".mbcedoxls.lock", false},
      {".", false},
      {"", false},
  };
  // The name goes into the failure message, so a failing row identifies itself.
  for (const auto& c : cases) EXPECT_EQ(is_output_temporary(c.name), c.temporary) << c.name;
  // Generated names are drawn a hundred times because the suffix may differ between calls. Every
  // one must pass the same check the cleanup relies on.
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(is_output_temporary(temporary_name_for("CEDO001112026.TXT")));
}

// Whatever already holds the name, a new file is never created through it.
TEST_F(SafeFilesTest, CreatingANewFileNeverGoesThroughWhatIsThere) {
  // Planted links point at this file; its content is checked after every case to show nothing was
  // written through a link.
  write_file(dir / "victim", "victim");
  const struct {
    const char* what;
    bool (*plant)(const fs::path& dir);  // false: the system cannot
  } cases[] = {
      {"a link to a file",
       [](const fs::path& d) { return test::make_link(d / "victim", d / "new"); }},
      {"a link to nothing",
       [](const fs::path& d) { return test::make_link(d / "elsewhere", d / "new"); }},
      {"a file",
       [](const fs::path& d) {
         write_file(d / "new", "earlier");
         return true;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever the previous case planted; fs::remove deletes a link itself, not its target.
    fs::remove(dir / "new");
    if (!c.plant(dir)) continue;  // no links for this user
    // errno is cleared so the EEXIST check below can only pass if create_new_file set it in this
    // call.
    errno = 0;
    // Every kind of existing entry must be refused, including a dangling link. The "elsewhere"
    // check proves the link's target was not created either.
    EXPECT_EQ(create_new_file(dir / "new"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(dir / "victim"), "victim");
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  }
  fs::remove(dir / "new");
  // With the name free, the call returns an open FILE* that the caller writes and must close.
  std::FILE* f = create_new_file(dir / "new");
  ASSERT_NE(f, nullptr);
  std::fputs("mine", f);
  std::fclose(f);
  EXPECT_EQ(read_file(dir / "new"), "mine");
}

// Only regular files whose names pass is_output_temporary are deleted, in both the .tmp and
// .mbctmp forms. Links and folders with such names, finished outputs and other hidden files stay.
// The call returns bare names, which are sorted here because directory order is not fixed.
TEST_F(SafeFilesTest, OnlyTheProgramsLeftoverTemporariesAreRemoved) {
  write_file(dir / ".CEDO001112026.TXT.tmp4821", "half");
  write_file(dir / ".CEDO002112026.TXT.mbctmpQx7Lp2", "half");
  write_file(dir / "CEDO001112026.TXT", "whole");
  write_file(dir / ".profile", "mine");
  write_file(dir / "victim", "victim");
  const bool linked = test::make_link(dir / "victim", dir / ".CEDO003112026.TXT.tmp1");
  fs::create_directory(dir / ".CEDO004112026.TXT.tmp2");
  auto removed = remove_leftover_temporaries(dir);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{".CEDO001112026.TXT.tmp4821",
                                               ".CEDO002112026.TXT.mbctmpQx7Lp2"}));
  // Compared with linked, so the check holds both where the link was made and where links are not
  // allowed.
  EXPECT_EQ(fs::is_symlink(dir / ".CEDO003112026.TXT.tmp1"), linked);
  EXPECT_TRUE(fs::is_directory(dir / ".CEDO004112026.TXT.tmp2"));
  EXPECT_EQ(read_file(dir / "victim"), "victim");
  EXPECT_EQ(read_file(dir / "CEDO001112026.TXT"), "whole");
  EXPECT_EQ(read_file(dir / ".profile"), "mine");
  // A folder that does not exist gives an empty list rather than an exception.
  EXPECT_TRUE(remove_leftover_temporaries(dir / "missing").empty());
}

// The archives folder may be shared by several workstations: a copy another run is
// still making holds its lock and stays.
TEST_F(SafeFilesTest, OnlyAbandonedCopiesOfTheirFileAreRemoved) {
  write_file(dir / ".VDPRES.MDB.mbctmpQx7Lp2", "half");
  // The same name in lower case counts as a copy of VDPRES.MDB, so matching ignores case.
  write_file(dir / ".vdpres.mdb.mbctmpAAAAAA", "half");
  write_file(dir / ".VDPRES.MDB.mbctmpBusy00", "being written");
  // Five random characters do not make a temporary name, so this file must be kept.
  write_file(dir / ".VDPRES.MDB.mbctmp12345", "five characters");
  write_file(dir / ".VDPREXXX.MDB.mbctmpQx7Lp2", "another file's");
  write_file(dir / ".CEDO001112026.TXT.mbctmpQx7Lp2", "an output's");
  write_file(dir / "VDPRES.MDB", "whole");
  write_file(dir / "victim", "victim");
  const bool linked = test::make_link(dir / "victim", dir / ".VDPRES.MDB.mbctmpLink00");
  fs::create_directory(dir / ".VDPRES.MDB.mbctmpDir000");
  int error = 0;
  // An exclusive lock is held on this copy across the removal call and released right after. While
  // held, the copy must be kept; once released, the final check expects it gone.
  const platform::NativeHandle held =
      platform::open_shared_lock_file(dir / ".VDPRES.MDB.mbctmpBusy00", error);
  ASSERT_NE(held, platform::kNoHandle) << error;
  ASSERT_EQ(platform::lock_exclusive(held, error), platform::LockResult::kHeld) << error;
  auto removed = remove_abandoned_copies(dir, "VDPRES.MDB");
  platform::close_handle(held);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed,
            (std::vector<std::string>{".VDPRES.MDB.mbctmpQx7Lp2", ".vdpres.mdb.mbctmpAAAAAA"}));
  // symlink_status is used so that a kept name now pointing through a link would not pass as a
  // regular file.
  for (const char* kept :
       {".VDPRES.MDB.mbctmpBusy00", ".VDPRES.MDB.mbctmp12345", ".VDPREXXX.MDB.mbctmpQx7Lp2",
        ".CEDO001112026.TXT.mbctmpQx7Lp2", "VDPRES.MDB", "victim"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / kept))) << kept;
  EXPECT_EQ(fs::is_symlink(dir / ".VDPRES.MDB.mbctmpLink00"), linked);
  EXPECT_TRUE(fs::is_directory(dir / ".VDPRES.MDB.mbctmpDir000"));
  EXPECT_EQ(read_file(dir / "victim"), "victim");
  EXPECT_TRUE(remove_abandoned_copies(dir / "missing", "VDPRES.MDB").empty());
  // A copy names its temporary so, and leaves none behind; the one whose copier let
  // it go is abandoned now.
  write_file(dir / "model", "model");
  std::string why;
  ASSERT_TRUE(copy_file_replacing(dir / "model", dir / "VDPRES.MDB", why)) << why;
  EXPECT_EQ(read_file(dir / "VDPRES.MDB"), "model");
  EXPECT_TRUE(is_temporary_of(temporary_name_for("VDPRES.MDB"), "VDPRES.MDB"));
  // Only the copy whose lock was released is removed now. copy_file_replacing left no temporary of
  // its own for the cleanup to find.
  EXPECT_EQ(remove_abandoned_copies(dir, "VDPRES.MDB"),
            std::vector<std::string>{".VDPRES.MDB.mbctmpBusy00"});
}

// The destination is replaced by a regular file holding the model's bytes. Links at that name are
// replaced, not followed, so neither the victim nor the dangling link's target is touched.
TEST_F(SafeFilesTest, ACopyReplacesTheDestinationAndNeverWritesThroughALink) {
  write_file(dir / "model", "model");
  write_file(dir / "victim", "victim");
  const struct {
    const char* what;
    bool (*plant)(const fs::path& dir);  // false: the system cannot
  } cases[] = {
      {"nothing there", [](const fs::path&) { return true; }},
      {"an unreadable file",
       [](const fs::path& d) {
         write_file(d / "copy", "old");
         return true;
       }},
      {"a link to a file",
       [](const fs::path& d) { return test::make_link(d / "victim", d / "copy"); }},
      {"a link to nothing",
       [](const fs::path& d) { return test::make_link(d / "elsewhere", d / "copy"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "copy");
    if (!c.plant(dir)) continue;  // no links for this user
    std::string why;
    EXPECT_TRUE(copy_file_replacing(dir / "model", dir / "copy", why)) << why;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "copy")));
    EXPECT_EQ(read_file(dir / "copy"), "model");
    EXPECT_EQ(read_file(dir / "victim"), "victim");
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  }
  std::string why;
  EXPECT_FALSE(copy_file_replacing(dir / "missing", dir / "copy2", why));
  // On failure the reason text names the step that failed: the source read here, the creation of
  // the destination below when its folder is missing.
  EXPECT_NE(why.find("lettura"), std::string::npos) << why;
  EXPECT_FALSE(copy_file_replacing(dir / "model", dir / "no" / "copy2", why));
  EXPECT_NE(why.find("creazione"), std::string::npos) << why;
  // No temporary left behind.
  std::size_t entries = 0;
  // Only model, victim and copy should remain. copy2 was never made, and any leftover temporary
  // would raise the count.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 3u);
}

// The lock is released when first and second leave the inner scope, so a later open gets it again.
// A missing folder gives kUnavailable with a nonzero system error rather than kBusy.
TEST_F(SafeFilesTest, OneRunAtATimeHoldsTheInstallation) {
  {
    InstallationLock first(dir);
    ASSERT_EQ(first.state(), InstallationLock::State::kHeld);
    // Another open of the lock file (another run, another user) does not get it.
    InstallationLock second(dir);
    EXPECT_EQ(second.state(), InstallationLock::State::kBusy);
  }
  InstallationLock again(dir);
  EXPECT_EQ(again.state(), InstallationLock::State::kHeld);

  InstallationLock missing(dir / "missing");
  EXPECT_EQ(missing.state(), InstallationLock::State::kUnavailable);
  EXPECT_NE(missing.error(), 0);
}

TEST_F(SafeFilesTest, TheLockFileIsNeverCreatedThroughALink) {
  // A dangling link is planted at the lock file's name, and the test is skipped if links cannot be
  // made.
  if (!test::make_link(dir / "elsewhere", dir / InstallationLock::kFileName))
    GTEST_SKIP() << "no symbolic links for this user";
  // The lock must report kUnavailable instead of opening through the link, and the link's target
  // must not be created.
  InstallationLock lock(dir);
  EXPECT_EQ(lock.state(), InstallationLock::State::kUnavailable);
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

}  // namespace
}  // namespace mbc
