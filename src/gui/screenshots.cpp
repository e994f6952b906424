#include "gui/screenshots.h"

#include <QApplication>
#include <QTimer>
#include <functional>

#include "calendar/gui/frm_mio_calendario_mbs.h"
#include "export/gui/compare_dialog.h"
#include "export/gui/frm_cedo_stp_xls.h"

namespace mbc {
namespace {

// A modal window runs its own loop: `open` shows it, and it is pictured into `file` and
// closed from inside that loop.
template <class W>
bool picture_of(QWidget& owner, const QString& file, const std::function<void()>& open) {
  bool saved = false;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, &owner, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* shown = qobject_cast<W*>(w);
      if (!shown || !shown->isVisible()) continue;
      poll.stop();
      saved = shown->grab().save(file);
      shown->close();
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
  saved = picture_of<FrmMioCalendarioMBS>(window, folder + QStringLiteral("/calendar-window.png"),
                                          [&] { window.CmdCalend_Click(0); }) &&
          saved;
  saved = picture_of<CompareDialog>(window, folder + QStringLiteral("/compare-window.png"),
                                    [&] { window.cmdConfronta_Click(); }) &&
          saved;
  window.cmdChiudi_Click();
  return saved;
}

}  // namespace mbc
