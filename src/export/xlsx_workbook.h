#pragma once
// The workbook beside a text file: the same rows as a spreadsheet whose cells have the
// types of the column map (codes as text with their leading zeros, dates as dates,
// amounts as numbers, hours as durations), a title over every column, and two more
// sheets: "Legenda" (the justification codes met) and "Colonne" (the map). Made from
// the finished text file, so that the two always hold the same rows.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/column_map.h"

namespace mbc {

struct WorkbookSpec {
  bool summary = false;       // the rows are summaries ("Ditta", "Sottoditta", "Reparto")
  bool decimal_comma = true;  // the text file writes "," as its decimal separator
};

struct WorkbookResult {
  bool ok = false;
  std::string why;  // what failed, when not ok (Italian, UTF-8)
  long rows = 0;    // employee rows written
  // Rows whose shape the map does not describe: written field by field as text.
  long rows_as_text = 0;
  // Body lines past the sheet's last column (16,384), left out of the workbook.
  long lines_cut = 0;
  // What libxlsxwriter said of a failure in its own words (English): for the trace,
  // never for the user.
  std::string library;
};

// Reads the text file `text` (the title line, then employee rows; Windows-1252, CR LF,
// ";" after every field) and writes its workbook to `workbook`, which libxlsxwriter
// opens by name and replaces; its temporary files go to `temp_folder`, or to the
// system's temporary folder when it is empty. Texts are
// converted to UTF-8 and always written as strings, never as formulas.
WorkbookResult write_workbook(const std::filesystem::path& text,
                              const std::filesystem::path& workbook,
                              const std::filesystem::path& temp_folder, const WorkbookSpec& spec);

// One cell as the workbook holds it.
struct TypedCell {
  enum class Kind { kNone, kString, kNumber };
  Kind kind = Kind::kNone;
  double number = 0;
  std::string text;                   // UTF-8, for kString
  CellType format = CellType::kText;  // the number format of a kNumber
};

// The cell of one field of the text file read as `type`; a field that does not read as
// its type is its text. `decimal_comma`: the file's decimal separator is ",".
TypedCell typed_cell(std::string_view field, CellType type, bool decimal_comma);

// The field without the blanks that pad it on the right: the workbook's texts have none.
std::string_view trailing_blanks_cut(std::string_view field);

// The title over every workbook column of `map` (by its index), given the text file's
// title line. A column titled by a label of the file (a pay element's, a fund's) takes
// the label, unless the file has none for it or the label is another column's title:
// then, as every other column, the map's title, which says what it holds.
std::vector<std::string> workbook_titles(const ColumnMap& map,
                                         const std::vector<std::string_view>& title_line);

// The width of a sheet's column, in characters, fitted to its title and to its widest
// value (in the units of a digit), within kNarrowest and kWidest.
constexpr double kNarrowest = 8;
constexpr double kWidest = 40;
double column_width(std::size_t title_chars, std::size_t value_units);

// The part of a field that a split column takes: before its first blank, or after it.
std::string_view column_part(std::string_view field, ColumnPart part);

// The entries of the legend column ("7 Permesso retribuito    12 Malattia ...": a code,
// a blank, the description in 22 characters, a blank), each as (code, description
// trimmed); it stops at the first entry it cannot read.
std::vector<std::pair<std::string, std::string>> legend_entries(std::string_view text);

}  // namespace mbc
