#pragma once
// Fixture databases for tests, the demo installation and the benchmarks, described
// as plain data: a table is a name, typed columns, the columns of its index
// "CHIAVE" and rows of text. The same description writes an Access (Jet 4) file
// here and a SQLite file in sqlite_writer.h.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mbc::test {

enum class ColumnType {
  Text,     // up to `size` characters
  Memo,     // long text
  Integer,  // 16-bit
  Long,     // 32-bit
  Double,
  DateTime,  // "YYYY-MM-DD HH:MM:SS" (years 100 to 9999), stored as the engine's double
  Binary,    // up to `size` bytes, given as hexadecimal digits
};

struct FixtureColumn {
  std::string name;
  ColumnType type = ColumnType::Text;
  int size = 255;  // characters, for Text
};

// A value as UTF-8 text (numbers as decimal text, "." before the fraction);
// nullopt is NULL.
using FixtureCell = std::optional<std::string>;
using FixtureRow = std::vector<FixtureCell>;

// An index besides "CHIAVE".
struct FixtureIndex {
  std::string name;
  std::vector<std::string> columns;
  bool unique = false;
};

struct FixtureTable {
  std::string name;
  std::vector<FixtureColumn> columns;
  std::vector<std::string> key = {};  // columns of "CHIAVE" in order; empty: no index
  std::vector<FixtureRow> rows = {};
  // Big tables: `generated_rows` rows made one at a time instead of `rows`.
  std::size_t generated_rows = 0;
  std::function<void(std::size_t index, FixtureRow& row)> generate = {};
  std::vector<FixtureIndex> indexes = {};

  std::size_t row_count() const { return generate ? generated_rows : rows.size(); }
  // Calls `each` with every row, stored or generated.
  void for_each_row(const std::function<void(const FixtureRow&)>& each) const;
};

// The engine's double for a "YYYY-MM-DD HH:MM:SS" date (days from 1899-12-30, the
// time as the fraction's absolute value).
double jet_date_value(const std::string& text);

// Writes a Jet 4 (Access 2000) file holding the tables: catalogue, table
// definitions with their index definitions, data pages and long-value pages.
// Index pages are left without entries. Throws std::runtime_error on bad input.
void write_jet_database(const std::filesystem::path& file, const std::vector<FixtureTable>& tables);

}  // namespace mbc::test
