// A SQLite file that a writer of the suite holds locked: waited for, then "in use".
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "databases/database.h"
#include "databases/db_fixtures.h"
#include "databases/history_store.h"
#include "foundation/errors.h"
#include "foundation/platform.h"

namespace mbc::test {
namespace {

// A writer's connection holding the file with an exclusive lock.
class Writer {
 public:
  explicit Writer(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(platform::utf8_name(file).c_str(), &db_), SQLITE_OK);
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

  void expect_in_use(const RunTimeError& e) const {
    EXPECT_EQ(e.number(), kErrDbInUse);
    EXPECT_NE(e.description().find(file.string() + ": in uso da un altro programma"),
              std::string::npos)
        << e.description();
  }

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
    expect_in_use(e);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

// A writer that takes the file after it was opened, held past the timeout when a table
// is first read: "in use" as well.
TEST_F(BusyDatabase, AFileHeldWhenATableIsReadIsInUse) {
  db::set_sqlite_busy_timeout(200);
  auto database = db::Database::open(file);
  auto table = database->open_table("CEDSTORICO");
  Writer writer(file);
  try {
    table->seek({"0010000043", "202403", "0"});
    ADD_FAILURE() << "read a table held by a writer";
  } catch (const RunTimeError& e) {
    expect_in_use(e);
  }
  writer.release();
  EXPECT_TRUE(table->seek({"0010000043", "202403", "0"}));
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

// Whether a writer of the suite could commit now, waiting at most `wait_ms` for readers.
bool writer_commits(const std::filesystem::path& file, int wait_ms) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(platform::utf8_name(file).c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, wait_ms);
  const bool ok =
      sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS SCRITTO (A); INSERT INTO SCRITTO VALUES (1)",
                   nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Held reads keep one read lock from look-up to look-up, and let it go when told and
// every few hundred look-ups; look-ups not held leave nothing locked behind them.
TEST_F(BusyDatabase, HeldReadsLetWritersInWhenToldAndEveryFewHundredLookUps) {
  auto database = db::Database::open(file);
  auto table = database->open_table("CEDSTORICO");
  const auto look_up = [&] {
    EXPECT_TRUE(table->seek({"0010000001", "202403", "0"}));
    EXPECT_FALSE(table->field_view("CED_DIPE").empty());
  };
  look_up();
  EXPECT_TRUE(writer_commits(file, 0));

  database->hold_reads(true);
  look_up();
  EXPECT_FALSE(writer_commits(file, 0));
  database->hold_reads(false);
  EXPECT_TRUE(writer_commits(file, 0));

  database->hold_reads(true);
  bool let_in = false;
  for (int n = 0; n < 300 && !let_in; ++n) {
    look_up();
    let_in = writer_commits(file, 0);
  }
  EXPECT_TRUE(let_in);
  database->close();
  EXPECT_TRUE(writer_commits(file, 0));
}

// The stored records' read ahead holds its reads while it keeps up with the run, and
// lets them go when the run stops taking records (it may be showing a message).
TEST_F(BusyDatabase, ReadAheadLetsWritersInWhileTheRunWaits) {
  HistoryStore history;
  history.open(dir.path(), "2024", "03");
  history.open_table();
  history.read_ahead(std::vector<std::string>(100, "0010000001"), "202403", "0");
  std::string record;
  history.find(0, "0010000001", "202403", "0", record);  // the thread is reading
  const std::string first = record;
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(writer_commits(file, 5000));
  history.find(1, "0010000001", "202403", "0", record);
  EXPECT_EQ(record, first);
  history.close_recordsets();
  history.close_database();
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
