// The access layer on both backends, over the same fixture data.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string_view>

#include "databases/database.h"
#include "databases/db_fixtures.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "support/scoped_locale.h"

namespace mbc::test {
namespace {

// Writes the same presence and history fixtures into a fresh scratch folder with the backend under
// test, so each parameterised test opens identical data on Jet and on SQLite.
class AccessLayer : public ::testing::TestWithParam<DbKind> {
 protected:
  void SetUp() override {
    presence_ = dir_.path() / "VDPRES.MDB";
    history_ = dir_.path() / "VD202403.MDB";
    write_database(GetParam(), presence_, presence_tables());
    write_database(GetParam(), history_, history_tables());
  }
  ScratchDir dir_;
  std::filesystem::path presence_, history_;
};

// Runs f and returns the number of the RunTimeError it throws, or 0 when it throws none; any other
// exception passes through.
template <typename F>
int error_number(F&& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

TEST_P(AccessLayer, DescribesTablesColumnsAndKey) {
  auto db = db::Database::open(presence_);
  EXPECT_EQ(db->table_names(),
            (std::vector<std::string>{"PRESENZE", "GRUPPI", "GIUSTIFICATIVI", "FESTIVITA"}));
  // The table name is accepted in lower case, and the stored upper-case name comes back.
  const db::TableInfo info = db->describe("presenze");
  EXPECT_EQ(info.name, "PRESENZE");
  ASSERT_EQ(info.columns.size(), 14u);
  EXPECT_EQ(info.columns[13].name, "PRES_13");
  // key_columns lists the primary key in key order, which is the order of the values a seek takes.
  EXPECT_EQ(info.key_columns, (std::vector<std::string>{"PRES_0", "PRES_1"}));
}

TEST_P(AccessLayer, SeeksOnTheKeyWithoutRegardToCase) {
  auto db = db::Database::open(presence_);
  auto t = db->open_table("PRESENZE");
  struct Case {
    std::vector<std::string> key;
    bool found;
    std::string hours;
  } cases[] = {
      {{"0010000001", "20240301"}, true, "8:00"},
      {{"0010000001", "20240302"}, true, ""},
      {{"0010000002", "20240301"}, true, "7:30"},
      {{"00100ABC01", "20240301"}, true, "6:00"},  // stored in lower case
      {{"0010000001", "20240303"}, false, ""},
      {{"001000000", "20240301"}, false, ""},
      {{"0010000001"}, true, "8:00"},  // key prefix: first such row
  };
  // no_match must mirror every seek's result, found or not. A key one character short of an
  // employee code finds nothing, so a single field is not matched by prefix.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key[0] + (c.key.size() > 1 ? "/" + c.key[1] : ""));
    const std::vector<std::string_view> key(c.key.begin(), c.key.end());
    EXPECT_EQ(t->seek(key), c.found);
    EXPECT_EQ(t->no_match(), !c.found);
    if (c.found) {
      EXPECT_EQ(t->field("PRES_3"), c.hours);
    }
  }
  ASSERT_TRUE(t->seek({"0010000001", "20240302"}));
  // Field names are matched without regard to case, like table names.
  EXPECT_EQ(t->field("pres_4"), "12");
  EXPECT_EQ(t->field("PRES_5"), "08:00");
  EXPECT_EQ(t->field("PRES_13"), "");
}

TEST_P(AccessLayer, AccentedKeysFoldAsWindows1252) {
  ScratchDir dir;
  const auto file = dir.path() / "K.MDB";
  write_database(GetParam(), file,
                 {{"T",
                   {{"K", ColumnType::Text, 20}, {"V", ColumnType::Text, 5}},
                   {"K"},
                   {{"perch\xC3\xA9", "1"}, {"citt\xC3\xA0", "2"}}}});
  // Rows are written as UTF-8 but seeks take Windows-1252 keys, folded by that code page's case
  // mapping, so capital E acute finds the lower-case stored word.
  auto db = db::Database::open(file);
  auto t = db->open_table("T");
  EXPECT_TRUE(t->seek({"PERCH\xC9"}));  // E acute, Windows-1252
  EXPECT_EQ(t->field("V"), "1");
  EXPECT_TRUE(t->seek({"CITT\xC0"}));
  EXPECT_FALSE(t->seek({"CITTA"}));  // accents stay significant
}

// Seeks walk the rows in storage order from one to the next where they can: whatever
// the order, a seek finds the first row of its key, also among rows of one key stored
// more than once (which only a damaged file holds: Access checks its primary key).
TEST(AccessLayerJet, SeeksFindTheFirstRowOfTheirKeyInAnyOrder) {
  // Jet only. The rows are stored out of key order, with A/1 and B/1 each present twice. The cases
  // revisit earlier keys after later ones, and every seek must still land on the first stored copy
  // (a1, b1), prefix seeks included; the last case matches lower-case b to B.
  ScratchDir dir;
  const auto file = dir.path() / "K.MDB";
  write_database(
      DbKind::Jet, file,
      {{"T",
        {{"K", ColumnType::Text, 5}, {"D", ColumnType::Text, 5}, {"V", ColumnType::Text, 5}},
        {"K", "D"},
        {{"A", "1", "a1"},
         {"A", "2", "a2"},
         {"A", "1", "a1bis"},
         {"B", "1", "b1"},
         {"B", "1", "b1bis"},
         {"B", "2", "b2"},
         {"A", "3", "a3"}}}});
  auto db = db::Database::open(file);
  auto t = db->open_table("T");
  struct Case {
    std::vector<std::string> key;
    const char* value;  // nullptr: not found
  } cases[] = {
      {{"A", "1"}, "a1"}, {{"A", "2"}, "a2"}, {{"A", "1"}, "a1"}, {{"B", "1"}, "b1"},
      {{"B", "1"}, "b1"}, {{"B", "2"}, "b2"}, {{"A", "3"}, "a3"}, {{"A", "4"}, nullptr},
      {{"A", "1"}, "a1"}, {{"A"}, "a1"},      {{"A"}, "a1"},      {{"B"}, "b1"},
      {{"B", "2"}, "b2"}, {{"b", "2"}, "b2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key[0] + (c.key.size() > 1 ? "/" + c.key[1] : ""));
    const std::vector<std::string_view> key(c.key.begin(), c.key.end());
    ASSERT_EQ(t->seek(key), c.value != nullptr);
    if (c.value != nullptr) {
      EXPECT_EQ(t->field("V"), c.value);
    }
  }
}

TEST_P(AccessLayer, RestrictedTableStillFindsOtherMonths) {
  auto db = db::Database::open(presence_);
  auto t = db->open_table("PRESENZE");
  // Restricting key column 1 to 202403 hides nothing from a seek: an April row and another
  // employee's row are still found.
  t->restrict_key(1, "202403");
  EXPECT_TRUE(t->seek({"0010000001", "20240301"}));
  EXPECT_TRUE(t->seek({"0010000001", "20240401"}));
  EXPECT_EQ(t->field("PRES_3"), "4:00");
  EXPECT_TRUE(t->seek({"0010000002", "20240301"}));
  // A restriction with letters still compares without regard to case.
  auto u = db->open_table("PRESENZE");
  // Here the restriction is on column 0, and the seek key's upper-case letters still match the row
  // stored in lower case.
  u->restrict_key(0, "00100ABC");
  EXPECT_TRUE(u->seek({"00100ABC01", "20240301"}));
  EXPECT_EQ(u->field("PRES_3"), "6:00");
}

// Rows read ahead answer as the table's own load: taken when read from this file for
// the month sought, and when they are not (another month, another file, the file
// changed since, nothing read) the table reads itself.
TEST_P(AccessLayer, RowsReadAheadAnswerAsTheTableItself) {
  // Each table must answer the same four ways: a day in the month, a lower-case key, a missing
  // day, and a row outside the restricted month.
  auto expect_month = [](db::Table& t, const char* first_day_hours) {
    EXPECT_TRUE(t.seek({"0010000001", "20240301"}));
    EXPECT_EQ(t.field("PRES_3"), first_day_hours);
    EXPECT_TRUE(t.seek({"00100abc01", "20240301"}));
    EXPECT_EQ(t.field("PRES_3"), "6:00");
    EXPECT_FALSE(t.seek({"0010000001", "20240303"}));
    EXPECT_TRUE(t.seek({"0010000001", "20240401"}));  // outside the month
    EXPECT_EQ(t.field("PRES_3"), "4:00");
  };
  // A byte-for-byte copy under another name: rows read from it must not be taken for presence_.
  const auto elsewhere = dir_.path() / "copy.mdb";
  std::filesystem::copy_file(presence_, elsewhere);
  struct Case {
    const char* name;
    std::filesystem::path file;
    const char* table;
    std::string prefix;
    bool rewrite_after;
  } cases[] = {
      {"the month", presence_, "presenze", "202403", false},
      {"another month", presence_, "PRESENZE", "202404", false},
      {"another table", presence_, "GRUPPI", "202403", false},
      {"another file", elsewhere, "PRESENZE", "202403", false},
      {"no such file", dir_.path() / "none.mdb", "PRESENZE", "202403", false},
      {"file written since", presence_, "PRESENZE", "202403", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The look-up of employee and day built beside the rows, as the run asks for it.
    auto ahead = db::RowsReadAhead::start(c.file, c.table, 1, c.prefix, 2);
    if (c.rewrite_after) {
      // Written once the rows were read ahead: the table must see the new hours.
      auto tables = presence_tables();
      for (auto& table : tables)
        for (auto& row : table.rows)
          if (table.name == "PRESENZE" && row[0] == "0010000001" && row[1] == "20240301")
            row[3] = "9:00";
      // Waiting lets the read-ahead finish on the old hours before the file is written, so its
      // rows are stale and only a check of the file can reveal it.
      ahead->wait();
      write_database(GetParam(), presence_, tables);
    }
    auto db = db::Database::open(presence_);
    // Every case opens presence_ restricted to 202403. The results must be the same whether the
    // rows come from the read-ahead or from the table reading itself.
    auto t = db->open_table("PRESENZE");
    t->restrict_key(1, "202403");
    t->use_read_ahead(ahead);
    // 8:00 is the fixture's hours for that day; 9:00 shows that the rewritten file was read.
    expect_month(*t, c.rewrite_after ? "9:00" : "8:00");
  }
  // Never taken: let go without waiting for a whole read.
  auto unused = db::RowsReadAhead::start(presence_, "PRESENZE", 1, "2024");
  unused.reset();
}

TEST_P(AccessLayer, TextBecomesWindows1252WithQuestionMarks) {
  auto db = db::Database::open(presence_);
  auto t = db->open_table("GIUSTIFICATIVI");
  // Field text is converted from the stored characters to Windows-1252, and a character that code
  // page lacks becomes a question mark.
  ASSERT_TRUE(t->seek({"12"}));
  // Em dash is 0x97 in Windows-1252; Greek Omega has no place there.
  EXPECT_EQ(t->field("GIUS_1"), "Malattia \x97 perch\xE9 ?");
}

TEST_P(AccessLayer, NumbersReadTheSameInEveryLocale) {
  // Numbers must come back as the same text, with a point before the decimals, under each listed
  // locale, and an empty numeric field as an empty string.
  for (const char* loc : {"C", "C.UTF-8", kCommaDecimalLocale}) {
    SCOPED_TRACE(loc);
    ScopedLocale scoped(loc);
    ASSERT_TRUE(scoped.installed()) << loc << " is missing: scripts/setup.sh generates it";
    auto db = db::Database::open(presence_);
    auto t = db->open_table("GRUPPI");
    ASSERT_TRUE(t->seek({"a"}));
    EXPECT_EQ(t->field("GRUP_N"), "-7");
    EXPECT_EQ(t->field("GRUP_Q"), "3.25");
    ASSERT_TRUE(t->seek({"B"}));
    EXPECT_EQ(t->field("GRUP_1"), "");
    EXPECT_EQ(t->field("GRUP_N"), "");
    EXPECT_EQ(t->field("GRUP_Q"), "0.1");
  }
}

TEST_P(AccessLayer, MemoComesBackWhole) {
  auto db = db::Database::open(history_);
  auto t = db->open_table("CEDSTORICO");
  ASSERT_TRUE(t->seek({"0010000001", "202403", "0"}));
  // The fixture's record is UTF-8 and comes back converted to Windows-1252. Its 15000 bytes exceed
  // one 4096-byte Jet page.
  const std::string expected = utf8_to_cp1252(stored_record("0010000001", "RSRLWX43Y41X667P"));
  const std::string got = t->field("CED_DIPE");
  EXPECT_EQ(got.size(), 15000u);
  EXPECT_EQ(got, expected);
  ASSERT_TRUE(t->seek({"0010000042", "202403", "0"}));
  EXPECT_EQ(t->field("CED_DIPE"), "breve");  // short memo, stored in the row
  ASSERT_TRUE(t->seek({"0010000043", "202403", "0"}));
  EXPECT_EQ(t->field("CED_DIPE"),
            utf8_to_cp1252(stored_record("0010000043", kMediumCode, 1200)));  // one page
}

TEST_P(AccessLayer, QueryFiltersOrdersAndCounts) {
  auto db = db::Database::open(history_);
  db::Query q{"CEDSTORICO",
              {{"KDIPENDENTE", 1, 3, "001"},
               {"CED_DIPE", 48, 16, "bnclgu75b02f205x"},
               {"KPERIODO", 1, 6, "202403"},
               {"KTIPOELAB", 1, -1, "0"}},
              "KPERIODO",
              {"KDIPENDENTE", "KPERIODO"}};
  db::QueryResult r = db->query(q);
  // r.first holds the requested columns of the first matching row.
  EXPECT_EQ(r.record_count, 2);
  EXPECT_EQ(r.first, (std::vector<std::string>{"0010000555", "20240301"}));
  // A value holding quotes and an always-true condition is compared as plain text and matches no
  // row.
  q.where[1].value = "X' OR '1'='1";
  r = db->query(q);
  EXPECT_EQ(r.record_count, 0);
  EXPECT_TRUE(r.first.empty());
}

TEST_P(AccessLayer, ErrorsCarryEngineNumbers) {
  auto db = db::Database::open(presence_);
  // A missing table, a field read before any seek and a missing field each carry their own
  // database error number.
  EXPECT_EQ(error_number([&] { db->open_table("NESSUNA"); }), db::kErrDbTableMissing);
  auto t = db->open_table("FESTIVITA");
  EXPECT_EQ(error_number([&] { t->field("FEST_1"); }), db::kErrDbNoCurrentRecord);
  ASSERT_TRUE(t->seek({"1225"}));
  EXPECT_EQ(error_number([&] { t->field("NESSUNO"); }), db::kErrDbItemMissing);
  // Once closed, a table or a database refuses further use, a second close included.
  t->close();
  EXPECT_EQ(error_number([&] { t->seek({"1225"}); }), kErrDbObjectInvalid);
  EXPECT_EQ(error_number([&] { t->close(); }), kErrDbObjectInvalid);
  db->close();
  EXPECT_EQ(error_number([&] { db->close(); }), kErrDbObjectInvalid);

  ScratchDir dir;
  const auto file = dir.path() / "NOKEY.MDB";
  // This table has a row but no key columns.
  write_database(GetParam(), file, {{"T", {{"A", ColumnType::Text, 5}}, {}, {{"x"}}}});
  auto nokey = db::Database::open(file);
  EXPECT_EQ(error_number([&] { nokey->open_table("T"); }), db::kErrDbIndexMissing);
}

TEST_P(AccessLayer, DumpsEveryRowInStorageOrder) {
  auto db = db::Database::open(presence_);
  std::vector<std::vector<std::string>> rows;
  // for_each_row reads in storage order, not key order: 0815 comes after 1225.
  db->for_each_row("FESTIVITA", [&](const std::vector<std::string>& r) { rows.push_back(r); });
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"0101", "Capodanno"}, {"1225", "Natale"}, {"0815", "Ferragosto"}}));
}

