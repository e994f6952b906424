/*
 * Draws a 32 by 32 calendar page with QPainter on a transparent pixmap and returns it as the icon
 * for the calendar buttons.
 */
#include "export/gui/calendar_icon.h"

#include <QPainter>
#include <QPixmap>

namespace mbc {

QIcon calendar_icon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 6.5, 25, 22));
  p.fillRect(QRectF(4, 7, 24, 6), QColor(0xC0, 0x20, 0x20));
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
  p.drawLine(QPointF(10, 3), QPointF(10, 9));
  p.drawLine(QPointF(22, 3), QPointF(22, 9));
  p.setPen(Qt::NoPen);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      // The square at row 1, column 2 is painted red, so it stands out among the gray days.
      p.setBrush(row == 1 && col == 2 ? QColor(0xC0, 0x20, 0x20) : QColor(0x70, 0x70, 0x70));
      p.drawRect(QRectF(7 + col * 5.5, 15.5 + row * 4, 3, 2.5));
    }
  }
  return QIcon(pixmap);
}

}  // namespace mbc
