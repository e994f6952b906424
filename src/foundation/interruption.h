#pragma once
// A request to stop the run early: the window's "Interrompi", or Ctrl+C / SIGTERM on the
// command line (set from a signal handler or a console handler, so only a lock-free
// atomic). The run looks at it between employees; nothing else waits on it.

#include <atomic>

namespace mbc {

class Interruption {
 public:
  void request() noexcept { requested_.store(true, std::memory_order_relaxed); }
  bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }
  // A new run of the same session starts without the earlier request.
  void clear() noexcept { requested_.store(false, std::memory_order_relaxed); }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free);
  std::atomic<bool> requested_{false};
};

}  // namespace mbc
