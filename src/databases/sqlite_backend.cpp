// SQLite files holding the same tables and fields as the Access files. The index
// "CHIAVE" of a table is its PRIMARY KEY, in declared column order. Values never
// enter SQL text: table and column names are quoted identifiers, values are bound.

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <map>
#include <mutex>
#include <span>

#include "databases/backend.h"
#include "databases/sqlite_pages.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/platform.h"

namespace mbc::db {

namespace {

int g_busy_timeout_ms = 10000;

// The engine counts every allocation it makes under one lock for the whole process,
// for memory statistics nothing here reads: two threads loading tables at once (the
// attendance month and the stored payslips) waited on it for each row. Told before
// the engine starts; where it has already started (another part of the process used
// it first) the setting is refused and everything works as before.
void configure_engine() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

std::string quote_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Declared types whose values are read only when asked for.
bool is_long_declared(std::string type) {
  for (auto& c : type) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char* t : {"LONGTEXT", "MEMO", "CLOB", "BLOB", "LONGBINARY"})
    if (type.find(t) != std::string::npos) return true;
  return false;
}

// An engine failure: a file held by a writer past the busy timeout is "in use" (3045);
// a file its writer left midway (a hot journal), which a reader may not put right, or
// one whose side files cannot be made in a read-only folder (WAL mode) are said as
// such, for the file is sound; anything else is a file the engine does not recognise
// (3343).
[[noreturn]] void engine_error(sqlite3* db, const std::string& label, int rc) {
  const std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int extended = db != nullptr ? sqlite3_extended_errcode(db) : rc;
  const int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    raise_error(kErrDbInUse, label + ": in uso da un altro programma (" + why + ")");
  if (extended == SQLITE_READONLY_ROLLBACK)
    throw RunTimeError(kErrDbNeedsRecovery, "Database da ripristinare",
                       label +
                           ": una scrittura \xE8 rimasta a met\xE0 (giornale da completare): il "
                           "database deve essere ripristinato dal programma che lo scrive");
  if ((extended & 0xff) == SQLITE_READONLY)
    throw RunTimeError(kErrDbReadOnly, "Impossibile aprire il database",
                       label +
                           ": il database ha bisogno dei suoi file di lavoro, che non si possono "
                           "creare: la cartella \xE8 in sola lettura (" +
                           why + ")");
  raise_error(kErrDbUnrecognised, label + ": " + why);
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql, const std::string& label) {
    const int rc =
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
      engine_error(db, label, rc);
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Column i as Windows-1252 text into `out`, whose buffer is reused from row to row.
// The column's value is looked up once: every sqlite3_column_* call would check the
// statement and the column again (the connection is used by one thread only, which
// is what reading the value itself asks).
void column_text_into(sqlite3_stmt* stmt, int i, std::string& out) {
  out.clear();
  sqlite3_value* value = sqlite3_column_value(stmt, i);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
      std::array<char, 24> buf{};
      const auto r = std::to_chars(buf.data(), buf.data() + buf.size(),
                                   static_cast<long long>(sqlite3_value_int64(value)));
      out.append(buf.data(), r.ptr);
      break;
    }
    case SQLITE_FLOAT:
      out = number_text(sqlite3_value_double(value));
      break;
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
      if (!p) break;
      const std::string_view text(p, static_cast<std::size_t>(sqlite3_value_bytes(value)));
      append_utf8_as_cp1252(out, text);
      break;
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_value_blob(value));
      if (p) out.append(p, static_cast<std::size_t>(sqlite3_value_bytes(value)));
      break;
    }
    default:
      break;
  }
}

std::string column_text(sqlite3_stmt* stmt, int i) {
  std::string out;
  column_text_into(stmt, i, out);
  return out;
}

// ASCII without letters: digits, blanks, punctuation.
bool caseless_ascii(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return false;
  }
  return true;
}

// A declared type under which the engine stores text as text (its "TEXT affinity").
bool text_affinity(std::string type) {
  for (auto& c : type) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (type.find("INT") != std::string::npos) return false;
  for (const char* t : {"CHAR", "CLOB", "TEXT"})
    if (type.find(t) != std::string::npos) return true;
  return false;
}

