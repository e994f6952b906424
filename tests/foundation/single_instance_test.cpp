// The per-user lock: its folder may have been made, or filled with links, by another
// user before the program first ran (under /tmp, where batch runs without a runtime
// folder keep it).
#include "foundation/single_instance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/platform.h"
#include "support/process.h"
#include "support/test_system.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using test::read_file;

unsigned mode_of(const fs::path& p) {
  return static_cast<unsigned>(fs::symlink_status(p).permissions());
}

// Each case prepares the runtime folder (and the fallback's place), then a lock is
// taken: in the runtime folder when it is fit, in the fallback otherwise, with the
// reason; never through a link, never with no lock at all.
TEST(SingleInstance, TheLockGoesOnlyWhereNoOtherUserCanReachIt) {
  if (!test::has_file_modes())
    GTEST_SKIP() << "folders have no owner's permission bits here: the profile keeps them private";
  test::TempDir dir("mbc-lock");
  const fs::path victim = dir.path() / "victim.txt";
  const fs::path elsewhere = dir.path() / "elsewhere";
  struct Case {
    const char* what;
    std::function<void(const fs::path& run)> prepare;
    const char* used;  // "run", "fallback" or "none"
    const char* why;   // in the notice or the problem
    bool root_only = false;
  };
  const Case cases[] = {
      {"a missing folder is made for this user alone", [](const fs::path&) {}, "run", ""},
      {"a folder open to others",
       [](const fs::path& run) {
         fs::create_directory(run);
         fs::permissions(run, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_all);
       },
       "fallback", "accessibile ad altri utenti"},
      {"a link planted at the lock file of an open folder",
       [&](const fs::path& run) {
         fs::create_directory(run);
         fs::permissions(run, fs::perms::all);
         ASSERT_TRUE(test::make_link(victim, run / "mbcedoxls.lock"));
       },
       "fallback", "accessibile ad altri utenti"},
      {"a link planted at the folder",
       [&](const fs::path& run) {
         fs::create_directory(elsewhere);
         fs::permissions(elsewhere, fs::perms::owner_all);
         ASSERT_TRUE(test::make_link(elsewhere, run));
       },
       "fallback", "collegamento"},
      {"a file planted at the folder", [&](const fs::path& run) { std::ofstream(run) << "x"; },
       "fallback", "c'\xC3\xA8 un file"},
      {"a folder of another user",
       [](const fs::path& run) {
         fs::create_directory(run);
         fs::permissions(run, fs::perms::owner_all);
         ASSERT_TRUE(test::give_to_another_user(run));
       },
       "fallback", "altro utente", true},
      {"a link planted at the fallback too",
       [&](const fs::path& run) {
         fs::create_directory(run);
         fs::permissions(run, fs::perms::all);
         fs::create_directories(dir.path() / "state");
         ASSERT_TRUE(test::make_link(elsewhere, dir.path() / "state" / "mbcedoxls"));
       },
       "none", "collegamento"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.root_only && !test::give_to_another_user(dir.path())) continue;  // needs root
    const fs::path run = dir.path() / "run";
    const fs::path fallback = dir.path() / "state" / "mbcedoxls";
    std::ofstream(victim, std::ios::trunc) << "precious";
    c.prepare(run);
    {
      SingleInstance lock(run, fallback);
      const bool held = lock.acquire();
      const std::string notice = lock.take_notice();
      const std::string used = c.used;
      EXPECT_EQ(held, used != "none");
      if (used == "run") {
        EXPECT_EQ(lock.lock_path(), run / "mbcedoxls.lock");
        EXPECT_EQ(mode_of(run) & 0777, 0700u);
        EXPECT_EQ(notice, "");
      } else if (used == "fallback") {
        EXPECT_EQ(lock.lock_path(), fallback / "mbcedoxls.lock");
        EXPECT_EQ(mode_of(fallback) & 0777, 0700u);
        EXPECT_NE(notice.find(c.why), std::string::npos) << notice;
        EXPECT_NE(notice.find(fallback.string()), std::string::npos) << notice;
      } else {
        EXPECT_NE(lock.problem().find(c.why), std::string::npos) << lock.problem();
      }
      if (held) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock.lock_path())));
        EXPECT_EQ(read_file(lock.lock_path()), std::to_string(platform::process_id()) + "\n");
        // One copy at a time, whichever folder it found.
        SingleInstance second(run, fallback);
        EXPECT_FALSE(second.acquire());
        EXPECT_EQ(second.problem(), "");
        EXPECT_EQ(second.holder(), platform::process_id());
      }
    }
    EXPECT_EQ(read_file(victim), "precious");
    fs::remove_all(run);
    fs::remove_all(elsewhere);
    fs::remove_all(dir.path() / "state");
  }
}

}  // namespace
}  // namespace mbc
