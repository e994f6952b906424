#pragma once
// Window tests act on the modal windows a handler opens: `act` runs, inside that
// window's own loop, on the first visible top-level widget of type W once it shows.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace mbc::test {

template <class W>
void when_shown(std::function<void(W&)> act) {
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* found = qobject_cast<W*>(w);
      if (!found || !found->isVisible()) continue;
      poll->stop();
      poll->deleteLater();
      act(*found);
      return;
    }
  });
  poll->start();
}

}  // namespace mbc::test
