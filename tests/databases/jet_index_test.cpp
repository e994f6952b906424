// Look-ups through an Access table's index against the scan of its rows, on files written
// by real engines (../shared/samples/access beside the project): every row's key, and keys
// no row has, answered as the scan answers them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "databases/database.h"
#include "databases/db_fixtures.h"
#include "databases/jet_file.h"
#include "databases/jet_index.h"
#include "databases/jet_rows.h"
#include "databases/jet_table.h"
#include "foundation/errors.h"

namespace mbc::db {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> sample_files() {
  std::vector<fs::path> files;
  for (const fs::path& folder : {fs::path(MBC_SAMPLES_DIR), fs::path(MBC_SAMPLES_DIR) / "corpus"})
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".mdb" || ext == ".accdb") files.push_back(e.path());
    }
  std::sort(files.begin(), files.end());
  return files;
}

// A key no row need have, beside one that a row has: the next number, a longer text.
std::string beside(const JetColumn& column, const std::string& value) {
  const bool whole = column.type == kJetByte || column.type == kJetInteger ||
                     column.type == kJetLong || column.type == kJetBigInt;
  if (!whole) return value + "5";
  if (value.empty() || value == std::to_string(std::numeric_limits<long long>::max())) return value;
  return std::to_string(std::stoll(value) + 1);
}

TEST(JetIndexSeek, AnswersAsTheScanOnTheSamplesIndexedTables) {
  if (!fs::is_directory(MBC_SAMPLES_DIR))
    GTEST_SKIP() << "the real Access files are not there: " << MBC_SAMPLES_DIR;
  std::size_t found = 0, absent = 0, trees = 0;
  for (const fs::path& path : sample_files()) {
    JetFile file(path, path.filename().string());
    for (const auto& entry : read_jet_catalogue(file)) {
      const JetTable table = read_jet_table(file, entry.definition_page, entry.name);
      for (const JetIndex& index : table.indexes) {
        SCOPED_TRACE(path.filename().string() + ", " + table.name + ", " + index.name);
        // The scan's answer: the first row of each key in storage order.
        std::map<std::vector<std::string>, std::uint64_t> by_key;
        std::vector<std::vector<std::string>> probes;
        JetRows scan(file, table);
        scan.each(0, std::numeric_limits<std::int64_t>::max(), [&](std::uint64_t where) {
          std::vector<std::string> key(index.columns.size());
          for (std::size_t k = 0; k < key.size(); ++k) scan.append_text(index.columns[k], key[k]);
          by_key.emplace(key, where);
          probes.push_back(key);
          key.back() = beside(table.columns[index.columns.back()], key.back());
          probes.push_back(key);
        });
        JetRows rows(file, table);
        bool answered = false;
        for (const auto& probe : probes) {
          const std::vector<std::string_view> keys(probe.begin(), probe.end());
          std::uint64_t where = 0;
          const JetSeek seek = jet_index_seek(file, table, index, rows, keys, where);
          if (seek == JetSeek::kCannot) continue;
          answered = true;
          const auto expected = by_key.find(probe);
          if (expected == by_key.end()) {
            EXPECT_EQ(seek, JetSeek::kAbsent) << ::testing::PrintToString(probe);
            ++absent;
          } else {
            ASSERT_EQ(seek, JetSeek::kFound) << ::testing::PrintToString(probe);
            EXPECT_EQ(where, expected->second) << ::testing::PrintToString(probe);
            ++found;
          }
        }
        if (answered && index.root != 0) {
          JetPage root;
          file.read(index.root, root);
          if (root.bytes[0] == 0x03) ++trees;
        }
      }
    }
  }
  // The samples hold indexes of many leaf pages under a node page, and both answers.
  EXPECT_GT(trees, 0u);
  EXPECT_GT(found, 1000u);
  EXPECT_GT(absent, 100u);
  std::printf("found %zu, absent %zu, trees %zu\n", found, absent, trees);
}

