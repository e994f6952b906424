#include "gui/window_geometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mbc {
namespace {

// What a title bar takes besides the caption: the icon, three buttons, the margins.
constexpr int kTitleBarExtras = 150;

void centre(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->geometry();
  window.move(s.x() + (s.width() - window.width()) / 2, s.y() + (s.height() - window.height()) / 2);
}

}  // namespace

void place_window(QWidget& window, int width_twips, int height_twips) {
  window.setFixedSize(width_twips / kTwipsPerPixel, height_twips / kTwipsPerPixel);
  centre(window);
}

void fit_caption(QWidget& window) {
  // Title bars mostly show the caption in the bold of the system's font.
  QFont title = QApplication::font();
  title.setBold(true);
  const int wanted = QFontMetrics(title).horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
  if (wanted <= window.width()) return;
  const int shift = (wanted - window.width()) / 2;
  for (QObject* o : window.children()) {
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) w->move(w->x() + shift, w->y());
  }
  window.setFixedSize(wanted, window.height());
  centre(window);
}

}  // namespace mbc
