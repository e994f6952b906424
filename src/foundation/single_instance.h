#pragma once
// One running copy per user: both executables share one lock file, held for the life
// of the run (the system drops it when a holder dies, so a crash never leaves it
// stuck). The folder is the environment's runtime folder, used only when it is a real
// folder of this user's with no access for anyone else (under /tmp another user could
// have made it first, or planted a link in it); otherwise the lock goes to the
// fallback folder, and notice() says why. The program never runs without its lock.

#include <filesystem>
#include <string>
#include <utility>

#include "foundation/platform.h"

namespace mbc {

class SingleInstance {
 public:
  // No folder: no lock is taken, and acquire always succeeds (tests of other things).
  explicit SingleInstance(std::filesystem::path folder, std::filesystem::path fallback = {})
      : folder_(std::move(folder)), fallback_(std::move(fallback)) {}
  ~SingleInstance() { release(); }
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this run now holds the lock (or already did); false when another
  // process, or another run, holds it, or when no lock could be made (problem() then
  // says why).
  bool acquire();
  void release();

  // The lock file; its holder writes its process id into it.
  std::filesystem::path lock_path() const;
  // The process id written by the current holder; 0 when the file names none.
  long holder() const;
  // Why the lock is in the fallback folder (UTF-8), once: empty when it is not, or
  // when it was taken already.
  std::string take_notice() { return std::exchange(notice_, {}); }
  // Why no lock could be made (UTF-8); empty when one was, or another copy holds it.
  const std::string& problem() const { return problem_; }

 private:
  // The folder for the lock: the runtime folder, else the fallback; empty with
  // problem_ set when neither is fit.
  std::filesystem::path usable_folder();

  std::filesystem::path folder_;
  std::filesystem::path fallback_;
  std::string notice_;
  std::string problem_;
  platform::NativeHandle fd_ = platform::kNoHandle;
};

}  // namespace mbc
