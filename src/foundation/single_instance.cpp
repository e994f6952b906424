#include "foundation/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace mbc {
namespace {

int g_lock_fd = -1;

std::string lock_folder() {
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != '\0') return run;
  std::string dir = "/tmp/mbcedoxls-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

}  // namespace

std::string single_instance_lock_path() {
  return lock_folder() + "/mbcedoxls.lock";
}

long single_instance_holder() {
  std::ifstream in(single_instance_lock_path());
  long pid = 0;
  if (!(in >> pid) || pid < 0) return 0;
  return pid;
}

bool acquire_single_instance() {
  if (g_lock_fd >= 0) return true;
  const std::string path = single_instance_lock_path();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no place for a lock: do not stop the user over it
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  g_lock_fd = fd;
  // Who holds it, for the message of a second copy.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    const auto written = ::write(fd, pid.data(), pid.size());
    static_cast<void>(written);  // without it the message only lacks the number
  }
  return true;
}

void release_single_instance() {
  if (g_lock_fd < 0) return;
  ::close(g_lock_fd);
  g_lock_fd = -1;
}

}  // namespace mbc
