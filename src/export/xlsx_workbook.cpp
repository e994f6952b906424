/*
 * Turns the semicolon-separated text export into a workbook with three sheets: the rows, a legend
 * of justification codes, and a description of every column. The text file is read twice. The
 * first pass counts rows and finds the longest body; in constant-memory mode the titles must go
 * out before any row, so they must already cover every extra body line. The second pass types each
 * field by its column's CellType, writes it, and measures column widths and collects legend codes
 * along the way. Widths, the legend sheet and the column sheet are written after the last row.
 */
#include "export/xlsx_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "export/body_rows.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/platform.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// The sheet's last column: a body line whose columns would pass it is left out.
constexpr int kLastColumn = 16383;
// Must equal the width the row writer pads each legend description to, as kLegendPerText must
// equal its entries per text: legend_entries splits the legend field by these two.
constexpr int kLegendWidth = 22;  // characters of a description in the legend column
constexpr int kLegendPerText = 5;
// Only a summary's legend sheet carries this note, below the last code.
constexpr const char* kSummaryNote =
    "Riepilogo: ogni riga \u00E8 il totale progressivo del suo gruppo fino a quella riga; "
    "l'ultima riga del gruppo, in grassetto, ne \u00E8 il totale. Sommare una colonna "
    "d\u00E0 una cifra sbagliata.";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), is_digit);
}

