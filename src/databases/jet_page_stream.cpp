#include "databases/jet_page_stream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "databases/large_pages.h"
#include "foundation/platform.h"

namespace mbc::db {

namespace {

// 64 blocks of 64 KiB: 4 MiB, whatever the file's size. A block is 16 Jet 4 pages; the
// pages of a stored record and of the next one mostly fall in the same few blocks.
constexpr std::int64_t kBlock = 64 * 1024;
constexpr std::size_t kBlocks = 64;
constexpr std::size_t kCacheBytes = kBlocks * static_cast<std::size_t>(kBlock);

struct Block {
  std::int64_t number = -1;
  std::uint64_t used = 0;  // for replacing the least recently used
  std::size_t length = 0;
  char* bytes = nullptr;  // in the source's cache
};

struct PageSource {
  platform::NativeHandle fd = platform::kNoHandle;
  std::int64_t size = 0;
  std::int64_t position = 0;
  std::uint64_t clock = 0;
  std::array<Block, kBlocks> blocks;
  // The blocks' bytes, one mapping in large pages taken at the first read: 4 KiB pages
  // would be a thousand page faults for each opening of a large file, each costing
  // microseconds on a virtual machine. A block is read into before it is read from.
  char* cache = nullptr;

  ~PageSource() {
    platform::close_handle(fd);
    free_large(cache, kCacheBytes);
  }

  // The block holding `number`, read when it is not held; null on a read error.
  const Block* block(std::int64_t number) {
    Block* oldest = &blocks[0];
    for (Block& b : blocks) {
      if (b.number == number) {
        b.used = ++clock;
        return &b;
      }
      if (b.used < oldest->used) oldest = &b;
    }
    if (cache == nullptr) {
      cache = static_cast<char*>(allocate_large(kCacheBytes));
      if (cache == nullptr) return nullptr;
      for (std::size_t i = 0; i < kBlocks; ++i)
        blocks[i].bytes = cache + i * static_cast<std::size_t>(kBlock);
    }
    constexpr auto kWanted = static_cast<std::size_t>(kBlock);
    int error = 0;
    const std::size_t got = platform::read_at(fd, oldest->bytes, kWanted, number * kBlock, error);
    if (error != 0) {
      oldest->number = -1;
      return nullptr;
    }
    oldest->number = number;
    oldest->length = got;
    oldest->used = ++clock;
    return oldest;
  }
};

long long read_pages(void* cookie, char* out, std::size_t wanted) {
  auto* s = static_cast<PageSource*>(cookie);
  std::size_t done = 0;
  while (done < wanted && s->position < s->size) {
    const Block* b = s->block(s->position / kBlock);
    if (b == nullptr) return done > 0 ? static_cast<long long>(done) : -1;
    const auto at = static_cast<std::size_t>(s->position % kBlock);
    if (at >= b->length) break;  // the file ended early (it shrank after it was opened)
    const std::size_t n = std::min(wanted - done, b->length - at);
    std::memcpy(out + done, b->bytes + at, n);
    done += n;
    s->position += static_cast<std::int64_t>(n);
  }
  return static_cast<long long>(done);
}

int seek_pages(void* cookie, long long* offset, int whence) {
  auto* s = static_cast<PageSource*>(cookie);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = s->position;
  if (whence == SEEK_END) base = s->size;
  const std::int64_t target = base + *offset;
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  s->position = target;
  *offset = target;
  return 0;
}

int close_pages(void* cookie) {
  delete static_cast<PageSource*>(cookie);
  return 0;
}

}  // namespace

std::FILE* open_page_stream(platform::NativeHandle fd) {
  const long long size = platform::size_of(fd);
  if (size < 0) return nullptr;
  auto source = std::make_unique<PageSource>();
  source->fd = platform::duplicate_handle(fd);
  if (source->fd < 0) return nullptr;
  source->size = size;
  std::FILE* stream =
      platform::open_custom_stream(source.get(), {read_pages, seek_pages, close_pages});
  if (stream == nullptr) return nullptr;
  source.release();  // the stream owns it now: fclose frees it
  return stream;
}

}  // namespace mbc::db
