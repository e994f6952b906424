#pragma once
// What the program takes from the process it runs in: the clock, the folders the
// suite's drive letters stand for, where the saved settings and the single-instance
// lock live. The entry points (the command line, the windowed program, a test) read it
// once and hand it to the run; nothing below them reads an environment variable, so
// two runs in one process can see different ones, and a Windows build changes this
// one place.

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace mbc {

// Today for the files' dates: the system's local time, or a fixed instant read as UTC
// (SOURCE_DATE_EPOCH) so that two runs write byte-identical files.
struct Clock {
  std::optional<std::time_t> fixed;
  std::time_t now() const { return fixed ? *fixed : std::time(nullptr); }
  bool utc() const { return fixed.has_value(); }
};

// The folder each drive letter ('A'..'Z', upper case) stands for.
using DriveMap = std::map<char, std::filesystem::path>;

struct Environment {
  Clock clock;
  DriveMap drives;
  // The folder of the saved settings' MONTEBRUNO/VERDEMAR.conf; empty: there are none.
  std::filesystem::path config_home;
  // The folder of the single-instance lock; empty: no lock is taken.
  std::filesystem::path runtime_dir;
  // The user's folder for state kept between runs: where the lock goes when the
  // runtime folder is not fit for it.
  std::filesystem::path state_home;

  // The saved settings file (empty when there is no config_home).
  std::filesystem::path settings_file() const;

  // A variable's value, or nullopt when it is not set.
  using Lookup = std::function<std::optional<std::string>(std::string_view name)>;
  // VERDEMAR_DRIVE_A..Z (C defaults to $XDG_DATA_HOME/MONTEBRUNO/C, else
  // ~/.local/share/MONTEBRUNO/C), SOURCE_DATE_EPOCH (whole seconds, else the system
  // clock), XDG_CONFIG_HOME (else ~/.config), XDG_RUNTIME_DIR (else a per-user folder
  // under /tmp), XDG_STATE_HOME (else ~/.local/state); empty values count as unset.
  static Environment read(const Lookup& variable);
  // The same from the process's own environment: for the entry points only.
  static Environment from_process();
};

}  // namespace mbc
