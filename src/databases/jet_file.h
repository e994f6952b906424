#pragma once
// The pages of an Access file (Jet 3, Jet 4, ACE), read-only: the header, the page size,
// the page cipher, and the rows of a page found by their offsets. Nothing read from a
// page is trusted: every offset and length is checked where it is used, so a damaged
// file is error 3343 naming the file and what was found, and a page the system cannot
// read is an I/O error (57). Internal to databases/.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace mbc::db {

// Little-endian numbers at `p`.
inline std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// One page as read, deciphered; its bytes stay valid until the next read into it.
struct JetPage {
  std::uint32_t number = 0;
  std::array<unsigned char, 4096> bytes{};
};

// A row's place on its page.
struct JetRow {
  std::size_t start = 0;
  std::size_t length = 0;
  bool deleted = false;
  bool overflow = false;  // the row holds only where it now lies (page << 8 | row)
};

class JetFile {
 public:
  // 3024 when the file cannot be opened, 3343 when it is not an Access file the reader
  // knows (the header says which engine wrote it).
  JetFile(const std::filesystem::path& file, std::string label);
  ~JetFile();
  JetFile(const JetFile&) = delete;
  JetFile& operator=(const JetFile&) = delete;

  bool jet3() const { return jet3_; }
  std::size_t page_size() const { return page_size_; }
  std::uint32_t page_count() const { return pages_; }
  const std::string& label() const { return label_; }

  // Page `n` into `out`; 3343 past the end of the file, 57 when it cannot be read.
  void read(std::uint32_t n, JetPage& out);

  // Offset of the row count on a data page.
  std::size_t row_count_offset() const { return jet3_ ? 8 : 12; }
  // The rows a data page says it holds (bounded by the page's room for offsets).
  std::size_t row_count(const JetPage& page) const;
  // Row `row` of the page; 3343 naming `what` when its offsets do not lie on the page.
  JetRow row(const JetPage& page, std::size_t row, std::string_view what) const;

  [[noreturn]] void damaged(const std::string& what) const;

 private:
  struct Cache;
  std::string label_;
  std::FILE* file_ = nullptr;
  bool jet3_ = false;
  std::size_t page_size_ = 0;
  std::uint32_t pages_ = 0;
  std::uint32_t key_ = 0;  // the page cipher's key; 0 when pages are plain
  std::unique_ptr<Cache> cache_;
};

}  // namespace mbc::db
