// The reader on Access files written by real engines (Jet 3, Jet 4, ACE), which
// nobody here wrote: ../shared/samples/access beside the project.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "databases/database.h"
#include "foundation/cp1252.h"

namespace mbc::test {
namespace {

namespace fs = std::filesystem;

fs::path sample(const char* name) {
  return fs::path(MBC_SAMPLES_DIR) / name;
}

class SampleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(MBC_SAMPLES_DIR))
      GTEST_SKIP() << "the real Access files are not there: " << MBC_SAMPLES_DIR;
  }
};

std::vector<std::vector<std::string>> rows_of(db::Database& db, const char* table) {
  std::vector<std::vector<std::string>> rows;
  db.for_each_row(table, [&](const std::vector<std::string>& r) { rows.push_back(r); });
  return rows;
}

TEST_F(SampleFiles, SameTablesInEveryEngineVersion) {
  for (const char* name : {"testV1997.mdb", "testV2000.mdb", "testV2010.accdb"}) {
    SCOPED_TRACE(name);
    auto db = db::Database::open(sample(name));
    EXPECT_EQ(db->table_names(),
              (std::vector<std::string>{"Table1", "Table2", "Table3", "Table4"}));
    const db::TableInfo t1 = db->describe("table1");
    ASSERT_EQ(t1.columns.size(), 9u);
    EXPECT_EQ(t1.columns[0].name, "A");
    EXPECT_EQ(t1.columns[0].type, "Text(50)");
    std::vector<std::pair<std::string, std::vector<std::string>>> indexes;
    for (const auto& i : t1.indexes) indexes.emplace_back(i.name, i.columns);
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                           {"B", {"B"}}, {"PrimaryKey", {"A"}}}));
    EXPECT_TRUE(t1.key_columns.empty());  // no "CHIAVE" here
    EXPECT_EQ(db->describe("Table2").columns.size(), 89u);
    EXPECT_EQ(db->describe("Table2").indexes.size(), 5u);
    EXPECT_TRUE(rows_of(*db, "Table2").empty());
    const auto rows = rows_of(*db, "Table1");
    ASSERT_EQ(rows.size(), 2u);
    const auto& r = rows[0][0] == "abcdefg" ? rows[0] : rows[1];
    EXPECT_EQ(r[0], "abcdefg");
    EXPECT_EQ(r[1], "hijklmnop");
    EXPECT_EQ(r[2], "2");
    EXPECT_EQ(r[3], "222");
    EXPECT_EQ(r[4], "333333333");
    EXPECT_EQ(r[5], "444.555");
    EXPECT_EQ(r[6].substr(0, 10), "1974-09-21");
    EXPECT_EQ(r[7], "3.5000");  // currency keeps its four decimals
  }
}

TEST_F(SampleFiles, CompressedUnicodeText) {
  auto db = db::Database::open(sample("testUnicodeCompV2003.mdb"));
  const auto rows = rows_of(*db, "Table");
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[1][1], utf8_to_cp1252("\xC3\xA4\xC3\xA4kk\xC3\xB6si\xC3\xA4"));  // ääkkösiä
  EXPECT_EQ(rows[2][1], "???");  // Cyrillic has no place in Windows-1252
}

TEST_F(SampleFiles, DescendingIndexAndRowCount) {
  auto db = db::Database::open(sample("compIndexTestV2000.mdb"));
  const db::TableInfo t = db->describe("Table1");
  ASSERT_EQ(t.indexes.size(), 1u);
  EXPECT_EQ(t.indexes[0].columns, (std::vector<std::string>{"CD_AGENTE"}));
  EXPECT_EQ(rows_of(*db, "Table1").size(), 512u);
}

std::vector<db::DumpRow> dumped(db::Database& db, const char* table) {
  std::vector<db::DumpRow> rows;
  db.dump_rows(table, [&](const db::DumpRow& r) { rows.push_back(r); });
  return rows;
}

// What the two oracles of CorpusOracles do not read, or read wrongly: one cell each, as
// the engine that wrote it means it.
TEST_F(SampleFiles, CellsTheOraclesDoNotShow) {
  struct Cell {
    const char* file;
    const char* table;
    std::size_t row, column;
    const char* text;
  };
  const Cell cells[] = {
      // A calculated text behind the header the engine puts before it.
      {"calcFieldTestV2010.accdb", "Table1", 0, 3, "Wayne, Bruce"},
      // A calculated memo: the long value holds the header and the text.
      {"calcFieldTestV2010.accdb", "Table1", 0, 9, "Wayne, Bruce=Wayne, Bruce"},
      {"calcFieldTestV2010.accdb", "Table1", 0, 5, "12"},
      // ACE 2019's extended date and its fraction of a second.
      {"extDateTestV2019.accdb", "Table1", 0, 2, "2020-06-17 00:00:00"},
      // A GUID with its four dashes.
      {"testIndexCodesV1997.mdb", "Table13", 0, 1, "{8E39276A-BCA8-4AC4-891E-49911D8438DD}"},
      // Multi-value and attachment columns: their raw bytes.
      {"complexDataTestV2007.accdb", "Table1", 0, 4, "01000000"},
      {"complexDataTestV2007.accdb", "Table1", 0, 5, "01000000"},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(std::string(c.file) + " " + c.table);
    auto db = db::Database::open(fs::path(MBC_SAMPLES_DIR) / "corpus" / c.file);
    const auto rows = dumped(*db, c.table);
    ASSERT_LT(c.row, rows.size());
    ASSERT_LT(c.column, rows[c.row].size());
    EXPECT_EQ(rows[c.row][c.column].value_or("NULL"), c.text);
  }
}

// Structures the engines write that the former structure checks refused: every table of
// those files reads, with the rows the oracles count.
TEST_F(SampleFiles, DeletedColumnsMovedRowsAndLaterSystemTables) {
  const fs::path corpus = fs::path(MBC_SAMPLES_DIR) / "corpus";
  {
    // A row that grew was moved to another page: read once, from its new place.
    auto db = db::Database::open(corpus / "overflowTestV2000.mdb");
    const auto rows = dumped(*db, "Table1");
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const db::DumpRow& r) { return r[0] == "row7col1"; }),
              1);
  }
  {
    // An index on a column after a deleted one names that column, not its neighbour.
    auto db = db::Database::open(corpus / "delColTestV2000.mdb");
    const db::TableInfo t = db->describe("Table1");
    std::map<std::string, std::vector<std::string>> indexes;
    for (const auto& i : t.indexes) indexes[i.name] = i.columns;
    EXPECT_EQ(indexes["id2"], (std::vector<std::string>{"id2"}));
  }
  {
    // ACE's MSysCompactError, and the unique flag of a Jet 4 index.
    auto db = db::Database::open(corpus / "indexTestV2007.accdb");
    EXPECT_NO_THROW(db->describe("MSysCompactError"));
    auto nwind = db::Database::open(corpus / "nwind.mdb");
    bool unique = false;
    for (const auto& i : nwind->describe("Categories").indexes)
      if (i.name == "CategoryName") unique = i.unique && !i.primary;
    EXPECT_TRUE(unique);
  }
}

}  // namespace
}  // namespace mbc::test
