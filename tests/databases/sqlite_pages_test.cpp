// A SQLite table read from its pages gives what the engine's own reading gives: the
// same rows, values and order, whole, in ranges of rowids and under a key prefix, also
// where the pages read are those of an index holding every column wanted.
// Where a file or table is not one read from its pages (rows still in a WAL file, a
// column added with a default, a rowid alias, a generated column, UTF-16), the engine
// reads it,
// and damage met past the first rows is the engine's error, not a crash.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "databases/backend.h"
#include "databases/db_fixtures.h"
#include "databases/sqlite_pages.h"
#include "foundation/errors.h"
#include "foundation/platform.h"

namespace mbc::test {
namespace {

using db::KeyPrefix;
using Range = std::array<std::int64_t, 2>;

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string why = error != nullptr ? error : "";
  sqlite3_free(error);
  ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << why;
}

struct Rows {
  std::vector<std::vector<std::string>> values;
  std::vector<std::uint64_t> where;
  bool operator==(const Rows&) const = default;
};

// The rows as the backend's scan gives them, read from the pages or by the engine.
Rows scan(const std::filesystem::path& file, const std::string& table, bool from_pages,
          const KeyPrefix* only = nullptr, const Range* range = nullptr) {
  struct Restore {
    ~Restore() { db::set_sqlite_page_reading(true); }
  } restore;
  db::set_sqlite_page_reading(from_pages);
  auto backend = db::open_sqlite_backend(file, "prova.db");
  const db::TableInfo info = backend->describe(table);
  Rows rows;
  const auto take = [&](const std::vector<std::string>& v, std::uint64_t where) {
    rows.values.push_back(v);
    rows.where.push_back(where);
  };
  if (range != nullptr)
    backend->scan_rows(info, only, (*range)[0], (*range)[1], take);
  else
    backend->scan(info, only, take);
  backend->close();
  return rows;
}

// Whether the table's pages are read at all (or the engine reads it instead).
bool read_from_pages(const std::filesystem::path& file, const std::string& table) {
  auto backend = db::open_sqlite_backend(file, "prova.db");
  const db::TableInfo info = backend->describe(table);
  backend->close();
  sqlite3* handle = nullptr;
  sqlite3_open_v2(platform::utf8_name(file).c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  std::vector<bool> wanted;
  for (const auto& c : info.columns) wanted.push_back(!c.is_long);
  const bool read = db::scan_table_pages(
      handle, "prova.db", info, wanted, nullptr, [](const db::PageRow&) {},
      [](int) { ADD_FAILURE() << "busy"; });
  sqlite3_close(handle);
  return read;
}

// Values of every kind the engine stores, cycled over the rows: integers of every
// stored width, reals (whole ones in REAL columns are stored as integers), text beyond
// Windows-1252 and invalid UTF-8, blobs, NULLs; texts long enough to go on overflow
// pages, before the columns read after them.
const std::vector<std::vector<std::string>> kValues = {
    // L: text, sometimes long
    {"''", "'àèìòù €'", "'plain'", "replace(printf('%.2000c', 'x'), 'x', 'α')",
     "CAST(x'ff41' AS TEXT)", "printf('%.3000c', 'y')", "NULL"},
    // I: INTEGER
    {"NULL", "0", "1", "-1", "127", "-128", "128", "32767", "-32769", "8388607", "-8388609",
     "2147483647", "-2147483649", "140737488355327", "-140737488355329", "9223372036854775807",
     "(-9223372036854775807 - 1)", "'text'", "2.5"},
    // R: REAL
    {"NULL", "0.5", "3.0", "-2", "1e300", "-1.25e-300", "123456789.125", "'testo'", "x'00ff'",
     "4503599627370496"},
    // D: DOUBLE
    {"7", "1e15", "0.1", "-0.0"},
    // N: NUMERIC
    {"'12'", "'12.5'", "'abc'", "3.0", "NULL"},
    // B: BLOB
    {"x''", "x'00ff10'", "NULL", "'text'", "5", "randomblob(700)"},
    // X: no type
    {"1", "1.5", "'é'", "x'c3'"},
    // M: LONGTEXT, never read by a scan
    {"'memo'", "printf('%.5000c', 'm')"},
};

std::string insert_row(int n) {
  std::string key = std::to_string(100000 + n).substr(1);
  if (n % 11 == 0) key = "AB" + key;  // outside the prefix "00"
  std::string sql = "INSERT INTO T (K, L, I, R, D, N, B, X, M) VALUES ('" + key + "'";
  for (std::size_t c = 0; c < kValues.size(); ++c)
    sql += ", " + kValues[c][static_cast<std::size_t>(n * (c + 1)) % kValues[c].size()];
  return sql + ")";
}

// `page_size` and `reserved` bytes at the end of each page; rows numbered from below
// zero to far above the rest, some deleted.
void write_assorted(const std::filesystem::path& file, int page_size, int reserved,
                    bool with_keys_table = true) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(platform::utf8_name(file).c_str(), &db), SQLITE_OK);
  exec(db, "PRAGMA page_size = " + std::to_string(page_size));
  if (reserved > 0) {
    int bytes = reserved;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &bytes);
  }
  exec(db,
       "CREATE TABLE T (K VARCHAR(10), L VARCHAR(255), I INTEGER, R REAL, D DOUBLE, N NUMERIC, "
       "B BLOB, X, M LONGTEXT, PRIMARY KEY (K))");
  exec(db, "BEGIN");
  for (int n = 0; n < 2000; ++n) exec(db, insert_row(n));
  if (with_keys_table) {
    // The stored payslips' shape: every column but the memo in the key, so that the key's
    // index is read instead of the table; keys of every length, the longest on overflow
    // pages.
    exec(db,
         "CREATE TABLE H (K1 VARCHAR(10), K2 VARCHAR(8), K3 INTEGER, MEMO LONGTEXT, "
         "PRIMARY KEY (K1, K2, K3))");
    exec(db, "CREATE INDEX H_EXPR ON H (upper(K1))");
    exec(db, "CREATE INDEX H_PART ON H (K1, K2, K3, MEMO) WHERE K3 > 5");
    exec(db,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
         "INSERT INTO H SELECT CASE WHEN i % 7 = 0 THEN printf('%.*c', 30 + i % 1200, 'k') || i "
         "ELSE "
         "printf('%05d', (i * 7919) % 100000) END, '2024' || i % 3, i % 9, printf('%.900c', 'm') "
         "FROM n");
    exec(db, "UPDATE H SET rowid = rowid + 5000 WHERE rowid % 5 = 0");
    exec(db, "DELETE FROM H WHERE rowid % 11 = 0");
  }
  exec(db, "UPDATE T SET rowid = -rowid WHERE rowid % 97 = 0");
  exec(db, "UPDATE T SET rowid = rowid + 1099511627776 WHERE rowid % 89 = 0");
  exec(db, "DELETE FROM T WHERE rowid % 13 = 0");
  exec(db, "COMMIT");
  sqlite3_close(db);
}

