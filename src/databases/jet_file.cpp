#include "databases/jet_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "databases/large_pages.h"
#include "foundation/errors.h"
#include "foundation/platform.h"

namespace mbc::db {
namespace {

// The page cipher of the format (RC4).
void rc4(const unsigned char* key, std::size_t key_length, unsigned char* data, std::size_t n) {
  std::array<unsigned char, 256> s{};
  for (std::size_t i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (std::size_t i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % key_length]) & 0xff;
    std::swap(s[i], s[j]);
  }
  for (std::size_t k = 0, i = 0, j = 0; k < n; ++k) {
    i = (i + 1) & 0xff;
    j = (j + s[i]) & 0xff;
    std::swap(s[i], s[j]);
    data[k] ^= s[(s[i] + s[j]) & 0xff];
  }
}

// 64 blocks of 64 KiB: 4 MiB whatever the file's size. A block is 16 Jet 4 pages; the
// pages of a stored record and of the next one mostly fall in the same few blocks.
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kBlocks = 64;

}  // namespace

struct JetFile::Cache {
  struct Block {
    std::int64_t number = -1;
    std::uint64_t used = 0;  // for replacing the least recently used
    std::size_t length = 0;
    unsigned char* bytes = nullptr;
  };
  std::array<Block, kBlocks> blocks;
  std::uint64_t clock = 0;
  // One mapping for every block, taken at the first read (large pages where the system
  // gives them: 4 KiB pages would be a thousand page faults for each opening).
  unsigned char* memory = nullptr;

  ~Cache() { free_large(memory, kBlocks * kBlock); }
};

JetFile::JetFile(const std::filesystem::path& file, std::string label)
    : label_(std::move(label)), cache_(std::make_unique<Cache>()) {
  // Only a regular file: a FIFO or a device in its place would make the open wait.
  int error = 0;
  platform::FileKind found = platform::FileKind::kUnknown;
  file_ = platform::open_regular(file, false, true, error, found);
  if (file_ == nullptr) {
    // Something that is there but cannot be read as a file (a folder, a FIFO, a device,
    // no permission) is an I/O error, not a missing database.
    if (found == platform::FileKind::kMissing) raise_error(kErrDbFileNotFound, label_);
    raise_error(kErrDeviceIo, label_ + ": " + std::string(system_error_text(error)));
  }
  try {
    const long long length = platform::size_of(file_);
    std::array<unsigned char, 0x80 + 0x18> head{};
    const std::size_t got =
        platform::read_at(file_, reinterpret_cast<char*>(head.data()), head.size(), 0, error);
    if (error != 0 || length < 0) raise_error(kErrDeviceIo, label_);
    if (got != head.size()) damaged("file troppo corto");
    static constexpr unsigned char kMagic[4] = {0x00, 0x01, 0x00, 0x00};
    if (std::memcmp(head.data(), kMagic, 4) != 0) damaged("non \xE8 un file Access");
    const std::string_view engine(reinterpret_cast<const char*>(head.data()) + 4, 16);
    if (engine != std::string_view("Standard Jet DB\0", 16) &&
        engine != std::string_view("Standard ACE DB\0", 16))
      damaged("non \xE8 un file Access");
    const unsigned version = head[0x14];
    if (version > 6) damaged("versione di Access sconosciuta (" + std::to_string(version) + ")");
    jet3_ = version == 0;
    page_size_ = jet3_ ? 2048 : 4096;
    const auto size = static_cast<std::uintmax_t>(length);
    if (size < 3 * page_size_) damaged("file troncato");
    if (size / page_size_ > 0x00ffffff) damaged("file troppo grande");
    // A last page cut short is left out: every page the file names must then exist.
    pages_ = static_cast<std::uint32_t>(size / page_size_);
    // The header from 0x18 on is enciphered with a fixed key; it holds the page key.
    static constexpr unsigned char kHeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
    rc4(kHeaderKey, 4, head.data() + 0x18, jet3_ ? 126 : 128);
    key_ = le32(head.data() + 0x3e);
  } catch (...) {
    std::fclose(file_);
    throw;
  }
}

