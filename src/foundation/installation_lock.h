#pragma once
// The lock on an installation for an export run: a lock file in the output folder
// (DATACEDO), locked for the life of the object and removed when it ends. Every user
// and every login that exports into that folder takes the same lock, so two runs never
// write the same files or the same archive record at once; the system drops it when its
// holder dies, so a crash never leaves it stuck (only the empty file stays).

#include <filesystem>

#include "foundation/platform.h"

namespace mbc {

class InstallationLock {
 public:
  static constexpr const char* kFileName = ".mbcedoxls.lock";

  enum class State {
    kHeld,         // this run holds the lock
    kBusy,         // another run holds it
    kUnavailable,  // the lock file cannot be created or opened (error() says why)
  };

  // Tries once, without waiting.
  explicit InstallationLock(const std::filesystem::path& folder);
  ~InstallationLock();
  InstallationLock(const InstallationLock&) = delete;
  InstallationLock& operator=(const InstallationLock&) = delete;

  State state() const { return state_; }
  // Why the lock file could not be opened (errno); 0 otherwise.
  int error() const { return error_; }

 private:
  std::filesystem::path path_;
  platform::NativeHandle fd_ = platform::kNoHandle;
  State state_ = State::kUnavailable;
  int error_ = 0;
};

}  // namespace mbc
