#include "gui/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mbc {

void place_window(QWidget& window, int width_twips, int height_twips) {
  window.setFixedSize(width_twips / kTwipsPerPixel, height_twips / kTwipsPerPixel);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->geometry();
  window.move(s.x() + (s.width() - window.width()) / 2, s.y() + (s.height() - window.height()) / 2);
}

}  // namespace mbc
