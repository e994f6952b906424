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
#include "foundation/platform.h"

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

// Two months of 31 days for each employee, the months' rows mixed; the same key but for
// case twice, far apart (the seek finds the one stored first). On SQLite, two rows
// more numbered outside the others: one below zero, one past them.
void write_presence(DbKind kind, const std::filesystem::path& file) {
  constexpr std::size_t kFirstOfKey = 40'000;
  constexpr std::size_t kSecondOfKey = 60'000;
  FixtureTable t{"PRESENZE",
                 {{"PRES_0", ColumnType::Text, 10},
                  {"PRES_1", ColumnType::Text, 8},
                  {"PRES_3", ColumnType::Text, 5}},
                 {"PRES_0", "PRES_1"}};
  t.generated_rows = static_cast<std::size_t>(kEmployees) * 62;
  t.generate = [](std::size_t i, FixtureRow& row) {
    const int e = static_cast<int>(i / 62);
    const int d = static_cast<int>(i % 62 / 2) + 1;
    if (i == kFirstOfKey) {
      row = {"00999ABC99", "20240303", "3:33"};
    } else if (i == kSecondOfKey) {
      row = {"00999abc99", "20240303", "6:66"};
    } else if (i % 2 == 0) {
      row = {employee(e), day("202403", d), std::to_string(e % 9) + ":" + std::to_string(d)};
    } else {
      row = {employee(e), day("202404", d), "1:00"};
    }
  };
  write_database(kind, file, {t});
  if (kind != DbKind::Sqlite) return;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(platform::utf8_name(file).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO PRESENZE (rowid, PRES_0, PRES_1, PRES_3) VALUES "
                         "(-7, '0099999999', '20240301', '7:07'), "
                         "((SELECT max(rowid) FROM PRESENZE) + 1000, '0099999998', '20240302', "
                         "'9:09')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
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

class RangedReadAhead : public ::testing::TestWithParam<DbKind> {};

TEST_P(RangedReadAhead, TheSameRowsWhoeverReadsTheRanges) {
  ScratchDir dir;
  const auto file = dir.path() / "VDPRES.MDB";
  write_presence(GetParam(), file);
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

INSTANTIATE_TEST_SUITE_P(Backends, RangedReadAhead, ::testing::Values(DbKind::Jet, DbKind::Sqlite),
                         [](const auto& p) { return std::string(kind_name(p.param)); });

}  // namespace
}  // namespace mbc::test
