// The workbook beside the text file, end to end: the real command line writes it, and
// an independent reader (openpyxl, tests/tools/xlsx_cells.py) reads it back; on Access
// and on SQLite databases. The column map printed by `columns` and its page in docs/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "export/column_map.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "support/demo_export_test.h"
#include "support/demo_installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/row_columns.h"
#include "support/standard_files.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using test::DbKind;
using test::lines_of;
using test::read_file;

// One cell as the reader prints it, kept as text: dates arrive as ISO days and durations as
// minutes (the cases below expect "480.0" for 08:00). Only numbers are compared numerically, in
// expect_cell.
struct Cell {
  std::string kind;  // s text, n number, d date, t duration, f formula
  std::string format;
  std::string value;
};

// A workbook as the independent reader sees it.
struct Book {
  // Sheet names in the order the reader listed them. Freeze and filter hold the reader's reference
  // text per sheet, such as "A2".
  std::vector<std::string> sheets;
  std::map<std::string, std::string> freeze, filter;
  // Only cells the reader reported have a key, so an absent key is how the tests tell that a field
  // was left empty.
  std::map<std::string, std::map<std::pair<int, int>, Cell>> cells;  // sheet, (row, col)
  std::map<std::string, std::set<std::pair<int, int>>> bold;         // sheet, (row, col)
  std::map<std::string, std::map<int, double>> widths;               // sheet, col

  // Gives nullptr both for an unknown sheet and for a cell with no key, so callers can test for
  // emptiness without anything throwing. The pointer lives as long as the Book is left unchanged.
  const Cell* at(const std::string& sheet, int row, int col) const {
    const auto s = cells.find(sheet);
    if (s == cells.end()) return nullptr;
    const auto c = s->second.find({row, col});
    return c == s->second.end() ? nullptr : &c->second;
  }
  // The 1-based column whose title (row 1) is `title`; 0 when none has it.
  int column(const std::string& title) const {
    // The map orders (row, col) pairs by row first, so row 1 comes ahead of every other row. The
    // first column holding the title wins. cells.at throws if "Cedolini" was never reported.
    for (const auto& [rc, c] : cells.at("Cedolini"))
      if (rc.first == 1 && c.value == title) return rc.second;
    return 0;
  }
  // An unknown title gives column 0, which no cell has because columns are 1-based, so the result
  // is nullptr rather than a wrong cell.
  const Cell* titled(const std::string& title, int row) const {
    return at("Cedolini", row, column(title));
  }
  // The highest row number that holds any cell, not a count of rows; with titles in row 1 it
  // equals the text file's line count.
  int rows(const std::string& sheet) const {
    int n = 0;
    for (const auto& [rc, c] : cells.at(sheet)) n = std::max(n, rc.first);
    return n;
  }
};

// Always returns at least one field, so f[0] exists even for an empty line; "a\t\tb" gives {"a",
// "", "b"} and a trailing tab gives a trailing empty field.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == '\t') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

