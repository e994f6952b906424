// A SQLite file that a writer of the suite holds locked: waited for, then "in use".
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "databases/database.h"
#include "databases/db_fixtures.h"
#include "foundation/errors.h"

namespace mbc::test {
namespace {

// A writer's connection holding the file with an exclusive lock.
class Writer {
 public:
  explicit Writer(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void release() {
    if (db_ == nullptr) return;
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }
  ~Writer() { release(); }

 private:
  sqlite3* db_ = nullptr;
};

class BusyDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    write_sqlite_database(file, history_tables());
    saved_ = db::sqlite_busy_timeout();
  }
  void TearDown() override { db::set_sqlite_busy_timeout(saved_); }
  ScratchDir dir;
  std::filesystem::path file = dir.path() / "VD202403.MDB";

 private:
  int saved_ = 0;
};

TEST_F(BusyDatabase, AFileHeldPastTheTimeoutIsInUse) {
  db::set_sqlite_busy_timeout(200);
  Writer writer(file);
  const auto start = std::chrono::steady_clock::now();
  try {
    auto database = db::Database::open(file);
    ADD_FAILURE() << "opened a file held by a writer";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrDbInUse);
    EXPECT_NE(e.description().find(file.string() + ": in uso da un altro programma"),
              std::string::npos)
        << e.description();
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST_F(BusyDatabase, AWriterThatFinishesInTimeIsWaitedFor) {
  db::set_sqlite_busy_timeout(5000);
  Writer writer(file);
  std::thread done([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.release();
  });
  auto database = db::Database::open(file);
  auto table = database->open_table("CEDSTORICO");
  EXPECT_TRUE(table->seek({"0010000001", "202403", "0"}));
  done.join();
}

// Readers never write to the file: a read-only copy reads as well.
TEST_F(BusyDatabase, OpenedReadOnly) {
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  const std::string before = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  {
    auto database = db::Database::open(file);
    auto table = database->open_table("CEDSTORICO");
    EXPECT_TRUE(table->seek({"0010000001", "202403", "0"}));
  }
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == before);
}

}  // namespace
}  // namespace mbc::test
