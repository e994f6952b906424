#include "gui/screenshots.h"

#include <QApplication>
#include <QTimer>

#include "calendar/gui/frm_mio_calendario_mbs.h"
#include "export/gui/frm_cedo_stp_xls.h"

namespace mbc {

bool take_screenshots(FrmCedoStpXLS& window, const QString& folder) {
  bool saved = window.grab().save(folder + QStringLiteral("/export-window.png"));
  // The calendar runs its own loop: it is pictured and closed from inside it.
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* calendar = qobject_cast<FrmMioCalendarioMBS*>(w);
      if (!calendar || !calendar->isVisible()) continue;
      poll.stop();
      saved = calendar->grab().save(folder + QStringLiteral("/calendar-window.png")) && saved;
      calendar->close();
    }
  });
  poll.start();
  window.CmdCalend_Click(0);
  poll.stop();
  window.cmdChiudi_Click();
  return saved;
}

}  // namespace mbc
