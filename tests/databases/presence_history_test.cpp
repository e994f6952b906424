// The presence database and the history store routines, on both backends.

#include <gtest/gtest.h>
#include <algorithm>

#include <fstream>

#include "databases/db_fixtures.h"
#include "databases/history_store.h"
#include "databases/presence_database.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/syncs.h"
#include "support/process.h"

namespace mbc::test {
namespace {

namespace fs = std::filesystem;

class RecordingUi : public Interaction {
 public:
  struct Shown {
    std::string text, title;
    int style;
  };
  std::vector<Shown> shown;
  void message(std::string_view text, int style, std::string_view title) override {
    shown.push_back({std::string(text), std::string(title), style});
  }
  bool ask(std::string_view, int, std::string_view) override { return true; }
  bool retry_write(std::string_view, std::string_view) override { return false; }
  void busy(bool) override {}
  void yield() override {}
  void progress(long, long, std::string_view) override {}
};

class PresenceAndHistory : public ::testing::TestWithParam<DbKind> {
 protected:
  ScratchDir dir_;
};

TEST_P(PresenceAndHistory, ModelIsCopiedOnlyWhenTheDatabaseIsMissing) {
  const fs::path model = dir_.path() / "VDPREXXX.MDB";
  const fs::path database = dir_.path() / "VDPRES.MDB";
  EXPECT_FALSE(PresenceDatabase::prepare(dir_.path()));  // neither exists
  EXPECT_FALSE(fs::exists(database));

  write_database(GetParam(), model, presence_tables());
  EXPECT_TRUE(PresenceDatabase::prepare(dir_.path()));
  EXPECT_EQ(read_file(database), read_file(model));
  PresenceDatabase p;
  p.open(dir_.path());
  p.open_tables();
  EXPECT_TRUE(p.presenze().seek({"0010000001", "20240301"}));

  { std::ofstream(database, std::ios::binary | std::ios::trunc) << "mine"; }
  EXPECT_FALSE(PresenceDatabase::prepare(dir_.path()));  // both exist: nothing copied
  EXPECT_EQ(read_file(database), "mine");
}

// The copy's new name is made durable before the run goes on to use the database: a
// power cut after the run must not take the copy away again.
TEST_P(PresenceAndHistory, TheArchivesFolderIsSyncedAfterTheModelsCopy) {
  const fs::path database = dir_.path() / "VDPRES.MDB";
  write_database(GetParam(), dir_.path() / "VDPREXXX.MDB", presence_tables());
  std::vector<fs::path> synced_with_the_copy;
  {
    const syncs::Watch watch([&](const fs::path& name) {
      if (fs::exists(database)) synced_with_the_copy.push_back(name);
    });
    ASSERT_TRUE(PresenceDatabase::prepare(dir_.path()));
  }
  ASSERT_EQ(synced_with_the_copy.size(), 1u);
  EXPECT_TRUE(fs::equivalent(synced_with_the_copy[0], dir_.path()));
}

TEST_P(PresenceAndHistory, OpensTheFourTablesAndClosesTolerantly) {
  write_database(GetParam(), dir_.path() / "VDPRES.MDB", presence_tables());
  PresenceDatabase p;
  // The unload closes when no run opened anything: nothing is raised.
  p.close_tables();
  p.close_database();
  EXPECT_THROW(p.presenze(), RunTimeError);

  p.open(dir_.path());
  p.open_tables();
  EXPECT_TRUE(p.giustificativi().seek({"7"}));
  EXPECT_EQ(p.giustificativi().field("GIUS_2"), "P");
  EXPECT_TRUE(p.festivita().seek({"1225"}));
  EXPECT_FALSE(p.festivita().seek({"1226"}));
  p.close_tables();
  p.close_tables();  // already closed: 3420 skipped
  p.close_database();
  p.close_database();
  EXPECT_FALSE(p.presenze().is_open());
}

// Each day is sought once while the tables stay open: the answers are the seek's, for
// every day and for texts that are no day; closed tables still refuse; tables opened
// again (another database) are sought again.
TEST_P(PresenceAndHistory, HolidaysAnsweredAsTheSeekAnswers) {
  write_database(GetParam(), dir_.path() / "VDPRES.MDB", presence_tables());
  PresenceDatabase p;
  p.open(dir_.path());
  p.open_tables();
  std::vector<std::string> days = {"12X5", "1325", "0000", "122", "12255", ""};
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d)
      days.push_back(std::string(1, static_cast<char>('0' + m / 10)) +
                     static_cast<char>('0' + m % 10) + static_cast<char>('0' + d / 10) +
                     static_cast<char>('0' + d % 10));
  for (int round = 0; round < 2; ++round)
    for (const auto& day : days)
      EXPECT_EQ(p.festivita_holds(day), p.festivita().seek({day})) << day;
  EXPECT_TRUE(p.festivita_holds("1225"));
  p.close_tables();
  EXPECT_THROW(p.festivita_holds("1225"), RunTimeError);

