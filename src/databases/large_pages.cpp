/*
 * Sends each request by size: at least kLargeFrom bytes, where the platform offers large pages, go
 * to a mapping of its own, and the rest go to malloc. free_large must get the same size so that it
 * picks the matching release.
 */
#include "databases/large_pages.h"

#include <cstdlib>

#include "foundation/platform.h"

namespace mbc::db {

void* allocate_large(std::size_t bytes) {
  // Zero counts as one byte, so malloc(0) never decides the result.
  if (bytes == 0) bytes = 1;
  if (bytes >= kLargeFrom && platform::large_pages_offered())
    return platform::map_large_pages(bytes);
  return std::malloc(bytes);
}

void free_large(void* p, std::size_t bytes) {
  if (p == nullptr) return;
  if (bytes == 0) bytes = 1;
  if (bytes >= kLargeFrom && platform::large_pages_offered()) {
    platform::unmap_large_pages(p, bytes);
    return;
  }
  std::free(p);
}

}  // namespace mbc::db
