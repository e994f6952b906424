#pragma once
// The small database access layer under the presence and history routines: open a
// file, open a table on its index "CHIAVE", seek "=" on the key, read fields as text,
// run the one filtered query the history store needs, close. Two backends sit
// behind it, chosen by the file's own header: Access (Jet 3 / Jet 4 / ACE, read by the
// program's own reader) and SQLite.
//
// Every text that crosses this interface is Windows-1252, as the rest of the
// program. Text keys are compared without regard to case, as the Access engine
// compares them. Errors are RunTimeError with the engine's numbers and a detail
// that names the file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mbc::db {

// Numbers of the engine errors this layer raises besides those in errors.h.
enum DbErrorNumber : int {
  kErrDbIndexMissing = 3015,  // the table has no index of that name
  kErrDbTableMissing = 3078,  // no table of that name
  kErrDbItemMissing = 3265,   // no field of that name
  kErrDbNoCurrentRecord = 3021,
  kErrDbReadOnly = 3051,       // sound, but not to be read where it lies (read-only folder)
  kErrDbNeedsRecovery = 3734,  // left midway by its writer: only that writer may mend it
};

struct ColumnInfo {
  std::string name;      // Windows-1252
  std::string type;      // "Text(10)", "Memo", "Long", "Double", ...
  bool is_long = false;  // memo-like: read only when asked for
};

struct IndexInfo {
  std::string name;
  std::vector<std::string> columns;
  bool unique = false;
  bool primary = false;
};

struct TableInfo {
  std::string name;
  std::vector<ColumnInfo> columns;
  std::vector<IndexInfo> indexes;        // every index the file defines
  std::vector<std::string> key_columns;  // those of "CHIAVE"; empty when it has none
};

// A row as a dump shows it: nullopt for NULL; text in UTF-8 as the file holds it (no
// conversion to Windows-1252); binary values in hexadecimal (upper case); Access dates
// decoded over the engine's whole range; numbers as the program reads them.
using DumpRow = std::vector<std::optional<std::string>>;

class Backend;
struct LoadedRows;
class RowsReadAhead;

// Rows whose key part `part` begins with `folded_prefix` (upper case), compared
// without regard to case.
struct KeyPrefix {
  std::size_t part = 0;
  std::string folded_prefix;
  bool admits(const std::vector<std::string>& keys) const;
};

// A table opened with its index "CHIAVE" as the current index. The rows are read
// once, when the first seek needs them; memo fields stay in the file until a field
// of the current record asks for them.
class Table {
 public:
  Table(std::shared_ptr<Backend> backend, TableInfo info, std::filesystem::path file = {});
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const TableInfo& info() const { return info_; }

  // A promise that only rows whose key part `key_index` begins with `prefix` will
  // be sought (the attendance month of a big table), so that only those are held.
  // A later seek outside it reads the table again under no restriction.
  void restrict_key(std::size_t key_index, std::string prefix);

  // A promise that about `seeks` seeks on the whole key will follow, nearly all of them
  // for different keys (the stored payslips of a run's employees). Where the file's
  // engine finds a whole key through the table's own index and the table holds many
  // more rows than that, each of those seeks asks the engine and the rows are not held:
  // the cost follows the rows sought, not the file.
  void expect_seeks(std::size_t seeks);

  // Seek "=" on the first keys.size() key columns. Fewer values than key columns
  // match the first row with that key prefix. Returns found (the opposite of
  // NoMatch) and makes that row current.
  bool seek(std::span<const std::string_view> keys);
  bool seek(std::initializer_list<std::string_view> keys);
  bool no_match() const { return no_match_; }
  // The rows held: the whole table, or under restrict_key the rows of its prefix.
  std::size_t row_count();
  // The rows in memory now, without loading any (seeks asked of the engine hold one).
  std::size_t rows_held() const;

  // Calls `each` with the key values, in the key's order, of every row held: the whole
  // table, or under restrict_key the rows of its prefix. Long values are not read.
  void for_each_key(const std::function<void(std::span<const std::string_view>)>& each);

  // The current record's field as text: "" for NULL; numbers in the C locale form.
  // Raises 3021 without a current record, 3265 for an unknown field.
  std::string field(std::string_view column);
  // The same without a copy: valid until the next field read, seek or close.
  std::string_view field_view(std::string_view column);
  // A column's position, for reading the same field of many records without looking
  // its name up each time; 3265 for an unknown field.
  std::size_t column_position(std::string_view column) const;
  std::string_view field_view(std::size_t position);

  // Closing twice raises 3420, as does any use after close.
  void close();
  bool is_open() const { return open_; }

  // Rows read ahead for this table (RowsReadAhead): the load that needs them takes them
  // when they were read from this very file, for this table's columns and under the
  // restriction it asks for; otherwise it reads the table itself.
  void use_read_ahead(std::shared_ptr<RowsReadAhead> ahead);