JetFile::~JetFile() {
  std::fclose(file_);
}

void JetFile::damaged(const std::string& what) const {
  raise_error(kErrDbUnrecognised, label_ + ": " + what);
}

void JetFile::read(std::uint32_t n, JetPage& out) {
  if (n >= pages_) damaged("pagina " + std::to_string(n) + " oltre la fine del file");
  Cache& c = *cache_;
  const auto offset = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(page_size_);
  const std::int64_t number = offset / static_cast<std::int64_t>(kBlock);
  Cache::Block* block = nullptr;
  Cache::Block* oldest = &c.blocks[0];
  for (auto& b : c.blocks) {
    if (b.number == number) {
      block = &b;
      break;
    }
    if (b.used < oldest->used) oldest = &b;
  }
  if (block == nullptr) {
    if (c.memory == nullptr) {
      c.memory = static_cast<unsigned char*>(allocate_large(kBlocks * kBlock));
      if (c.memory == nullptr) raise_error(kErrOutOfMemory, label_);
      for (std::size_t i = 0; i < kBlocks; ++i) c.blocks[i].bytes = c.memory + i * kBlock;
    }
    block = oldest;
    block->number = -1;
    int error = 0;
    block->length = platform::read_at(file_, reinterpret_cast<char*>(block->bytes), kBlock,
                                      number * static_cast<std::int64_t>(kBlock), error);
    if (error != 0) raise_error(kErrDeviceIo, label_ + ": pagina " + std::to_string(n));
    block->number = number;
  }
  block->used = ++c.clock;
  const auto at = static_cast<std::size_t>(offset - number * static_cast<std::int64_t>(kBlock));
  // The file shrank since it was opened.
  if (at + page_size_ > block->length)
    damaged("pagina " + std::to_string(n) + " oltre la fine del file");
  out.number = n;
  std::memcpy(out.bytes.data(), block->bytes + at, page_size_);
  if (n != 0 && key_ != 0) {
    const std::uint32_t k = key_ ^ n;
    const unsigned char key[4] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                                  static_cast<unsigned char>(k >> 16),
                                  static_cast<unsigned char>(k >> 24)};
    rc4(key, 4, out.bytes.data(), page_size_);
  }
}

std::size_t JetFile::row_count(const JetPage& page) const {
  const std::size_t at = row_count_offset();
  const std::size_t count = le16(page.bytes.data() + at);
  return std::min(count, (page_size_ - at - 2) / 2);
}

JetRow JetFile::row(const JetPage& page, std::size_t row, std::string_view what) const {
  const std::size_t at = row_count_offset();
  const unsigned char* p = page.bytes.data();
  const std::size_t count = row_count(page);
  if (row >= count)
    damaged(std::string(what) + ": manca la riga " + std::to_string(row) + " a pagina " +
            std::to_string(page.number));
  const std::size_t entry = le16(p + at + 2 + row * 2);
  JetRow r;
  // Deleted rows carry both flags; a row moved to another page (it grew) keeps its
  // place with the overflow flag alone, and its new copy is marked deleted there.
  r.deleted = (entry & 0x8000) != 0;
  r.overflow = !r.deleted && (entry & 0x4000) != 0;
  r.start = entry & 0x1fff;
  const std::size_t end = row == 0 ? page_size_ : le16(p + at + row * 2) & 0x1fffu;
  const bool in_place = r.start >= at + 2 + count * 2 && r.start <= end && end <= page_size_;
  // A deleted row's bytes are read only as the new place of a moved row.
  if (r.deleted) {
    if (in_place) r.length = end - r.start;
    return r;
  }
  if (!in_place)
    damaged(std::string(what) + ": riga " + std::to_string(row) + " fuori posto a pagina " +
            std::to_string(page.number));
  r.length = end - r.start;
  return r;
}

}  // namespace mbc::db
