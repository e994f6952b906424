#pragma once
// What a storage engine must offer the access layer. Internal to databases/.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "databases/database.h"

namespace mbc::db {

class Backend {
 public:
  explicit Backend(std::string label) : label_(std::move(label)) {}
  virtual ~Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // The file as error details name it (Windows-1252).
  const std::string& label() const { return label_; }

  virtual std::vector<std::string> table_names() = 0;
  // 3078 when there is no such table (names compare without regard to case).
  virtual TableInfo describe(std::string_view table) = 0;

  using RowSink =
      std::function<void(const std::vector<std::string>& values, std::uint64_t locator)>;
  // Walks the rows in storage order, only those `only` admits when it is given (its
  // key values in key order); `take` gets every column, long columns left empty, and
  // where the row lies for a later fetch.
  // The strings passed are reused from row to row (a table of 300,000 rows would
  // otherwise allocate millions of them).
  virtual void scan(const TableInfo& table, const KeyPrefix* only, const RowSink& take) = 0;
  // Where the engine numbers the places of rows in storage order and can read those
  // between two numbers without the ones before (SQLite: the rowid; Access: the data
  // page), the largest number it has now; 0 otherwise. Rows stored later may go past it.
  virtual std::int64_t row_places_end(const TableInfo&) { return 0; }
  // The rows whose places are first to last, both included, in storage order: a scan
  // cut in consecutive ranges gives, range after range, what scan gives.
  virtual void scan_rows(const TableInfo& table, const KeyPrefix* only, std::int64_t first,
                         std::int64_t last, const RowSink& take);
  // The first row, in storage order, whose key columns (all of them) equal `keys`,
  // found through the engine's own index of the key without reading the other rows, and
  // given to `take` as scan gives a row. False when the engine cannot answer that
  // question for these values exactly as a seek among the held rows would (the caller
  // then holds the rows); true otherwise, the row found or not.
  virtual bool seek_through_index(const TableInfo&, std::span<const std::string_view> /*keys*/,
                                  const RowSink& /*take*/) {
    return false;
  }
  // One long column of the row at `locator`, into `out` (its buffer reused).
  virtual void fetch(const TableInfo& table, std::uint64_t locator, std::size_t column,
                     std::string& out) = 0;
  // Every column of every row, long ones included.
  virtual void for_each_row(const TableInfo& table,
                            const std::function<void(const std::vector<std::string>&)>& row) = 0;

  // Database::dump_rows.
  virtual void dump(const TableInfo& table, const std::function<void(const DumpRow&)>& row) = 0;
  virtual std::size_t row_count(const TableInfo& table) = 0;
  // What the file says of the table's rows without reading them, to size the arrays a
  // load fills; 0 when it says nothing. Never trusted beyond that.
  virtual std::size_t row_estimate(const TableInfo&) { return 0; }
  // Database::hold_reads; an engine whose look-ups cost nothing per question ignores it.
  virtual void hold_reads(bool) {}

  virtual void close() = 0;
  bool is_open() const { return open_; }

 protected:
  bool open_ = true;

 private:
  std::string label_;
};

std::shared_ptr<Backend> open_jet_backend(const std::filesystem::path& file, std::string label);
std::shared_ptr<Backend> open_sqlite_backend(const std::filesystem::path& file, std::string label);

// Text of a number in the one form both backends use: decimal digits, "." before
// the fraction, up to 16 significant digits (printf's "%.16g" in the C locale).
std::string number_text(double v);

// Bytes as upper-case hexadecimal digits, for dumps of binary values.
std::string hex_text(std::string_view bytes);

}  // namespace mbc::db