Book read_book(const fs::path& file) {
  // The independent reader runs under the configured Python. A non-zero exit is only an
  // expectation failure, so parsing goes on over whatever output there is.
  const auto r = test::run_process(MBC_PYTHON3, {MBC_XLSX_READER, file.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  Book b;
  std::size_t start = 0;
  // Only text that ends in '\n' is parsed: a last line without a newline is dropped.
  for (std::size_t at; (at = r.out.find('\n', start)) != std::string::npos; start = at + 1) {
    const auto f = split_tabs(r.out.substr(start, at - start));
    // Each record is tab-separated and named by its first field; unknown record names are ignored.
    if (f[0] == "sheets") b.sheets.assign(f.begin() + 1, f.end());
    if (f[0] == "freeze") b.freeze[f[1]] = f[2];
    if (f[0] == "filter") b.filter[f[1]] = f[2];
    // A cell record must have exactly seven fields (name, sheet, row, col, kind, format, value); a
    // line with any other count is skipped, so that cell reads as absent.
    if (f[0] == "cell" && f.size() == 7)
      b.cells[f[1]][{std::stoi(f[2]), std::stoi(f[3])}] = {f[4], f[5], f[6]};
    if (f[0] == "bold" && f.size() == 4) b.bold[f[1]].insert({std::stoi(f[2]), std::stoi(f[3])});
    if (f[0] == "width" && f.size() == 4) b.widths[f[1]][std::stoi(f[2])] = std::stod(f[3]);
  }
  return b;
}

// The "kind format value" text used in failure messages; the Legenda and Colonne checks compare
// against it directly, as in "s @ 7".
std::string show(const Cell* c) {
  return c == nullptr ? std::string("(nessuna cella)") : c->kind + " " + c->format + " " + c->value;
}

// What the cell of a field must be, worked out here from the text independently of the
// program's own conversion: "" when it matches, otherwise what is wrong.
std::string mismatch(std::string field, CellType type, const Cell* c) {
  // The workbook's texts have no padding blanks on the right.
  while (!field.empty() && field.back() == ' ') field.pop_back();
  // Once blanks are trimmed from the right, an empty field must have no cell at all and a
  // non-empty field must have one.
  if (field.empty()) return c == nullptr ? "" : "cella per un campo vuoto: " + show(c);
  if (c == nullptr) return "nessuna cella per '" + field + "'";
  // The text file is in cp1252 and the reader reports UTF-8, so text is converted before any text
  // comparison.
  const std::string text = cp1252_to_utf8(field);
  // The fallback for several types: the cell must be a text cell whose value equals the converted
  // field.
  auto as_text = [&]() -> std::string {
    if (c->kind != "s" || c->value != text) return "atteso il testo '" + text + "': " + show(c);
    return "";
  };
  // Slices the raw field; used only for date and month fields, whose characters are digits and
  // separators.
  auto digits = [&](std::size_t from, std::size_t n) { return field.substr(from, n); };
  switch (type) {
    case CellType::kText:
      return as_text();
    case CellType::kCode:
      if (c->format != "@") return "un codice vuole il formato testo: " + show(c);
      return as_text();
    case CellType::kDate: {
      std::string iso;
      // An 8-character date is DDMMYYYY ("01032006" gives "2006-03-01"). A 10-character date is
      // DD/MM/YYYY, with the separators at 2 and 5 skipped ("12/12/2025" gives "2025-12-12"). Any
      // other length leaves iso empty, so the check below fails.
      if (field.size() == 8) iso = digits(4, 4) + "-" + digits(2, 2) + "-" + digits(0, 2);
      if (field.size() == 10) iso = digits(6, 4) + "-" + digits(3, 2) + "-" + digits(0, 2);
      if (c->kind != "d" || c->value != iso || c->format != "dd/mm/yyyy")
        return "attesa la data " + iso + ": " + show(c);
      return "";
    }
    case CellType::kMonth: {
      // A month field MM/YYYY becomes the first day of that month: "11/2026" gives "2026-11-01".
      const std::string iso = digits(3, 4) + "-" + digits(0, 2) + "-01";
      if (c->kind != "d" || c->value != iso || c->format != "mm/yyyy")
        return "atteso il mese " + iso + ": " + show(c);
      return "";
    }
    case CellType::kDuration:
    case CellType::kDurationOrText: {
      // "HH:MM" becomes minutes, the unit the reader reports: "08:00" is 8*60+0 = 480, matched
      // against "480.0" within 1e-6.
      const std::size_t colon = field.find(':');
      // Without a colon, a plain duration fails outright. The kDurationOrText column compares the
      // field as text instead, which is how a status letter such as "F" passes.
      if (colon == std::string::npos) return type == CellType::kDuration ? "non HH:MM" : as_text();
      const double minutes =
          std::stod(field.substr(0, colon)) * 60 + std::stod(field.substr(colon + 1));
      if (c->kind != "t" || std::fabs(std::stod(c->value) - minutes) > 1e-6 ||
          c->format != "[h]:mm")
        return "attesa la durata " + field + ": " + show(c);
      return "";
    }
    case CellType::kInteger:
    case CellType::kAmount2:
    case CellType::kAmount4:
    case CellType::kAmount5:
    case CellType::kNumber: {
      // A decimal comma becomes a point, so a comma file and a --decimal-point file are checked
      // the same way.
      std::string point = field;
      std::replace(point.begin(), point.end(), ',', '.');
      // Any character besides sign, digits and point sends the field to the text comparison.
      // "0,00+0,00" becomes "0.00+0.00", whose '+' does that, so the expression stays text.
      if (point.find_first_not_of("-0123456789.") != std::string::npos) return as_text();
      // formats and types are parallel arrays: the index of the field's type picks its expected
      // number format, e.g. kAmount4 gives "#,##0.0000".
      const char* formats[] = {"0", "#,##0.00", "#,##0.0000", "#,##0.00000", "General"};
      const CellType types[] = {CellType::kInteger, CellType::kAmount2, CellType::kAmount4,
                                CellType::kAmount5, CellType::kNumber};
      // Only these five cases reach this point, so the index is always between 0 and 4.
      const auto i = static_cast<std::size_t>(std::find(std::begin(types), std::end(types), type) -
                                              std::begin(types));
      if (c->kind != "n" || c->format != formats[i]) return "atteso un numero: " + show(c);
      // The value written back with the decimals the text file shows gives its text.
      const std::size_t dot = point.find('.');
      // The number of decimals comes from the text: "10,50000" gives 5. An integer always gives 0.
      const int decimals = dot == std::string::npos || type == CellType::kInteger
                               ? 0
                               : static_cast<int>(point.size() - dot - 1);
      // A whole number may show decimals of zeros in the text file.
      if (type == CellType::kInteger && dot != std::string::npos) {
        // A whole number like "168,00" keeps only "168" for comparison. "168,50" has a non-zero
        // decimal, so it goes to the text comparison, which a number cell then fails.
        if (point.find_first_not_of('0', dot + 1) != std::string::npos) return as_text();
        point.erase(dot);
      }
      char again[64];
      // The cell's number is printed back with the text's decimals: 528.2 with field "528,20000"
      // prints "528.20000", equal to point. Rounding in the writer would show up as a different
      // string.
      std::snprintf(again, sizeof again, "%.*f", decimals, std::stod(c->value));
      std::string back = again;
      // A small negative value prints as "-0" or "-0.00". The sign is dropped unless the text
      // itself starts with '-', so a text "0,00" still matches.
      if (back == "-0" || back.rfind("-0.", 0) == 0)
        if (point[0] != '-') back.erase(0, 1);
      if (back != point) return "atteso " + field + ": " + show(c);
      return "";
    }
    case CellType::kEmpty:
      break;
  }
  // Reached for kEmpty when the field is not empty and a cell exists: the map says the column
  // holds nothing, yet it holds a value.
  return "colonna vuota con un valore";
}

// Every cell of every employee row against its field of the text file, by the map.
void expect_rows_match(const fs::path& txt, const Book& book, bool summary) {
  // The summary map and the individual map lay out different columns, so the caller says which one
  // the file follows.
  const ColumnMap& map = column_map(summary);
  const auto lines = lines_of(read_file(txt));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(book.rows("Cedolini"), static_cast<int>(lines.size()));
  for (std::size_t r = 1; r < lines.size(); ++r) {
    const auto fields = test::columns_of(lines[r]);
    // Each body line past the 300th adds six fields to the text row. A count of 302 gives a shift
    // of 12, and every field after the body moves right by that much.
    const long count = std::stol(fields[static_cast<std::size_t>(map.count_position - 1)]);
    const long shift = 6 * std::max(0L, count - 300);
    // row_fields is the width of a row with at most 300 body lines.
    ASSERT_EQ(static_cast<long>(fields.size()), map.row_fields + shift) << "row " << r;
    int checked = 0;
    for (const ColumnEntry& e : map.columns) {
      const bool after_body = e.section == RowSection::kTail || e.section == RowSection::kDay ||
                              e.section == RowSection::kLegend;
      const std::string& whole =
          fields[static_cast<std::size_t>(e.position - 1 + (after_body ? shift : 0))];
      // A negative workbook column marks a text field with no place in the workbook; it must be
      // blank in the text file.
      if (e.workbook_column < 0) {
        EXPECT_EQ(Trim(whole), "") << "row " << r << ", position " << e.position;
        continue;
      }
      std::string field = whole;
      // One text field can feed two workbook columns, split at its first blank: kFirst takes the
      // part before it, the other takes the rest. "AB CD" gives "AB" and "CD"; "AB" gives "AB" and
      // "".
      if (e.part != ColumnPart::kWhole) {
        const std::size_t blank = whole.find(' ');
        field = e.part == ColumnPart::kFirst ? whole.substr(0, blank)
                : blank == std::string::npos ? std::string()
                                             : whole.substr(blank + 1);
      }
      const std::string wrong = mismatch(
          field, e.type, book.at("Cedolini", static_cast<int>(r) + 1, e.workbook_column + 1));
      EXPECT_EQ(wrong, "") << "row " << r << ", column " << e.workbook_title;
      // Only non-empty fields count. A row whose fields are almost all empty would pass every
      // mismatch trivially, so it fails the check below.
      checked += field.empty() ? 0 : 1;
    }
    EXPECT_GT(checked, 20) << "row " << r;
  }
}

// A cell as a test writes it by hand; numbers compared as numbers.
void expect_cell(const Cell& cell, const std::string& kind, const std::string& format,
                 const std::string& value) {
  EXPECT_EQ(cell.kind, kind);
  EXPECT_EQ(cell.format, format);
  // Numbers are compared as doubles, so a hand-written "168" matches the reader's "168.0".
  if (kind == "n") {
    EXPECT_DOUBLE_EQ(std::stod(cell.value), std::stod(value));
  } else {
    EXPECT_EQ(cell.value, value);
  }
}

// Columns by their letters, with the title over them and the cell of `row`, as written
// by hand in a test. A kind of "" is a column without a cell in that row.
struct Placed {
  const char* letters;
  const char* title;
  const char* kind;
  const char* format;
  const char* value;
};

void expect_placed(const Book& b, int row, const std::vector<Placed>& placed) {
  for (const auto& p : placed) {
    SCOPED_TRACE(p.letters);
    int col = 0;
    // Letters are read as base 26 with A = 1: "A" is 1, "AA" is 27, and "BRU" is (2*26+18)*26+21 =
    // 1841.
    for (const char* l = p.letters; *l != 0; ++l) col = col * 26 + (*l - 'A' + 1);
    const Cell* title = b.at("Cedolini", 1, col);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->value, p.title);
    const Cell* cell = b.at("Cedolini", row, col);
    // An empty kind means the cell must be absent; if it is not, show prints what is there.
    if (*p.kind == 0) {
      EXPECT_EQ(cell, nullptr) << show(cell);
      continue;
    }
    ASSERT_NE(cell, nullptr);
    expect_cell(*cell, p.kind, p.format, p.value);
  }
}

class WorkbookTest : public test::DemoExportTest {
 protected:
  // Reads every file directly inside out_dir, without recursing, as name to bytes, so tests can
  // compare whole runs.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(out_dir()))
      out[e.path().filename().string()] = read_file(e.path());
    return out;
  }
};

