#pragma once
// A row found through an index of an Access table, by the pages of the index's tree,
// without reading the table. Internal to databases/.

#include <cstdint>
#include <span>
#include <string_view>

#include "databases/jet_file.h"
#include "databases/jet_rows.h"
#include "databases/jet_table.h"

namespace mbc::db {

enum class JetSeek {
  kFound,   // `where` names the row, and `rows` holds it
  kAbsent,  // no row of the table has these key values
  kCannot,  // the index cannot answer exactly as a scan would: read the table instead
};

// The row of `table` whose `index` columns (all of them) read as `keys`, found through the
// index's pages. The keys an entry holds are not decoded from the index (their encoding
// follows the sort order the file was made with): each entry compared is compared by the
// row it names, read through `rows`. So the answer is the scan's as long as the order
// this program gives the compared values is the engine's: whole numbers (Byte, Integer,
// Long, BigInt) sought in their plain decimal form, and texts of digits only, an index of
// increasing order that is unique. Anything else, met in what is sought or in a row
// compared, is kCannot. An entry that names no row of the table, or a tree whose pages
// do not hold together, is 3343 naming the table.
JetSeek jet_index_seek(JetFile& file, const JetTable& table, const JetIndex& index, JetRows& rows,
                       std::span<const std::string_view> keys, std::uint64_t& where);

}  // namespace mbc::db
