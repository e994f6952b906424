/*
 * Builds the program's Environment from environment variables read through a lookup function;
 * from_process supplies that lookup from the real process. read treats an empty variable as unset.
 * It fixes the clock from SOURCE_DATE_EPOCH and maps drive letters to folders, preferring
 * variables over platform roots, with a fallback for C. It then fills the config, runtime and
 * state folders from the XDG variables or from HOME.
 */
#include "foundation/environment.h"

#include <cerrno>
#include <cstdlib>

#include "foundation/platform.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// Accepts only a whole, non-negative decimal that fills the text. "12x", "" and "-5" are rejected,
// and so is a value too large for long long, through ERANGE.
std::optional<long long> whole_seconds(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || seconds < 0) return std::nullopt;
  return seconds;
}

}  // namespace

fs::path Environment::settings_file() const {
  // With no config folder, an empty path is returned and no settings file is named.
  if (config_home.empty()) return {};
  return config_home / "MONTEBRUNO" / "VERDEMAR.conf";
}

Environment Environment::read(const Lookup& variable) {
  auto get = [&](std::string_view name) -> std::optional<std::string> {
    auto value = variable(name);
    if (value && value->empty()) return std::nullopt;
    return value;
  };
  Environment env;
  if (const auto epoch = get("SOURCE_DATE_EPOCH")) {
    // A malformed epoch is ignored silently, and the clock is left unfixed.
    if (const auto seconds = whole_seconds(*epoch))
      env.clock.fixed = static_cast<std::time_t>(*seconds);
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const auto folder = get(std::string("VERDEMAR_DRIVE_") + letter)) {
      // The variable wins over the platform's own root for the same letter.
      env.drives[letter] = fs::path(*folder);
    } else if (auto root = platform::drive_root(letter)) {
      env.drives[letter] = std::move(*root);
    }
  }
  const fs::path home(get("HOME").value_or("/"));
  if (!env.drives.contains('C')) {
    const auto data = get("XDG_DATA_HOME");
    env.drives['C'] = (data ? fs::path(*data) : home / ".local" / "share") / "MONTEBRUNO" / "C";
  }
  // When neither variable is set, config_home stays empty. The "/" default for home is therefore
  // never used for config or state.
  if (const auto config = get("XDG_CONFIG_HOME")) {
    env.config_home = *config;
  } else if (get("HOME")) {
    env.config_home = home / ".config";
  }
  if (const auto run = get("XDG_RUNTIME_DIR")) {
    env.runtime_dir = *run;
  } else {
    // The folder name carries the user id, so each user gets a separate folder.
    env.runtime_dir = "/tmp/mbcedoxls-" + std::to_string(platform::user_id());
  }
  if (const auto state = get("XDG_STATE_HOME")) {
    env.state_home = *state;
  } else if (get("HOME")) {
    env.state_home = home / ".local" / "state";
  }
  return env;
}

Environment Environment::from_process() {
  return read([](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

}  // namespace mbc
