// The reader on Access files written by real engines (Jet 3, Jet 4, ACE), which
// nobody here wrote: ../shared/samples/access beside the project.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace mbc::test
