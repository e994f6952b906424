#include "gui/screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "calendar/gui/frm_mio_calendario_mbs.h"
#include "export/gui/frm_cedo_stp_xls.h"
#include "export/gui/run_report_dialog.h"

namespace mbc {
namespace {

// Runs `open` (which shows a modal window of type W and waits for it), saves that
// window as `file` from inside its loop, and closes it with `close`.
template <class W, class Open, class Close>
bool picture_of(const QString& file, Open open, Close close) {
  bool saved = false;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // The run's question on the way to its report: answered Yes.
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        for (QAbstractButton* b : box->buttons())
          if (box->buttonRole(b) == QMessageBox::YesRole) b->click();
        continue;
      }
      auto* window = qobject_cast<W*>(w);
      if (!window || !window->isVisible()) continue;
      poll.stop();
      saved = window->grab().save(file);
      close(*window);
    }
  });
  poll.start();
  open();
  poll.stop();
  return saved;
}

}  // namespace

bool take_screenshots(FrmCedoStpXLS& window, const QString& folder) {
  bool saved = window.grab().save(folder + QStringLiteral("/export-window.png"));
  saved = picture_of<FrmMioCalendarioMBS>(
              folder + QStringLiteral("/calendar-window.png"), [&] { window.CmdCalend_Click(0); },
              [](FrmMioCalendarioMBS& calendar) { calendar.close(); }) &&
          saved;
  // A real run of the demo's payslips, for its report; it ends the window.
  saved = picture_of<RunReportDialog>(
              folder + QStringLiteral("/report-dialog.png"), [&] { window.cmdSalvaCedo_Click(); },
              [](RunReportDialog& report) { report.accept(); }) &&
          saved;
  if (window.isVisible()) window.cmdChiudi_Click();
  return saved;
}

}  // namespace mbc
