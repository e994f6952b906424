#pragma once
// The procedure trace: a ring of the last ten procedure names, listed in the error
// report so that a support call can tell where the program was.

#include <array>
#include <string>
#include <string_view>

namespace mbc {

class ProcedureTrace {
 public:
  // TRACCIAPROCEDURA: a name equal to the most recent one is not pushed again.
  void push(std::string_view name);
  // Slots 1-10 from the oldest to the newest, empty slots as empty texts.
  std::array<std::string, 10> oldest_first() const;
  int index() const { return index_; }
  const std::string& slot(int i) const { return slots_.at(static_cast<std::size_t>(i)); }

 private:
  std::array<std::string, 11> slots_{};  // slot 0 is never written
  int index_ = 0;
};

}  // namespace mbc