// Callers pass only runs of digits of bounded length; if from_chars fails, n stays 0.
int number_of(std::string_view digits) {
  int n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return n;
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
long days_from_civil(int y, int m, int d) {
  // Years are counted from March, so the leap day falls last: January and February belong to the
  // year before, and doy is the day within that March-based year.
  y -= m <= 2 ? 1 : 0;
  // Floor division by 400, so a negative year lands in the era below; each era holds 146097 days.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The spreadsheet's serial number of a date; false for a date that is not one, or one
// before 1 March 1900 (the serials before it count a day that never was).
bool date_serial(int d, int m, int y, double& serial) {
  if (m < 1 || m > 12 || d < 1 || y < 1900 || y > 9999) return false;
  if (d > days_in_month(m, y)) return false;
  // From 1 March 1900 on, days counted from 30 December 1899 match the spreadsheet's serials; that
  // first accepted day gives 61.
  if (y == 1900 && m < 3) return false;
  serial = static_cast<double>(days_from_civil(y, m, d) - days_from_civil(1899, 12, 30));
  return true;
}

bool read_date(std::string_view s, double& serial) {
  // Eight digits read as DDMMYYYY; the range checks of date_serial still apply.
  if (s.size() == 8 && all_digits(s))
    return date_serial(number_of(s.substr(0, 2)), number_of(s.substr(2, 2)),
                       number_of(s.substr(4, 4)), serial);
  // DD/MM/YYYY, with the slashes in fixed places.
  if (s.size() == 10 && s[2] == '/' && s[5] == '/' && all_digits(s.substr(0, 2)) &&
      all_digits(s.substr(3, 2)) && all_digits(s.substr(6, 4)))
    return date_serial(number_of(s.substr(0, 2)), number_of(s.substr(3, 2)),
                       number_of(s.substr(6, 4)), serial);
  return false;
}

bool read_month(std::string_view s, double& serial) {
  // MM/YYYY becomes the serial of that month's first day, so a month cell holds a real date that
  // the "mm/yyyy" format shows.
  return s.size() == 7 && s[2] == '/' && all_digits(s.substr(0, 2)) && all_digits(s.substr(3, 4)) &&
         date_serial(1, number_of(s.substr(0, 2)), number_of(s.substr(3, 4)), serial);
}

// A sign, digits, and (unless `whole`) the file's decimal separator and more digits.
bool read_number(std::string_view s, bool decimal_comma, bool whole, double& value) {
  // The separator is the export's own: with the decimal comma, "1.5" is no number.
  const char separator = decimal_comma ? ',' : '.';
  // text is rebuilt with "." as the point and without a "+", in the only form from_chars reads.
  std::string text;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    if (s[i] == '-') text += '-';
    ++i;
  }
  const std::size_t integer_start = i;
  while (i < s.size() && is_digit(s[i])) text += s[i++];
  // At least one integer digit: ",5" or a lone "-" is refused.
  if (i == integer_start) return false;
  if (i < s.size() && s[i] == separator) {
    const std::size_t decimals_start = ++i;
    if (!whole) text += '.';
    // A whole number may come through the amount mask: its decimals are all zeros.
    for (; i < s.size() && (whole ? s[i] == '0' : is_digit(s[i])); ++i)
      if (!whole) text += s[i];
    if (i == decimals_start) return false;
  }
  if (i != s.size()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// HH:MM, the hours as many digits as they need.
bool read_duration(std::string_view s, double& days) {
  // Example: "-125:30" gives -(125 * 60 + 30) / 1440 = -7530 / 1440 of a day, shown as hours by
  // "[h]:mm".
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  const std::size_t colon = s.find(':');
  // At most six hour digits, which keeps number_of within int; exactly two minute digits.
  if (colon == std::string_view::npos || colon == 0 || colon > 6 || s.size() != colon + 3)
    return false;
  if (!all_digits(s.substr(0, colon)) || !all_digits(s.substr(colon + 1))) return false;
  const int minutes = number_of(s.substr(colon + 1));
  if (minutes > 59) return false;
  days = (number_of(s.substr(0, colon)) * 60.0 + minutes) / 1440.0;
  if (negative) days = -days;
  return true;
}

void split_fields(const std::string& line, std::vector<std::string_view>& fields) {
  // The fields are views into `line` and hold only until it is refilled. "a;b;" and "a;b" both
  // give two fields; an empty line gives none.
  fields.clear();
  std::size_t start = 0;
  for (std::size_t at; (at = line.find(';', start)) != std::string::npos; start = at + 1)
    fields.emplace_back(line.data() + start, at - start);
  // Every field ends with ";": anything after the last one is a field without it.
  if (start < line.size()) fields.emplace_back(line.data() + start, line.size() - start);
}

bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // getline splits on LF; this cuts the CR of a CR LF ending.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

long body_lines_of(const std::vector<std::string_view>& fields, const ColumnMap& map) {
  // Returns the row's body lines, or -1 when the row lacks the shape the map expects; write() then
  // puts that row out as plain text.
  if (static_cast<int>(fields.size()) < map.count_position) return -1;
  const std::string_view count = fields[static_cast<std::size_t>(map.count_position - 1)];
  // At most six digits, so number_of cannot overflow.
  if (!all_digits(count) || count.size() > 6) return -1;
  const long n = number_of(count);
  // Each body line past kRigheCorpo adds kCampiRigaCorpo fields. The count must match exactly, so
  // a stray ";" inside a text gives -1.
  const long expected = map.row_fields + kCampiRigaCorpo * std::max(0L, n - kRigheCorpo);
  return static_cast<long>(fields.size()) == expected ? n : -1;
}

std::string_view sheet_error(lxw_error e) {
  return lxw_strerror(e);
}

// The characters a cell shows: an amount with its thousands separators, a whole number
// without the decimals of zeros the text file gives it.
std::size_t shown_chars(const TypedCell& c, std::string_view field) {
  // Only called for a cell made from this field, so a number's field holds at least one digit and
  // (digits - 1) cannot wrap.
  if (c.kind != TypedCell::Kind::kNumber) return field.size();
  switch (c.format) {
    case CellType::kDate:
      return 10;
    case CellType::kMonth:
      return 7;
    case CellType::kInteger:
    case CellType::kAmount2:
    case CellType::kAmount4:
    case CellType::kAmount5: {
      const std::size_t sign = field[0] == '-' ? 1 : 0;
      const std::size_t start = field[0] == '-' || field[0] == '+' ? 1 : 0;
      std::size_t digits = 0;
      while (start + digits < field.size() && is_digit(field[start + digits])) ++digits;
      if (c.format == CellType::kInteger) return sign + digits;
      // Example: "-1234567,89" as kAmount2 gives 1 sign + 7 digits + 2 thousands separators + 3
      // for the decimals = 13. As kInteger, "1234,00" gives 4, since its zero decimals are not
      // shown.
      return sign + digits + (digits - 1) / 3 + (field.size() - start - digits);
    }
    default:
      return field.size();
  }
}

// Text is wider than figures: capitals take more room than digits.
std::size_t text_units(std::size_t chars) {
  // Rounds chars * 1.15 up: 10 characters give (230 + 19) / 20 = 12 units.
  return (chars * 23 + 19) / 20;
}

std::size_t utf8_chars(std::string_view s) {
  // Counts the bytes that start a UTF-8 character; the titles are UTF-8, unlike the text file's
  // fields.
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The writer of one workbook. Rows go out in order (constant-memory mode keeps one row
// at a time), so the titles, which must come first, need the longest body of the file:
// the text file is read twice. The columns' widths, which the sheet keeps apart from its
// rows, are measured while the rows are written.
class WorkbookWriter {
 public:
  // Only the first body group's entries are kept: a later body line's fields sit at
  // kCampiRigaCorpo offsets from them.
  explicit WorkbookWriter(const WorkbookSpec& spec) : spec_(spec), map_(column_map(spec.summary)) {
    for (const ColumnEntry& e : map_.columns)
      if (e.section == RowSection::kBody && e.group == 1) body_fields_.push_back(&e);
  }
  // book_ is still set only when write() returned early after open(); a completed write() has
  // closed it and cleared the pointer.
  ~WorkbookWriter() {
    // A workbook given up midway: libxlsxwriter frees it only by closing it.
    if (book_ != nullptr) workbook_close(book_);
  }

  WorkbookResult write(const fs::path& text, const fs::path& out, const fs::path& temp_folder);

 private:
  bool open(const fs::path& out, const fs::path& temp_folder, WorkbookResult& r);
  void make_formats();
  lxw_format* format_of(CellType t) const { return formats_[static_cast<std::size_t>(t)]; }
  void put(lxw_worksheet* sheet, lxw_row_t row, int col, const TypedCell& cell, bool bold = false);
  void note_width(int col, std::size_t units);
  void set_widths();
  void put_text(lxw_worksheet* sheet, lxw_row_t row, int col, std::string_view text,
                lxw_format* format = nullptr);
  void write_titles(const std::vector<std::string_view>& titles);
  void write_row(lxw_row_t row, const std::vector<std::string_view>& fields, long lines,
                 WorkbookResult& r);
  void write_row_as_text(lxw_row_t row, const std::vector<std::string_view>& fields);
  void write_legend();
  void write_columns(const std::vector<std::string_view>& titles);

  const WorkbookSpec& spec_;
  const ColumnMap& map_;
  std::vector<const ColumnEntry*> body_fields_;
  long longest_body_ = 0;  // body lines of the longest row of the file
  int last_column_ = 0;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* rows_ = nullptr;
  lxw_worksheet* legend_ = nullptr;
  lxw_worksheet* columns_ = nullptr;
  std::vector<lxw_format*> formats_;
  std::vector<lxw_format*> bold_formats_;  // the same, bold: a summary's group total
  lxw_format* bold_ = nullptr;
  long text_rows_ = 0;                // employee rows of the text file
  std::vector<std::string> titles_;   // over every column of the sheet, UTF-8
  std::vector<std::size_t> longest_;  // per column, the widest value's units
  // The justifications met, by the value of their code, as the legend orders them.
  std::map<std::pair<double, std::string>, std::string> legend_codes_;
  std::string scratch_;
};

bool WorkbookWriter::open(const fs::path& out, const fs::path& temp_folder, WorkbookResult& r) {
  std::string folder = temp_folder.string();
  lxw_workbook_options options{};
  // Constant memory writes each row as it is left behind, so rows must come in increasing order.
  options.constant_memory = LXW_TRUE;
  // With no folder given, libxlsxwriter uses its own temporary folder.
  options.tmpdir = folder.empty() ? nullptr : folder.data();
  book_ = workbook_new_opt(platform::utf8_name(out).c_str(), &options);
  if (book_ == nullptr) {
    r.why = "memoria insufficiente per la cartella di lavoro";
    return false;
  }
  // The order of the calls fixes the order of the tabs, rows first.
  rows_ = workbook_add_worksheet(book_, "Cedolini");
  legend_ = workbook_add_worksheet(book_, "Legenda");
  columns_ = workbook_add_worksheet(book_, "Colonne");
  if (rows_ == nullptr || legend_ == nullptr || columns_ == nullptr) {
    r.why = "memoria insufficiente per la cartella di lavoro";
    return false;
  }
  make_formats();
  return true;
}

void WorkbookWriter::make_formats() {
  // Indexed by CellType. Types with no number format listed below keep nullptr, which writes with
  // the default format.
  formats_.assign(static_cast<std::size_t>(CellType::kDurationOrText) + 1, nullptr);
  bold_formats_.assign(formats_.size(), nullptr);
  const std::pair<CellType, const char*> number_formats[] = {
      {CellType::kCode, "@"},
      {CellType::kDate, "dd/mm/yyyy"},
      {CellType::kMonth, "mm/yyyy"},
      {CellType::kInteger, "0"},
      {CellType::kAmount2, "#,##0.00"},
      {CellType::kAmount4, "#,##0.0000"},
      {CellType::kAmount5, "#,##0.00000"},
      {CellType::kDuration, "[h]:mm"},
      {CellType::kDurationOrText, "[h]:mm"},
  };
  for (const auto& [type, mask] : number_formats) {
    lxw_format* f = workbook_add_format(book_);
    format_set_num_format(f, mask);
    formats_[static_cast<std::size_t>(type)] = f;
    lxw_format* b = workbook_add_format(book_);
    format_set_num_format(b, mask);
    format_set_bold(b);
    bold_formats_[static_cast<std::size_t>(type)] = b;
  }
  bold_ = workbook_add_format(book_);
  format_set_bold(bold_);
  // Their bold twins fall back to the plain bold format, so no bold entry is null.
  for (lxw_format*& b : bold_formats_)
    if (b == nullptr) b = bold_;
}

void WorkbookWriter::put_text(lxw_worksheet* sheet, lxw_row_t row, int col, std::string_view text,
                              lxw_format* format) {
  // A field of blanks only writes no cell, and neither does a column past the sheet's last.
  text = trailing_blanks_cut(text);
  if (text.empty() || col > kLastColumn) return;
  // Only the rows sheet is measured; the other sheets set their widths by hand.
  if (sheet == rows_) note_width(col, text_units(text.size()));
  // Fields are Windows-1252 and the sheet takes UTF-8; scratch_ reuses one buffer for every call.
  scratch_ = cp1252_to_utf8(text);
  worksheet_write_string(sheet, row, static_cast<lxw_col_t>(col), scratch_.c_str(), format);
}

void WorkbookWriter::put(lxw_worksheet* sheet, lxw_row_t row, int col, const TypedCell& cell,
                         bool bold) {
  // A cell of kind kNone matches neither branch and writes nothing.
  if (col > kLastColumn) return;
  const auto c = static_cast<lxw_col_t>(col);
  const std::vector<lxw_format*>& formats = bold ? bold_formats_ : formats_;
  if (cell.kind == TypedCell::Kind::kNumber) {
    worksheet_write_number(sheet, row, c, cell.number,
                           formats[static_cast<std::size_t>(cell.format)]);
  } else if (cell.kind == TypedCell::Kind::kString) {
    worksheet_write_string(sheet, row, c, cell.text.c_str(),
                           formats[static_cast<std::size_t>(cell.format)]);
  }
}

void WorkbookWriter::note_width(int col, std::size_t units) {
  const auto at = static_cast<std::size_t>(col);
  // Grows as columns are met: a text row's fields may lie past every title.
  if (at >= longest_.size()) longest_.resize(at + 1, 0);
  if (units > longest_[at]) longest_[at] = units;
}

void WorkbookWriter::set_widths() {
  // Example: a title of 6 characters over values of 10 units gets max(ceil(7.2) + 3, 10 + 2) = 12,
  // within the clamp.
  const std::size_t columns = std::max(longest_.size(), titles_.size());
  for (std::size_t c = 0; c < columns; ++c) {
    const std::size_t title = c < titles_.size() ? utf8_chars(titles_[c]) : 0;
    const std::size_t value = c < longest_.size() ? longest_[c] : 0;
    worksheet_set_column(rows_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         column_width(title, value), nullptr);
  }
}

// The text file's title over a column, trimmed; empty for a place the line lacks.
std::string_view title_at(const std::vector<std::string_view>& titles, int position) {
  // position is 1-based, as in the column map; 0 or a place past the line gives empty.
  if (position <= 0 || position > static_cast<int>(titles.size())) return {};
  std::string_view t = titles[static_cast<std::size_t>(position - 1)];
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// "VOCE 1" as "VOCE 301".
std::string body_title(const ColumnEntry& first_group, long line) {
  const std::string& t = first_group.workbook_title;
  // A title with no blank makes rfind give npos, which wraps to 0 when 1 is added, so only the
  // number remains.
  return t.substr(0, t.rfind(' ') + 1) + std::to_string(line);
}

void WorkbookWriter::write_titles(const std::vector<std::string_view>& titles) {
  // This gives exactly workbook_columns titles, so each title pushed below lands on its computed
  // column. Line kRigheCorpo + 1, field k, sits at workbook_columns + k.
  titles_ = workbook_titles(map_, titles);
  for (long line = kRigheCorpo + 1; line <= longest_body_; ++line)
    for (std::size_t k = 0; k < body_fields_.size(); ++k) {
      const long col =
          map_.workbook_columns + (line - kRigheCorpo - 1) * kCampiRigaCorpo + static_cast<long>(k);
      // The break ends only this line, but every later line lies further right and breaks at once
      // too.
      if (col > kLastColumn) break;
      titles_.push_back(body_title(*body_fields_[k], line));
    }
  for (std::size_t c = 0; c < titles_.size(); ++c)
    worksheet_write_string(rows_, 0, static_cast<lxw_col_t>(c), titles_[c].c_str(), bold_);
}

void WorkbookWriter::write_row(lxw_row_t row, const std::vector<std::string_view>& fields,
                               long lines, WorkbookResult& r) {
  // Fields the extra body lines push rightwards in the text. For example, 2 lines past kRigheCorpo
  // move each later field 2 * kCampiRigaCorpo places; the workbook columns do not move.
  const long shift = kCampiRigaCorpo * std::max(0L, lines - kRigheCorpo);
  // A summary file holds one group, each row its running total: the last row is the
  // group's total.
  const bool bold = spec_.summary && static_cast<long>(row) == text_rows_;
  auto cell = [&](int col, std::string_view field, CellType type) {
    field = trailing_blanks_cut(field);
    const TypedCell c = typed_cell(field, type, spec_.decimal_comma);
    if (c.kind == TypedCell::Kind::kNone) return;
    const std::size_t chars = shown_chars(c, field);
    // Strings are measured in text units, numbers in the characters they show.
    note_width(col, c.kind == TypedCell::Kind::kString ? text_units(chars) : chars);
    put(rows_, row, col, c, bold);
  };
  for (const ColumnEntry& e : map_.columns) {
    if (e.workbook_column < 0) continue;
    const bool after_body = e.section != RowSection::kHeader && e.section != RowSection::kCount &&
                            e.section != RowSection::kBody;
    // Header, count and body entries lie before the extra body lines and are not shifted.
    const std::size_t at = static_cast<std::size_t>(e.position - 1 + (after_body ? shift : 0));
    const std::string_view field = column_part(fields[at], e.part);
    if (field.empty()) continue;
    cell(e.workbook_column, field, e.type);
    if (e.section == RowSection::kLegend)
      for (auto& [code, description] : legend_entries(field)) {
        double value = 0;
        // A code that is no whole number sorts after every numeric code, then by its text. Meeting
        // the same value and code again keeps the latest description.
        if (!read_number(code, false, true, value)) value = 1e9;  // after every number
        legend_codes_[{value, code}] = std::move(description);
      }
  }
  for (long line = kRigheCorpo + 1; line <= lines; ++line) {
    for (std::size_t k = 0; k < body_fields_.size(); ++k) {
      const long col =
          map_.workbook_columns + (line - kRigheCorpo - 1) * kCampiRigaCorpo + static_cast<long>(k);
      if (col > kLastColumn) {
        // Counts one per body line cut, not one per field.
        ++r.lines_cut;
        break;
      }
      // In the text, body lines follow one another at kCampiRigaCorpo fields each, starting at the
      // first group's positions.
      const auto at =
          static_cast<std::size_t>(body_fields_[k]->position - 1 + (line - 1) * kCampiRigaCorpo);
      cell(static_cast<int>(col), fields[at], body_fields_[k]->type);
    }
  }
}

void WorkbookWriter::write_row_as_text(lxw_row_t row, const std::vector<std::string_view>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    put_text(rows_, row, static_cast<int>(i), fields[i]);
  // Widens the autofilter over a text row's columns, still within the sheet.
  last_column_ = std::max(last_column_, std::min(kLastColumn, static_cast<int>(fields.size()) - 1));
}

void WorkbookWriter::write_legend() {
  worksheet_write_string(legend_, 0, 0, "CODICE", bold_);
  worksheet_write_string(legend_, 0, 1, "DESCRIZIONE", bold_);
  worksheet_set_column(legend_, 1, 1, 30, nullptr);
  lxw_row_t row = 1;
  // Ordered by value, then by code.
  for (const auto& [key, description] : legend_codes_) {
    put_text(legend_, row, 0, key.second, format_of(CellType::kCode));
    put_text(legend_, row, 1, description);
    ++row;
  }
  if (!spec_.summary) return;
  worksheet_set_column(legend_, 0, 0, 12, nullptr);
  // row + 1 leaves one blank row between the last code and the note.
  worksheet_write_string(legend_, row + 1, 0, kSummaryNote, bold_);
}

// Reads titles_, so it must follow write_titles.
void WorkbookWriter::write_columns(const std::vector<std::string_view>& titles) {
  const char* heads[] = {
      "COLONNA", "TITOLO", "POSIZIONE NEL .TXT", "POSIZIONE DEL TITOLO NEL .TXT", "TITOLO NEL .TXT",
      "TIPO",    "ORIGINE"};
  for (lxw_col_t c = 0; c < 7; ++c) worksheet_write_string(columns_, 0, c, heads[c], bold_);
  worksheet_set_column(columns_, 1, 1, 28, nullptr);
  worksheet_set_column(columns_, 4, 4, 28, nullptr);
  worksheet_set_column(columns_, 6, 6, 60, nullptr);
  lxw_row_t row = 1;
  auto line = [&](const std::string& col, const std::string& title, long position,
                  int title_position, std::string_view txt_title, CellType type,
                  const std::string& source) {
    worksheet_write_string(columns_, row, 0, col.c_str(), nullptr);
    if (!title.empty()) worksheet_write_string(columns_, row, 1, title.c_str(), nullptr);
    worksheet_write_number(columns_, row, 2, static_cast<double>(position), nullptr);
    if (title_position > 0) {
      worksheet_write_number(columns_, row, 3, title_position, nullptr);
      put_text(columns_, row, 4, txt_title);
    }
    worksheet_write_string(columns_, row, 5, std::string(cell_type_name(type)).c_str(), nullptr);
    worksheet_write_string(columns_, row, 6, source.c_str(), nullptr);
    ++row;
  };
  for (const ColumnEntry& e : map_.columns) {
    // Entries with no workbook column are listed with "-" in place of a column.
    const std::string col = e.workbook_column < 0 ? "-" : column_letters(e.workbook_column);
    const std::string title =
        e.workbook_column < 0 ? "" : titles_[static_cast<std::size_t>(e.workbook_column)];
    std::string_view shown;
    if (e.title_position > 0 && e.title_position <= static_cast<int>(titles.size()))
      shown = titles[static_cast<std::size_t>(e.title_position - 1)];
    line(col, title, e.position, e.title_position, shown, e.type, e.source);
  }
  // Then one line per extra body column, giving its unshifted position in the text, as the closing
  // note explains.
  for (long l = kRigheCorpo + 1; l <= longest_body_; ++l)
    for (std::size_t k = 0; k < body_fields_.size(); ++k) {
      const long col =
          map_.workbook_columns + (l - kRigheCorpo - 1) * kCampiRigaCorpo + static_cast<long>(k);
      if (col > kLastColumn) break;
      const ColumnEntry& f = *body_fields_[k];
      line(column_letters(static_cast<int>(col)), body_title(f, l),
           f.position + (l - 1) * kCampiRigaCorpo, 0, {}, f.type, f.source);
    }
  // Leaves a blank row before the note.
  ++row;
  worksheet_write_string(
      columns_, row, 0,
      "Nelle righe con pi\u00F9 di 300 voci le colonne del file di testo che seguono il corpo "
      "stanno 6 posizioni pi\u00F9 a destra per ogni voce oltre la 300a; qui restano nelle loro "
      "colonne e le voci oltre la 300a seguono la legenda.",
      nullptr);
}

WorkbookResult WorkbookWriter::write(const fs::path& text, const fs::path& out,
                                     const fs::path& temp_folder) {
  WorkbookResult r;
  // Binary, so that the CR stays for next_line to cut and the rewind at the second pass is exact.
  std::ifstream in(text, std::ios::binary);
  std::string title_line;
  if (!in || !next_line(in, title_line)) {
    r.why = "il file di testo non si legge";
    return r;
  }
  std::string line;
  std::vector<std::string_view> fields;
  // The first pass only sizes the rows: count and longest body.
  while (next_line(in, line)) {
    split_fields(line, fields);
    longest_body_ = std::max(longest_body_, body_lines_of(fields, map_));
    ++text_rows_;
  }
  if (in.bad()) {
    r.why = "il file di testo non si legge";
    return r;
  }
  // The workbook is begun only once the text has read whole.
  if (!open(out, temp_folder, r)) return r;

  std::vector<std::string_view> titles;
  split_fields(title_line, titles);
  // Example: 2 lines past kRigheCorpo give workbook_columns - 1 + 2 * kCampiRigaCorpo.
  last_column_ = map_.workbook_columns - 1 +
                 static_cast<int>(std::max(0L, longest_body_ - kRigheCorpo) * kCampiRigaCorpo);
  last_column_ = std::min(last_column_, kLastColumn);
  // Keeps the title row in view.
  worksheet_freeze_panes(rows_, 1, 0);
  write_titles(titles);
  // Sized after titles_, so that every title column has a width.
  longest_.assign(titles_.size(), 0);

  // The first pass left the stream at end of file; clear() lets the seek and the reads work again.
  in.clear();
  in.seekg(0);
  // Skips the title line, read already.
  next_line(in, line);
  lxw_row_t row = 0;
  while (next_line(in, line)) {
    ++row;
    split_fields(line, fields);
    const long lines = body_lines_of(fields, map_);
    if (lines < 0) {
      write_row_as_text(row, fields);
      ++r.rows_as_text;
    } else {
      write_row(row, fields, lines, r);
    }
  }
  if (in.bad()) {
    r.why = "il file di testo non si legge";
    return r;
  }
  r.rows = static_cast<long>(row);
  // The filter spans the titles and every row, up to the widest column met.
  worksheet_autofilter(rows_, 0, 0, row, static_cast<lxw_col_t>(last_column_));
  set_widths();
  write_legend();
  write_columns(titles);

  // Cleared, so that any errno after close is close's own.
  errno = 0;
  const lxw_error e = workbook_close(book_);
  // Cleared whatever close returned, so the destructor never closes twice.
  book_ = nullptr;
  if (e != LXW_NO_ERROR) {
    r.why = errno != 0 ? cp1252_to_utf8(system_error_text(errno))
                       : std::string("la cartella di lavoro non si scrive");
    r.library = std::string(sheet_error(e));
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace

std::string_view trailing_blanks_cut(std::string_view field) {
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

// Example: for "12,50 3,00", kFirst gives "12,50" and the other part gives "3,00"; with no blank,
// kFirst gives the whole field and the other part gives empty.
std::string_view column_part(std::string_view field, ColumnPart part) {
  if (part == ColumnPart::kWhole) return field;
  const std::size_t blank = field.find(' ');
  if (part == ColumnPart::kFirst) return field.substr(0, blank);
  return blank == std::string_view::npos ? std::string_view() : field.substr(blank + 1);
}

TypedCell typed_cell(std::string_view field, CellType type, bool decimal_comma) {
  TypedCell c;
  field = trailing_blanks_cut(field);
  // A kEmpty column is dropped whatever it holds.
  if (field.empty() || type == CellType::kEmpty) return c;
  double v = 0;
  bool number = false;
  switch (type) {
    case CellType::kDate:
      number = read_date(field, v);
      break;
    case CellType::kMonth:
      number = read_month(field, v);
      break;
    case CellType::kInteger:
      number = read_number(field, decimal_comma, true, v);
      break;
    case CellType::kAmount2:
    case CellType::kAmount4:
    case CellType::kAmount5:
    case CellType::kNumber:
      number = read_number(field, decimal_comma, false, v);
      break;
    case CellType::kDuration:
    case CellType::kDurationOrText:
      number = read_duration(field, v);
      break;
    case CellType::kEmpty:
    case CellType::kText:
    case CellType::kCode:
      break;
  }
  // A field that does not read as its type still appears, as text.
  if (number) {
    c.kind = TypedCell::Kind::kNumber;
    c.number = v;
    c.format = type;
  } else {
    c.kind = TypedCell::Kind::kString;
    c.text = cp1252_to_utf8(field);
    // A code keeps the text format "@"; any other unread field becomes plain text.
    c.format = type == CellType::kCode ? CellType::kCode : CellType::kText;
  }
  return c;
}

std::vector<std::pair<std::string, std::string>> legend_entries(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t pos = 0;
  for (int n = 0;; ++n) {
    // Five entries to a text, the texts joined by a blank.
    if (n > 0 && n % kLegendPerText == 0 && pos < text.size() && text[pos] == ' ') ++pos;
    // Only blanks left, as when a text holds fewer than five entries: the list ends.
    if (text.find_first_not_of(' ', pos) == std::string_view::npos) break;
    const std::size_t blank = text.find(' ', pos);
    // Parsing also stops at an empty code, a code with no blank after it, or a description shorter
    // than kLegendWidth.
    if (blank == pos || blank == std::string_view::npos || blank + 1 + kLegendWidth > text.size())
      break;
    std::string code(text.substr(pos, blank - pos));
    std::string description = Trim(std::string(text.substr(blank + 1, kLegendWidth)));
    out.emplace_back(std::move(code), std::move(description));
    pos = blank + 1 + kLegendWidth;
    // The blank that closes each entry.
    if (pos < text.size() && text[pos] == ' ') ++pos;
  }
  return out;
}

std::vector<std::string> workbook_titles(const ColumnMap& map,
                                         const std::vector<std::string_view>& title_line) {
  std::vector<std::string> out(static_cast<std::size_t>(map.workbook_columns));
  // Every column's own title is kept for it, so that a label never takes another's.
  std::set<std::string> taken;
  for (const ColumnEntry& e : map.columns)
    if (e.workbook_column >= 0) taken.insert(e.workbook_title);
  for (const ColumnEntry& e : map.columns) {
    if (e.workbook_column < 0) continue;
    std::string title = e.workbook_title;
    // The data's label replaces the column's title only when it is not empty and differs from the
    // title the text file is expected to show.
    if (e.title_from_data) {
      const std::string_view shown = title_at(title_line, e.title_position);
      if (!shown.empty() && shown != Trim(e.txt_title)) {
        std::string label = cp1252_to_utf8(shown);
        // A label taken by another column's title, or by an earlier label, leaves the column its
        // own title.
        if (label == e.workbook_title || taken.insert(label).second) title = std::move(label);
      }
    }
    out[static_cast<std::size_t>(e.workbook_column)] = std::move(title);
  }
  return out;
}

double column_width(std::size_t title_chars, std::size_t value_units) {
  // The title is bold capitals and shares its cell with the filter's button.
  const double title = std::ceil(static_cast<double>(title_chars) * 1.2) + 3;
  const double value = static_cast<double>(value_units) + 2;
  return std::clamp(std::max(title, value), kNarrowest, kWidest);
}

WorkbookResult write_workbook(const fs::path& text, const fs::path& workbook,
                              const fs::path& temp_folder, const WorkbookSpec& spec) {
  // A fresh writer for each workbook: widths, legend codes and row counts accumulate in it.
  WorkbookWriter w(spec);
  return w.write(text, workbook, temp_folder);
}

}  // namespace mbc
