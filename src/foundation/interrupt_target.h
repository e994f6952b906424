#pragma once
// What the platform layer's interrupt handlers (a signal handler, a console handler)
// reach when they are called: the run's flag and the note to show at once. A handler
// may neither lock nor allocate, so both are atomics and a fixed buffer.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "foundation/interruption.h"

namespace mbc::platform {

class InterruptTarget {
 public:
  // Not from a handler: the flag (null for none) and the note (cut to 255 bytes).
  void set(Interruption* flag, std::string_view note) noexcept {
    flag_.store(nullptr);
    note_size_.store(0);
    const std::size_t n = std::min(note.size(), sizeof note_);
    // An empty note may have no data at all.
    if (n != 0) std::memcpy(note_, note.data(), n);
    note_size_.store(n);
    flag_.store(flag);
  }
  // From a handler: the flag asked and `note` set to the text to write. False when there
  // is no flag or it was asked already: the system's own ending is due then.
  bool request(std::string_view& note) noexcept {
    Interruption* flag = flag_.load();
    if (flag == nullptr || flag->requested()) return false;
    flag->request();
    note = std::string_view(note_, note_size_.load());
    return true;
  }

 private:
  static_assert(std::atomic<Interruption*>::is_always_lock_free);
  std::atomic<Interruption*> flag_{nullptr};
  std::atomic<std::size_t> note_size_{0};
  char note_[255] = {};
};

}  // namespace mbc::platform
