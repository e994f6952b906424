// dump-db on both kinds of file: the listing word for word, and rows that a CSV reader
// written here (RFC 4180, ';') reads back into the values the file holds.
#include "cli/dump_db.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "databases/db_fixtures.h"

namespace mbc::test {
namespace {

// Result of one in-process run of run_dump_db: its return status and everything written to the two
// streams.
struct DumpRun {
  int status;
  std::string out, err;
};

// Runs the command with string streams in place of stdout and stderr, so tests can compare both
// outputs word for word without starting a process.
DumpRun dump(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = run_dump_db(args, out, err);
  return {status, out.str(), err.str()};
}

// quoted is set when the field opened with a quote. The read-back test relies on it: an unquoted
// field equal to the null marker is NULL, while the same text quoted stays a value.
struct CsvField {
  std::string text;
  bool quoted = false;
};
using CsvRow = std::vector<CsvField>;

// An RFC 4180 reader with ';' as separator: quoted fields may hold ';', doubled quotes
// and line breaks; records end with CR LF.
std::vector<CsvRow> read_csv(const std::string& text) {
  std::vector<CsvRow> rows;
  CsvRow row;
  CsvField field;
  std::size_t i = 0;
  // A quote opens a quoted field only at a field's start, that is at the beginning, after ';' or
  // after CR LF. So in ab"c the quote is kept as ordinary text.
  bool at_field_start = true;
  while (i < text.size()) {
    const char c = text[i];
    if (at_field_start && c == '"') {
      field.quoted = true;
      ++i;
      // Inside quotes, a doubled quote adds one '"' and the scan goes on; a single quote closes
      // the field. For example, "a""b" reads as a"b. Reaching the end before the closing quote
      // throws.
      for (;; ++i) {
        if (i >= text.size()) throw std::runtime_error("unterminated quote");
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field.text += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        field.text += text[i];
      }
      at_field_start = false;
      continue;
    }
    // ';' always ends a field, even an empty one: a;;b gives three fields, the middle one empty
    // and unquoted.
    if (c == ';') {
      row.push_back(field);
      field = {};
      at_field_start = true;
      ++i;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field = {};
      at_field_start = true;
      i += 2;
    } else {
      // After a closing quote only ';' or CR LF may follow, so "a"b throws instead of reading as
      // ab.
      if (field.quoted) throw std::runtime_error("text after a closing quote");
      field.text += c;
      at_field_start = false;
      ++i;
    }
  }
  // Input whose last record lacks its CR LF throws. Empty input returns no rows.
  if (!row.empty() || !at_field_start) throw std::runtime_error("last record without CR LF");
  return rows;
}

// Parameterised on DbKind: each TEST_P runs once on a Jet file and once on an SQLite file.
class DumpDb : public ::testing::TestWithParam<DbKind> {
 protected:
  // The default name DB.MDB is used for both kinds of file.
  std::string write(const std::vector<FixtureTable>& tables, const char* name = "DB.MDB") {
    const auto file = (dir.path() / name).string();
    write_database(GetParam(), file, tables);
    return file;
  }
  ScratchDir dir;
};

TEST_P(DumpDb, ListsTablesWithRowCountsColumnTypesAndEveryIndex) {
  // Index 3 is FESTIVITA, the last of the four presence tables, as the error listing in
  // MissingTableListsTheTablesThatExist shows.
  const auto file = write({assorted_table(), presence_tables()[3]});
  const DumpRun r = dump({file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Only the column type names differ between the two kinds; table order, row counts and index
  // lines are the same.
  if (GetParam() == DbKind::Jet) {
    EXPECT_EQ(r.out,
              "VARIE: 5 righe\n"
              "  ID Long\n  T Text(60)\n  M Memo\n  D DateTime\n  B Binary(16)\n  X Double\n"
              "  indice CHIAVE (chiave primaria): ID\n"
              "  indice PER_TESTO: T\n"
              "  indice PER_DATA (univoco): D\n"
              "FESTIVITA: 3 righe\n"
              "  FEST_0 Text(4)\n  FEST_1 Text(50)\n"
              "  indice CHIAVE (chiave primaria): FEST_0\n");
  } else {
    EXPECT_EQ(r.out,
              "VARIE: 5 righe\n"
              "  ID INTEGER\n  T VARCHAR(60)\n  M LONGTEXT\n  D DATETIME\n  B BLOB\n  X DOUBLE\n"
              "  indice CHIAVE (chiave primaria): ID\n"
              "  indice PER_TESTO: T\n"
              "  indice PER_DATA (univoco): D\n"
              "FESTIVITA: 3 righe\n"
              "  FEST_0 VARCHAR(4)\n  FEST_1 VARCHAR(50)\n"
              "  indice CHIAVE (chiave primaria): FEST_0\n");
  }
}

// Every value comes back as the fixture wrote it: NULL apart from the empty text, the
// separator, quotes and line breaks inside values, binary bytes, text beyond
// Windows-1252, dates from the year 632 to 9999.
TEST_P(DumpDb, RowsReadBackWithACsvReader) {
  const FixtureTable t = assorted_table();
  const auto file = write({t});
  for (const std::string marker : {"", "\\N", "NULL"}) {
    SCOPED_TRACE("marker '" + marker + "'");
    std::vector<std::string> args{file, "varie"};
    // With the empty marker no --null option is passed at all. An unquoted empty field then counts
    // as NULL, so the dump has to quote the empty text to keep it apart.
    if (!marker.empty()) args.insert(args.begin(), "--null=" + marker);
    const DumpRun r = dump(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = read_csv(r.out);
    // One header row of column names, plus one row per fixture row.
    ASSERT_EQ(rows.size(), t.rows.size() + 1);
    for (std::size_t c = 0; c < t.columns.size(); ++c)
      EXPECT_EQ(rows[0][c].text, t.columns[c].name);
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      ASSERT_EQ(rows[i + 1].size(), t.columns.size());
      for (std::size_t c = 0; c < t.columns.size(); ++c) {
        const CsvField& f = rows[i + 1][c];
        // A cell is NULL only when it is unquoted and equals the marker, so any value that matches
        // the marker must come out quoted.
        const FixtureCell got = !f.quoted && f.text == marker ? FixtureCell() : FixtureCell(f.text);
        EXPECT_EQ(got, t.rows[i][c]) << "row " << i << " column " << t.columns[c].name;
      }
    }
  }
}

TEST_P(DumpDb, MissingTableListsTheTablesThatExist) {
  const auto file = write(presence_tables());
  const DumpRun r = dump({file, "NESSUNA"});
  // Failure leaves stdout empty. The message names the table and the file, then lists the tables
  // in the order the file holds them.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "dump-db: Impossibile trovare la tabella di input o la query (NESSUNA, " + file +
                       ")\ndump-db: tabelle del file: PRESENZE, GRUPPI, GIUSTIFICATIVI, "
                       "FESTIVITA\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, DumpDb, ::testing::Values(DbKind::Jet, DbKind::Sqlite),
                         [](const auto& p) { return std::string(kind_name(p.param)); });

TEST(DumpDbErrors, UsageAndFileErrorsInItalian) {
  const std::string usage = "Uso: mbcedoxls-cli dump-db [--null TESTO] FILE [TABELLA]\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Usage errors exit with 2 and repeat the usage line; the file errors below exit with 1.
  const Case cases[] = {
      {{}, "mbcedoxls-cli: dump-db vuole FILE e, se serve, TABELLA\n" + usage},
      {{"a", "b", "c"}, "mbcedoxls-cli: dump-db vuole FILE e, se serve, TABELLA\n" + usage},
      {{"--nul", "x", "a"}, "mbcedoxls-cli: opzione sconosciuta: --nul (forse --null?)\n" + usage},
      {{"a", "--null"}, "mbcedoxls-cli: --null vuole un valore (TESTO)\n" + usage},
  };
  for (const auto& c : cases) {
    const DumpRun r = dump(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
  }
  ScratchDir dir;
  const auto missing = (dir.path() / "NONE.MDB").string();
  DumpRun r = dump({missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "dump-db: Impossibile trovare il database (" + missing + ")\n");
  const auto foreign = (dir.path() / "TESTO.MDB").string();
  {
    // 8192 bytes of 'x' give a file that exists but is not an Access database.
    std::ofstream out(foreign, std::ios::binary);
    out << std::string(8192, 'x');
  }
  r = dump({foreign});
  EXPECT_EQ(r.status, 1);
  // The message is written in UTF-8, with è as its two bytes.
  EXPECT_EQ(r.err, "dump-db: Formato di database non riconosciuto (" + foreign +
                       ": non \xC3\xA8 un file Access)\n");
}

}  // namespace
}  // namespace mbc::test
