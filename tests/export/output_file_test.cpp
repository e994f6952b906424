#include "export/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/platform.h"
#include "foundation/safe_files.h"
#include "support/fake_interaction.h"
#include "support/process.h"
#include "support/test_system.h"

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

// libxlsxwriter's scratch files (one a sheet, kept in a file while the rows are written)
// go to the system's temporary folder: nothing but the program's own temporaries is
// ever created among the output files, however briefly.
TEST_F(OutputFileTest, TheWorkbooksScratchFilesAreNotMadeAmongTheOutputFiles) {
  test::CreationWatch watch(dir);
  if (!watch.watching()) GTEST_SKIP() << "this system does not tell which names a folder gets";
  {
    OutputFile f(ui, dir / "CEDO001112026.TXT");
    ExportOptions opts;
    opts.output_format = OutputFormat::kBoth;
    f.follow_format(opts);
    f.write_line("A;B;");
    for (int i = 0; i < 100; ++i) f.write_line(std::to_string(i) + ";2;");
    f.commit();
  }
  const std::vector<std::string> created = watch.created();
  EXPECT_EQ(created.size(), 2u) << ::testing::PrintToString(created);  // text and workbook
  for (const auto& name : created) EXPECT_TRUE(is_output_temporary(name)) << name;
  EXPECT_TRUE(fs::exists(dir / "CEDO001112026.xlsx"));
}

// A file that replaces another keeps the permissions the earlier one had (a payroll
// office may keep its payslips from some readers), whichever way it is committed; a
// new file gets the usual ones.
TEST_F(OutputFileTest, AReplacedFileKeepsThePermissionsOfTheEarlierOne) {
  if (!test::has_file_modes())
    GTEST_SKIP() << "files take their folder's inherited permissions on this system";
  const auto restricted = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  const auto mode_of = [](const fs::path& p) {
    return fs::status(p).permissions() & fs::perms::all;
  };
  for (const char* how : {"commit", "background", "workbook"}) {
    SCOPED_TRACE(how);
    const std::string name = std::string("CEDO00") +
                             (how[0] == 'c'   ? "1"
                              : how[0] == 'b' ? "2"
                                              : "3") +
                             "112026";
    std::ofstream(dir / (name + ".TXT")) << "previous run";
    fs::permissions(dir / (name + ".TXT"), restricted);
    std::ofstream(dir / (name + ".xlsx")) << "previous book";
    fs::permissions(dir / (name + ".xlsx"), restricted);
    OutputFile f(ui, dir / (name + ".TXT"));
    ExportOptions opts;
    opts.output_format = std::string(how) == "workbook" ? OutputFormat::kBoth : OutputFormat::kTxt;
    f.follow_format(opts);
    f.write_line("A;B;");
    if (std::string(how) == "background") {
      f.start_commit();
      f.settle();
    } else {
      f.commit();
    }
    EXPECT_EQ(read_file(dir / (name + ".TXT")), "A;B;\r\n");
    EXPECT_EQ(mode_of(dir / (name + ".TXT")), restricted);
    if (std::string(how) == "workbook") {
      EXPECT_EQ(mode_of(dir / (name + ".xlsx")), restricted);
    }
  }
  OutputFile fresh(ui, dir / "CEDO009112026.TXT");
  fresh.write_line("A;");
  fresh.commit();
  EXPECT_EQ(mode_of(dir / "CEDO009112026.TXT"), test::new_file_permissions());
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
    return platform::open_to_write(p);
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

// A folder someone else can write into: links planted at the temporary name and at
// the final name are never written through, and the file still appears whole.
TEST_F(OutputFileTest, PlantedLinksAreNeverWrittenThrough) {
  std::ofstream(dir / "victim") << "victim";
  const fs::path final_name = dir / "CEDO006112026.TXT";
  int planted = 0;
  const struct {
    const char* what;
    std::function<void()> before;
    OutputFile::Opener opener;
  } cases[] = {
      {"a link at the temporary name, planted just before it is created",
       {},
       [&](const fs::path& temp) {
         if (planted++ == 0) fs::create_symlink(dir / "victim", temp);
         return create_new_file(temp);
       }},
      {"a link at the final name", [&] { fs::create_symlink(dir / "victim", final_name); }, {}},
      {"a link to nothing at the final name",
       [&] { fs::create_symlink(dir / "elsewhere", final_name); },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(final_name);
    if (c.before) c.before();
    {
      OutputFile f(ui, final_name, c.opener);
      f.write_line("A;");
      f.commit();
    }
    EXPECT_EQ(read_file(dir / "victim"), "victim");
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(final_name)));
    EXPECT_EQ(read_file(final_name), "A;\r\n");
    EXPECT_TRUE(ui.shown.empty());
  }
  EXPECT_EQ(planted, 2);  // the planted name was given up for another
}

