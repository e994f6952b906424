#pragma once
// One running copy per user: both executables share one lock file, held for the life
// of the run (the system drops it when a holder dies, so a crash never leaves it
// stuck). The folder is the environment's runtime folder.

#include <filesystem>
#include <string>

namespace mbc {

class SingleInstance {
 public:
  // No folder: no lock is taken, and acquire always succeeds.
  explicit SingleInstance(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~SingleInstance() { release(); }
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this run now holds the lock (or already did); false when another
  // process, or another run, holds it.
  bool acquire();
  void release();

  // The lock file; its holder writes its process id into it.
  std::filesystem::path lock_path() const;
  // The process id written by the current holder; 0 when the file names none.
  long holder() const;

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
};

}  // namespace mbc
