#pragma once
// The calendar picker's logic, without widgets: which month is shown, the captions and
// colours of its 31 + 31 day labels, the highlight, and the date it hands back in
// `DataCalendario`. The window (calendar/gui) copies the combo texts in, calls the
// handlers, and paints what it reads here; it decides nothing itself.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mbc {

struct CalendarDate {
  int day = 0;
  int month = 0;
  int year = 0;
};

// Where the picker gets today's date; the windowed program passes local_today, the
// tests a fixed day.
using TodayClock = std::function<CalendarDate()>;
CalendarDate local_today();

// "DD/MM/YYYY".
std::string date_text(const CalendarDate& d);
// True when `text` is exactly DD/MM/YYYY and names a day of the Gregorian calendar
// (years 1 to 9999). What the export window checks before taking a picked date.
bool valid_date_text(std::string_view text);

// Colours as 0xRRGGBB.
namespace calendar_colour {
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kLightYellow = 0xFFFFC0;
inline constexpr std::uint32_t kBlue = 0x0000FF;
inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kHighlight = 0xE0E0E0;
}  // namespace calendar_colour

class CalendarWindow {
 public:
  static constexpr const char* kName = "FrmMioCalendarioMBS";
  static constexpr const char* kCaption =
      "Calendario                      per uscire senza modificare data ->";
  static constexpr int kHeightTwips = 3615;
  static constexpr int kWidthTwips = 5955;
  static constexpr int kTwipsPerPixel = 15;
  static constexpr int kDays = 31;
  // The years listed in Combo2, and the years a change or a pick accepts (a year typed
  // into Combo2 may lie past the list).
  static constexpr int kFirstListedYear = 1900;
  static constexpr int kLastListedYear = 2100;
  static constexpr int kFirstYear = 1900;
  static constexpr int kLastYear = 2199;
  static constexpr const char* kNoDate = "00/00/0000";
  static constexpr std::array<const char*, 12> kMonthNames = {
      "Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
      "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
  // Sunday first, as Weekday counts.
  static constexpr std::array<const char*, 7> kDayNames = {"Dom", "Lun", "Mar", "Mer",
                                                           "Gio", "Ven", "Sab"};
  static constexpr const char* kLabel1 = "Selezionare il giorno con un doppio click del mouse";
  static constexpr const char* kLabel3 = "Data odierna";

  struct DayLabel {
    std::string Caption;
    bool Visible = false;
    std::uint32_t BackColor = calendar_colour::kWhite;
    std::uint32_t ForeColor = calendar_colour::kBlack;
  };

  // `data_calendario` is the run-wide date text the caller fills before showing the
  // picker and reads back after it closed.
  CalendarWindow(std::string& data_calendario, TodayClock today);

  // Form_Load: today's date in Label2, the first month built from DataCalendario.
  void Form_Load();
  // Form_Unload: without a pick, DataCalendario becomes "00/00/0000". Once per load.
  void Form_Unload();
  // Combo1_Click, Combo2_Click: rebuild the month from the combo texts (ignored while
  // the first month is being built).
  void Combo1_Click();
  void Combo2_Click();
  // Label clicks (k = 1..31): a click highlights day k; a double click on a shown day
  // picks it. Indexes outside 1..31 are ignored.
  void LabNUMGG_Click(int k) { highlight(k); }
  void LabDESGG_Click(int k) { highlight(k); }
  void LabNUMGG_DblClick(int k) { pick(k); }
  void LabDESGG_DblClick(int k) { pick(k); }

  // The keyboard: the highlighted day moved by `days` within the days shown (the arrow
  // keys), and the highlighted day picked as a double click picks it (Enter).
  void move_highlight(int days);
  void pick_highlighted() { pick(highlighted_day()); }
  // The highlighted day, 0 when none is.
  int highlighted_day() const;

  // The routines behind the handlers.
  void CREACALENDARIOINIZIALE();
  void CREACALENDARIO();
  void SVILUPPACALENDARIO();
  void SELEZDATA();

  const DayLabel& LabNUMGG(int k) const { return LabNUMGG_[static_cast<std::size_t>(k - 1)]; }
  const DayLabel& LabDESGG(int k) const { return LabDESGG_[static_cast<std::size_t>(k - 1)]; }

  // The combo texts: the window writes what the user chose or typed, the routines set
  // them when they build a month.
  std::string Combo1;
  std::string Combo2;
  // Label2: today's date.
  std::string Label2;
  // True once unloaded: after a pick the window closes itself.
  bool Unloaded = false;

 private:
  void highlight(int k);
  void pick(int k);
  void empty_days();  // every label empty and hidden
  void default_backgrounds();
  // Month 1..12 of Combo1's text, 0 when it names none.
  int combo_month() const;
  // Combo2's year when it lies in kFirstYear..kLastYear, else 0.
  int combo_year() const;

  std::string& DataCalendario;
  TodayClock today_;
  std::array<DayLabel, kDays> LabNUMGG_;
  std::array<DayLabel, kDays> LabDESGG_;
  int InInizializzazione = 0;
  bool DataScelta = false;
  std::string TestoData;
  CalendarDate DataMese;
  double MeseScelto = 0;
  double GiornoScelto = 0;
};

}  // namespace mbc
