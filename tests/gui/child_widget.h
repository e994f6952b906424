#pragma once
// A window's child widget found by its object name; the test stops when there is none.

#include <QWidget>

namespace mbc::test {

template <class W = QWidget>
W* child(QWidget& w, const char* name) {
  auto* found = w.findChild<W*>(QString::fromUtf8(name));
  if (!found) qFatal("no %s", name);
  return found;
}

}  // namespace mbc::test
