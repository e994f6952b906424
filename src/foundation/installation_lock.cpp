#include "foundation/installation_lock.h"

#include <cerrno>

#include "foundation/syncs.h"

namespace mbc {

InstallationLock::InstallationLock(const std::filesystem::path& folder)
    : path_(folder / kFileName) {
  // The holder removes the file when it is done: a lock taken on a file that has just
  // been removed (or replaced) is not the lock the next run sees, so it is taken again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    int error = 0;
    fd_ = platform::open_shared_lock_file(path_, error);
    if (fd_ < 0) {
      // Why: a folder that cannot be written, a link there.
      error_ = error;
      state_ = State::kUnavailable;
      return;
    }
    const platform::LockResult locked = platform::lock_exclusive(fd_, error);
    if (locked != platform::LockResult::kHeld) {
      platform::close_handle(fd_);
      fd_ = platform::kNoHandle;
      state_ = locked == platform::LockResult::kBusy ? State::kBusy : State::kUnavailable;
      if (state_ == State::kUnavailable) error_ = error;
      return;
    }
    if (platform::identity_of(fd_) == platform::identity_of(path_)) {
      state_ = State::kHeld;
      return;
    }
    platform::close_handle(fd_);
    fd_ = platform::kNoHandle;
  }
  error_ = EAGAIN;
  state_ = State::kUnavailable;
}

InstallationLock::~InstallationLock() {
  if (fd_ < 0) return;
  // Removed while still held, so that no run can lock the removed file meanwhile; the
  // folder synced, so that a power cut cannot bring the name back.
  platform::remove_file(path_);
  platform::close_handle(fd_);
  syncs::sync_folder(path_.parent_path());
}

}  // namespace mbc