TEST(SqlitePages, ReadAsTheEngineReads) {
  ScratchDir dir;
  const KeyPrefix zeros{0, "00"};
  const std::vector<Range> ranges = {
      {std::numeric_limits<std::int64_t>::min(), -1},   {0, 0},      {1, 700}, {701, 1999},
      {2000, std::numeric_limits<std::int64_t>::max()}, {1500, 1400}};
  for (const auto& [page_size, reserved] :
       {std::pair{512, 0}, std::pair{1024, 8}, std::pair{4096, 0}, std::pair{65536, 0}}) {
    SCOPED_TRACE(std::to_string(page_size) + " + " + std::to_string(reserved));
    const auto file = dir.path() / ("assorted" + std::to_string(page_size) + ".db");
    write_assorted(file, page_size, reserved);
    for (const char* table : {"T", "H"}) {
      SCOPED_TRACE(table);
      ASSERT_TRUE(read_from_pages(file, table));
      const Rows engine = scan(file, table, false);
      ASSERT_GT(engine.values.size(), 1300U);
      EXPECT_EQ(scan(file, table, true), engine);
      EXPECT_EQ(scan(file, table, true, &zeros), scan(file, table, false, &zeros));
      for (const Range& r : ranges) {
        SCOPED_TRACE(std::to_string(r[0]) + ".." + std::to_string(r[1]));
        EXPECT_EQ(scan(file, table, true, nullptr, &r), scan(file, table, false, nullptr, &r));
        EXPECT_EQ(scan(file, table, true, &zeros, &r), scan(file, table, false, &zeros, &r));
      }
    }
  }
}

// Each case: the statements that make the table T, and what its rows must show.
struct OtherFile {
  const char* name;
  std::vector<std::string> setup;
  bool from_pages;
  std::size_t rows;
  std::string first_row;  // its values joined with '|'
};

std::string joined(const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) out += (out.empty() ? "" : "|") + v;
  return out;
}