// A file committed in the background meets a failed sync or rename as commit() meets
// it: the same questions, and then the same files (written once a retry works, or the
// earlier file kept when the run is abandoned).
TEST_F(OutputFileTest, ACommitInTheBackgroundAsksWhatACommitAsks) {
  const fs::path final_name = dir / "CEDO010112026.TXT";
  int pipe_read = -1;
  struct Fault {
    const char* what;
    std::function<void()> arrange;
    OutputFile::Opener opener;
    std::function<void()> mend;  // what the user puts right before retrying
  } faults[] = {
      {"a folder holds the final name",
       [&] { fs::create_directories(final_name / "kept"); },
       {},
       [&] { fs::remove_all(final_name); }},
      {"the file cannot be synced",
       [&] { std::ofstream(final_name) << "previous run"; },
       [&](const fs::path&) { return test::open_unsyncable(pipe_read); },
       {}},
  };
  struct Outcome {
    std::vector<std::string> asked;
    bool ended = false;
    std::vector<std::string> files;  // name and what it holds
    bool operator==(const Outcome&) const = default;
  };
  auto run = [&](const Fault& f, std::deque<bool> answers, bool background) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    f.arrange();
    struct Mends : test::FakeInteraction {
      bool retry_write(std::string_view text, std::string_view title) override {
        const bool again = FakeInteraction::retry_write(text, title);
        if (again && mend) mend();
        return again;
      }
      std::function<void()> mend;
    } asked;
    asked.answers = std::move(answers);
    asked.mend = f.mend;
    Outcome out;
    try {
      OutputFile file(asked, final_name, f.opener);
      file.write_line("A;");
      if (background) {
        file.start_commit();
        file.settle();
      } else {
        file.commit();
      }
    } catch (const ProgramEnd&) {
      out.ended = true;
    }
    test::close_reader(pipe_read);
    pipe_read = -1;
    out.asked = asked.texts();
    for (const auto& e : fs::directory_iterator(dir))
      out.files.push_back(e.path().filename().string() + ": " +
                          (e.is_directory() ? "folder" : read_file(e.path())));
    return out;
  };
  for (const Fault& f : faults) {
    for (const std::deque<bool>& answers :
         {std::deque<bool>{false}, std::deque<bool>{true, false}, std::deque<bool>{true}}) {
      SCOPED_TRACE(std::string(f.what) + ", " + std::to_string(answers.size()) + " answers");
      const Outcome in_place = run(f, answers, false);
      const Outcome behind = run(f, answers, true);
      EXPECT_EQ(behind, in_place);
      ASSERT_FALSE(behind.asked.empty());
      EXPECT_EQ(behind.asked[0].rfind("Errore di scrittura del file CEDO010112026.TXT: ", 0), 0u)
          << behind.asked[0];
      // Never a temporary file left: either the new file or the earlier state.
      ASSERT_EQ(behind.files.size(), 1u);
      if (!behind.ended) {
        EXPECT_EQ(behind.files[0], "CEDO010112026.TXT: A;\r\n");
      }
    }
  }
  // Nothing in the way: the file appears once settled.
  {
    OutputFile file(ui, final_name);
    file.write_line("B;");
    file.start_commit();
    file.settle();
    EXPECT_EQ(file.written(), std::vector<fs::path>{final_name});
  }
  EXPECT_EQ(read_file(final_name), "B;\r\n");
  EXPECT_TRUE(ui.shown.empty());
}

