// Every Access fixture we write must read back, cell for cell, with a reader that
// shares nothing with ours (the JavaScript package mdb-reader, pinned in
// tests/tools). Without node or the package the check is skipped, except in CI,
// where a missing tool is a failure.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "databases/db_fixtures.h"
#include "databases/script_dump.h"

namespace mbc::test {
namespace {

namespace fs = std::filesystem;

// Fixtures that exercise what the writer can produce: every column type, NULLs,
// compressed and plain Unicode text, memos inline, on one page and over several, dates
// of years 632 to 9999, binary values, and enough rows to fill several data pages.
std::vector<std::vector<FixtureTable>> fixture_files() {
  FixtureTable mixed{"MISTO",
                     {{"ID", ColumnType::Long},
                      {"N", ColumnType::Integer},
                      {"X", ColumnType::Double},
                      {"T", ColumnType::Text, 40},
                      {"M", ColumnType::Memo}},
                     {"ID"}};
  for (int i = 0; i < 1200; ++i) {
    FixtureRow r{std::to_string(i * 7 - 300), std::to_string(i % 300 - 150),
                 std::to_string(i) + ".5", "riga " + std::to_string(i) + " \xC3\xA8\xE2\x82\xAC",
                 std::nullopt};
    if (i % 100 == 0) r[4] = std::string(static_cast<std::size_t>(20000 + i), 'm') + "\xC3\xB9";
    if (i % 7 == 0) r[3] = std::nullopt;
    if (i % 11 == 0) r[4] = "breve \xCE\xA9";
    if (i % 13 == 0) r[4] = std::string(static_cast<std::size_t>(300 + i), 'p') + "\xC3\xA0";
    mixed.rows.push_back(r);
  }
  return {presence_tables(), history_tables(), {mixed, assorted_table()}};
}

TEST(IndependentReader, ReadsEveryWrittenAccessFixtureCellForCell) {
  const fs::path tools = fs::path(MBC_SOURCE_DIR) / "tests" / "tools";
  const auto node = program_on_path("node");
  const bool have_reader = fs::exists(tools / "node_modules" / "mdb-reader" / "package.json");
  if (!node || !have_reader) {
    if (std::getenv("CI") != nullptr)
      FAIL() << "node and tests/tools/node_modules/mdb-reader are required in CI (npm ci --prefix "
                "tests/tools)";
    GTEST_SKIP() << "node or mdb-reader not installed";
  }
  ScratchDir dir;
  int n = 0;
  for (const auto& tables : fixture_files()) {
    const fs::path file = dir.path() / ("F" + std::to_string(n++) + ".MDB");
    write_jet_database(file, tables);
    const fs::path out = dir.path() / "dump.txt";
    const std::string command = "\"" + node->string() + "\" \"" +
                                (tools / "dump_mdb.mjs").string() + "\" \"" + file.string() +
                                "\" > \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out, std::ios::binary);
    const auto dumped =
        parse_script_dump(std::string(std::istreambuf_iterator<char>(in), {}))[""].tables;
    ASSERT_EQ(dumped.size(), tables.size()) << file;
    for (const auto& t : tables) {
      SCOPED_TRACE(t.name);
      auto it = dumped.find(t.name);
      ASSERT_NE(it, dumped.end());
      std::vector<std::string> names;
      for (const auto& c : t.columns) names.push_back(c.name);
      EXPECT_EQ(it->second.columns, names);
      ASSERT_EQ(it->second.rows.size(), t.rows.size());
      for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
          FixtureCell expected = t.rows[r][c];
          // JavaScript prints 12.0 as "12".
          if (expected && t.columns[c].type == ColumnType::Double && expected->ends_with(".0"))
            expected->resize(expected->size() - 2);
          EXPECT_EQ(it->second.rows[r][c], expected)
              << "row " << r << " column " << t.columns[c].name;
        }
    }
  }
}

}  // namespace
}  // namespace mbc::test
