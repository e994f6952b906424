/*
 * Drives CalendarWindow through its event handlers with today fixed at 18/03/2019: loading from a
 * start text, changing month and year through the two combos, clicking to move the highlight,
 * double-clicking to pick, and unloading. The window writes its result into the string it was
 * given, so each test reads Picker::data to see what a pick or a close returned. Visibility,
 * captions and colours of the day labels are checked against the weekday that the month starts on.
 */
#include "calendar/calendar_window.h"

#include <gtest/gtest.h>

#include <string>

namespace mbc {
namespace {

namespace colour = calendar_colour;

// Used both as the date shown in Label2 and as the fallback month when the start text does not
// read as a date.
constexpr CalendarDate kToday{18, 3, 2019};

// A loaded picker over its own date text, today fixed.
struct Picker {
  explicit Picker(std::string start) : data(std::move(start)), form(data, [] { return kToday; }) {
    form.Form_Load();
  }
  int shown_days() const {
    int n = 0;
    for (int k = 1; k <= CalendarWindow::kDays; ++k) {
      if (form.LabNUMGG(k).Visible) ++n;
    }
    return n;
  }
  // Also checks that each day's number and name labels agree on the highlight, so a highlight
  // moved on one row but not the other fails here.
  std::vector<int> highlighted() const {
    std::vector<int> out;
    for (int k = 1; k <= CalendarWindow::kDays; ++k) {
      EXPECT_EQ(form.LabNUMGG(k).BackColor == colour::kHighlight,
                form.LabDESGG(k).BackColor == colour::kHighlight)
          << "day " << k;
      if (form.LabNUMGG(k).BackColor == colour::kHighlight) out.push_back(k);
    }
    return out;
  }
  void change_month(const char* name) {
    form.Combo1 = name;
    form.Combo1_Click();
  }
  void change_year(const char* year) {
    form.Combo2 = year;
    form.Combo2_Click();
  }
  // Declared before form so that the string is constructed before form is built over it.
  std::string data;
  CalendarWindow form;
};

// The day labels of a shown month: captions, visibility and colours.
void expect_month(const Picker& p, int days, const char* first_day_name) {
  ASSERT_EQ(p.shown_days(), days);
  EXPECT_EQ(p.form.LabDESGG(1).Caption, first_day_name);
  static const std::vector<std::string> names = {"Dom", "Lun", "Mar", "Mer", "Gio", "Ven", "Sab"};
  std::size_t weekday = 0;
  while (names[weekday] != first_day_name) ++weekday;
  for (int k = 1; k <= CalendarWindow::kDays; ++k) {
    const auto& num = p.form.LabNUMGG(k);
    const auto& des = p.form.LabDESGG(k);
    SCOPED_TRACE("day " + std::to_string(k));
    if (k > days) {
      EXPECT_FALSE(num.Visible);
      EXPECT_FALSE(des.Visible);
      EXPECT_EQ(num.Caption, "");
      EXPECT_EQ(des.Caption, "");
      continue;
    }
    EXPECT_TRUE(des.Visible);
    EXPECT_EQ(num.Caption, std::to_string(k));
    const std::size_t w = (weekday + static_cast<std::size_t>(k - 1)) % 7;
    EXPECT_EQ(des.Caption, names[w]);
    const bool weekend = w == 0 || w == 6;
    EXPECT_EQ(num.ForeColor, weekend ? colour::kRed : colour::kBlack);
    EXPECT_EQ(des.ForeColor, weekend ? colour::kRed : colour::kBlue);
    // Only the days without the highlight have fixed back colours; the highlighted one is checked
    // through highlighted().
    if (num.BackColor != colour::kHighlight) {
      EXPECT_EQ(num.BackColor, colour::kWhite);
      EXPECT_EQ(des.BackColor, colour::kLightYellow);
    }
  }
}

TEST(CalendarStart, LeapFebruaryShowsTwentyNineDaysWithItsWeekend) {
  Picker p("01/02/2016");
  EXPECT_EQ(p.form.Combo1, "Febbraio");
  EXPECT_EQ(p.form.Combo2, "2016");
  expect_month(p, 29, "Lun");
  EXPECT_EQ(p.form.LabNUMGG(6).ForeColor, colour::kRed);
  EXPECT_EQ(p.form.LabDESGG(7).ForeColor, colour::kRed);
  EXPECT_EQ(p.highlighted(), std::vector<int>{1});
  EXPECT_EQ(p.form.Label2, "18/03/2019");
  EXPECT_EQ(p.data, "01/02/2016");  // showing the picker changes nothing yet
}

// 00/00/0000 fails to read as a date, so March 2019 is shown with day 18 highlighted.
TEST(CalendarStart, NoDateShowsTodaysMonthWithTodayHighlighted) {
  Picker p("00/00/0000");
  EXPECT_EQ(p.form.Combo1, "Marzo");
  EXPECT_EQ(p.form.Combo2, "2019");
  expect_month(p, 31, "Ven");
  EXPECT_EQ(p.highlighted(), std::vector<int>{18});
}

TEST(CalendarStart, ReadingsOfTheStartText) {
  struct Case {
    const char* start;
    const char* month;
    const char* year;
    int highlighted;
    int days;
  };
  // Texts that are not exactly DD/MM/YYYY or DDMMYYYY of a real date fall back to today. A valid
  // year before 1900 keeps its day and month but moves to 1900; in the last case day 29 stays
  // highlighted even though February 1900 shows only 28 days.
  const Case cases[] = {
      {"15/06/2016", "Giugno", "2016", 15, 30},
      {"15062016", "Giugno", "2016", 15, 30},      // the archives' DDMMYYYY
      {"29022016", "Febbraio", "2016", 29, 29},    //
      {"31/12/2150", "Dicembre", "2150", 31, 31},  // past the listed years, still accepted
      {"", "Marzo", "2019", 18, 31},               // then today
      {"31/02/2016", "Marzo", "2019", 18, 31},
      {"31022016", "Marzo", "2019", 18, 31},
      {"01/13/2016", "Marzo", "2019", 18, 31},
      {"1/6/2016", "Marzo", "2019", 18, 31},
      {"01/06/2016 ", "Marzo", "2019", 18, 31},
      {"1506201", "Marzo", "2019", 18, 31},
      {"150620166", "Marzo", "2019", 18, 31},
      {"ab/cd/efgh", "Marzo", "2019", 18, 31},
      {"06/2016", "Marzo", "2019", 18, 31},
      // Before the combo's first year: the month of 1900, whose days a pick returns.
      {"15/06/1850", "Giugno", "1900", 15, 30},
      {"29/02/1896", "Febbraio", "1900", 29, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("start \"") + c.start + "\"");
    Picker p(c.start);
    EXPECT_EQ(p.form.Combo1, c.month);
    EXPECT_EQ(p.form.Combo2, c.year);
    EXPECT_EQ(p.shown_days(), c.days);
    EXPECT_EQ(p.highlighted(), std::vector<int>{c.highlighted});
    // Showing the window never writes back to the start text, not even a rejected one.
    EXPECT_EQ(p.data, c.start);
  }
}

// The start falls in 1850, so the month is laid out as January 1900 and a pick returns 1900, not
// the start year.
TEST(CalendarStart, FirstListedYearShowsItsOwnWeekdays) {
  Picker p("10/01/1850");
  expect_month(p, 31, "Lun");  // 1 January 1900
  p.form.LabNUMGG_DblClick(10);
  EXPECT_EQ(p.data, "10/01/1900");
}

TEST(CalendarChange, MonthChangeShowsDecember2017FromFriday) {
  Picker p("01/06/2017");
  p.change_month("Dicembre");
  expect_month(p, 31, "Ven");
  EXPECT_EQ(p.form.LabDESGG(31).Caption, "Dom");
  EXPECT_EQ(p.highlighted(), std::vector<int>{1});  // a rebuild keeps the highlight
}

TEST(CalendarChange, YearChangeMovesTheWeekendAndShortensFebruary) {
  Picker p("01/02/2016");
  p.change_year("2017");
  expect_month(p, 28, "Mer");
  // Day 6 was a red Saturday in 2016; in 2017 it is a Monday.
  EXPECT_EQ(p.form.LabDESGG(6).Caption, "Lun");
  EXPECT_EQ(p.form.LabDESGG(6).ForeColor, colour::kBlue);
  EXPECT_EQ(p.form.LabNUMGG(6).ForeColor, colour::kBlack);
  p.change_year("2199");
  expect_month(p, 28, "Ven");
  p.change_year("1900");
  expect_month(p, 28, "Gio");
}

TEST(CalendarChange, YearOutsideTheRangeLeavesTheMonthAndPicksNothing) {
  // Each of these years is outside 1900-2199 or not a whole number: each leaves June 2016 on
  // screen, makes a later month change do nothing, and makes a double-click pick nothing.
  for (const char* year : {"1899", "2200", "", "abc", "2016.5", "-2016", "99999"}) {
    SCOPED_TRACE(std::string("year \"") + year + "\"");
    Picker p("15/06/2016");
    p.change_year(year);
    expect_month(p, 30, "Mer");  // still June 2016
    p.change_month("Febbraio");
    expect_month(p, 30, "Mer");
    p.form.LabNUMGG_DblClick(9);
    EXPECT_EQ(p.data, "15/06/2016");
    EXPECT_FALSE(p.form.Unloaded);
    // The window stays open; a valid year again works as before.
    p.change_year("2016");
    // Combo1 already reads Febbraio from the ignored month change, so a valid year shows February
    // 2016 with its 29 days.
    expect_month(p, 29, "Lun");
    p.form.LabDESGG_DblClick(9);
    EXPECT_EQ(p.data, "09/02/2016");
    EXPECT_TRUE(p.form.Unloaded);
  }
}

TEST(CalendarChange, MonthNameNotInTheListChangesNothing) {
  Picker p("15/06/2016");
  // A partial month name is not matched: June stays on screen and a later double-click picks
  // nothing.
  p.change_month("Giu");
  expect_month(p, 30, "Mer");
  p.form.LabNUMGG_DblClick(9);
  EXPECT_FALSE(p.form.Unloaded);
}

TEST(CalendarClick, ClickMovesTheHighlight) {
  Picker p("01/06/2016");
  p.form.LabNUMGG_Click(5);
  EXPECT_EQ(p.highlighted(), std::vector<int>{5});
  p.form.LabDESGG_Click(30);
  EXPECT_EQ(p.highlighted(), std::vector<int>{30});
  EXPECT_EQ(p.form.LabNUMGG(5).BackColor, colour::kWhite);
  EXPECT_EQ(p.form.LabDESGG(5).BackColor, colour::kLightYellow);
  // Indices outside 1-31 are ignored and leave the highlight where it was.
  for (int k : {0, 32, -1}) p.form.LabNUMGG_Click(k);
  EXPECT_EQ(p.highlighted(), std::vector<int>{30});
}

TEST(CalendarPick, DoubleClickOnADayReturnsItAndUnloads) {
  Picker p("01/06/2016");
  p.form.LabNUMGG_DblClick(9);
  EXPECT_EQ(p.data, "09/06/2016");
  EXPECT_TRUE(p.form.Unloaded);
  // The window's own closing after the pick keeps the date.
  p.form.Form_Unload();
  EXPECT_EQ(p.data, "09/06/2016");
}

TEST(CalendarPick, DoubleClickOnTheDayNameAlsoPicks) {
  // With no start date, the combos are set by hand and the pick builds its text from them.
  Picker p("00/00/0000");
  p.change_month("Dicembre");
  p.change_year("2017");
  p.form.LabDESGG_DblClick(31);
  EXPECT_EQ(p.data, "31/12/2017");
}

TEST(CalendarPick, DoubleClickOnAnEmptyDayDoesNothing) {
  Picker p("01/06/2016");
  // Day 31 is hidden in June, and 0 and 32 are out of range: none of them picks from either label
  // row.
  for (int k : {31, 0, 32}) {
    p.form.LabNUMGG_DblClick(k);
    p.form.LabDESGG_DblClick(k);
  }
  EXPECT_EQ(p.data, "01/06/2016");
  EXPECT_FALSE(p.form.Unloaded);
}

TEST(CalendarPick, ClosingWithoutAPickReturnsNoDate) {
  Picker p("01/06/2016");
  p.form.LabNUMGG_Click(9);
  // A close without a double-click overwrites the start text with 00/00/0000, even after a single
  // click.
  p.form.Form_Unload();
  EXPECT_EQ(p.data, "00/00/0000");
  EXPECT_TRUE(p.form.Unloaded);
}

TEST(CalendarPick, LoadedAgainAfterAPickStartsFromThePickedDate) {
  Picker p("01/06/2016");
  p.form.LabNUMGG_DblClick(9);
  // Loading again reads the picked 09/06/2016 back from the shared string, so day 9 is
  // highlighted; the next close without a pick then clears it.
  p.form.Form_Load();
  EXPECT_FALSE(p.form.Unloaded);
  EXPECT_EQ(p.highlighted(), std::vector<int>{9});
  p.form.Form_Unload();
  EXPECT_EQ(p.data, "00/00/0000");
}

TEST(CalendarDates, ValidDateText) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"29/02/2016", true},  {"29/02/2017", false}, {"29/02/2000", true},   {"29/02/1900", false},
      {"31/04/2016", false}, {"00/00/0000", false}, {"01/01/0001", true},   {"01/01/0000", false},
      {"1/06/2016", false},  {"01-06-2016", false}, {"01/06/2016 ", false}, {"", false},
  };
  // Checks the exact DD/MM/YYYY shape and the Gregorian leap rule: 2000 is a leap year and 1900 is
  // not, year 0000 is rejected and 0001 is accepted.
  for (const Case& c : cases) EXPECT_EQ(valid_date_text(c.text), c.valid) << c.text;
  // date_text pads day and month to two digits and the year to four.
  EXPECT_EQ(date_text({9, 6, 2016}), "09/06/2016");
  EXPECT_EQ(date_text({1, 1, 15}), "01/01/0015");
}

}  // namespace
}  // namespace mbc