// A write past the file-size limit is a failed write like a full disk (the run is
// abandoned, the earlier file stays), not the signal that would end the process with
// the temporary file left behind. Run in a child process, whose limit it is.
TEST_F(OutputFileTest, FileSizeLimitIsAWriteError) {
  std::ofstream(dir / "CEDO007112026.TXT") << "previous run";
  const auto end = test::run_in_child([&] {
    test::limit_file_size(1000, 1000);
    test::FakeInteraction child_ui;
    try {
      OutputFile f(child_ui, dir / "CEDO007112026.TXT");
      f.write_line(std::string(500, 'x'));
      f.write_line(std::string(800, 'y'));
      return 2;
    } catch (const ProgramEnd&) {
      const bool said = child_ui.shown.size() == 1 &&
                        child_ui.shown[0].text.find(": File troppo grande.") != std::string::npos;
      return said ? 0 : 3;
    }
  });
  if (!end) GTEST_SKIP() << "no file-size limit on this system";
  ASSERT_EQ(end->signal, 0) << "ended by signal " << end->signal;
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(read_file(dir / "CEDO007112026.TXT"), "previous run");
  EXPECT_EQ(entries(), 1u);
}

// A line cut short by the file-size limit, retried once the limit is raised: the file
// holds each line once, whole, with nothing of the failed attempt. Run in a child
// process, whose limit it is.
TEST_F(OutputFileTest, ALineCutShortIsWrittenOnceOnRetry) {
  const auto end = test::run_in_child([&] {
    test::limit_file_size(1000, -1);
    struct RaisesTheLimit : test::FakeInteraction {
      bool retry_write(std::string_view text, std::string_view title) override {
        test::limit_file_size(-1, -1);
        return FakeInteraction::retry_write(text, title);
      }
    } child_ui;
    child_ui.answers = {true};
    try {
      OutputFile f(child_ui, dir / "CEDO008112026.TXT");
      f.write_line(std::string(500, 'x'));
      f.write_line(std::string(800, 'y'));  // 498 bytes fit: the rest fails
      f.write_line("z");
      f.commit();
    } catch (...) {
      return 2;
    }
    const std::string expected =
        std::string(500, 'x') + "\r\n" + std::string(800, 'y') + "\r\nz\r\n";
    const bool asked_once = child_ui.shown.size() == 1;
    return read_file(dir / "CEDO008112026.TXT") == expected && asked_once ? 0 : 3;
  });
  if (!end) GTEST_SKIP() << "no file-size limit on this system";
  ASSERT_EQ(end->signal, 0) << "ended by signal " << end->signal;
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(entries(), 1u);
}

// Rows kept back to be written together: a size limit that falls past the first stretch
// of the file reserved for them is still met at the row that crosses it, with every
// row before it on disk when the question comes, and a retry writes each row once.
// Run in a child process, whose limit it is.
TEST_F(OutputFileTest, ALimitPastTheFirstStretchIsMetAtTheRowThatCrossesIt) {
  const auto end = test::run_in_child([&] {
    constexpr long kLimit = (1L << 20) + 500;
    constexpr long kRow = 1002;  // 1,000 characters and CR LF
    test::limit_file_size(kLimit, -1);
    struct AtTheQuestion : test::FakeInteraction {
      bool retry_write(std::string_view text, std::string_view title) override {
        rows_asked = rows_given;
        std::error_code ec;
        bytes_on_disk = static_cast<long>(fs::file_size(file->temporary_path(), ec));
        test::limit_file_size(-1, -1);
        return FakeInteraction::retry_write(text, title);
      }
      OutputFile* file = nullptr;
      long rows_given = 0, rows_asked = 0, bytes_on_disk = -1;
    } child_ui;
    child_ui.answers = {true};
    std::string expected;
    try {
      OutputFile f(child_ui, dir / "CEDO009112026.TXT");
      child_ui.file = &f;
      for (long r = 1; r <= 1100; ++r) {
        const std::string line(1000, static_cast<char>('a' + r % 26));
        ++child_ui.rows_given;
        f.write_line(line);
        expected += line + "\r\n";
      }
      f.commit();
    } catch (...) {
      return 2;
    }
    const long crossing = kLimit / kRow + 1;  // the first row that does not fit whole
    if (child_ui.shown.size() != 1) return 3;
    if (child_ui.rows_asked != crossing) return 4;
    if (child_ui.bytes_on_disk != (crossing - 1) * kRow) return 5;
    return read_file(dir / "CEDO009112026.TXT") == expected ? 0 : 6;
  });
  if (!end) GTEST_SKIP() << "no file-size limit on this system";
  ASSERT_EQ(end->signal, 0) << "ended by signal " << end->signal;
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace mbc
