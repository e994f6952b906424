#pragma once
// A run's environment from a table of variables, as the entry points read it from the
// process: tests hand it to the run context instead of changing the process's own.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/environment.h"

namespace mbc::test {

inline Environment environment_of(const std::map<std::string, std::string>& vars) {
  return Environment::read([&vars](std::string_view name) -> std::optional<std::string> {
    const auto found = vars.find(std::string(name));
    if (found == vars.end()) return std::nullopt;
    return found->second;
  });
}

}  // namespace mbc::test
