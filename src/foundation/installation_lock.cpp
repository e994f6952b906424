#include "foundation/installation_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mbc {

InstallationLock::InstallationLock(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kFileName;
  // Every user of the installation must be able to open it; a lock needs no write
  // access, so a file another user created is opened for reading. Never through a link.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  const int first_error = errno;
  if (fd_ < 0 && first_error == EACCES)
    fd_ = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    // The first failure says why: a folder that cannot be written, a link there.
    error_ = std::strerror(first_error);
    state_ = State::kUnavailable;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::kHeld;
    return;
  }
  const int error = errno;
  ::close(fd_);
  fd_ = -1;
  if (error == EWOULDBLOCK) {
    state_ = State::kBusy;
  } else {
    error_ = std::strerror(error);
    state_ = State::kUnavailable;
  }
}

InstallationLock::~InstallationLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace mbc
