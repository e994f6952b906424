#pragma once
// Qt does not let exceptions travel through its event loop, and the core ends a run by
// throwing (ProgramEnd after the error report, RunTimeError, the system's errors). Every
// slot of the program's windows runs its work through the window's guard: the first
// failure is kept and the window is closed, and whoever ran the window's loop rethrows
// the failure once exec() has returned, where start-up handles it as it handles any
// other.

#include <exception>
#include <utility>

class QWidget;

namespace mbc {

class SlotGuard {
 public:
  explicit SlotGuard(QWidget& window) : window_(window) {}
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

  // Runs `work`; whatever it throws stays here and closes the window.
  template <class Work>
  void run(Work&& work) noexcept {
    try {
      std::forward<Work>(work)();
    } catch (...) {
      fail(std::current_exception());
    }
  }

  bool failed() const { return static_cast<bool>(failure_); }
  // The failure kept (null when none), handed over once: the caller rethrows it.
  std::exception_ptr take() { return std::exchange(failure_, nullptr); }

 private:
  void fail(std::exception_ptr failure) noexcept;

  QWidget& window_;
  std::exception_ptr failure_;
};

}  // namespace mbc
