#pragma once
// "Confronto cedolini": the small dialog the export window's "Confronta…" opens. Two
// months with their calendar buttons, the kind (each payslip or each company's total),
// the threshold of net pay and the file format; it runs the comparison (CompareRun)
// with the export's progress bar and shows the export's report dialog at the end.

#include <QDialog>
#include <array>
#include <exception>
#include <string>

#include "calendar/calendar_window.h"
#include "export/compare_report.h"
#include "export/export_options.h"
#include "gui/slot_guard.h"
#include "payslip/run_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace mbc {

class QtInteraction;

class CompareDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Confronto cedolini";
  static constexpr const char* kClosingTitle = "Confronto cedolini";

  // `base`: the export window's choices as loaded (its processing and message records);
  // the months start at its payslip month and the month before.
  CompareDialog(RunContext& ctx, QtInteraction& ui, const ExportOptions& base,
                QWidget* parent = nullptr);
  ~CompareDialog() override;

  const CompareReport& report() const { return report_; }
  // What a slot threw, handed over once (null when nothing).
  std::exception_ptr take_failure() { return guard_.take(); }
  TodayClock today = local_today;

  void CmdCalend_Click(int index);
  void cmdConfronta_Click();

  void done(int result) override;

 private:
  void build_controls();
  void show_months();
  void lock_controls(bool locked);
  // The choices of the controls; false (after a message) when one is not valid.
  bool read_choices(CompareOptions& opts);

  RunContext& ctx_;
  QtInteraction& ui_;
  const ExportOptions& base_;
  SlotGuard guard_{*this};
  CompareReport report_;
  bool running_ = false;
  std::string DataCalendario;
  std::array<std::string, 2> months_;  // the month checked, the month it is checked against

  std::array<QLineEdit*, 2> months_boxes_{};
  std::array<QToolButton*, 2> CmdCalend_{};
  std::array<QRadioButton*, 2> optTipo_{};
  QLineEdit* txtSoglia_ = nullptr;
  QComboBox* cboFormato_ = nullptr;
  QPushButton* cmdConfronta_ = nullptr;
  QPushButton* cmdChiudi_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* progress_company_ = nullptr;
};

}  // namespace mbc
