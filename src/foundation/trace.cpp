/*
 * Ring of slots 1-10, with index_ at the newest name; index_ 0 means nothing has been pushed yet.
 */
#include "foundation/trace.h"

namespace mbc {

void ProcedureTrace::push(std::string_view name) {
  if (slots_[static_cast<std::size_t>(index_)] == name) return;
  // Wraps from 10 back to 1: the 11th push overwrites slot 1.
  index_ = index_ >= 10 ? 1 : index_ + 1;
  slots_[static_cast<std::size_t>(index_)] = name;
}

std::array<std::string, 10> ProcedureTrace::oldest_first() const {
  std::array<std::string, 10> out;
  int i = index_;
  for (auto& line : out) {
    // Starts one past the newest slot, which is the oldest one.
    i = i >= 10 ? 1 : i + 1;
    line = slots_[static_cast<std::size_t>(i)];
  }
  return out;
}

}  // namespace mbc