 private:
  friend class RowsReadAhead;
  void ensure_loaded();
  std::unique_ptr<LoadedRows> take_read_ahead();
  std::shared_ptr<RowsReadAhead> ahead_;
  void check_open() const;
  // Names as the callers spell them, looked up once: a field is read thousands of
  // times per run under the same few names.
  mutable std::vector<std::pair<std::string, std::size_t>> column_cache_;
  mutable std::size_t next_guess_ = 0;
  std::string long_value_;  // the last long field read, for field_view

  std::shared_ptr<Backend> backend_;
  TableInfo info_;
  std::filesystem::path file_;
  std::unique_ptr<LoadedRows> rows_;
  // Seeks asked of the engine (expect_seeks): the last row found that way, current when
  // current_sought_ is set.
  bool by_index_ = false;
  std::unique_ptr<LoadedRows> sought_;
  bool current_sought_ = false;
  KeyPrefix restriction_;
  bool restricted_ = false;
  bool open_ = true;
  bool no_match_ = true;
  std::int64_t current_ = -1;
  std::size_t current_parts_ = 0;  // key parts of the seek that found current_
};

// The rows of one table, restricted as Table::restrict_key does, read on a thread of
// its own from a second opening of the file, while the program does other work: a month
// of attendance takes a tenth of a second to load. Whatever goes wrong there is let go:
// the table then reads itself, and meets the error where it always did. Where the
// engine reads the rows between two places (SQLite rowids, Access data pages), a big table is read
// range by range, and the table that comes to take the rows before they are all in reads the last
// ranges itself, on an opening of its own, instead of waiting idle.
class RowsReadAhead {
 public:
  // `seek_parts`: how many key parts the table's seeks will give, so that the thread
  // also builds their look-up (0: left to the first seek).
  static std::shared_ptr<RowsReadAhead> start(std::filesystem::path file, std::string table,
                                              std::size_t key_index, std::string prefix,
                                              std::size_t seek_parts = 0);
  ~RowsReadAhead();
  RowsReadAhead(const RowsReadAhead&) = delete;
  // Until the rows are read, or the reading has given up.
  void wait();
  // Whether the load that came to take the rows read some of them itself, while the
  // thread read the others (big tables of engines that read ranges of places only).
  bool shared_with_taker() const;
  RowsReadAhead& operator=(const RowsReadAhead&) = delete;

 private:
  friend class Table;
  RowsReadAhead() = default;
  struct Result;
  // Waits for the thread (reading the ranges it has not reached); the rows when they
  // were read for `info` under `only`, from the file now at `file` as it was then.
  // Null otherwise.
  std::unique_ptr<LoadedRows> take(const std::filesystem::path& file, const TableInfo& info,
                                   const KeyPrefix& only);
  static bool help(Result& r);
  std::unique_ptr<Result> result_;
  std::thread worker_;
};

// Mid(column, start, length) = value, compared without regard to case; a negative
// length compares the whole rest of the value.
struct Condition {
  std::string column;
  long start = 1;
  long length = -1;
  std::string value;
};

// SELECT <select> FROM <table> WHERE <conditions, all of them> ORDER BY <order_by>.
// Values are never pasted into query text.
struct Query {
  std::string table;
  std::vector<Condition> where;
  std::string order_by;
  std::vector<std::string> select;
};

struct QueryResult {
  long record_count = 0;
  std::vector<std::string> first;  // values of `select` of the first record
};

class Database {
 public:
  // Reads the header and picks the backend. 3024 when the file cannot be opened,
  // 3343 for anything that is neither a sound Access file nor a SQLite file.
  static std::unique_ptr<Database> open(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // User tables (system tables left out), in catalogue order.
  std::vector<std::string> table_names();
  TableInfo describe(std::string_view table);
  // 3078 for a missing table, 3015 when it has no index "CHIAVE".
  std::unique_ptr<Table> open_table(std::string_view table);

  // Every row of a table with every column, in storage order (memos included).
  void for_each_row(std::string_view table,
                    const std::function<void(const std::vector<std::string>&)>& row);

  // Every row as DumpRow, in storage order.
  void dump_rows(std::string_view table, const std::function<void(const DumpRow&)>& row);
  // The rows of a table (deleted rows not counted).
  std::size_t row_count(std::string_view table);

  QueryResult query(const Query& q);

  // For a reader that asks many long values one after the other: while held, the
  // engine may keep its read lock from one look-up to the next (a writer of the suite
  // still gets in every few hundred look-ups). Let go before waiting on anything.
  void hold_reads(bool hold);

  // Closing twice raises 3420. Tables opened from it stop working.
  void close();
  bool is_open() const;

 private:
  struct QueryCache;
  Database(std::filesystem::path path, std::shared_ptr<Backend> backend);
  std::filesystem::path path_;
  std::shared_ptr<Backend> backend_;
  std::unique_ptr<QueryCache> cache_;
};

// How long a SQLite file that a writer of the suite holds locked is waited for before
// error 3045 ("in use"): 10 seconds; tests shorten it.
void set_sqlite_busy_timeout(int milliseconds);
int sqlite_busy_timeout();

// Text equality as the engine compares keys (Windows-1252 case folding).
std::string fold_key(std::string_view text);

}  // namespace mbc::db
