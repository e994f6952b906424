#pragma once
// The rows of an Access table: each live row of a data page split into its columns
// (null mask, fixed columns, variable columns in the Jet 3 and Jet 4 layouts, rows moved
// to another page), long values followed to their pages, and each value as text.
// Internal to databases/.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databases/jet_file.h"
#include "databases/jet_table.h"

namespace mbc::db {

// Where a column's value lies on the page of the row.
struct JetField {
  std::size_t start = 0;
  std::size_t length = 0;
  bool present = false;  // not NULL; for a Yes/No column its value
};

class JetRows {
 public:
  JetRows(JetFile& file, const JetTable& table);

  // Every live row of the data pages from `first` to `last` (both included), in storage
  // order; `at` gets its fields and its locator (page << 16 | row, where it lies).
  void each(std::int64_t first, std::int64_t last,
            const std::function<void(std::uint64_t locator)>& at);
  // The row at `locator`; false when it is no longer a live row.
  bool load(std::uint64_t locator);
  // The row whose first place is `first_place` (as an index names it: page << 16 | row),
  // followed wherever it was moved; `where` gets its locator as `each` gives it. False
  // when no live row of this table starts there.
  bool load_from_first_place(std::uint64_t first_place, std::uint64_t& where);

  // The current row's fields, one per column of the table.
  const std::vector<JetField>& fields() const { return fields_; }

  // Column `i` of the current row as the program reads it (Windows-1252; numbers in
  // the C locale's form), appended to `out`; NULL appends nothing.
  void append_text(std::size_t i, std::string& out);
  // Column `i` as a dump shows it: nullopt for NULL, text in UTF-8, binary in hexadecimal.
  std::optional<std::string> dump_text(std::size_t i);

 private:
  // Where a moved row now lies: `row` and `where` become its new place.
  void follow(JetRow& row, std::uint64_t& where);
  void crack(const JetRow& row);
  void append_value(std::size_t i, std::string_view v, std::string& out) const;
  // The stored bytes of column i: on the page, or a long value's own bytes.
  std::string_view stored(std::size_t i);
  void read_long_value(std::string_view reference);

  JetFile& file_;
  const JetTable& table_;
  std::string what_;  // the table as errors name it
  std::string long_what_;
  JetPage scan_page_;
  JetPage moved_page_;
  const JetPage* row_page_ = &scan_page_;  // the page of the current row
  JetPage long_page_;
  std::vector<JetField> fields_;
  std::vector<std::size_t> offsets_;
  std::string long_bytes_;
};

}  // namespace mbc::db
