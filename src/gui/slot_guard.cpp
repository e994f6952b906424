#include "gui/slot_guard.h"

#include <QWidget>

namespace mbc {

void SlotGuard::fail(std::exception_ptr failure) noexcept {
  // The first failure is the one that ended the window; what the closing itself throws
  // comes after it and would hide it.
  const bool first = !failure_;
  if (first) failure_ = std::move(failure);
  if (first) window_.close();
}

}  // namespace mbc
