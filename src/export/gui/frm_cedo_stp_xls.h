#pragma once
// The export window "Creazione file Cedolino XLS". Its controls carry the names the
// suite gave them and are bound to the core's ExportOptions; every decision (periods,
// captions, the run) is ExportWindow's. The window adds what only a screen has: the
// calendar buttons, the progress of a run with the controls locked meanwhile and a
// button to stop it, the run's report at its end, and the keyboard: an accelerator on
// every button, check box and option, Enter for "Crea File Cedolino", Escape for
// "Uscita".

#include <QDialog>
#include <array>
#include <string>

#include "calendar/calendar_window.h"
#include "export/export_window.h"
#include "gui/slot_guard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace mbc {

class QtInteraction;
struct MessageBoxRequest;

class FrmCedoStpXLS : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidthTwips = 10080;
  static constexpr int kHeightTwips = 4620;
  static constexpr const char* kClosingMessage =
      "Creazione Cedolino importabile in Excel terminato.";
  // Asked before a run is stopped (Windows-1252).
  static constexpr const char* kInterruptQuestion =
      "Interrompere la creazione dei file?\r\n\r\nIl file in corso non viene scritto; i file "
      "gi\xE0 scritti restano.";

  // Form_Load runs here: the window reads the period record and the message record of
  // `ctx`'s installation, and may throw as the core does.
  FrmCedoStpXLS(RunContext& ctx, QtInteraction& ui, QWidget* parent = nullptr);
  ~FrmCedoStpXLS() override;

  ExportWindow& core() { return core_; }
  const ExportWindow& core() const { return core_; }
  // What a slot threw, handed over once (null when nothing): the caller of exec()
  // rethrows it.
  std::exception_ptr take_failure() { return guard_.take(); }
  // Where the calendar gets today's date.
  TodayClock today = local_today;

  // The handlers, as the controls call them.
  void Form_KeyDown(int key_code, int shift);
  void optTipoStampa_Click(int index);
  void CheckMMAGG_Click();
  void CmdCalend_Click(int index);
  void cmdChiudi_Click();
  void cmdSalvaCedo_Click();
  // "Interrompi", beside the progress of a run: asks, then asks the run to stop.
  void cmdInterrompi_Click();

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class RunScope;

  void build_controls();
  // The widgets from the options, after the core changed them.
  void show_options();
  void lock_controls(bool locked);
  void show_report(const MessageBoxRequest& closing);
  void focus_after_refusal(const QString& text);

  RunContext& ctx_;
  QtInteraction& ui_;
  ExportWindow core_;
  SlotGuard guard_{*this};
  std::string DataCalendario;
  bool running_ = false;

  QLineEdit* txtmmaaced_ = nullptr;
  QLineEdit* txtmmaapres_ = nullptr;
  std::array<QToolButton*, 2> CmdCalend_{};
  std::array<QLabel*, 3> LabPeri_{};
  std::array<QRadioButton*, 4> optTipoStampa_{};
  QLineEdit* txtriepilogo_ = nullptr;
  QCheckBox* CheckMMAGG_ = nullptr;
  QCheckBox* Chkmensilizzato_ = nullptr;
  QCheckBox* ChkVirgola_ = nullptr;
  // What each output file becomes: the text file, a workbook, or both.
  QComboBox* cboFormato_ = nullptr;
  QPushButton* cmdSalvaCedo_ = nullptr;
  QPushButton* cmdChiudi_ = nullptr;
  QPushButton* cmdInterrompi_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* progress_company_ = nullptr;
};

}  // namespace mbc
