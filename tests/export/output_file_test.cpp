#include "export/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "foundation/errors.h"
#include "support/fake_interaction.h"
#include "support/process.h"

namespace mbc {
namespace {

using test::read_file;

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  OutputFileTest() : dir(test::make_temp_dir("mbc-output")) {}
  ~OutputFileTest() override { fs::remove_all(dir); }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
  }
  fs::path dir;
  test::FakeInteraction ui;
};

TEST_F(OutputFileTest, AppearsWholeOnlyWhenCommitted) {
  std::ofstream(dir / "CEDO001112026.TXT") << "previous run";
  {
    OutputFile f(ui, dir / "CEDO001112026.TXT");
    f.write_line("A;B;");
    f.write_line("1;2;");
    EXPECT_EQ(read_file(dir / "CEDO001112026.TXT"), "previous run");
    f.commit();
    EXPECT_EQ(f.lines(), 2);
  }
  EXPECT_EQ(read_file(dir / "CEDO001112026.TXT"), "A;B;\r\n1;2;\r\n");
  EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

TEST_F(OutputFileTest, AnUnfinishedFileLeavesNothing) {
  {
    OutputFile f(ui, dir / "CEDO002112026.TXT");
    f.write_line("A;");
  }
  EXPECT_EQ(entries(), 0u);
}

// A full disk: the user abandons; the previous file of that name stays as it was.
TEST_F(OutputFileTest, FailedWriteAbandonedKeepsThePreviousFile) {
  std::ofstream(dir / "CEDO003112026.TXT") << "previous run";
  auto full_disk = [](const fs::path&) { return std::fopen("/dev/full", "wb"); };
  ui.answers = {false};
  try {
    OutputFile f(ui, dir / "CEDO003112026.TXT", full_disk);
    f.write_line(std::string(100000, 'x'));
    FAIL() << "abandoning ends the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_TRUE(ui.shown[0].question);
  EXPECT_EQ(ui.shown[0].text.rfind("Errore di scrittura del file CEDO003112026.TXT: ", 0), 0u)
      << ui.shown[0].text;
  EXPECT_EQ(read_file(dir / "CEDO003112026.TXT"), "previous run");
  EXPECT_EQ(entries(), 1u);
}

// The folder is not writable at first (a full disk, a share gone away); the user
// retries once it is back, and the file is written whole.
TEST_F(OutputFileTest, RetryAfterAFailedOpenWritesTheFile) {
  int attempts = 0;
  auto flaky = [&](const fs::path& p) -> std::FILE* {
    if (attempts++ == 0) {
      errno = ENOSPC;
      return nullptr;
    }
    return std::fopen(p.c_str(), "wb");
  };
  ui.answers = {true};
  {
    OutputFile f(ui, dir / "CEDO005112026.TXT", flaky);
    f.write_line("A;");
    f.commit();
  }
  EXPECT_EQ(attempts, 2);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text,
            "Errore di scrittura del file CEDO005112026.TXT: Disco pieno.\r\nRiprovare?");
  EXPECT_EQ(read_file(dir / "CEDO005112026.TXT"), "A;\r\n");
}

}  // namespace
}  // namespace mbc
