/*
 * On systems other than Windows, reads a whole stretch of a file by position with pread, repeating
 * after short reads and interruptions; Windows builds compile nothing here.
 */
#include "foundation/read_at.h"

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#endif

namespace mbc {

#ifndef _WIN32
std::size_t read_fully_at(int fd, char* data, std::size_t size, long long offset, bool* failed) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n =
        ::pread(fd, data + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && failed != nullptr) *failed = true;
      break;
    }
  }
  return got;
}
#endif

}  // namespace mbc
