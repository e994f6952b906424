#include "foundation/installation_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mbc {

InstallationLock::InstallationLock(const std::filesystem::path& folder)
    : path_(folder / kFileName) {
  // The holder removes the file when it is done: a lock taken on a file that has just
  // been removed (or replaced) is not the lock the next run sees, so it is taken again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Every user of the installation must be able to open it; a lock needs no write
    // access, so a file another user created is opened for reading. Never through a
    // link.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    const int first_error = errno;
    if (fd_ < 0 && first_error == EACCES)
      fd_ = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
      // The first failure says why: a folder that cannot be written, a link there.
      error_ = first_error;
      state_ = State::kUnavailable;
      return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      state_ = error == EWOULDBLOCK ? State::kBusy : State::kUnavailable;
      if (state_ == State::kUnavailable) error_ = error;
      return;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      state_ = State::kHeld;
      return;
    }
    ::close(fd_);
    fd_ = -1;
  }
  error_ = EAGAIN;
  state_ = State::kUnavailable;
}

InstallationLock::~InstallationLock() {
  if (fd_ < 0) return;
  // Removed while still held, so that no run can lock the removed file meanwhile.
  ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace mbc
