// The end of an employee's line: tail columns, the attendance day grid over a real
// presence database, and the legend of justifications.

#include "export/tail_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/descriptors.h"
#include "payslip/payslip_slots.h"
#include "support/fake_interaction.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/row_columns.h"
#include "support/sqlite_writer.h"
#include "support/suite_tables.h"

namespace mbc::test {
namespace {

namespace fs = std::filesystem;
namespace R = MBREPOSITORY;

// Tail columns of an individual row. A summary row writes one fewer, 59 (see summary_tail),
// because its header holds the extra field.
constexpr int kTailColumns = 60;
// 31 day groups of 13 columns: the label, the status, five code/hours pairs and the total. That
// makes 403 columns whatever the month's length.
constexpr int kDayColumns = 31 * 13;

// Each column is followed by ';', as in the rows, so an empty vector gives "" and every non-empty
// result ends with a separator.
std::string join(const std::vector<std::string>& columns) {
  std::string out;
  for (const auto& c : columns) out += c + ";";
  return out;
}

// The row from column `from` (0-based) on.
std::string columns_from(const std::string& row, int from) {
  // After i steps, pos sits just past the i-th ';'. For example, from = 2 on "a;b;c;" yields "c;".
  std::size_t pos = 0;
  for (int i = 0; i < from; ++i) pos = row.find(';', pos) + 1;
  return row.substr(pos);
}

// Pads with spaces or cuts to exactly 22 characters. That is the width each legend description
// takes after its code.
std::string pad22(const std::string& s) {
  return (s + std::string(22, ' ')).substr(0, 22);
}

// ---------------------------------------------------------------------------------
// Tail columns

struct TailCase {
  const char* name;
  bool summary;
  bool comma;
  bool breakdown;  // net-pay thousands not 0
  // Written with comma decimals. The point cases get theirs through with_point rather than a
  // second list.
  std::vector<std::string> expected;
};

// Expected 60 columns: 18 + 17 + 5 + 5 + 9 + 6. Numbers come out with two decimals ("1.5" becomes
// "1,50"), and the width-6 field keeps all of "12345678,90".
std::vector<std::string> individual_tail(bool breakdown) {
  std::vector<std::string> t = {"12345678,90", "1,50",    "0,00", "0,00", "0,00", "0,00",
                                "MM    12,50", "-250,00", "0,00", "",     "0,00", "0,00",
                                "0,00",        "0,00",    "0,00", "3",    "26",   "1"};
  // Column 20 carries the fund taxable "98765432,10"; the other sixteen of these columns are
  // zeros.
  for (int i = 18; i <= 34; ++i) t.push_back(i == 20 ? "98765432,10" : "0,00");
  for (const char* c : {"100,00 20,00", "55,50", "0,00", "10,00 23,00", "5,00 6,00"})
    t.push_back(c);
  for (int i = 43; i <= 47; ++i) t.push_back("0,00");
  // The two roundings share one column, the previous one negated and the month's one signed: 12.00
  // and 200.00 give "-12,00+200,00". The ';' in the studio name becomes a space.
  for (const char* c : {"-12,00+200,00", "1234,56", "STUDIO ROSSI S.R.L.  SEDE", "1,00", "0,00",
                        "0,00", "0,00", "0,00", "0,00"})
    t.push_back(c);
  // Without the thousands digit the six breakdown columns stay empty. With it, the four digits
  // read as amounts, followed by two zeros.
  if (breakdown) {
    for (const char* c : {"1,00", "2,00", "3,00", "5,00", "0,00", "0,00"}) t.push_back(c);
  } else {
    t.insert(t.end(), 6, "");
  }
  return t;
}

// Expected 59 columns: 6 + 11 + 17 + 5 + 5 + 3 + 12. The first six and the last twelve are empty,
// so a summary never writes the TFR detail or the net-pay breakdown.
std::vector<std::string> summary_tail() {
  std::vector<std::string> t(6, "");
  for (const char* c : {"-250,00", "0,00", "", "0,00", "0,00", "0,00", "", "", "3", "26", ""})
    t.push_back(c);
  for (int i = 18; i <= 34; ++i) t.push_back(i == 20 ? "98765432,10" : "0,00");
  // Unlike the individual tail, the average-rate column holds only "10,00"; the alternate rate 23
  // is not appended.
  for (const char* c : {"100,00 20,00", "55,50", "0,00", "10,00", "5,00 6,00"}) t.push_back(c);
  for (int i = 43; i <= 47; ++i) t.push_back("0,00");
  for (const char* c : {"-12,00+200,00", "1234,56", "STUDIO ROSSI S.R.L.  SEDE"}) t.push_back(c);
  t.insert(t.end(), 12, "");
  return t;
}

// Replaces every comma, texts included. This is harmless only because no expected text here
// contains a comma.
std::vector<std::string> with_point(std::vector<std::string> cols) {
  for (auto& c : cols)
    for (auto& ch : c)
      if (ch == ',') ch = '.';
  return cols;
}

// Fills CodaValori with point-decimal values as loaded. The rendering must convert them to the
// row's decimal mark without changing this map.
void fill_tail(WorkingSet& ws, bool breakdown) {
  auto& s = ws.CodaValori;
  s[coda::kFerieQuotaMensile] = "12345678.90";  // width 6: must keep every digit
  s[coda::kRidOrQuotaMensile] = "1.5";
  s[coda::kAssegniFamiliari] = "MM    12.50";  // composed allowance text
  s[coda::kAccantonamentoTfr] = "-250.00";
  s[coda::kGiorniInps] = "3";
  s[coda::kGiorniMinimale] = "26";
  s[coda::kSettimaneInps] = "1";
  s[coda::kImponibileFondo] = "98765432.10";
  s[coda::kConguaglioImponibile] = "100.00";
  s[coda::kAltroImponibile] = "20.00";
  s[coda::kConguaglioRiduzioni] = "55.50";
  s[coda::kConguaglioAliquotaMedia] = "10.00";
  s[coda::kAltraAliquotaMedia] = "23";
  s[coda::kConguaglioImpostaNetta] = "5.00";
  s[coda::kAltraImpostaNetta] = "6.00";
  s[coda::kArrotondamentoMese] = "200.00";
  s[coda::kArrotondamentoPrecedente] = "12.00";
  s[coda::kNetto] = "1234.56";
  s[coda::kStudio] = "STUDIO ROSSI S.R.L.; SEDE";
  s[coda::kPrimoDettaglioTfr] = "1.00";
  if (breakdown) {
    s[coda::kNettoMigliaia] = "1";
    s[coda::kNettoCentinaia] = "2";
    s[coda::kNettoDecine] = "3";
    s[coda::kNettoUnita] = "5";
  }
}

class TailColumns : public ::testing::TestWithParam<TailCase> {};

// The additional-month payslip has no attendance grid: the tail is followed by 31
// empty day groups and the legend of blanks, so nothing here touches the database.
TEST_P(TailColumns, RendersCopiesOfTheTailWithEveryColumnInPlace) {
  const TailCase& c = GetParam();
  FakeInteraction ui;
  RunContext ctx(ui);
  ctx.ws.ModoRiepilogo = c.summary;
  fill_tail(ctx.ws, c.breakdown);
  // Snapshot taken before rendering, compared afterwards to prove the tail is formatted from a
  // copy.
  const auto before = ctx.ws.CodaValori;
  ExportOptions opts;
  opts.ChkVirgola = c.comma;
  // Selects the additional-month rendering: 403 empty day columns plus a blank legend, with no
  // database access.
  opts.CheckMMAGG = true;
  opts.txtmmaapres = "03/2024";
  PresenceDatabase unopened;
  // A pre-existing head shows the tail is appended to the current row, never written over it.
  ctx.ws.RigaCorrente = "HEAD;";

  ASSERT_TRUE(ScriviRigheCoda(ctx, opts, unopened));

  const auto tail = c.comma ? c.expected : with_point(c.expected);
  // The individual legend column is three blanks; a summary's is empty.
  const std::string legend = c.summary ? ";" : "   ;";
  EXPECT_EQ(ctx.ws.RigaCorrente, "HEAD;" + join(tail) + std::string(kDayColumns, ';') + legend);
  EXPECT_EQ(ctx.ws.CodaValori, before) << "the working set's tail must stay as loaded";
  EXPECT_TRUE(ui.shown.empty());
}

// summary_point runs with breakdown off yet expects the same columns as summary_comma, because the
// summary tail is blank there anyway.
INSTANTIATE_TEST_SUITE_P(
    Cases, TailColumns,
    ::testing::Values(TailCase{"individual_comma", false, true, true, individual_tail(true)},
                      TailCase{"individual_point", false, false, true, individual_tail(true)},
                      TailCase{"individual_slot59_zero", false, true, false,
                               individual_tail(false)},
                      TailCase{"summary_comma", true, true, true, summary_tail()},
                      TailCase{"summary_point", true, false, false, summary_tail()}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TailColumnCount, EveryKindOfRowHasTheTitleLineColumns) {
  for (const bool summary : {false, true}) {
    for (const bool breakdown : {false, true}) {
      FakeInteraction ui;
      RunContext ctx(ui);
      ctx.ws.ModoRiepilogo = summary;
      fill_tail(ctx.ws, breakdown);
      ExportOptions opts;
      opts.CheckMMAGG = true;
      PresenceDatabase unopened;
      // No head is set here, so the count is the tail, the 403 day columns and the legend: 464
      // individual, 463 summary.
      ASSERT_TRUE(ScriviRigheCoda(ctx, opts, unopened));
      // The summary tail is one column short: the header writes the extra field.
      EXPECT_EQ(test::columns_of(ctx.ws.RigaCorrente).size(),
                static_cast<std::size_t>(kTailColumns - (summary ? 1 : 0) + kDayColumns + 1))
          << "summary " << summary << " breakdown " << breakdown;
    }
  }
}

// ---------------------------------------------------------------------------------
// Attendance grid over a presence database

FixtureRow presence_row(const std::string& employee, const std::string& date,
                        const std::string& mark, const std::string& hours,
                        const std::vector<std::pair<std::string, std::string>>& justified = {}) {
  // Fields are employee, date, mark and hours, then five code/hours pairs. Unused pairs are NULL,
  // giving 14 fields per record.
  FixtureRow r{employee, date, mark, hours};
  for (std::size_t k = 0; k < 5; ++k) {
    if (k < justified.size()) {
      r.push_back(justified[k].first);
      r.push_back(justified[k].second);
    } else {
      r.push_back(std::nullopt);
      r.push_back(std::nullopt);
    }
  }
  return r;
}

std::vector<FixtureTable> grid_tables() {
  FixtureTable presenze = presenze_table();
  // Hired 5 and left 28 March 2024 (the Employee defaults), so records on days 1, 29 and in other
  // months must not appear.
  const std::string e = "0010000001";
  presenze.rows = {
      presence_row(e, "20240301", "X", "8:00"),  // before hiring
      presence_row(e, "20240305", "X", "8:00"),
      presence_row(e, "20240306", "", "", {{"12", "08:00"}}),
      presence_row(e, "20240307", "X", "7:30", {{"7", "00:30"}}),
      presence_row("0010000002", "20240308", "X", "8:00"),  // someone else
      presence_row(e, "20240309", "X", ""),
      presence_row(e, "20240315", "X", ""),  // company holiday: a mark, no hours
      presence_row(e, "20240319", "", ""),   // holiday of the table
      presence_row(e, "20240320", "", "", {{"12", "830"}}),
      presence_row(e, "20240321", "X", "", {{"1234", "02:00"}}),
      presence_row(e, "20240325", "X", ""),  // fiscal holiday
      presence_row(e, "20240326", "", "", {{"12", "04:00"}, {"", ""}, {"7", "01:15"}}),
      presence_row(e, "20240329", "X", "8:00"),  // after leaving
      presence_row(e, "20240401", "X", "8:00"),  // next month
      presence_row(e, "20240229", "X", "6:00"),
  };
  // Employee 4: damaged cells (a NUL, 0xFF, letters where hours belong).
  const std::string damaged = "0010000004";
  presenze.rows.push_back(presence_row(damaged, "20240311", "X", "ab:cd"));
  // The hours cell holds a UTF-8 sequence between the digits, so it no longer reads as a time.
  presenze.rows.push_back(presence_row(damaged, "20240312", "", "", {{"7", "0\xC3\xBF:30"}}));
  presenze.rows.push_back(
      presence_row(damaged, "20240313", "X", std::string("8:00\0", 5), {{"7\x01", "02:00"}}));
  // Employee 3: a justification on each of 23 days, for the legend's limits.
  for (int d = 1; d <= 23; ++d) {
    const std::string day = (d < 10 ? "0" : "") + std::to_string(d);
    // Codes 1 to 21 on days 1 to 21, then 0 on day 22 and 1500 on day 23. That gives 23 distinct
    // codes to test the legend's limit and ordering.
    const std::string code = d == 22 ? "0" : d == 23 ? "1500" : std::to_string(d);
    presenze.rows.push_back(presence_row("0010000003", "202403" + day, "", "", {{code, "01:00"}}));
  }

  FixtureTable giustificativi = giustificativi_table();
  giustificativi.rows = {{"7", "Permesso retribuito", "P"},
                         {"12", "Malattia \xC3\xA0 carico", "A"},
                         {"1234", "Congedo; straordinario lungo", "A"}};
  // 7 and 12 are skipped because they already have their own descriptions above, so each code has
  // exactly one row.
  for (int c = 1; c <= 21; ++c) {
    if (c == 7 || c == 12) continue;
    giustificativi.rows.push_back(
        {std::to_string(c), "Giustificativo numero " + std::to_string(c), "A"});
  }
  giustificativi.rows.push_back({"0", "Zero", "A"});
  giustificativi.rows.push_back({"1500", "Millecinquecento", "A"});

  FixtureTable festivita = festivita_table();
  // Holidays are keyed by MMDD: "0319" makes day 19 an "F" in both modes.
  festivita.rows = {{"0101", "Capodanno"}, {"0319", "San Giuseppe"}};
  FixtureTable gruppi{"GRUPPI", {{"GRUP_0", ColumnType::Text, 10}}, {"GRUP_0"}, {{"A"}}};
  return {presenze, gruppi, giustificativi, festivita};
}

struct Employee {
  std::string code = "0010000001";
  std::string hired = "05032024";
  std::string left = "28032024";
  std::string p768 = "0";
  std::string p447 = "0";
};

class AttendanceGrid : public ::testing::TestWithParam<DbKind> {
 protected:
  void SetUp() override {
    // The database is written before opening, and open must precede open_tables. Each backend gets
    // the same tables.
    write_database(GetParam(), dir_.path() / PresenceDatabase::kFileName, grid_tables());
    presence_.open(dir_.path());
    presence_.open_tables();
  }

  // The part of the row after the tail columns.
  std::string grid(const Employee& e, bool marks, const std::string& period = "03/2024",
                   bool summary = false) {
    // Resets the working set and row on each call so one test can render several employees. ui_ is
    // not reset, so shown messages accumulate across calls.
    ctx_.ws.reset();
    ctx_.ws.RigaCorrente.clear();
    ctx_.ws.ModoRiepilogo = summary;
    std::string dip;
    // The employee record buffer: code, hiring and leaving dates as DDMMYYYY, then the P768, P447,
    // P138 and P766 flags.
    set_field(dip, R::P001, e.code);
    set_field(dip, R::P013, e.hired);
    set_field(dip, R::P017, e.left);
    set_field(dip, R::P768, e.p768);
    set_field(dip, R::P447, e.p447);
    set_field(dip, R::P138, "0");
    set_field(dip, R::P766, "0");
    ctx_.rt.buffers[Buffer::DIPX] = dip;
    std::string ditta, fisso;
    // "1503" puts the company holiday on 15 March, and F161 "2503" puts the fiscal holiday on 25
    // March. Those are the days whose expectations differ between hours and marks.
    set_field(ditta, R::T030, "1503");
    set_field(fisso, R::F161, "2503");
    ctx_.rt.buffers[Buffer::DITX] = ditta;
    ctx_.rt.buffers[Buffer::FISX] = fisso;
    ExportOptions opts;
    opts.txtmmaapres = period;
    // True renders presence marks (P, A, R, F) instead of hours in the status column, and leaves
    // totals empty.
    opts.Chkmensilizzato = marks;
    last_result_ = ScriviRigheCoda(ctx_, opts, presence_);
    // A false result means no row for this employee. The raw row is returned so the caller can
    // check it is empty.
    if (!last_result_) return ctx_.ws.RigaCorrente;
    EXPECT_EQ(test::columns_of(ctx_.ws.RigaCorrente).size(),
              static_cast<std::size_t>(kTailColumns - (summary ? 1 : 0) + kDayColumns + 1));
    // Drops the tail columns (59 for a summary) so callers compare only the 403 day columns plus
    // the legend.
    return columns_from(ctx_.ws.RigaCorrente, kTailColumns - (summary ? 1 : 0));
  }

  TempDir dir_{"mbc-tail"};
  PresenceDatabase presence_;
  FakeInteraction ui_;
  RunContext ctx_{ui_};
  bool last_result_ = false;
};

// 1 March 2024 was a Friday.
const char* const kMarch2024[] = {"Ve", "Sa", "Do", "Lu", "Ma", "Me", "Gi"};

// For example, d = 5 gives "05 Ma", since (5 - 1) % 7 = 4 and March 2024 starts on a Friday.
std::string label(int d) {
  return (d < 10 ? "0" : "") + std::to_string(d) + " " + kMarch2024[(d - 1) % 7];
}

// Pads to 13 columns with empty strings and joins them: {"x"} gives "x" followed by 13 separators.
std::string day_group(const std::vector<std::string>& cols) {
  std::vector<std::string> all = cols;
  all.resize(13);
  return join(all);
}

std::string expected_grid(bool marks) {
  // Day -> columns after the label: status, five code/hours pairs, total.
  std::map<int, std::vector<std::string>> days;
  days[5] = {marks ? "P" : "8:00"};
  days[6] = {"", "12", "08:00"};
  // The last column totals, in hours mode only, the hours of codes whose group in GIUSTIFICATIVI
  // is "P". On day 26 that is the 01:15 of code 7, not the 04:00 of code 12.
  days[7] = {marks ? "P" : "7:30", "7", "00:30", "", "", "", "", "", "", "", "",
             marks ? "" : "00:30"};
  days[9] = {"R"};
  // The company holiday (T030): an "F" by hours, in marks a rest day; on a working day
  // the same record would be a rest day in both.
  days[15] = {marks ? "R" : "F"};
  days[19] = {"F"};
  // "830" is not HH:MM. It is still copied to the grid as it stands, and reported once.
  days[20] = {"", "12", "830"};
  // Code 1234 belongs to group "A", so in marks mode the day shows an absence.
  days[21] = {marks ? "A" : "", "1234", "02:00"};
  // A day mark on a fiscal holiday: an "F" by hours, but in marks a rest day.
  days[25] = {marks ? "R" : "F"};
  // Presence-type hours after a non-presence one.
  days[26] = {marks ? "P" : "", "12", "04:00", "", "", "7",
              "01:15",          "",   "",      "", "", marks ? "" : "01:15"};
  std::string out;
  for (int d = 1; d <= 31; ++d) {
    // Days before hiring or after leaving get a single blank instead of the label. A day in range
    // with no record gets only its label.
    if (d < 5 || d > 28) {
      out += day_group({" "});
      continue;
    }
    std::vector<std::string> cols{label(d)};
    if (days.count(d)) cols.insert(cols.end(), days[d].begin(), days[d].end());
    out += day_group(cols);
  }
  // Legend entries are "code", a space, the 22-column description and a space, in code order. The
  // UTF-8 "à" becomes the single byte 0xE0, and the ';' becomes a space.
  const std::string legend = "7 " + pad22("Permesso retribuito") + " 12 " +
                             pad22("Malattia \xE0 carico") + " 1234 " +
                             pad22("Congedo  straordinario lungo") + " ";
  return out + legend + "   ;";
}

TEST_P(AttendanceGrid, HoursModeWithHolidaysHiringLeavingAndJustifications) {
  EXPECT_EQ(grid(Employee{}, false), expected_grid(false));
  EXPECT_TRUE(last_result_);
  // The malformed time is reported once and the grid goes on.
  ASSERT_EQ(ui_.shown.size(), 1u);
  // Only the "830" cell of day 20 is reported. The damaged cells of employee 4 raise no message.
  EXPECT_EQ(ui_.shown[0].text, "ERRORE HH:MM 830");
  EXPECT_EQ(ui_.shown[0].title, "ERRORE");
}

TEST_P(AttendanceGrid, DamagedCellsAreCleanedAndHoursThatAreNoTimeAreNone) {
  Employee e;
  e.code = "0010000004";
  const std::vector<std::string> cols = test::columns_of(grid(e, false));
  // Day d's group starts at column (d - 1) * 13, for example day 11 at column 130.
  const auto day = [&](int d) {
    const auto from = cols.begin() + (d - 1) * 13;
    return join(std::vector<std::string>(from, from + 13));
  };
  // Letters for the hours: no hours, so a day with a mark only.
  EXPECT_EQ(day(11), day_group({label(11), "R"}));
  // The hours cell that is no time leaves the pair's hours empty; the code 7 stays.
  EXPECT_EQ(day(12), day_group({label(12), "", "7", ""}));
  // The NUL ends the hours at "8:00", and the control byte is dropped from "7". The pair's 02:00
  // then counts in the total.
  EXPECT_EQ(day(13),
            day_group({label(13), "8:00", "7", "02:00", "", "", "", "", "", "", "", "", "02:00"}));
  EXPECT_TRUE(ui_.shown.empty()) << ui_.shown[0].text;
}

TEST_P(AttendanceGrid, PresenceMarksMode) {
  EXPECT_EQ(grid(Employee{}, true), expected_grid(true));
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, "ERRORE HH:MM 830");
}

TEST_P(AttendanceGrid, EmployeesWithoutADailyGrid) {
  std::string labels_only;
  std::string blanks;
  for (int d = 1; d <= 31; ++d) {
    labels_only += day_group({label(d)});
    blanks += day_group({" "});
  }
  const std::string no_legend = "   ;";
  Employee excluded;  // P768: no day is shown
  // With P768 set, every day group is a single blank, even within the hiring period.
  excluded.p768 = "1";
  EXPECT_EQ(grid(excluded, false), blanks + no_legend);
  Employee monthly;  // P447 = 1 without P138 and P766: labels only
  monthly.p447 = "1";
  // Zero dates put no bound on the month, so every day gets its label.
  monthly.hired = monthly.left = "00000000";
  EXPECT_EQ(grid(monthly, false), labels_only + no_legend);
  Employee other;  // no record of its own in the month
  other.code = "0010000009";
  // An employee with no record gets labels only, in marks mode too, and no legend entries.
  other.hired = other.left = "00000000";
  EXPECT_EQ(grid(other, true), labels_only + no_legend);
}

TEST_P(AttendanceGrid, LeftBeforeTheAttendanceMonthGetsNoRow) {
  Employee gone;
  gone.left = "29022024";
  // Leaving in February, before the March attendance month: the function returns false and writes
  // nothing.
  EXPECT_EQ(grid(gone, false), "");
  EXPECT_FALSE(last_result_);
  // Leaving in the attendance month itself still gives the row.
  gone.left = "01032024";
  EXPECT_NE(grid(gone, false), "");
  EXPECT_TRUE(last_result_);
}

TEST_P(AttendanceGrid, ShortMonthsKeepTheThirtyOneGroups) {
  struct Case {
    const char* period;
    int days;
  };
  for (const Case c : {Case{"02/2024", 29}, Case{"02/2023", 28}, Case{"04/2024", 30}}) {
    Employee e;
    e.hired = e.left = "00000000";
    const auto cols = test::columns_of(grid(e, false, c.period));
    ASSERT_EQ(cols.size(), static_cast<std::size_t>(kDayColumns + 1)) << c.period;
    // Each group's first column is its label, so the month's last day sits at (days - 1) * 13.
    const std::string last_label = cols[static_cast<std::size_t>((c.days - 1) * 13)];
    EXPECT_EQ(last_label.substr(0, 2), std::to_string(c.days)) << c.period;
    // Groups after the month's last day are fully empty, not the single blank used outside the
    // hiring period.
    for (std::size_t i = static_cast<std::size_t>(c.days * 13); i < kDayColumns; ++i)
      EXPECT_EQ(cols[i], "") << c.period << " column " << i;
  }
  // 29 February 2024 was a Thursday and has its record.
  Employee e;
  e.hired = e.left = "00000000";
  const auto feb = test::columns_of(grid(e, false, "02/2024"));
  // Day 29 group of the February grid, taken from its 13 columns.
  EXPECT_EQ(day_group({feb.begin() + 28 * 13, feb.begin() + 29 * 13}),
            day_group({"29 Gi", "6:00"}));
}

TEST_P(AttendanceGrid, SummaryRowsLeaveTheGridEmpty) {
  // A summary leaves all 403 day columns and the legend empty: 404 separators.
  EXPECT_EQ(grid(Employee{}, false, "03/2024", true), std::string(kDayColumns + 1, ';'));
  // The days are still gone through: what they report, a summary reports too.
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, "ERRORE HH:MM 830");
}

TEST_P(AttendanceGrid, LegendListsTwentyEntriesByCodeValue) {
  Employee e;
  e.code = "0010000003";
  e.hired = e.left = "00000000";
  const std::string row = grid(e, false);
  // Codes 1 to 21 and 1500 are met; 0 is never listed; after the twentieth entry the
  // rest is dropped, the large code included.
  std::string texts[4];
  // The expected legend holds the 20 smallest codes by value, 1 to 20. Code 21 falls past the
  // limit, and 1500 ranks last by value despite sorting first as text.
  for (int c = 1; c <= 20; ++c) {
    const std::string desc = c == 7    ? "Permesso retribuito"
                             : c == 12 ? "Malattia \xE0 carico"
                                       : "Giustificativo numero " + std::to_string(c);
    // Five entries per group, and groups are joined by one extra space. For example, code 6 goes
    // to texts[1].
    texts[(c - 1) / 5] += std::to_string(c) + " " + pad22(desc) + " ";
  }
  EXPECT_EQ(test::columns_of(row).back(),
            texts[0] + " " + texts[1] + " " + texts[2] + " " + texts[3]);
}

// The same fixtures run on both database backends, so every grid expectation must hold for each.
INSTANTIATE_TEST_SUITE_P(Backends, AttendanceGrid, ::testing::Values(DbKind::Sqlite, DbKind::Jet),
                         [](const auto& p) {
                           return std::string(p.param == DbKind::Jet ? "Jet" : "Sqlite");
                         });

}  // namespace
}  // namespace mbc::test
