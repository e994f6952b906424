#pragma once
// The fuzz targets' user: no answer, nothing shown.

#include "foundation/interaction.h"

namespace mbc::fuzz {

class SilentInteraction : public Interaction {
 public:
  void message(std::string_view, int, std::string_view) override {}
  bool ask(std::string_view, int, std::string_view) override { return false; }
  bool retry_write(std::string_view, std::string_view) override { return false; }
  void busy(bool) override {}
  void yield() override {}
  void progress(long, long, std::string_view) override {}
};

}  // namespace mbc::fuzz
