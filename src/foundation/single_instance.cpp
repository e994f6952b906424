#include "foundation/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace mbc {

std::filesystem::path SingleInstance::lock_path() const {
  if (folder_.empty()) return {};
  return folder_ / "mbcedoxls.lock";
}

long SingleInstance::holder() const {
  if (folder_.empty()) return 0;
  std::ifstream in(lock_path());
  long pid = 0;
  if (!(in >> pid) || pid < 0) return 0;
  return pid;
}

bool SingleInstance::acquire() {
  if (fd_ >= 0 || folder_.empty()) return true;
  ::mkdir(folder_.c_str(), 0700);  // the per-user folder under /tmp may not exist yet
  const std::string path = lock_path().string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no place for a lock: do not stop the user over it
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // Who holds it, for the message of a second copy.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    const auto written = ::write(fd, pid.data(), pid.size());
    static_cast<void>(written);  // without it the message only lacks the number
  }
  return true;
}

void SingleInstance::release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace mbc