// A cumulative history of many periods, written with its index: every look-up through
// the index (the table held by no one) answers as the look-up among the rows read whole,
// for the keys that are there and for those beside them, of every period and kind.
TEST(JetIndexSeek, AHistoryOfManyPeriodsAnswersAsItsRowsReadWhole) {
  const test::ScratchDir dir;
  test::FixtureTable t = test::cedstorico_table();
  const char* periods[] = {"202310", "202311", "202312", "202401", "202402", "202403"};
  auto code = [](int e) {
    const std::string n = std::to_string(e);
    return "001" + std::string(7 - n.size(), '0') + n;
  };
  // Every third employee code is missing, and the kind "1" only in December.
  for (const char* period : periods)
    for (int e = 1; e <= 3000; ++e) {
      if (e % 3 == 0) continue;
      t.rows.push_back({code(e), period, "0", std::string(period) + " " + code(e)});
      if (std::string(period) == "202312" && e % 5 == 0)
        t.rows.push_back({code(e), period, "1", std::string(period) + " 1 " + code(e)});
    }
  const fs::path file = dir.path() / "VD202403.MDB";
  test::write_database(test::DbKind::Jet, file, {t});
  auto db = Database::open(file);
  auto by_index = db->open_table("CEDSTORICO");
  by_index->expect_seeks(10);
  auto held = db->open_table("CEDSTORICO");
  std::size_t found = 0;
  for (const char* period : {"202309", "202310", "202312", "202403", "202404"})
    for (int e = 0; e <= 3001; ++e)
      for (const char* kind : {"0", "1"}) {
        const std::string key = code(e);
        SCOPED_TRACE(key + " " + period + " " + kind);
        const bool there = held->seek({key, period, kind});
        ASSERT_EQ(by_index->seek({key, period, kind}), there);
        if (!there) continue;
        ++found;
        EXPECT_EQ(by_index->field("CED_DIPE"), held->field("CED_DIPE"));
        EXPECT_EQ(by_index->field("KDIPENDENTE"), key);
      }
  EXPECT_EQ(by_index->rows_held(), 0u);
  EXPECT_EQ(found, 3u * 2000u + 400u);
  // Keys the index cannot answer for are found among the rows, read from then on.
  EXPECT_FALSE(by_index->seek({"ABC", "202403", "0"}));
  EXPECT_TRUE(by_index->seek({code(7), "202403", "0"}));
  EXPECT_EQ(by_index->rows_held(), t.rows.size());
}

// An index whose pages do not hold together is a damaged file, never a wrong answer:
// an entry naming no row of the table, a child page past the end of the file.
TEST(JetIndexSeek, ADamagedIndexIsADamagedFile) {
  const test::ScratchDir dir;
  test::FixtureTable t = test::cedstorico_table();
  for (int e = 1; e <= 400; ++e)
    t.rows.push_back({"00100" + std::to_string(10000 + e), "202403", "0", "x"});
  const fs::path file = dir.path() / "VD202403.MDB";
  test::write_database(test::DbKind::Jet, file, {t});
  std::uint32_t root = 0;
  {
    JetFile jet(file, "VD202403.MDB");
    const auto catalogue = read_jet_catalogue(jet);
    root = read_jet_table(jet, catalogue.at(0).definition_page, "CEDSTORICO").indexes.at(0).root;
  }
  const std::string whole = test::read_file(file);
  ASSERT_EQ(whole[root * 4096], 0x03);  // a node over the leaves
  // The end of the root's first entry: its row's place, then its child page.
  std::size_t first_end = 0x1e0;
  while ((whole[root * 4096 + 0x1b + (first_end - 0x1e0) / 8] >> ((first_end - 0x1e0) % 8) & 1) ==
         0)
    ++first_end;
  const struct {
    const char* what;
    std::size_t at;  // within the root's first entry, from its end
  } cases[] = {{"a row's page that holds no row of the table", 8},
               {"a child page past the end of the file", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = whole;
    bytes[root * 4096 + first_end - c.at] = '\x7f';
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
    auto db = Database::open(file);
    auto table = db->open_table("CEDSTORICO");
    table->expect_seeks(1);
    try {
      table->seek({"0010010001", "202403", "0"});
      ADD_FAILURE() << "answered through a damaged index";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), kErrDbUnrecognised);
      EXPECT_NE(std::string(e.what()).find("indice CHIAVE"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace mbc::db
