#pragma once
// `mbcedoxls-cli columns`: the column map as CSV, or as the Markdown page of the
// documentation.

#include <string>

#include "export/column_map.h"

namespace mbc {

// The map as CSV, ';'-separated with a title line (RFC 4180 quoting), UTF-8, one line
// per column, workbook column first.
std::string column_map_csv(const ColumnMap& map);

// The maps of both kinds as the Markdown page docs/columns.md, the body and day groups
// folded into one line per field.
std::string column_map_markdown();

}  // namespace mbc
