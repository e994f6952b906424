// Every table of every real Access file beside the project (../shared/samples/access and
// its corpus/) read by the program's reader and by two readers that share nothing with
// it: mdb-reader (JavaScript, pinned in tests/tools) and mdbtools' mdb-export. Row counts
// and values must agree, except the cases listed below, each explained in
// docs/databases.md. Without the files the test is skipped; without the oracles too,
// except in CI, where a missing tool is a failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "databases/database.h"
#include "databases/script_dump.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "support/process.h"

namespace mbc::test {
namespace {

namespace fs = std::filesystem;
using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

std::vector<fs::path> sample_files() {
  std::vector<fs::path> files;
  const fs::path root(MBC_SAMPLES_DIR);
  for (const fs::path& dir : {root, root / "corpus"})
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".mdb" || e.path().extension() == ".accdb")
        files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// mdb-export's CSV: a quoted field is text (its quotes doubled), an empty unquoted one NULL.
Rows parse_csv(const std::string& text, std::size_t columns) {
  Rows rows;
  std::vector<Cell> row;
  std::string field;
  bool quoted = false, in_quotes = false, header = true;
  auto end_field = [&] {
    row.push_back(quoted || !field.empty() ? Cell(field) : Cell());
    field.clear();
    quoted = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quotes) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        in_quotes = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      in_quotes = quoted = true;
    } else if (c == ',') {
      end_field();
    } else if (c == '\n') {
      end_field();
      if (!header) rows.push_back(row);
      header = false;
      row.clear();
    } else {
      field += c;
    }
  }
  for (auto& r : rows) r.resize(columns);
  return rows;
}

std::string from_hex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// A value in the one form the three readers are compared in, by the column's type;
// nullopt for columns that are not compared (multi-value and attachment columns, types
// the oracles do not know).
enum class Source { ours, script, export_tool };
std::optional<Cell> comparable(const std::string& type, const Cell& v, Source source) {
  if (type.starts_with("Type") || type == "DateTimeExtended") return std::nullopt;
  if (!v) return Cell();
  std::string s = *v;
  if (type == "Boolean") return Cell(s == "true" || s == "1" ? "1" : "0");
  char buf[64];
  if (type == "Single") {
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(std::strtof(s.c_str(), nullptr)));
    return Cell(buf);
  }
  if (type == "Double") {
    std::snprintf(buf, sizeof buf, "%.15g", std::strtod(s.c_str(), nullptr));
    return Cell(buf);
  }
  if (type == "GUID") {
    if (source == Source::export_tool) s = from_hex(s);
    std::string digits;
    for (const char c : s)
      if (std::isxdigit(static_cast<unsigned char>(c)))
        digits.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return Cell(digits);
  }
  return Cell(s);
}

struct Difference {
  std::string file;    // file name
  std::string table;   // table, or "*" for every table of the file
  std::string oracle;  // "mdb-reader", "mdb-export"
  std::string what;    // "righe", a column's name, or "file"
};

bool operator<(const Difference& a, const Difference& b) {
  return std::tie(a.file, a.table, a.oracle, a.what) < std::tie(b.file, b.table, b.oracle, b.what);
}

// The differences docs/databases.md explains ("Where the readers differ").
const std::set<Difference>& known_differences() {
  static const std::set<Difference> known = [] {
    std::set<Difference> k;
    // Calculated columns: the oracles show the stored wrapper, not the value.
    for (const char* oracle : {"mdb-reader", "mdb-export"})
      for (const char* c : {"LastFirst", "AllNames", "LastFirstLen", "IsRich", "BoolTest",
                            "SalaryTest", "MonthlySalary", "WeeklySalary", "DecimalTest",
                            "FloatTest", "BigNumTest", "Popularity"})
        k.insert({"calcFieldTestV2010.accdb", "Table1", oracle, c});
    // Dates before 30 December 1899 with a time of day: the engine stores the time as the
    // fraction's absolute value; mdb-reader takes it as signed, mdb-export shifts them.
    for (const char* oracle : {"mdb-reader", "mdb-export"}) {
      for (const char* t : {"Table6", "Table6_desc"})
        k.insert({"testIndexCodesV1997.mdb", t, oracle, "data"});
      for (const char* c : {"DateNormal", "DateNormalCalc"})
        k.insert({"extDateTestV2019.accdb", "Table1", oracle, c});
      // Jet 3 bytes undefined in Windows-1252 (0x81, 0x8D, 0x8F, 0x90, 0x9D): the
      // characters of the same number, as Windows converts them.
      for (const char* t : {"Table1", "Table1_desc", "Table14", "Table14_desc"})
        k.insert({"testIndexCodesV1997.mdb", t, oracle, "data"});
    }
    k.insert({"oldDatesV2007.accdb", "Table1", "mdb-export", "DateField"});
    // mdb-export: an empty binary value written as a NULL; characters outside the
    // Basic Multilingual Plane written as "?".
    for (const char* c : {"BinAsc", "BinDsc"})
      k.insert({"binIdxTestV2010.accdb", "Test", "mdb-export", c});
    k.insert({"testEmoticonsV2010.accdb", "data", "mdb-export", "data"});
    // mdb-reader refuses files with multi-value, attachment or unknown columns.
    for (const char* f : {"complexDataTestV2007.accdb", "complexDataTestV2010.accdb"}) {
      k.insert({f, "*", "mdb-reader", "file"});
      k.insert({f, "Table1", "mdb-reader", "righe"});
    }
    k.insert({"unsupportedFieldsTestV2007.accdb", "*", "mdb-reader", "file"});
    return k;
  }();
  return known;
}

