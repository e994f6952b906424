#pragma once
// A SQLite table's rows read straight from the file's pages, for the loads that read a
// whole table (the attendance month: 300,000 rows). Through the engine each row costs
// its virtual machine a dozen steps a column; the pages hold the same values a few
// varints apart. Used only where the reading is plainly the engine's own: a rowid table
// of a UTF-8 file in rollback-journal mode, its columns stored as declared (no hidden,
// defaulted or rowid-alias columns), read under the engine's own read lock through its
// own file handle. Anything else is left to the engine. Internal to databases/.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "databases/database.h"

struct sqlite3;

namespace mbc::db {

// The row being read: its columns decoded on demand, as the engine's SELECT gives them.
class PageRow {
 public:
  std::int64_t rowid() const { return rowid_; }
  // Column `column` in Windows-1252, as the engine's SELECT of it would read: "" for
  // NULL, integers in decimal, reals as number_text, text converted from UTF-8, blobs
  // as their bytes.
  void text_into(std::size_t column, std::string& out) const;

 private:
  friend class PageScan;
  std::int64_t rowid_ = 0;
  std::string_view record_;             // the record's bytes that were read
  std::size_t fields_ = 0;              // fields stored in the record
  std::vector<std::uint64_t> types_;    // serial type of each field stored
  std::vector<std::uint32_t> offsets_;  // where each field's value starts
  const std::vector<bool>* real_ = nullptr;
  const std::vector<int>* map_ =
      nullptr;  // column -> field, when reading an index  // columns of REAL affinity
};

// Reads `table`'s rows in rowid order (those whose rowid lies in `range`, both ends
// included, when it is given) and gives each to `row`; columns flagged in `wanted` are
// all that is read (the others may lie on overflow pages). Returns false, having given
// no row, when this file or table is not one read this way, or when its pages cannot
// be read as they should: the caller then asks the engine, which reads or reports as
// it always did. Damage met after rows have been given raises 3343 with the engine's
// words for it. A file a writer holds past the busy timeout goes to `busy` with the
// engine's answer (it raises): the engine would only wait for it once more.
bool scan_table_pages(sqlite3* db, const std::string& label, const TableInfo& table,
                      const std::vector<bool>& wanted, const std::array<std::int64_t, 2>* range,
                      const std::function<void(const PageRow&)>& row,
                      const std::function<void(int)>& busy);

// Tests compare the two ways: off, every scan goes through the engine.
void set_sqlite_page_reading(bool on);

}  // namespace mbc::db