// The format decides which files appear; the text files stay the same bytes.
TEST_P(WorkbookTest, TextFilesAreTheSameBytesWhateverTheFormat) {
  // For each kind, three runs into a cleared directory: the default format, both, then xlsx.
  for (const char* kind : {"individuale", "ditta"}) {
    SCOPED_TRACE(kind);
    fs::remove_all(out_dir());
    ASSERT_EQ(run({"--kind", kind}).status, 0);
    const auto text_only = files();
    // The default run writes three files. Below, each gets an .xlsx companion with the same stem.
    ASSERT_EQ(text_only.size(), 3u);

    fs::remove_all(out_dir());
    const auto both = run({"--kind", kind, "--format", "both"});
    ASSERT_EQ(both.status, 0) << both.err;
    auto with_books = files();
    for (const auto& [name, bytes] : text_only) {
      // Each text file must be byte for byte what the default run wrote.
      EXPECT_EQ(with_books[name], bytes) << name;
      const std::string book = fs::path(name).replace_extension(".xlsx").string();
      ASSERT_EQ(with_books.count(book), 1u) << book;
      // An .xlsx is a zip archive, and zip local headers begin with "PK".
      EXPECT_EQ(with_books[book].substr(0, 2), "PK");  // a zip container
      // The report names both, with the rows of the file.
      EXPECT_NE(both.out.find("  file " + (out_dir() / book).string() + ": "), std::string::npos)
          << both.out;
    }
    // Three text files plus three workbooks.
    EXPECT_EQ(with_books.size(), 6u);

    fs::remove_all(out_dir());
    ASSERT_EQ(run({"--kind", kind, "--format", "xlsx"}).status, 0);
    for (const auto& [name, bytes] : files())
      EXPECT_EQ(fs::path(name).extension(), ".xlsx") << name;
    // The xlsx-only run writes the same three names as workbooks and no text files.
    EXPECT_EQ(files().size(), 3u);
  }
}

