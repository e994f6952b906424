// The main of every test program: Google Test with two guards around each test.
// - The environment: the program reads it only at its entry points, and tests hand a
//   run its own (test::environment_of); a test that leaves a variable changed fails.
// - The temporary folder: the tests run with TMPDIR on a private folder that must be
//   empty when the last test has ended; whatever a test leaves there fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "support/process.h"
#include "support/test_system.h"

namespace {

namespace fs = std::filesystem;

using mbc::test::environment_now;

class EnvironmentGuard : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { before_ = environment_now(); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const auto after = environment_now();
    for (const auto& [name, value] : before_) {
      const auto now = after.find(name);
      if (now == after.end()) {
        ADD_FAILURE() << "the test removed the environment variable " << name << " (was \"" << value
                      << "\")";
      } else if (now->second != value) {
        ADD_FAILURE() << "the test left the environment variable " << name << " at \""
                      << now->second << "\" (was \"" << value << "\")";
      }
    }
    for (const auto& [name, value] : after) {
      if (before_.count(name) == 0)
        ADD_FAILURE() << "the test left the environment variable " << name << " set to \"" << value
                      << "\"";
    }
  }

 private:
  std::map<std::string, std::string> before_;
};

class PrivateTempFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    if (const char* t = std::getenv("TMPDIR")) saved_ = t;
    try {
      folder_ = mbc::test::make_temp_dir("mbc-tests");
    } catch (const std::exception&) {
      ADD_FAILURE() << "cannot create the private temporary folder";
      return;
    }
    mbc::test::set_environment("TMPDIR", folder_);
  }
  void TearDown() override {
    if (folder_.empty()) return;
    std::string left;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec))
      left += " " + entry.path().filename().string();
    if (!left.empty()) ADD_FAILURE() << "left in the temporary folder:" << left;
    fs::remove_all(folder_, ec);
    if (saved_) {
      mbc::test::set_environment("TMPDIR", *saved_);
    } else {
      mbc::test::unset_environment("TMPDIR");
    }
  }

 private:
  std::string folder_;
  std::optional<std::string> saved_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new PrivateTempFolder);
  ::testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentGuard);
  return RUN_ALL_TESTS();
}