void bind_text(sqlite3_stmt* stmt, int i, std::string_view cp1252) {
  const std::string utf8 = cp1252_to_utf8(cp1252);
  sqlite3_bind_text(stmt, i, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

class SqliteBackend final : public Backend {
 public:
  SqliteBackend(const std::filesystem::path& file, std::string label) : Backend(std::move(label)) {
    configure_engine();
    // One connection per backend, used by one thread: its mutexes would only cost.
    if (sqlite3_open_v2(platform::utf8_name(file).c_str(), &db_,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      raise_error(kErrDbFileNotFound, this->label());
    }
    // A writer of the suite may hold the file for a moment: wait for it.
    sqlite3_busy_timeout(db_, g_busy_timeout_ms);
    // Reading the schema is the first thing that fails on a damaged file.
    try {
      table_names();
    } catch (...) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw;
    }
  }

  ~SqliteBackend() override {
    if (open_) close();
  }

  std::vector<std::string> table_names() override {
    Statement s(
        db_,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY rowid",
        label());
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) names.push_back(column_text(s.get(), 0));
    if (rc != SQLITE_DONE) engine_error(db_, label(), rc);
    return names;
  }

  TableInfo describe(std::string_view table) override {
    check_open();
    TableInfo info;
    for (const auto& name : table_names())
      if (cp1252_equal_nocase(name, table)) info.name = name;
    if (info.name.empty()) raise_error(kErrDbTableMissing, std::string(table) + ", " + label());
    Statement s(db_, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid", label());
    bind_text(s.get(), 1, info.name);
    std::map<long, std::string> keys;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      ColumnInfo col;
      col.name = column_text(s.get(), 0);
      col.type = column_text(s.get(), 1);
      col.is_long = is_long_declared(col.type);
      const long pk = sqlite3_column_int(s.get(), 2);
      if (pk > 0) keys[pk] = col.name;
      info.columns.push_back(std::move(col));
    }
    if (rc != SQLITE_DONE) engine_error(db_, label(), rc);
    for (auto& [n, name] : keys) info.key_columns.push_back(name);
    // The primary key is the index the program seeks on, by the name it knows.
    if (!info.key_columns.empty()) info.indexes.push_back({"CHIAVE", info.key_columns, true, true});
    Statement list(db_,
                   "SELECT name, \"unique\" FROM pragma_index_list(?1) WHERE origin <> 'pk' "
                   "ORDER BY seq DESC",
                   label());
    bind_text(list.get(), 1, info.name);
    while (sqlite3_step(list.get()) == SQLITE_ROW) {
      IndexInfo index{column_text(list.get(), 0), {}, sqlite3_column_int(list.get(), 1) != 0};
      Statement cols(db_, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno", label());
      bind_text(cols.get(), 1, index.name);
      while (sqlite3_step(cols.get()) == SQLITE_ROW)
        index.columns.push_back(column_text(cols.get(), 0));
      info.indexes.push_back(std::move(index));
    }
    return info;
  }

  void dump(const TableInfo& table, const std::function<void(const DumpRow&)>& row) override {
    check_open();
    Statement s(db_, select_all(table), label());
    DumpRow values(table.columns.size());
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      for (std::size_t i = 0; i < values.size(); ++i) {
        const int c = static_cast<int>(i);
        switch (sqlite3_column_type(s.get(), c)) {
          case SQLITE_NULL:
            values[i].reset();
            break;
          case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), c));
            values[i].emplace(p ? p : "",
                              static_cast<std::size_t>(sqlite3_column_bytes(s.get(), c)));
            break;
          }
          case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(s.get(), c));
            values[i] = hex_text(std::string_view(
                p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s.get(), c))));
            break;
          }
          default:
            values[i].emplace();
            column_text_into(s.get(), c, *values[i]);
            break;
        }
      }
      row(values);
    }
    if (rc != SQLITE_DONE) raise_error(kErrDbUnrecognised, label() + ": " + sqlite3_errmsg(db_));
  }

  std::size_t row_count(const TableInfo& table) override {
    check_open();
    Statement s(db_, "SELECT count(*) FROM " + quote_identifier(table.name), label());
    if (sqlite3_step(s.get()) != SQLITE_ROW)
      raise_error(kErrDbUnrecognised, label() + ": " + sqlite3_errmsg(db_));
    return static_cast<std::size_t>(sqlite3_column_int64(s.get(), 0));
  }

  // The largest row number: found at the end of the table's tree without reading the
  // rows (0 when the table is empty or the question fails).
  std::size_t row_estimate(const TableInfo& table) override {
    check_open();
    try {
      Statement s(db_, "SELECT max(rowid) FROM " + quote_identifier(table.name), label());
      const sqlite3_int64 n =
          sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
      return n > 0 ? static_cast<std::size_t>(n) : 0;
    } catch (const RunTimeError&) {
      return 0;  // only a guess: the load meets the engine's error where it always did
    }
  }

  void scan(const TableInfo& table, const KeyPrefix* only, const RowSink& take) override {
    scan_between(table, only, nullptr, take);
  }

  // Places are the engine's own rowid: a range of them is found in its tree.
  std::int64_t row_places_end(const TableInfo& table) override {
    return static_cast<std::int64_t>(row_estimate(table));
  }
  void scan_rows(const TableInfo& table, const KeyPrefix* only, std::int64_t first,
                 std::int64_t last, const RowSink& take) override {
    const std::array<std::int64_t, 2> range{first, last};
    scan_between(table, only, &range, take);
  }

 private:
  // The whole table, or the rows numbered range[0] to range[1].
  void scan_between(const TableInfo& table, const KeyPrefix* only,
                    const std::array<std::int64_t, 2>* range, const RowSink& take) {
    check_open();
    std::vector<std::size_t> keys;
    for (const auto& k : table.key_columns)
      for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (cp1252_equal_nocase(table.columns[i].name, k)) keys.push_back(i);
    const std::size_t n = table.columns.size();
    std::vector<std::string> values(n);
    std::vector<std::string> key_values(keys.size());
    // What each column takes, decided once for all the rows: read, read already with
    // the keys for the restriction, or left empty (a long value, read only when asked).
    enum class Take : unsigned char { kRead, kReadWithKeys, kLeftEmpty };
    std::vector<Take> how(n, Take::kRead);
    std::vector<bool> wanted(n, true);
    for (std::size_t i = 0; i < n; ++i) {
      if (!table.columns[i].is_long) continue;
      how[i] = Take::kLeftEmpty;
      wanted[i] = false;
    }
    if (only)
      for (const std::size_t k : keys) how[k] = Take::kReadWithKeys;
    // One row, its columns read by `read(column, out)`: under a restriction the keys
    // first, and the other columns only of the rows it admits.
    const auto give = [&](const auto& read, std::uint64_t where) {
      if (only) {
        for (std::size_t k = 0; k < keys.size(); ++k) read(keys[k], key_values[k]);
        if (!only->admits(key_values)) return;
        for (std::size_t k = 0; k < keys.size(); ++k) values[keys[k]].swap(key_values[k]);
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (how[i] == Take::kRead)
          read(i, values[i]);
        else if (how[i] == Take::kLeftEmpty)
          values[i].clear();
      }
      take(values, where);
    };
    const bool from_pages = scan_table_pages(
        db_, label(), table, wanted, range,
        [&](const PageRow& row) {
          give([&](std::size_t c, std::string& out) { row.text_into(c, out); },
               static_cast<std::uint64_t>(row.rowid()));
        },
        [&](int rc) { engine_error(db_, label(), rc); });
    if (from_pages) return;

    std::string sql = "SELECT rowid";
    for (const auto& c : table.columns)
      sql += c.is_long ? std::string(", NULL") : ", " + quote_identifier(c.name);
    sql += " FROM " + quote_identifier(table.name);
    // A prefix without letters compares the same with or without case folding, and
    // in UTF-8 as in Windows-1252: the engine can then leave out the other rows (a
    // year of attendance holds twelve months). Values that are neither text nor
    // integers keep going to the exact check.
    const bool narrowed = only && only->part < keys.size() && !only->folded_prefix.empty() &&
                          caseless_ascii(only->folded_prefix);
    if (narrowed) {
      const std::string column = quote_identifier(table.columns[keys[only->part]].name);
      sql += " WHERE (substr(" + column + ", 1, ?1) = ?2 OR typeof(" + column +
             ") NOT IN ('text', 'integer'))";
    }
    if (range) sql += narrowed ? " AND rowid BETWEEN ?3 AND ?4" : " WHERE rowid BETWEEN ?3 AND ?4";
    sql += " ORDER BY rowid";
    Statement s(db_, sql, label());
    if (narrowed) {
      sqlite3_bind_int64(s.get(), 1, static_cast<sqlite3_int64>(only->folded_prefix.size()));
      bind_text(s.get(), 2, only->folded_prefix);
    }
    if (range) {
      sqlite3_bind_int64(s.get(), 3, (*range)[0]);
      sqlite3_bind_int64(s.get(), 4, (*range)[1]);
    }
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
      give([&](std::size_t c,
               std::string& out) { column_text_into(s.get(), static_cast<int>(c + 1), out); },
           static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 0)));
    if (rc != SQLITE_DONE) engine_error(db_, label(), rc);
  }

 public:
  void fetch(const TableInfo& table, std::uint64_t locator, std::size_t column,
             std::string& out) override {
    check_open();
    sqlite3_stmt* s = statement("SELECT " + quote_identifier(table.columns[column].name) +
                                " FROM " + quote_identifier(table.name) + " WHERE rowid = ?1");
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(locator));
    out.clear();
    look_up(s, [&] { column_text_into(s, 0, out); });
  }

  // Through the primary key's index, where the engine's equality is the seek's: values
  // without letters (equal with or without case folding, the same in UTF-8 as in
  // Windows-1252) in columns that hold text as text.
  bool seek_through_index(const TableInfo& table, std::span<const std::string_view> keys,
                          const RowSink& take) override {
    check_open();
    if (keys.size() != table.key_columns.size()) return false;
    for (const std::string_view k : keys)
      if (!caseless_ascii(k)) return false;
    std::vector<std::size_t> key_at;
    for (const auto& k : table.key_columns)
      for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (cp1252_equal_nocase(table.columns[i].name, k)) key_at.push_back(i);
    if (key_at.size() != keys.size()) return false;
    for (const std::size_t i : key_at)
      if (!text_affinity(table.columns[i].type)) return false;
    std::string sql = "SELECT rowid";
    for (const auto& c : table.columns)
      sql += c.is_long ? std::string(", NULL") : ", " + quote_identifier(c.name);
    sql += " FROM " + quote_identifier(table.name) + " WHERE ";
    for (std::size_t k = 0; k < key_at.size(); ++k)
      sql += (k ? " AND " : "") + quote_identifier(table.columns[key_at[k]].name) + " = ?" +
             std::to_string(k + 1);
    sql += " ORDER BY rowid LIMIT 1";
    sqlite3_stmt* s = statement(sql);
    for (std::size_t k = 0; k < keys.size(); ++k)
      sqlite3_bind_text(s, static_cast<int>(k + 1), keys[k].data(),
                        static_cast<int>(keys[k].size()), SQLITE_TRANSIENT);
    look_up(s, [&] {
      seek_values_.resize(table.columns.size());
      for (std::size_t i = 0; i < table.columns.size(); ++i)
        column_text_into(s, static_cast<int>(i + 1), seek_values_[i]);
      take(seek_values_, static_cast<std::uint64_t>(sqlite3_column_int64(s, 0)));
    });
    return true;
  }

  void for_each_row(const TableInfo& table,
                    const std::function<void(const std::vector<std::string>&)>& row) override {
    check_open();
    Statement s(db_, select_all(table), label());
    std::vector<std::string> values(table.columns.size());
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      for (std::size_t i = 0; i < values.size(); ++i)
        column_text_into(s.get(), static_cast<int>(i), values[i]);
      row(values);
    }
    if (rc != SQLITE_DONE) engine_error(db_, label(), rc);
  }

  void hold_reads(bool hold) override {
    hold_ = hold;
    if (!hold) end_read_transaction();
  }

  void close() override {
    if (!open_) raise_error(kErrDbObjectInvalid, label());
    open_ = false;
    end_read_transaction();
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  static std::string select_all(const TableInfo& table) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
      sql += (i ? ", " : "") + quote_identifier(table.columns[i].name);
    return sql + " FROM " + quote_identifier(table.name) + " ORDER BY rowid";
  }

  void check_open() const {
    if (!open_) raise_error(kErrDbObjectInvalid, label());
  }

  // A prepared statement kept for the connection's life, reset and ready for its values.
  sqlite3_stmt* statement(const std::string& sql) {
    auto& stmt = statements_[sql];
    if (!stmt) stmt = std::make_unique<Statement>(db_, sql, label());
    sqlite3_reset(stmt->get());
    return stmt->get();
  }

  // Steps a look-up of one row, `row` reading it when there is one. On its own every
  // look-up is a transaction: the file locked and unlocked, the journal looked for, the
  // first page read again, a dozen system calls for one row. While reads are held,
  // consecutive look-ups share one read transaction, ended every kFetchesPerTransaction
  // look-ups so that a writer of the suite waits no longer than a moment.
  template <typename Row>
  void look_up(sqlite3_stmt* s, const Row& row) {
    if (hold_ && sqlite3_get_autocommit(db_) != 0 &&
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
      fetches_ = 0;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) row();
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      end_read_transaction();
      engine_error(db_, label(), rc);
    }
    if (++fetches_ >= kFetchesPerTransaction) end_read_transaction();
  }

  // Ends the look-ups' shared read transaction, if one is open; nothing was written.
  void end_read_transaction() {
    if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0)
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    fetches_ = 0;
  }

  static constexpr int kFetchesPerTransaction = 256;

  sqlite3* db_ = nullptr;
  bool hold_ = false;
  int fetches_ = 0;
  std::map<std::string, std::unique_ptr<Statement>> statements_;
  std::vector<std::string> seek_values_;  // the row a seek found, its buffers reused
};

}  // namespace

void set_sqlite_busy_timeout(int milliseconds) {
  g_busy_timeout_ms = milliseconds;
}

int sqlite_busy_timeout() {
  return g_busy_timeout_ms;
}

std::shared_ptr<Backend> open_sqlite_backend(const std::filesystem::path& file, std::string label) {
  return std::make_shared<SqliteBackend>(file, std::move(label));
}

}  // namespace mbc::db
