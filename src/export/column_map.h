#pragma once
// The column map: every column of an employee row of the text file, for the two shapes
// of row (individual payslips and summaries): where it stands in the row, its title in
// the text file and in the workbook, what it holds and where the value comes from. The
// workbook types its cells by it and `mbcedoxls-cli columns` prints it, so the two
// never disagree.

#include <string>
#include <string_view>
#include <vector>

namespace mbc {

// What a column holds, hence how the workbook writes it. A value that does not read as
// its type (a composed text in an amount column, a date of zeros) is written as the
// text the file shows, never dropped.
enum class CellType {
  kEmpty,           // always empty in this kind of row: no workbook column
  kText,            // text as the file shows it
  kCode,            // text that keeps its leading zeros (codes, fiscal codes, INPS, CAP)
  kDate,            // DDMMYYYY or DD/MM/YYYY: a date, shown dd/mm/yyyy
  kMonth,           // MM/YYYY: the month's first day, shown mm/yyyy
  kInteger,         // a whole number
  kAmount2,         // a number shown with two decimals
  kAmount4,         // four decimals
  kAmount5,         // five decimals
  kNumber,          // a number shown with the decimals it has
  kDuration,        // HH:MM: a duration, shown [h]:mm
  kDurationOrText,  // HH:MM as a duration; a status letter (F, R, P, A) as text
};

// Which part of a text column a workbook column takes: a column holding two values
// separated by a blank ("0,00 0,00") gives two workbook columns.
enum class ColumnPart { kWhole, kFirst, kSecond };

// Where a column belongs in the row; the columns after the body move right when a
// summary row has more than 300 body lines.
enum class RowSection { kHeader, kCount, kBody, kTail, kDay, kLegend };

struct ColumnEntry {
  RowSection section = RowSection::kHeader;
  int position = 0;  // 1-based, in a row of at most 300 body lines
  ColumnPart part = ColumnPart::kWhole;
  int group = 0;  // body line (1 to 300) or day (1 to 31); 0 elsewhere
  // Its title's place in the title line, which has no titles for the body: 0 for a body
  // field, the position less 1,800 after the body.
  int title_position = 0;
  int workbook_column = -1;  // 0-based; -1 when it has none (kEmpty)
  std::string txt_title;     // the title the text file has over it (its fixed part)
  // The text file's title adds a text of the file's first employee (a label) to
  // txt_title; the workbook uses it when that text is not empty.
  bool title_from_data = false;
  // The text file's title adds a value of the file's first employee to txt_title: the
  // workbook keeps its own title.
  bool title_holds_value = false;
  std::string workbook_title;  // empty for kEmpty
  CellType type = CellType::kText;
  std::string source;
};

struct ColumnMap {
  bool summary = false;
  // Every column of the row in order; a split column has two entries, kFirst then
  // kSecond, with the same position.
  std::vector<ColumnEntry> columns;
  int count_position = 0;    // "NUMERO VOCI"
  int row_fields = 0;        // fields of a row with at most 300 body lines
  int workbook_columns = 0;  // columns of the workbook before any body line past the 300th
};

// The map of individual rows (summary false) or of summary rows.
const ColumnMap& column_map(bool summary);

// The name of a type as the map shows it ("importo 2 decimali").
std::string_view cell_type_name(CellType type);

// The workbook's column letters for a 0-based index: 0 "A", 26 "AA".
std::string column_letters(int index);

}  // namespace mbc