TEST(CorpusOracles, EveryTableReadsAsBothOraclesReadIt) {
  if (!fs::is_directory(MBC_SAMPLES_DIR))
    GTEST_SKIP() << "the real Access files are not there: " << MBC_SAMPLES_DIR;
  const fs::path tools = fs::path(MBC_SOURCE_DIR) / "tests" / "tools";
  const auto node = program_on_path("node");
  const auto exporter = program_on_path("mdb-export");
  if (!node || !exporter || !fs::exists(tools / "node_modules" / "mdb-reader" / "package.json")) {
    if (std::getenv("CI") != nullptr)
      FAIL() << "node, tests/tools/node_modules/mdb-reader and mdb-export are required in CI";
    GTEST_SKIP() << "node, mdb-reader or mdb-export not installed";
  }
  const auto files = sample_files();
  ASSERT_FALSE(files.empty());
  std::vector<std::string> args{(tools / "dump_mdb.mjs").string()};
  for (const auto& f : files) args.push_back(f.string());
  const auto script = run_process(node->string(), args);
  ASSERT_EQ(script.status, 0) << script.err;
  const auto by_script = parse_script_dump(script.out);

  std::set<Difference> found;
  std::size_t tables = 0, rows_compared = 0;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    std::unique_ptr<db::Database> database;
    try {
      database = db::Database::open(file);
    } catch (const RunTimeError& e) {
      ADD_FAILURE() << cp1252_to_utf8(e.description());
      continue;
    }
    const ScriptFile& theirs = by_script.at(file.string());
    if (!theirs.error.empty()) found.insert({name, "*", "mdb-reader", "file"});
    std::set<std::string> ours_names, their_names;
    for (const auto& t : database->table_names()) ours_names.insert(cp1252_to_utf8(t));
    for (const auto& [t, _] : theirs.tables) their_names.insert(t);
    if (theirs.error.empty()) {
      EXPECT_EQ(ours_names, their_names);
    }

    for (const auto& table_name : database->table_names()) {
      const std::string utf8_name = cp1252_to_utf8(table_name);
      const db::TableInfo info = database->describe(table_name);
      Rows ours;
      database->dump_rows(table_name, [&](const db::DumpRow& r) { ours.push_back(r); });
      ++tables;
      rows_compared += ours.size();

      auto compare = [&](const char* oracle, const Rows& other, Source source) {
        if (other.size() != ours.size()) {
          found.insert({name, utf8_name, oracle, "righe"});
          return;
        }
        for (std::size_t c = 0; c < info.columns.size(); ++c) {
          const std::string& type = info.columns[c].type;
          if (!comparable(type, Cell(), Source::ours)) continue;
          std::vector<Cell> a, b;
          for (const auto& r : ours) a.push_back(*comparable(type, r[c], Source::ours));
          for (const auto& r : other)
            b.push_back(c < r.size() ? *comparable(type, r[c], source) : Cell());
          std::sort(a.begin(), a.end());
          std::sort(b.begin(), b.end());
          if (a != b) found.insert({name, utf8_name, oracle, cp1252_to_utf8(info.columns[c].name)});
        }
      };
      if (auto it = theirs.tables.find(utf8_name); it != theirs.tables.end())
        compare("mdb-reader", it->second.rows, Source::script);
      const auto exported = run_process(
          exporter->string(), {"-T", "%Y-%m-%d %H:%M:%S", "-b", "hex", file.string(), utf8_name});
      if (exported.status != 0)
        found.insert({name, utf8_name, "mdb-export", "file"});
      else
        compare("mdb-export", parse_csv(exported.out, info.columns.size()), Source::export_tool);
    }
  }
  std::ostringstream unexpected;
  for (const auto& d : found)
    if (!known_differences().contains(d) &&
        !known_differences().contains({d.file, "*", d.oracle, d.what}))
      unexpected << "\n  " << d.file << " / " << d.table << " / " << d.oracle << " / " << d.what;
  EXPECT_TRUE(unexpected.str().empty()) << "differences not explained:" << unexpected.str();
  EXPECT_GT(tables, 150u);
  EXPECT_GT(rows_compared, 5000u);
}

}  // namespace
}  // namespace mbc::test
