/*
 * Holds the date picker's logic: reading and writing DD/MM/YYYY texts, laying out the month shown
 * in 31 number labels and 31 name labels, and writing the picked date back into the caller's
 * DataCalendario string. Form_Load sets today's caption and calls CREACALENDARIOINIZIALE, which
 * chooses the first date and the combo texts before SVILUPPACALENDARIO fills the labels; combo
 * clicks rebuild through CREACALENDARIO from the combo texts. A double click or Enter reaches pick
 * and SELEZDATA, which stores the date and calls Form_Unload; the Unloaded flag turns the later
 * unload from the window's closing into a no-op. TestoData is shared scratch whose day digits
 * SVILUPPACALENDARIO rewrites to test each day.
 */
#include "calendar/calendar_window.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "foundation/basic.h"
#include "foundation/platform.h"

namespace mbc {

namespace {

bool is_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Expects digits only (callers check with is_digits first); at most four digits, so it cannot
// overflow.
int digits_value(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Keeps only the last two decimal digits: 7 gives "07", 31 gives "31".
std::string two_digits(int v) {
  return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

bool valid_date(const CalendarDate& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= days_in_month(d.month, d.year);
}

// Reads DD/MM/YYYY; false unless the text is exactly that and a real day.
bool read_date_text(std::string_view text, CalendarDate& out) {
  // The fixed length and slash positions force exactly four year digits, so "1/2/2024" or
  // "01/02/24" are refused.
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
  const std::string_view dd = text.substr(0, 2), mm = text.substr(3, 2), yyyy = text.substr(6);
  if (!is_digits(dd) || !is_digits(mm) || !is_digits(yyyy)) return false;
  const CalendarDate d{digits_value(dd), digits_value(mm), digits_value(yyyy)};
  // "31/04/2024" passes the digit checks but fails here, since April has 30 days; `out` is then
  // left untouched.
  if (!valid_date(d)) return false;
  out = d;
  return true;
}

}  // namespace

CalendarDate local_today() {
  const std::time_t now = std::time(nullptr);
  // tm_mon counts from 0 and tm_year from 1900, so tm_year 124 becomes 2024.
  const std::tm tm = platform::local_time(now);
  return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

std::string date_text(const CalendarDate& d) {
  std::string year = std::to_string(d.year);
  // Years below 1000 are padded: 5 gives "0005".
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return two_digits(d.day) + "/" + two_digits(d.month) + "/" + year;
}

bool valid_date_text(std::string_view text) {
  CalendarDate d;
  return read_date_text(text, d);
}

CalendarWindow::CalendarWindow(std::string& data_calendario, TodayClock today)
    : DataCalendario(data_calendario), today_(std::move(today)) {}

void CalendarWindow::Form_Load() {
  // Cleared on each load so this load's Form_Unload runs once more.
  Unloaded = false;
  Label2 = date_text(today_());
  CREACALENDARIOINIZIALE();
  // Cleared so that a close without a pick writes kNoDate.
  DataScelta = false;
}

void CalendarWindow::Form_Unload() {
  // A pick unloads the window, and the window's closing comes here again.
  if (Unloaded) return;
  if (!DataScelta) DataCalendario = kNoDate;
  DataScelta = false;
  Unloaded = true;
}

void CalendarWindow::CREACALENDARIOINIZIALE() {
  InInizializzazione = 1;
  CalendarDate start;
  if (read_date_text(DataCalendario, start)) {
    TestoData = DataCalendario;
  } else {
    // The caller may hand the date over as the archives store it, DDMMYYYY.
    const bool eight_digits = DataCalendario.size() == 8 && is_digits(DataCalendario);
    // The archive form "25122023" becomes "25/12/2023" and is then checked like any typed date.
    const std::string rewritten = eight_digits ? DataCalendario.substr(0, 2) + "/" +
                                                     DataCalendario.substr(2, 2) + "/" +
                                                     DataCalendario.substr(4)
                                               : std::string();
    if (eight_digits && read_date_text(rewritten, start)) {
      TestoData = rewritten;
    } else {
      // Neither form is a real day, so the month shown is today's.
      start = today_();
      TestoData = date_text(start);
    }
  }
  // Combo2 cannot show a year before its list, and a pick returns Combo2's year: the
  // days laid out must be those of the year shown, or their weekday names would lie.
  if (start.year < kFirstYear) {
    start.year = kFirstYear;
    // The "DD/MM/" prefix is kept and the year replaced: "15/03/1850" becomes "15/03/1900".
    TestoData = TestoData.substr(0, 6) + std::to_string(kFirstYear);
  }
  empty_days();
  default_backgrounds();
  highlight(start.day);
  // DataMese starts at day 1 and advances with each label SVILUPPACALENDARIO fills, so label k
  // shows day k.
  DataMese = {1, start.month, start.year};
  Combo1 = kMonthNames[static_cast<std::size_t>(start.month - 1)];
  Combo2 = std::to_string(start.year);
  SVILUPPACALENDARIO();
  InInizializzazione = 0;
}

void CalendarWindow::SVILUPPACALENDARIO() {
  empty_days();
  for (int i = 1; i <= kDays; ++i) {
    // Only the day digits change; in February 2023, i = 29 gives "29/02/2023", which is no real
    // day, so the loop ends and labels 29 to 31 stay hidden and empty.
    TestoData.replace(0, 2, two_digits(i));
    CalendarDate d;
    if (!read_date_text(TestoData, d)) break;  // the month has ended
    auto& num = LabNUMGG_[static_cast<std::size_t>(i - 1)];
    auto& des = LabDESGG_[static_cast<std::size_t>(i - 1)];
    num.Caption = std::to_string(DataMese.day);
    des.ForeColor = calendar_colour::kBlue;
    num.ForeColor = calendar_colour::kBlack;
    const int weekday = Weekday(DataMese.day, DataMese.month, DataMese.year);
    // Weekday gives 1 for Sunday to 7 for Saturday, matching kDayNames' order.
    des.Caption = kDayNames[static_cast<std::size_t>(weekday - 1)];
    if (weekday == 1 || weekday == 7) des.ForeColor = num.ForeColor = calendar_colour::kRed;
    ++DataMese.day;
    num.Visible = des.Visible = true;
  }
}

void CalendarWindow::Combo1_Click() {
  // CREACALENDARIOINIZIALE sets the combo texts with InInizializzazione at 1, so a click raised
  // meanwhile does not rebuild.
  if (InInizializzazione != 1) CREACALENDARIO();
}

void CalendarWindow::Combo2_Click() {
  if (InInizializzazione != 1) CREACALENDARIO();
}

void CalendarWindow::CREACALENDARIO() {
  MeseScelto = combo_month();
  const int year = combo_year();
  // An unknown month name or a year outside kFirstYear..kLastYear leaves the month already shown
  // as it was.
  if (year == 0 || MeseScelto < 1 || MeseScelto > 12) return;
  const int month = static_cast<int>(MeseScelto);
  TestoData = "01/" + two_digits(month) + "/" + std::to_string(year);
  DataMese = {1, month, year};
  SVILUPPACALENDARIO();
}

void CalendarWindow::SELEZDATA() {
  MeseScelto = combo_month();
  const int year = combo_year();
  if (year == 0 || MeseScelto < 1 || MeseScelto > 12) return;
  const int day = static_cast<int>(Val(LabNUMGG(static_cast<int>(GiornoScelto)).Caption));
  // The year comes from Combo2, which is why the days laid out must belong to the year shown.
  TestoData =
      two_digits(day) + "/" + two_digits(static_cast<int>(MeseScelto)) + "/" + std::to_string(year);
  DataCalendario = TestoData;
  DataScelta = true;
  // DataScelta is true, so Form_Unload keeps the date just written and sets Unloaded.
  Form_Unload();
}

void CalendarWindow::highlight(int k) {
  if (k < 1 || k > kDays) return;
  default_backgrounds();
  LabNUMGG_[static_cast<std::size_t>(k - 1)].BackColor = calendar_colour::kHighlight;
  LabDESGG_[static_cast<std::size_t>(k - 1)].BackColor = calendar_colour::kHighlight;
}

void CalendarWindow::pick(int k) {
  if (k < 1 || k > kDays) return;
  // Days past the month's end were emptied by empty_days, so a double click on them picks nothing.
  if (Trim(LabDESGG(k).Caption).empty() || Trim(LabNUMGG(k).Caption).empty()) return;
  DataScelta = false;
  GiornoScelto = k;
  SELEZDATA();
}

int CalendarWindow::highlighted_day() const {
  for (int k = 1; k <= kDays; ++k)
    if (LabNUMGG(k).BackColor == calendar_colour::kHighlight) return k;
  return 0;
}

void CalendarWindow::move_highlight(int days) {
  int shown = 0;
  while (shown < kDays && LabNUMGG(shown + 1).Visible) ++shown;
  if (shown == 0) return;
  // From no highlight, or one left on a day the month shown does not have, the
  // first step lands inside the month.
  const int from = std::min(highlighted_day(), shown);
  // With 30 days shown and day 28 highlighted, a step of +8 gives 36, clamped to 30; with no
  // highlight any step lands on day 1.
  highlight(std::clamp(from == 0 ? 1 : from + days, 1, shown));
}

void CalendarWindow::empty_days() {
  for (auto* labels : {&LabNUMGG_, &LabDESGG_}) {
    for (auto& l : *labels) {
      l.Caption.clear();
      l.Visible = false;
    }
  }
}

void CalendarWindow::default_backgrounds() {
  for (auto& l : LabNUMGG_) l.BackColor = calendar_colour::kWhite;
  for (auto& l : LabDESGG_) l.BackColor = calendar_colour::kLightYellow;
}

int CalendarWindow::combo_month() const {
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    if (Combo1 == kMonthNames[m]) return static_cast<int>(m) + 1;
  }
  return 0;
}

int CalendarWindow::combo_year() const {
  const double year = Val(Combo2);
  // A fractional year would name no day; it counts as out of range.
  if (year != std::floor(year) || year < kFirstYear || year > kLastYear) return 0;
  return static_cast<int>(year);
}

}  // namespace mbc
