#pragma once
// The calendar picker window. The caller fills its date text, runs the window modally
// (exec) and reads the same text back: the picked day as DD/MM/YYYY, or "00/00/0000"
// when the window was closed without a pick. Every caption, colour and decision comes
// from CalendarWindow; this class only paints it and forwards the user's actions.

#include <QDialog>
#include <string>
#include <vector>

#include "calendar/calendar_window.h"

class QComboBox;
class QLabel;

namespace mbc {

class FrmMioCalendarioMBS : public QDialog {
  Q_OBJECT

 public:
  FrmMioCalendarioMBS(std::string& data_calendario, TodayClock today = local_today,
                      QWidget* parent = nullptr);

  // The logic behind the window, for callers and tests that want its state.
  const CalendarWindow& calendar() const { return form_; }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The arrow keys move the highlighted day (down and up a day, across a column of
  // days), Enter picks it.
  void keyPressEvent(QKeyEvent* event) override;
  // Shown again after it closed: loaded again from the date text, as a new window.
  void showEvent(QShowEvent* event) override;

 private:
  void build_controls();
  void show_state();
  void combo_changed(bool month);

  CalendarWindow form_;
  QComboBox* Combo1_ = nullptr;
  QComboBox* Combo2_ = nullptr;
  QLabel* Label1_ = nullptr;
  QLabel* Label2_ = nullptr;
  QLabel* Label3_ = nullptr;
  std::vector<QLabel*> LabNUMGG_;  // index k - 1
  std::vector<QLabel*> LabDESGG_;
  bool painting_ = false;  // combo signals raised by show_state are not the user's
};

}  // namespace mbc