  auto tables = presence_tables();
  for (auto& t : tables)
    if (t.name == "FESTIVITA") t.rows.clear();
  const fs::path other = dir_.path() / "other";
  fs::create_directories(other);
  write_database(GetParam(), other / "VDPRES.MDB", tables);
  p.open(other);
  p.open_tables();
  EXPECT_FALSE(p.festivita_holds("1225"));
}

TEST_P(PresenceAndHistory, MissingPresenceDatabaseReachesTheCaller) {
  PresenceDatabase p;
  try {
    p.open(dir_.path());
    FAIL() << "opened";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrDbFileNotFound);
  }
}

TEST_P(PresenceAndHistory, FindsTheStoredRecord) {
  write_database(GetParam(), dir_.path() / "VD202403.MDB", history_tables());
  HistoryStore h;
  h.open(dir_.path(), "2024", "03");
  EXPECT_EQ(h.name(), "VD202403.MDB");
  h.open_table();
  EXPECT_EQ(h.find("0010000001", "202403", "0"),
            utf8_to_cp1252(stored_record("0010000001", "RSSMRA80A01H501U")));
  EXPECT_EQ(h.find("0010000001", "202403", "2"), "");
  EXPECT_EQ(h.find("0010000099", "202403", "0"), "");
  h.close_recordsets();
  h.close_recordsets();
  h.close_database();
  h.close_database();
}

// A cumulative file holds other periods too: the look-ups hold only the row sought
// (through the key's index, on both kinds of file), and find what a look-up among all
// the rows finds.
TEST_P(PresenceAndHistory, LookUpsHoldTheMonthOrTheRowNotTheFile) {
  FixtureTable t = cedstorico_table();
  for (const char* period : {"202402", "202403", "202404"})
    for (int e = 1; e <= 200; ++e) {
      const std::string key =
          "001" + std::string(7 - std::to_string(e).size(), '0') + std::to_string(e);
      t.rows.push_back({key, period, "0", std::string(period) + " " + key});
    }
  write_database(GetParam(), dir_.path() / "VD202403.MDB", {t});
  HistoryStore h;
  h.open(dir_.path(), "2024", "03");
  h.open_table();
  h.expect_lookups(2);
  EXPECT_EQ(h.find("0010000007", "202403", "0"), "202403 0010000007");
  EXPECT_EQ(h.find("0010000200", "202403", "0"), "202403 0010000200");
  EXPECT_EQ(h.find("0010000201", "202403", "0"), "");
  EXPECT_FALSE(h.found());
  EXPECT_EQ(h.rows_held(), 0u);
  EXPECT_EQ(h.find("0010000009", "202403", "0"), "202403 0010000009");
  EXPECT_EQ(h.rows_held(), 1u);
  // Another month's row is still found, by a look-up among all the rows when it must.
  EXPECT_EQ(h.find("0010000009", "202404", "0"), "202404 0010000009");
  h.close_recordsets();
  h.close_database();
}

