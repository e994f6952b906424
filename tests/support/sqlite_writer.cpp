/*
 * Builds a new SQLite file from fixture table descriptions. For each table it runs a CREATE TABLE
 * with declared types and an optional primary key, then creates the table's indexes, then reuses
 * one prepared INSERT for every row. Db owns the connection and turns each SQLite failure into
 * std::runtime_error carrying SQLite's message. write_database chooses between this writer and the
 * Jet one.
 */
#include "support/sqlite_writer.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "foundation/platform.h"

namespace mbc::test {
namespace {

// Doubles each embedded double quote, so a"b becomes "a""b".
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Text columns carry their size, so a Text column of size 10 is declared as VARCHAR(10).
std::string declared(const FixtureColumn& c) {
  switch (c.type) {
    case ColumnType::Text:
      return "VARCHAR(" + std::to_string(c.size) + ")";
    case ColumnType::Memo:
      return "LONGTEXT";
    case ColumnType::Integer:
      return "SMALLINT";
    case ColumnType::Long:
      return "INTEGER";
    case ColumnType::Double:
      return "DOUBLE";
    case ColumnType::DateTime:
      return "DATETIME";
    case ColumnType::Binary:
      return "BLOB";
  }
  // Reached only for a value outside the enumerators.
  return "TEXT";
}

class Db {
 public:
  explicit Db(const std::filesystem::path& file) {
    if (sqlite3_open(platform::utf8_name(file).c_str(), &db_) != SQLITE_OK) fail("open");
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  [[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("sqlite fixture: " + what + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

void write_sqlite_database(const std::filesystem::path& file,
                           const std::vector<FixtureTable>& tables) {
  std::error_code ec;
  // The error code is ignored, so a file that does not exist yet is not a failure.
  std::filesystem::remove(file, ec);
  Db db(file);
  // All tables are written in one transaction, committed at the end, with journaling and syncing
  // off.
  db.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
  for (const auto& t : tables) {
    std::string sql = "CREATE TABLE " + quoted(t.name) + " (";
    for (std::size_t i = 0; i < t.columns.size(); ++i)
      sql += (i ? ", " : "") + quoted(t.columns[i].name) + " " + declared(t.columns[i]);
    // The PRIMARY KEY clause is added only when the table names key columns.
    if (!t.key.empty()) {
      sql += ", PRIMARY KEY (";
      for (std::size_t i = 0; i < t.key.size(); ++i) sql += (i ? ", " : "") + quoted(t.key[i]);
      sql += ")";
    }
    db.exec(sql + ")");
    for (const auto& index : t.indexes) {
      std::string create = std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                           quoted(index.name) + " ON " + quoted(t.name) + " (";
      for (std::size_t i = 0; i < index.columns.size(); ++i)
        create += (i ? ", " : "") + quoted(index.columns[i]);
      db.exec(create + ")");
    }
    std::string insert = "INSERT INTO " + quoted(t.name) + " VALUES (";
    // One placeholder per column, so three columns give VALUES (?, ?, ?).
    for (std::size_t i = 0; i < t.columns.size(); ++i) insert += i ? ", ?" : "?";
    insert += ")";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), insert.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      db.fail(insert);
    try {
      t.for_each_row([&](const FixtureRow& row) {
        if (row.size() != t.columns.size())
          throw std::runtime_error("row with a wrong number of cells");
        // Resets the statement after the previous row's step. Every parameter is bound again
        // below, so no earlier value carries over.
        sqlite3_reset(stmt);
        for (std::size_t i = 0; i < row.size(); ++i) {
          const int p = static_cast<int>(i + 1);
          // A missing cell is stored as NULL, whatever the column type.
          if (!row[i]) {
            sqlite3_bind_null(stmt, p);
            continue;
          }
          switch (t.columns[i].type) {
            case ColumnType::Integer:
            case ColumnType::Long:
              // std::stoll throws on text that is not a number; the catch below finalizes the
              // statement before the exception leaves.
              sqlite3_bind_int64(stmt, p, std::stoll(*row[i]));
              break;
            case ColumnType::Double:
              sqlite3_bind_double(stmt, p, std::stod(*row[i]));
              break;
            case ColumnType::Binary: {
              std::string bytes;
              // Reads the text as hex pairs, so "0AFF" gives the bytes 0x0A and 0xFF; an odd last
              // character is dropped.
              for (std::size_t k = 0; k + 1 < row[i]->size(); k += 2)
                bytes.push_back(static_cast<char>(std::stoul(row[i]->substr(k, 2), nullptr, 16)));
              sqlite3_bind_blob(stmt, p, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT);
              break;
            }
            // Text, Memo and DateTime cells are stored as the text given.
            default:
              sqlite3_bind_text(stmt, p, row[i]->data(), static_cast<int>(row[i]->size()),
                                SQLITE_TRANSIENT);
          }
        }
        // A row that breaks the primary key or a unique index makes the step fail.
        if (sqlite3_step(stmt) != SQLITE_DONE) db.fail("insert into " + t.name);
      });
    } catch (...) {
      sqlite3_finalize(stmt);
      throw;
    }
    sqlite3_finalize(stmt);
  }
  db.exec("COMMIT");
}

void write_database(DbKind kind, const std::filesystem::path& file,
                    const std::vector<FixtureTable>& tables) {
  if (kind == DbKind::Jet)
    write_jet_database(file, tables);
  else
    write_sqlite_database(file, tables);
}

}  // namespace mbc::test
