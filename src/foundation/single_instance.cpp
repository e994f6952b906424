#include "foundation/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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

bool acquire_single_instance() {
  if (g_lock_fd >= 0) return true;
  const std::string path = lock_folder() + "/mbcedoxls.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no place for a lock: do not stop the user over it
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  g_lock_fd = fd;
  return true;
}

void release_single_instance() {
  if (g_lock_fd < 0) return;
  ::close(g_lock_fd);
  g_lock_fd = -1;
}

}  // namespace mbc