// The keys stored for the month and kind, and no other period's or kind's, also after a
// look-up of another period has read the whole table.
TEST_P(PresenceAndHistory, StoredKeysAreTheMonthsOfTheKind) {
  FixtureTable t = cedstorico_table();
  for (const char* period : {"202402", "202403"})
    for (const char* kind : {"0", "1"})
      for (const char* key : {"0010000001", "0020000005"})
        if (std::string(kind) == "0" || std::string(key) == "0010000001")
          t.rows.push_back({key, period, kind, std::string(period) + kind + key});
  t.rows.push_back({"0030000009", "202403", "0", "x"});
  write_database(GetParam(), dir_.path() / "VD202403.MDB", {t});
  HistoryStore h;
  h.open(dir_.path(), "2024", "03");
  h.open_table();
  auto sorted = [](std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  const std::vector<std::string> month = {"0010000001", "0020000005", "0030000009"};
  EXPECT_EQ(sorted(h.stored_keys("0")), month);
  EXPECT_EQ(sorted(h.stored_keys("1")), std::vector<std::string>{"0010000001"});
  EXPECT_EQ(h.find("0020000005", "202402", "0"),
            "2024020"
            "0020000005");
  EXPECT_EQ(sorted(h.stored_keys("0")), month);
  h.close_recordsets();
  h.close_database();
}

// The records read ahead answer exactly as the look-up itself: for every key, whether
// the list's key is still the employee's, and when the run skips employees. The
// employee's records of another kind and of another period differ from the one read
// ahead, so that handing that one over for them shows.
TEST_P(PresenceAndHistory, RecordsReadAheadAnswerAsTheLookUp) {
  auto tables = history_tables();
  for (auto& row : tables[0].rows)
    if (row[0] == "0010000001" && row[2] == "1") row[3] = "K1" + row[3]->substr(2);
  tables[0].rows.push_back({"0010000001", "202402", "0",
                            "P2" + stored_record("0010000001", "RSSMRA80A01H501U").substr(2)});
  write_database(GetParam(), dir_.path() / "VD202403.MDB", tables);
  HistoryStore plain;
  plain.open(dir_.path(), "2024", "03");
  plain.open_table();
  HistoryStore ahead;
  ahead.open(dir_.path(), "2024", "03");
  ahead.open_table();
  const std::vector<std::string> listed = {"0010000001", "0010000099", "0010000043", "0010000002",
                                           "0010000555", "0010000001", "0010000001"};
  ahead.read_ahead(listed, "202403", "0");
  const std::string read_ahead_record(plain.find("0010000001", "202403", "0"));
  struct Asked {
    std::size_t position;
    std::string key, period, kind;
  } asked[] = {
      {0, "0010000001", "202403", "0"},  // as listed
      {1, "0010000099", "202403", "0"},  // listed, not stored
      {2, "0010000888", "202403", "0"},  // another key than the list's
      {4, "0010000555", "202403", "0"},  // position 3 skipped
      {5, "0010000001", "202403", "1"},  // another kind
      {6, "0010000001", "202402", "0"},  // another period
  };
  for (const auto& a : asked) {
    SCOPED_TRACE(a.position);
    if (a.position >= 5) {
      EXPECT_NE(plain.find(a.key, a.period, a.kind), read_ahead_record);
    }
    const std::string expected(plain.find(a.key, a.period, a.kind));
    const bool found = plain.found();
    std::string record = "left from before";
    ahead.find(a.position, a.key, a.period, a.kind, record);
    EXPECT_EQ(record, expected);
    EXPECT_EQ(ahead.found(), found);
  }
  ahead.close_recordsets();
  ahead.close_database();

  // A second opening that fails (the file gone): the run looks every record up itself.
  HistoryStore orphan;
  const auto moved = dir_.path() / "moved";
  std::filesystem::create_directory(moved);
  std::filesystem::copy_file(dir_.path() / "VD202403.MDB", moved / "VD202403.MDB");
  orphan.open(moved, "2024", "03");
  orphan.open_table();
  std::filesystem::remove(moved / "VD202403.MDB");
  orphan.read_ahead(listed, "202403", "0");
  std::string record;
  orphan.find(0, "0010000001", "202403", "0", record);
  EXPECT_EQ(record, plain.find("0010000001", "202403", "0"));
  EXPECT_TRUE(orphan.found());
  orphan.find(1, "0010000099", "202403", "0", record);
  EXPECT_EQ(record, "");
  EXPECT_FALSE(orphan.found());
}

TEST_P(PresenceAndHistory, PreviousYearsSearchByFiscalCode) {
  write_database(GetParam(), dir_.path() / "VD202403.MDB", history_tables());
  HistoryStore h;
  h.open(dir_.path(), "2024", "03");
  h.open_table();
  struct Case {
    const char* name;
    std::string key, fiscal_code, period, kind;
    int not_found;
    std::string key_after;
  } cases[] = {
      {"other code", "0010000123", "FRRNNA90D44F839Y", "202403", "0", 0, "0010000888"},
      // Stored under two other codes: the first by "KPERIODO" wins.
      {"two other codes", "0010000123", "BNCLGU75B02F205X", "202403", "0", 1, "0010000555"},
      {"own code", "0010000001", "RSSMRA80A01H501U", "202403", "1", 0, "0010000001"},
      {"other company", "0010000009", "VRDGPP70C03L219Z", "202403", "0", 1, "0010000009"},
      {"no such code", "0010000001", "XXXXXX00X00X000X", "202403", "0", 1, "0010000001"},
      {"quote", "0010000001", "RSS'MRA80A01H501", "202403", "0", 1, "0010000001"},
      {"sql text", "0010000001", "' OR ''='", "202403", "0", 1, "0010000001"},
      {"sql in period", "0010000001", "RSSMRA80A01H501U", "2024' OR '1'='1", "0", 1, "0010000001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string key = c.key;
    const std::string record = utf8_to_cp1252(stored_record(c.key, c.fiscal_code, 100));
    const int flag = h.CEDO_RICERCA_DIPE_ANNIPREC(key, record, c.period, c.kind);
    EXPECT_EQ(key, c.key_after);
    // Found by the search under a period longer than YYYYMM ("20240301"), the
    // record is then sought on the period itself, which finds nothing.
    EXPECT_EQ(flag, c.not_found);
  }
  // Nothing was harmed: the table still answers.
  EXPECT_FALSE(h.find("0010000001", "202403", "0").empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, PresenceAndHistory,
                         ::testing::Values(DbKind::Jet, DbKind::Sqlite),
                         [](const auto& p) { return std::string(kind_name(p.param)); });

TEST(HistoryStoreNames, OneFileFor2008AndOnePerMonthOtherwise) {
  EXPECT_EQ(HistoryStore::file_name("2008", "05"), "VDCU2008.MDB");
  EXPECT_EQ(HistoryStore::file_name("2009", "05"), "VD200905.MDB");
  EXPECT_EQ(HistoryStore::file_name("2024", "12"), "VD202412.MDB");
}

TEST(PresenceTexts, HoursToMinutes) {
  struct Case {
    std::string text;
    long minutes;
    bool message;
  } cases[] = {
      {"8:30", 510, false}, {"08:30", 510, false},   {"830", 0, true}, {"  ", 0, false},
      {"", 0, false},       {"100:05", 6005, false}, {"8", 0, true},   {":30", 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    RecordingUi ui;
    EXPECT_EQ(ConvOreInMinuti(c.text, ui), c.minutes);
    ASSERT_EQ(ui.shown.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(ui.shown[0].text, "ERRORE HH:MM " + c.text);
      EXPECT_EQ(ui.shown[0].title, "ERRORE");
    }
  }
}

TEST(PresenceTexts, MinutesToHours) {
  EXPECT_EQ(ConvMinutiInOre(0), "");
  EXPECT_EQ(ConvMinutiInOre(125), "02:05");
  EXPECT_EQ(ConvMinutiInOre(510), "08:30");
  EXPECT_EQ(ConvMinutiInOre(6005), "00:05");  // 100 hours keep their last two digits
}

TEST(PresenceTexts, Dates) {
  struct Case {
    std::string ymd, dmy;
  } cases[] = {
      {"20230229", ""},  {"20240229", "29/02/2024"}, {"21000229", "29/02/2100"},
      {"20240431", ""},  {"20240430", "30/04/2024"}, {"20241231", "31/12/2024"},
      {"20241301", ""},  {"20240100", ""},           {"2024011", ""},
      {"202401011", ""}, {"2024AB01", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvDataAMGinGMA(c.ymd), c.dmy) << c.ymd;
  EXPECT_TRUE(ControllaDataGMA(" 01/01/2024 "));
  EXPECT_FALSE(ControllaDataGMA("1/01/2024"));
  EXPECT_FALSE(ControllaDataGMA("01-01-2024"));
}

}  // namespace
}  // namespace mbc::test