TEST(SqlitePages, OtherFilesAndTablesReadByTheEngine) {
  const std::string rows_ab = "INSERT INTO T (K, V) VALUES ('a', 'uno'), ('b', 'due')";
  const std::vector<OtherFile> cases = {
      {"column added with a default",
       {"CREATE TABLE T (K TEXT PRIMARY KEY, V TEXT)", rows_ab,
        "ALTER TABLE T ADD COLUMN W TEXT DEFAULT 'predefinito'"},
       false,
       2,
       "a|uno|predefinito"},
      {"column added without a default",
       {"CREATE TABLE T (K TEXT PRIMARY KEY, V TEXT)", rows_ab, "ALTER TABLE T ADD COLUMN W TEXT"},
       true,
       2,
       "a|uno|"},
      {"rowid alias",
       {"CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT)",
        "INSERT INTO T (K, V) VALUES (7, 'sette'), (9, 'nove')"},
       false,
       2,
       "7|sette"},
      {"generated column",
       {"CREATE TABLE T (K TEXT PRIMARY KEY, G TEXT AS (upper(V)), V TEXT)", rows_ab},
       false,
       2,
       "a|uno"},
      {"whole numbers of every size in REAL columns",
       {"CREATE TABLE T (K TEXT PRIMARY KEY, A INTEGER, B INTEGER, C INTEGER, D INTEGER, E "
        "INTEGER)",
        "INSERT INTO T VALUES ('a', 9999999999999999, 10000000000000000, 123456789012345678, "
        "-10000000000000000, 9223372036854775807), ('b', 3, -2, 0, 140737488355328, "
        "4503599627370497)",
        // Stored as integers, then declared REAL: the engine reads them as reals.
        "PRAGMA writable_schema = ON",
        "UPDATE sqlite_master SET sql = replace(sql, 'INTEGER', 'REAL') WHERE name = 'T'"},
       true,
       2,
       "a|1e+16|1e+16|1.234567890123457e+17|-1e+16|9.223372036854776e+18"},
      {"UTF-16",
       {"PRAGMA encoding = 'UTF-16le'", "CREATE TABLE T (K TEXT PRIMARY KEY, V TEXT)",
        "INSERT INTO T (K, V) VALUES ('a', 'perché'), ('b', 'due')"},
       false,
       2,
       "a|perch\xE9"},
  };
  ScratchDir dir;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir.path() / ("other" + std::to_string(++n) + ".db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::utf8_name(file).c_str(), &db), SQLITE_OK);
    for (const auto& sql : c.setup) exec(db, sql);
    sqlite3_close(db);
    EXPECT_EQ(read_from_pages(file, "T"), c.from_pages);
    const Rows pages = scan(file, "T", true);
    EXPECT_EQ(pages, scan(file, "T", false));
    ASSERT_EQ(pages.values.size(), c.rows);
    EXPECT_EQ(joined(pages.values[0]), c.first_row);
  }
}

// A writer in WAL mode whose rows are not yet copied into the database file: they are
// read all the same.
TEST(SqlitePages, RowsStillInTheWalFileAreRead) {
  ScratchDir dir;
  const auto file = dir.path() / "wal.db";
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(platform::utf8_name(file).c_str(), &writer), SQLITE_OK);
  exec(writer, "PRAGMA journal_mode = WAL");
  exec(writer, "PRAGMA wal_autocheckpoint = 0");
  exec(writer, "CREATE TABLE T (K TEXT PRIMARY KEY, V TEXT)");
  exec(writer, "INSERT INTO T VALUES ('a', 'uno'), ('b', 'due'), ('c', 'tre')");
  EXPECT_FALSE(read_from_pages(file, "T"));
  const Rows pages = scan(file, "T", true);
  sqlite3_close(writer);
  ASSERT_EQ(pages.values.size(), 3U);
  EXPECT_EQ(joined(pages.values[2]), "c|tre");
}

// A leaf page near the end of the table scribbled over: rows were given before it, so
// the reading stops with the engine's error for a damaged file, as the engine does.
TEST(SqlitePages, DamageAfterTheFirstRowsIsTheEnginesError) {
  ScratchDir dir;
  const auto file = dir.path() / "damaged.db";
  write_assorted(file, 512, 0, false);
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::size_t last_leaf = 0;
  for (std::size_t page = 1; page * 512 < bytes.size(); ++page)
    if (bytes[page * 512] == 0x0D && static_cast<unsigned char>(bytes[page * 512 + 4]) > 0)
      last_leaf = page;
  ASSERT_GT(last_leaf, 100U);
  // The first cell's place: past the page's end.
  f.seekp(static_cast<std::streamoff>(last_leaf * 512 + 8));
  f.write("\xFF\xF0", 2);
  f.close();
  for (const bool from_pages : {true, false}) {
    SCOPED_TRACE(from_pages ? "pages" : "engine");
    try {
      scan(file, "T", from_pages);
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), kErrDbUnrecognised);
      EXPECT_NE(e.description().find("prova.db: database disk image is malformed"),
                std::string::npos)
          << e.description();
    }
  }
}

}  // namespace
}  // namespace mbc::test