// A run in one format beside the other format's files of an earlier run: each of those
// is named in a warning, in the text report and in the JSON report's
// "stale_companions", and stays as it was; a run in both formats leaves none.
TEST_P(WorkbookTest, AnEarlierRunsFileInTheOtherFormatIsNamedAndKept) {
  // First format, second format, and the extension the first run leaves behind. "both" then "txt"
  // leaves .xlsx, "txt" then "xlsx" leaves .TXT, and "xlsx" then "both" rewrites every file,
  // leaving none.
  const struct {
    const char* first;
    const char* second;
    const char* stale;  // the extension of the files left over, "" for none
  } cases[] = {{"both", "txt", ".xlsx"}, {"txt", "xlsx", ".TXT"}, {"xlsx", "both", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    fs::remove_all(out_dir());
    ASSERT_EQ(run({"--format", c.first}).status, 0);
    const auto before = files();
    const fs::path report = root / "report.json";
    const auto r = run({"--format", c.second, "--report", report.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string json = read_file(report);
    std::size_t stale = 0;
    for (const auto& [name, bytes] : before) {
      // Only files with the leftover extension are checked; the rest were rewritten by the second
      // run.
      if (fs::path(name).extension() != c.stale) continue;
      ++stale;
      EXPECT_EQ(read_file(out_dir() / name), bytes) << name;  // never touched
      // The companion the second run just wrote: the same stem with the other extension.
      const std::string other =
          fs::path(name)
              .replace_extension(std::string(c.stale) == ".xlsx" ? ".TXT" : ".xlsx")
              .string();
      const std::string warning = "Il file " + name +
                                  " resta da un'esecuzione precedente e non corrisponde a " +
                                  other + ", appena scritto: non viene cancellato.";
      // The warning must appear in three places: on stderr with the program's prefix, as an
      // "avviso" line of the text report, and as an object in the JSON report.
      EXPECT_NE(r.err.find("Verdemar: " + warning), std::string::npos) << r.err;
      EXPECT_NE(r.out.find("\n  avviso: " + warning + "\n"), std::string::npos) << r.out;
      EXPECT_NE(json.find("{\"name\": \"" + name + "\", \"written\": \"" + other + "\"}"),
                std::string::npos)
          << json;
    }
    // Three leftovers whenever an extension is expected, one per file each run writes.
    EXPECT_EQ(stale, *c.stale ? 3u : 0u);
    // With no leftovers, the JSON list is empty and the text report has no warning at all.
    if (stale == 0) {
      EXPECT_NE(json.find("\"stale_companions\": [],"), std::string::npos) << json;
      EXPECT_EQ(r.out.find("avviso:"), std::string::npos) << r.out;
    }
  }
}

// Employee 1 of the demo (see export_test.cpp) as a spreadsheet shows it: one check per
// kind of column, then every cell of every row against the text file.
TEST_P(WorkbookTest, EveryKindOfColumnKeepsItsTypeAndValue) {
  ASSERT_EQ(run({"--format", "both"}).status, 0);
  const Book b = read_book(out_dir() / "CEDO001112026.xlsx");
  // Three sheets, in this order: the rows, the legend of justification codes, and the column map.
  EXPECT_EQ(b.sheets, (std::vector<std::string>{"Cedolini", "Legenda", "Colonne"}));
  EXPECT_EQ(b.freeze.at("Cedolini"), "A2");
  const int columns = column_map(false).workbook_columns;
  // column_letters takes a 0-based index, hence columns - 1 for the last column.
  EXPECT_EQ(b.filter.at("Cedolini"), "A1:" + column_letters(columns - 1) + "15");

  struct Case {
    const char* title;
    const char* kind;
    const char* format;
    const char* value;
  } cases[] = {
      {"MATR.DIP.", "s", "@", "0001"},                    // leading zeros kept
      {"CODICE FISCALE DITTA", "s", "@", "01234560157"},  // not a number
      {"CODICE FISCALE DIPENDENTE", "s", "@", "ROSXYZ80A01F205B"},
      {"DITTA SOTTOD. COD.DIP.", "s", "@", "001 002 0001"},
      {"RAGIONE SOCIALE", "s", "General", "OFFICINE MECCANICHE BRAMBILLA"},
      {"DATA ASSUNZIONE", "d", "dd/mm/yyyy", "2006-03-01"},    // DDMMYYYY
      {"PERIODO", "d", "mm/yyyy", "2026-11-01"},               // MM/YYYY
      {"DATA ELABORAZIONE", "d", "dd/mm/yyyy", "2025-12-12"},  // DD/MM/YYYY
      {"MINIMO TABELLARE", "n", "#,##0.0000", "1651.12"},
      {"CONTINGENZA", "n", "#,##0.00000", "528.2"},
      {"NUMERO VOCI", "n", "0", "21"},
      {"VOCE 2", "s", "General", "001 PAGA BASE"},
      {"QUANTITA 2", "n", "#,##0.00", "168.0"},
      {"BASE 2", "n", "#,##0.00000", "10.5"},
      {"COMPETENZE 2", "n", "#,##0.00", "1764.0"},
      {"BASE 12", "n", "#,##0.00000", "0.0919"},
      {"TRATTENUTE 12", "n", "#,##0.00", "193.08"},
      {"VOCE 17", "s", "General", "*** TFR.NETTO MESE"},
      {"FERIE QUOTA MENSILE", "n", "#,##0.00", "2.17"},
      {"ACCANTON. TFR", "n", "#,##0.00", "2110.5"},
      {"NETTO", "n", "#,##0.00", "1535.27"},
      {"ARROT.MESE", "s", "General", "0,00+0,00"},  // an expression, kept whole
      {"CONG. IMPONIBILE FISCALE", "n", "#,##0.00", "0"},
      {"ALTRO IMPONIBILE FISCALE", "n", "#,##0.00", "0"},
      {"NETTO MIGLIAIA", "n", "0", "1"},
      {"GG TIMBRATURA 1", "s", "General", "01 Do"},
      {"ORE PRESENZA 1", "s", "General", "F"},     // a holiday: the status letter
      {"ORE PRESENZA 2", "t", "[h]:mm", "480.0"},  // 08:00
      {"COD.GIUS1 16", "s", "@", "12"},
      {"ORE GIUS1 16", "t", "[h]:mm", "480.0"},
      {"TOT.ORE LAV. 20", "t", "[h]:mm", "120.0"},
  };
  // Each case is found by its row-1 title and checked in row 2, employee 1's row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_NE(b.column(c.title), 0);
    const Cell* cell = b.titled(c.title, 2);
    ASSERT_NE(cell, nullptr);
    expect_cell(*cell, c.kind, c.format, c.value);
  }
  // Neighbouring columns by their letters, titles and cells written here by hand from
  // the demo's employee 1: a title, type or place moved in the column map shows, though
  // the writer follows the map.
  expect_placed(b, 2,
                {
                    {"A", "MATR.DIP.", "s", "@", "0001"},
                    {"B", "RAGIONE SOCIALE", "s", "General", "OFFICINE MECCANICHE BRAMBILLA"},
                    {"C", "CODICE FISCALE DITTA", "s", "@", "01234560157"},
                    {"D", "INDIRIZZO DITTA", "s", "General", "VIA DELL'INDUSTRIA 12"},
                    {"E", "COMUNE DITTA", "s", "General", "SESTO SAN GIOVANNI"},
                    {"F", "POSIZIONE INAIL V.TARIF.", "s", "@", "12345678/90  0722"},
                    {"G", "DITTA SOTTOD. COD.DIP.", "s", "@", "001 002 0001"},
                    {"H", "COGNOME E NOME", "s", "General", "ROSSI MARIO"},  // no padding
                    {"I", "CODICE FISCALE DIPENDENTE", "s", "@", "ROSXYZ80A01F205B"},
                    {"P", "DATA ASSUNZIONE", "d", "dd/mm/yyyy", "2006-03-01"},
                    {"Q", "DATA CESSAZIONE", "", "", ""},
                    {"R", "DATA DI NASCITA", "d", "dd/mm/yyyy", "1963-01-01"},
                    {"S", "COMUNE DI NASCITA", "s", "General", "MILANO"},
                    {"T", "PERIODO", "d", "mm/yyyy", "2026-11-01"},
                    {"U", "DATA ELABORAZIONE", "d", "dd/mm/yyyy", "2025-12-12"},
                    {"V", "DATA SCATTI", "", "", ""},
                    {"W", "N.SC.MAT.", "", "", ""},
                    {"Z", "PAGA ORARIA", "n", "#,##0.00000", "0"},
                    {"AA", "MINIMO TABELLARE", "n", "#,##0.0000", "1651.12"},
                    {"AB", "CONTINGENZA", "n", "#,##0.00000", "528.2"},
                    {"AC", "SCATTI", "n", "#,##0.00000", "0"},
                    {"AN", "TOTALE", "n", "#,##0.00000", "2179.32"},
                    {"AO", "NUMERO VOCI", "n", "0", "21"},
                    {"AP", "VOCE 1", "s", "General", "Qualifica:IMPIEGATO 3 LIVELLO"},
                    {"AU", "TRATTENUTE 1", "", "", ""},
                    {"AV", "VOCE 2", "s", "General", "001 PAGA BASE"},
                    {"AW", "IMPORTO 2", "", "", ""},
                    {"AX", "QUANTITA 2", "n", "#,##0.00", "168"},
                    {"AY", "BASE 2", "n", "#,##0.00000", "10.5"},
                    {"AZ", "COMPETENZE 2", "n", "#,##0.00", "1764"},
                    {"BB", "VOCE 3", "s", "General", "002 CONTINGENZA"},
                    {"BE", "BASE 3", "n", "#,##0.00000", "3.1"},
                    {"BF", "COMPETENZE 3", "n", "#,##0.00", "520.8"},
                    {"BRU", "TRATTENUTE 300", "", "", ""},
                    {"BRV", "FERIE QUOTA MENSILE", "n", "#,##0.00", "2.17"},
                    {"BRW", "RID.OR. QUOTA MENSILE", "n", "#,##0.00", "1.5"},
                    {"BRX", "FERIE QUOTA MATURATA", "n", "#,##0.00", "0"},
                    {"BSB", "A.N.F.", "n", "#,##0.00", "0"},
                    {"BSC", "ACCANTON. TFR", "n", "#,##0.00", "2110.5"},
                    {"BSD", "IMPONIBILE TFR", "n", "#,##0.00", "2010"},
                    {"BSE", "IMP.INAIL", "n", "#,##0.00", "0"},
                    {"BSK", "GG MINIM.", "n", "0", "0"},
                    {"BSL", "SETT.INPS", "n", "General", "0"},
                    {"BSM", "IMPONIBILE FAP", "n", "#,##0.00", "2101"},
                    {"BSN", "RIT. FAP", "n", "#,##0.00", "0"},
                    {"BTE", "ALTRO IMPONIBILE FISCALE", "n", "#,##0.00", "0"},
                    {"BTF", "CONG. RIDUZIONI", "n", "General", "0"},
                    {"BTP", "TOT.COMPETENZE", "n", "#,##0.00", "0"},
                    {"BTQ", "ARROT.MESE", "s", "General", "0,00+0,00"},
                    {"BTR", "NETTO", "n", "#,##0.00", "1535.27"},
                    {"BTS", "STUDIO", "s", "General", "STUDIO PAGHE ROSSI & BIANCHI"},
                    {"BTT", "DETRAZIONE LAV.DIP.", "n", "#,##0.00", "0"},
                    {"BTY", "DETR.ASC.", "n", "#,##0.00", "0"},
                    {"BTZ", "NETTO MIGLIAIA", "n", "0", "1"},
                    {"BUA", "NETTO CENTINAIA", "n", "0", "5"},
                    {"BUB", "NETTO DECINE", "n", "0", "3"},
                    {"BUC", "NETTO UNITA", "n", "0", "5"},
                    {"BUD", "NETTO CIFRA 5 (SEMPRE 0)", "n", "0", "0"},
                    {"BUF", "GG TIMBRATURA 1", "s", "General", "01 Do"},
                    {"BUG", "ORE PRESENZA 1", "s", "General", "F"},
                    {"BUH", "COD.GIUS1 1", "", "", ""},
                });

  // Titles over every column: the body lines and the days numbered.
  for (const char* title : {"VOCE 1", "TRATTENUTE 300", "GG TIMBRATURA 31", "TOT.ORE LAV. 31",
                            "DETTAGLIO ASS./PRES.", "IMPONIBILE TFR"})
    EXPECT_NE(b.column(title), 0) << title;
  // Every column up to the map's count has a title, not only the named ones above.
  for (int col = 1; col <= columns; ++col)
    EXPECT_NE(b.at("Cedolini", 1, col), nullptr) << "no title in column " << col;

  // The justifications met, codes as text.
  ASSERT_NE(b.at("Legenda", 2, 1), nullptr);
  // A title row comes first. Codes below it are text ("@") so that "7" and "12" stay codes.
  EXPECT_EQ(show(b.at("Legenda", 1, 1)), "s General CODICE");
  EXPECT_EQ(show(b.at("Legenda", 2, 1)), "s @ 7");
  EXPECT_EQ(show(b.at("Legenda", 2, 2)), "s General Permesso retribuito");
  EXPECT_EQ(show(b.at("Legenda", 3, 1)), "s @ 12");
  EXPECT_EQ(show(b.at("Legenda", 3, 2)), "s General Malattia");
  // The map of this file, its titles included.
  EXPECT_EQ(show(b.at("Colonne", 2, 1)), "s General A");
  // Each Colonne row is one map line: the column letters, its title, and in column 6 its type in
  // words.
  EXPECT_EQ(show(b.at("Colonne", 2, 2)), "s General MATR.DIP.");
  EXPECT_EQ(show(b.at("Colonne", 2, 6)), "s General codice (testo)");

  // Last of all, every cell of every row against the text file.
  expect_rows_match(out_dir() / "CEDO001112026.TXT", b, false);
}

TEST_P(WorkbookTest, SummaryAndDecimalPointRowsMatchTheirTextFile) {
  // Two summaries and an individual file written with decimal points and presence marks, each
  // checked against its own text file.
  const struct {
    std::vector<std::string> args;
    const char* file;
    bool summary;
  } cases[] = {
      {{"--kind", "ditta"}, "RIEPD001112026", true},
      {{"--kind", "reparto"}, "RIEPR001112026_010", true},
      {{"--decimal-point", "--presence-marks"}, "CEDO002112026", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(out_dir());
    auto args = c.args;
    // "both" is added so that the text file and the workbook come from the same run.
    args.insert(args.end(), {"--format", "both"});
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path txt = out_dir() / (std::string(c.file) + ".TXT");
    ASSERT_TRUE(fs::exists(txt)) << r.out;
    const Book b = read_book(out_dir() / (std::string(c.file) + ".xlsx"));
    expect_rows_match(txt, b, c.summary);
    // Only the first case has "ditta" at index 1; the third case has "--presence-marks" there, so
    // it is skipped too.
    if (c.args[1] != std::string("ditta")) continue;
    // The company's summary (employee 1 alone) by hand, neighbours included.
    expect_placed(
        b, 2,
        {
            {"A", "MATR.DIP.", "", "", ""},
            {"B", "RAGIONE SOCIALE", "s", "General", "OFFICINE MECCANICHE BRAMBILLA"},
            {"F", "POSIZIONE INAIL V.TARIF.", "", "", ""},
            {"H", "QUALIFICA", "", "", ""},
            {"M", "COMUNE DI NASCITA", "", "", ""},
            {"N", "PERIODO", "d", "mm/yyyy", "2026-11-01"},
            {"O", "DATA ELABORAZIONE", "d", "dd/mm/yyyy", "2025-12-12"},
            {"P", "TIPO RIEPILOGO", "s", "General", "RIEPILOGO PER DITTA N.DIP.            1"},
            {"Q", "MINIMO TABELLARE", "n", "#,##0.0000", "0"},
            {"R", "CONTINGENZA", "n", "#,##0.00000", "0"},
            {"AD", "TOTALE", "n", "#,##0.00000", "0"},
            {"AE", "NUMERO VOCI", "n", "0", "20"},
            {"AF", "VOCE 1", "s", "General", "001 PAGA BASE"},
            {"AG", "IMPORTO 1", "", "", ""},
            {"AH", "QUANTITA 1", "n", "#,##0.00", "168"},
            {"AI", "BASE 1", "", "", ""},
            {"AJ", "COMPETENZE 1", "n", "#,##0.00", "1764"},
            {"AL", "VOCE 2", "s", "General", "002 CONTINGENZA"},
            {"AP", "COMPETENZE 2", "n", "#,##0.00", "520.8"},
            {"AR", "VOCE 3", "s", "General", "003 E.D.R."},
            {"AV", "COMPETENZE 3", "n", "#,##0.00", "10.33"},
            {"BRK", "TRATTENUTE 300", "", "", ""},
            {"BRL", "ACCANTON. TFR", "n", "#,##0.00", "2110.5"},
            {"BRM", "IMPONIBILE TFR", "n", "#,##0.00", "2010"},
            {"BRN", "IMP.INAIL", "n", "#,##0.00", "0"},
            {"BRP", "SOC. DITTA", "n", "#,##0.00", "2101"},
            {"BRQ", "GG INPS", "n", "0", "0"},
            {"BRS", "IMPONIBILE FAP", "n", "#,##0.00", "2101"},
            {"BRT", "RIT. FAP", "n", "#,##0.00", "0"},
            {"BSL", "CONG. RIDUZIONI", "n", "General", "0"},
            {"BSV", "ARROT.MESE", "s", "General", "0,00+0,00"},
            {"BSW", "NETTO", "n", "#,##0.00", "1535.27"},
            {"BSX", "STUDIO", "s", "General", "STUDIO PAGHE ROSSI & BIANCHI"},
        });
  }
}

// What a clerk meets on opening the workbooks: titles that are each a column's own
// (no numbered copies), widths fitted to title and values within their bounds, and in a
// summary the group's total, its last row, in bold, with the legend saying why.
TEST_P(WorkbookTest, TitlesWidthsAndTheSummarysTotalAsAClerkSeesThem) {
  for (const char* kind : {"individuale", "ditta"}) {
    SCOPED_TRACE(kind);
    fs::remove_all(out_dir());
    ASSERT_EQ(run({"--kind", kind, "--format", "xlsx"}).status, 0);
    // Any kind but "individuale" is a summary here, so "ditta" reads the RIEPD file.
    const bool summary = kind != std::string("individuale");
    const fs::path file = out_dir() / (summary ? "RIEPD001112026.xlsx" : "CEDO001112026.xlsx");
    const Book b = read_book(file);
    const int columns = column_map(summary).workbook_columns;
    std::set<std::string> titles;
    for (int col = 1; col <= columns; ++col) {
      const Cell* t = b.at("Cedolini", 1, col);
      ASSERT_NE(t, nullptr) << col;
      // insert reports false for a title already seen, which catches a duplicate.
      EXPECT_TRUE(titles.insert(t->value).second) << "twice: " << t->value;
      EXPECT_EQ(t->value.find(" (2)"), std::string::npos) << t->value;
      // Fitted, within 8 and 40 characters (the file adds the cell's margin).
      ASSERT_EQ(b.widths.at("Cedolini").count(col), 1u) << t->value;
      const double width = b.widths.at("Cedolini").at(col);
      EXPECT_GE(width, 8.0) << t->value;
      EXPECT_LE(width, 41.0) << t->value;
      // The width must be at least the title's length in bytes, so the title shows whole.
      EXPECT_GE(width, static_cast<double>(t->value.size())) << t->value;
    }
    // The first pair's label is "FAP": the pair without a label says what it holds.
    EXPECT_NE(b.column("IMPONIBILE FAP"), 0);
    EXPECT_NE(b.column("IMPONIBILE ALTRO FAP"), 0);
    // The company's name, 29 characters, shows whole; the legend's long text is bounded.
    EXPECT_GE(b.widths.at("Cedolini").at(b.column("RAGIONE SOCIALE")), 31.0);
    const int rows = b.rows("Cedolini");
    if (!summary) {
      EXPECT_LE(b.widths.at("Cedolini").at(b.column("DETTAGLIO ASS./PRES.")), 41.0);
      // bold.count guards against bold.at throwing when the reader reported no bold cell at all.
      EXPECT_EQ(b.bold.count("Cedolini") != 0 ? b.bold.at("Cedolini").size() : 0u,
                static_cast<std::size_t>(columns));  // the titles only
      continue;
    }
    ASSERT_GE(rows, 3);  // two employees of company 1: a running total, then the total
    int bold_total = 0;
    // A summary has bold on exactly two rows, the titles and the last row, which holds the group's
    // total; every row in between is plain.
    for (const auto& [rc, c] : b.cells.at("Cedolini")) {
      const bool bold = b.bold.at("Cedolini").count(rc) != 0;
      if (rc.first == 1 || rc.first == rows) {
        EXPECT_TRUE(bold) << rc.first << "," << rc.second;
        bold_total += rc.first == rows ? 1 : 0;
      } else {
        EXPECT_FALSE(bold) << rc.first << "," << rc.second;
      }
    }
    // More than twenty bold cells in the total row, so the whole row is bold and not a stray cell.
    EXPECT_GT(bold_total, 20);
    // The total keeps its number format.
    expect_cell(*b.titled("NETTO", rows), "n", "#,##0.00", b.titled("NETTO", rows)->value);
    bool said = false;
    // The phrase may sit in any cell of Legenda.
    for (const auto& [rc, c] : b.cells.at("Legenda"))
      said = said || c.value.find("totale progressivo del suo gruppo") != std::string::npos;
    EXPECT_TRUE(said) << "the legend says what a summary row holds";
  }
}

// Values that can mean one thing only are taken as that: the kind and the format in any
// case, a month of one digit.
TEST_P(WorkbookTest, LenientValuesAreTakenAsTheirOneReading) {
  // Mixed-case kind and format, and a month written with one digit.
  const auto r = run({"--kind", "Ditta", "--format", "XLSX", "--attendance", "9/2026"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The report echoes the month zero-padded and the kind in lower case.
  EXPECT_NE(r.out.find("presenze 09/2026, tipo ditta\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(out_dir() / "RIEPD001112026.xlsx"));
  // The xlsx format alone writes no text file.
  EXPECT_FALSE(fs::exists(out_dir() / "RIEPD001112026.TXT"));
  const auto columns = test::run_cli({"columns", "--kind", "REPARTO"});
  EXPECT_EQ(columns.status, 0);
  // The columns command accepts the kind in upper case as well and prints the summary map.
  EXPECT_NE(columns.out.find("\nP;TIPO RIEPILOGO;"), std::string::npos);
}

// The map agrees with the title line the program writes: every column that has a title
// there has the map's title at the map's place.
TEST_P(WorkbookTest, MapTitlesAreThoseOfTheTitleLine) {
  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "summary" : "individual");
    fs::remove_all(out_dir());
    ASSERT_EQ(run({"--kind", summary ? "ditta" : "individuale"}).status, 0);
    const auto titles = test::columns_of(
        lines_of(read_file(out_dir() / (summary ? "RIEPD001112026.TXT" : "CEDO001112026.TXT")))[0]);
    for (const ColumnEntry& e : column_map(summary).columns) {
      // A title_position of 0 means the column has no title in the text file's title line.
      if (e.title_position == 0) continue;
      ASSERT_LE(e.title_position, static_cast<int>(titles.size()));
      const std::string& shown = titles[static_cast<std::size_t>(e.title_position - 1)];
      if (e.title_from_data || e.title_holds_value) {
        // A title built from data, or one that carries a value, only has to start with the map's
        // title; rfind(x, 0) == 0 is a prefix test.
        EXPECT_EQ(shown.rfind(e.txt_title, 0), 0u) << e.title_position << " " << shown;
      } else {
        EXPECT_EQ(shown, e.txt_title) << e.title_position;
      }
    }
  }
}

// Every WorkbookTest runs once per database kind, named Access or SQLite.
INSTANTIATE_TEST_SUITE_P(BothDatabases, WorkbookTest,
                         ::testing::Values(DbKind::Jet, DbKind::Sqlite), [](const auto& p) {
                           return p.param == DbKind::Jet ? "Access" : "SQLite";
                         });

// A summary row of more than 300 body lines: its tail in the tail columns, its lines
// past the 300th after the legend.
class LongSummaryWorkbookTest : public ::testing::TestWithParam<DbKind> {};

TEST_P(LongSummaryWorkbookTest, LinesPast300FollowTheLegend) {
  // Builds its own installation in a temporary directory, set up for a summary with more than 300
  // body lines.
  test::TempDir root("mbc-book-long");
  test::Installation inst(root.path());
  test::write_demo_installation(inst, test::long_summary_spec(GetParam()));
  auto env = inst.environment();
  env["SOURCE_DATE_EPOCH"] = "1774440000";  // 25/03/2026 at noon: a day that is no month
  const auto r = test::run_cli({"export", "--yes", "--kind", "ditta", "--format", "both"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path dir = inst.programs() / "DATACEDO";
  const auto lines = lines_of(read_file(dir / "RIEPD001112026.TXT"));
  // The last line's 41st field is read as its body-line count, and it must pass 300 for the long
  // layout to be exercised.
  const long longest = std::stol(test::columns_of(lines.back())[40]);
  ASSERT_GT(longest, 300);
  const Book b = read_book(dir / "RIEPD001112026.xlsx");
  const int past = b.column("VOCE 301");
  ASSERT_NE(past, 0);
  EXPECT_GT(past, b.column("DETTAGLIO ASS./PRES.") - 1);
  // The columns run exactly to the longest row: its TRATTENUTE exists, and no VOCE follows it.
  EXPECT_NE(b.column("TRATTENUTE " + std::to_string(longest)), 0);
  EXPECT_EQ(b.column("VOCE " + std::to_string(longest + 1)), 0);
  // The last data line sits on the sheet row equal to the line count, since row 1 holds the
  // titles.
  const int last_row = static_cast<int>(lines.size());
  const Cell* voce = b.titled("VOCE " + std::to_string(longest), last_row);
  ASSERT_NE(voce, nullptr);
  EXPECT_EQ(voce->kind, "s");
  const Cell* processed = b.titled("DATA ELABORAZIONE", 2);
  ASSERT_NE(processed, nullptr);
  // The processing date comes from SOURCE_DATE_EPOCH, so it is the 25th and not the first day of a
  // month.
  expect_cell(*processed, "d", "dd/mm/yyyy", "2026-03-25");
  expect_rows_match(dir / "RIEPD001112026.TXT", b, true);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, LongSummaryWorkbookTest,
                         ::testing::Values(DbKind::Jet, DbKind::Sqlite), [](const auto& p) {
                           return p.param == DbKind::Jet ? "Access" : "SQLite";
                         });

TEST(ColumnMapCommand, PrintsOneLinePerColumnAndTheDocsAreCurrent) {
  const auto csv = test::run_cli({"columns"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // A prefix test on the output: the header line, then the first column's line.
  EXPECT_EQ(csv.out.rfind("COLONNA XLSX;TITOLO XLSX;POSIZIONE TXT;POSIZIONE TITOLO TXT;TITOLO "
                          "TXT;TIPO;ORIGINE\nA;MATR.DIP.;1;1;MATR.DIP.;codice (testo);",
                          0),
            0u)
      << csv.out.substr(0, 300);
  const auto count_lines = [](const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
  };
  // One line per map column plus the header.
  EXPECT_EQ(count_lines(csv.out), column_map(false).columns.size() + 1);
  const auto summary = test::run_cli({"columns", "--kind", "reparto"});
  EXPECT_EQ(count_lines(summary.out), column_map(true).columns.size() + 1);
  // Fields: letters, workbook title, text position, title position, text title, type in words.
  EXPECT_NE(summary.out.find("\nP;TIPO RIEPILOGO;23;23;TIPO RIEPILOGO;testo;"), std::string::npos);

  const auto md = test::run_cli({"columns", "--markdown"});
  ASSERT_EQ(md.status, 0);
  // The markdown output must equal the committed docs page byte for byte.
  EXPECT_EQ(md.out, read_file(fs::path(MBC_SOURCE_DIR) / "docs" / "columns.md"))
      << "docs/columns.md is out of date: run scripts/columns-doc.sh";
}

}  // namespace
}  // namespace mbc