// A row the engine has deleted stays on its page with two flags on its offset (0xC000, as
// the engines write it): it must not be found or listed.
TEST(AccessLayerJet, DeletedRowsAreLeftOut) {
  ScratchDir dir;
  const auto file = dir.path() / "VDPRES.MDB";
  write_database(DbKind::Jet, file, presence_tables());
  // The file is patched as raw bytes. A data page begins with 0x01, holds its row count at byte
  // 12, and from byte 14 holds a two-byte little-endian offset for each row.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto le16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  constexpr std::size_t kPage = 4096;
  bool flagged = false;
  for (std::size_t page = 0; page + kPage <= bytes.size() && !flagged; page += kPage) {
    if (bytes[page] != 0x01) continue;  // data pages only
    const unsigned rows = le16(page + 12);
    for (unsigned r = 0; r < rows && !flagged; ++r) {
      const std::size_t slot = page + 14 + 2 * r;
      // The low 13 bits are the row's offset. Rows fill the page from its end, so row 0 ends at
      // the page end and each later row ends where the one before it starts.
      const unsigned start = le16(slot) & 0x1fff;
      const unsigned end = r == 0 ? kPage : le16(slot - 2) & 0x1fff;
      const std::string_view row = std::string_view(bytes).substr(page + start, end - start);
      if (row.find("0010000002") == std::string_view::npos ||
          row.find("20240301") == std::string_view::npos)
        continue;
      // Setting 0xC0 in the slot's high byte raises both flags on the offset of the row for
      // employee 0010000002 on 20240301.
      bytes[slot + 1] = static_cast<char>(bytes[slot + 1] | 0xC0);
      flagged = true;
    }
  }
  ASSERT_TRUE(flagged) << "the fixture row was not found";
  {
    // The whole file is rewritten, so the database opened next reads the flagged slot.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  auto db = db::Database::open(file);
  auto t = db->open_table("PRESENZE");
  EXPECT_FALSE(t->seek({"0010000002", "20240301"}));
  EXPECT_TRUE(t->seek({"0010000001", "20240301"}));
  std::size_t listed = 0;
  db->for_each_row("PRESENZE", [&](const std::vector<std::string>& r) {
    ++listed;
    EXPECT_FALSE(r[0] == "0010000002" && r[1] == "20240301");
  });
  std::size_t written = 0;
  for (const auto& table : presence_tables())
    if (table.name == "PRESENZE") written = table.rows.size();
  EXPECT_EQ(listed, written - 1);
}

// Each AccessLayer test runs once per backend, and the backend's name is added to the test name.
INSTANTIATE_TEST_SUITE_P(Backends, AccessLayer, ::testing::Values(DbKind::Jet, DbKind::Sqlite),
                         [](const auto& p) { return std::string(kind_name(p.param)); });

// Files that are not sound databases: a clear error naming the file, no crash.
TEST(AccessLayerFiles, RejectsWhatIsNotADatabase) {
  ScratchDir dir;
  const auto good = dir.path() / "GOOD.MDB";
  // The broken files are cut or patched from a sound Jet file, so several of them start like a
  // real database.
  write_jet_database(good, presence_tables());
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"text", "questo non e' un database\n"},
      {"garbage", std::string(9000, '\x5a')},
      {"truncated to one page", bytes.substr(0, 4096)},
      {"truncated mid-page", bytes.substr(0, bytes.size() - 100)},
      {"header only", bytes.substr(0, 4096) + std::string(8192, '\0')},
      {"bad version", bytes.substr(0, 0x14) + '\x09' + bytes.substr(0x15)},
      {"sqlite header, garbage after",
       std::string("SQLite format 3\0", 16) + std::string(5000, '\x01')},
  };
  // Every case must fail at open or at open_table with kErrDbUnrecognised, and the error detail
  // must name the file; a successful open is recorded as a failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir.path() / "BAD.MDB";
    {
      // Each case overwrites the same BAD.MDB.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << c.content;
    }
    try {
      auto db = db::Database::open(file);
      db->open_table("PRESENZE");
      ADD_FAILURE() << "opened";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), kErrDbUnrecognised);
      EXPECT_NE(e.detail().find(file.string()), std::string::npos) << e.detail();
    }
  }
  try {
    // A missing file has its own error number, and its detail is exactly the path.
    db::Database::open(dir.path() / "MISSING.MDB");
    ADD_FAILURE() << "opened";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrDbFileNotFound);
    EXPECT_EQ(e.detail(), (dir.path() / "MISSING.MDB").string());
  }
}

}  // namespace
}  // namespace mbc::test
