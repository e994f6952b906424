// A month read ahead from a table big enough to be read in ranges of row numbers: the
// rows are the same, in the same order, whether the thread read them all or the load
// that came to take them read some of the ranges itself.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "databases/database.h"
#include "databases/db_fixtures.h"

namespace mbc::test {
namespace {

constexpr int kEmployees = 1100;

std::string employee(int e) {
  std::string code = std::to_string(10000000 + e);
  return "00" + code;
}

std::string day(const char* month, int d) {
  return std::string(month) + (d < 10 ? "0" : "") + std::to_string(d);
}

// Two months of 31 days for each employee, the months' rows mixed, row numbers from
// 1 on; two rows numbered outside: one below zero, one past the others.
void write_presence(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE PRESENZE (PRES_0 VARCHAR(10), PRES_1 VARCHAR(8), "
                         "PRES_3 VARCHAR(5), PRIMARY KEY (PRES_0, PRES_1)); BEGIN",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(
                db, "INSERT INTO PRESENZE (rowid, PRES_0, PRES_1, PRES_3) VALUES (?1, ?2, ?3, ?4)",
                -1, &insert, nullptr),
            SQLITE_OK);
  long long rowid = 0;
  auto add = [&](long long id, const std::string& who, const std::string& when,
                 const std::string& hours) {
    sqlite3_bind_int64(insert, 1, id);
    sqlite3_bind_text(insert, 2, who.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, when.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, hours.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  };
  // The same key but for case, twice, far apart: the seek finds the one stored first.
  constexpr long long kFirstOfKey = 40'000;
  constexpr long long kSecondOfKey = 60'000;
  auto next = [&] {
    ++rowid;
    if (rowid == kFirstOfKey || rowid == kSecondOfKey) ++rowid;
    return rowid;
  };
  for (int e = 0; e < kEmployees; ++e)
    for (int d = 1; d <= 31; ++d) {
      add(next(), employee(e), day("202403", d), std::to_string(e % 9) + ":" + std::to_string(d));
      add(next(), employee(e), day("202404", d), "1:00");
    }
  add(-7, "0099999999", "20240301", "7:07");
  add(rowid + 1000, "0099999998", "20240302", "9:09");
  add(kFirstOfKey, "00999ABC99", "20240303", "3:33");
  add(kSecondOfKey, "00999abc99", "20240303", "6:66");
  sqlite3_finalize(insert);
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// What the table answers for every day of the month, one line a day.
std::vector<std::string> answers(db::Table& t) {
  std::vector<std::string> out{std::to_string(t.row_count())};
  auto ask = [&](const std::string& who, const std::string& when) {
    out.push_back(who + when + (t.seek({who, when}) ? "=" + t.field("PRES_3") : "-"));
  };
  for (int e = 0; e < kEmployees; ++e)
    for (int d = 1; d <= 32; ++d) ask(employee(e), day("202403", d));
  ask("0099999999", "20240301");
  ask("0099999998", "20240302");
  ask("00999Abc99", "20240303");
  return out;
}

// The first answer that differs, or "" (a diff of 35,000 lines would take minutes).
std::string first_difference(const std::vector<std::string>& got,
                             const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
    const std::string g = i < got.size() ? got[i] : "(none)";
    const std::string e = i < expected.size() ? expected[i] : "(none)";
    if (g != e) return "line " + std::to_string(i) + ": " + g + " instead of " + e;
  }
  return "";
}

TEST(RangedReadAhead, TheSameRowsWhoeverReadsTheRanges) {
  ScratchDir dir;
  const auto file = dir.path() / "VDPRES.MDB";
  write_presence(file);
  auto db = db::Database::open(file);
  auto plain = db->open_table("PRESENZE");
  plain->restrict_key(1, "202403");
  const std::vector<std::string> expected = answers(*plain);
  ASSERT_EQ(expected.back(), "00999Abc9920240303=3:33");

  // The load comes to take the rows at once, a little later, or once they are all in:
  // the load that came while the thread was reading took some ranges itself at least
  // once.
  bool shared = false;
  for (const int after_ms : {0, 0, 2, 5, 10, 20, 40, -1}) {
    SCOPED_TRACE(after_ms);
    auto ahead = db::RowsReadAhead::start(file, "PRESENZE", 1, "202403", 2);
    if (after_ms < 0) ahead->wait();
    if (after_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    auto t = db->open_table("PRESENZE");
    t->restrict_key(1, "202403");
    t->use_read_ahead(ahead);
    EXPECT_EQ(first_difference(answers(*t), expected), "");
    if (after_ms < 0) {
      EXPECT_FALSE(ahead->shared_with_taker());
    }
    shared = shared || ahead->shared_with_taker();
  }
  EXPECT_TRUE(shared);
}

}  // namespace
}  // namespace mbc::test
