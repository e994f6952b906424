#pragma once
// The structures of an Access file that libmdb reads without checking them, checked
// first: libmdb follows counts, lengths and page numbers as the file gives them, so one
// changed byte can make it read out of bounds, loop for ever or allocate gigabytes.
// What is checked is what the reader asks of libmdb: the header, the definitions of
// the catalogue and of every user table (page chain, column and index counts against
// the definition's length, column sizes against their types, usage maps and every
// page they name), and the pages of long values. Internal to databases/.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mbc::db {

class JetPages {
 public:
  // Opens the file and checks its header: 3024 when it cannot be read, 3343 (naming
  // the file and what is wrong) when it is no sound Access file. A file cut short on a
  // page boundary is found by the first page number that points past its end.
  JetPages(const std::filesystem::path& file, std::string label);
  JetPages(const JetPages&) = delete;
  JetPages& operator=(const JetPages&) = delete;

  bool jet3() const { return version_ == 0; }
  std::size_t page_size() const { return page_size_; }
  std::uint32_t page_count() const { return pages_; }

  // Page `n` as libmdb reads it (decrypted); 3343 when n is past the end.
  std::vector<unsigned char> page(std::uint32_t n) const;

  // The table definition starting at `tdef_page`, checked as libmdb will read it
  // (mdb_read_table, mdb_read_columns, mdb_read_indices, the usage map its scans
  // follow); 3343 naming `what` when anything does not hold.
  void check_table(std::uint32_t tdef_page, const std::string& what) const;

  // A long value's page and row reference (page << 8 | row): 3343 unless the page
  // exists and holds that row inside it.
  void check_long_value_row(std::uint32_t page_row, const std::string& what) const;

  [[noreturn]] void damaged(const std::string& what) const;

 private:
  struct Row {
    std::size_t start = 0;
    std::size_t length = 0;
  };
  // Row `row` of a page as mdb_find_row finds it; false when libmdb would refuse it.
  bool find_row(const std::vector<unsigned char>& page, unsigned row, Row& out) const;
  void check_usage_map(std::uint32_t page_row, bool follow_bits, const std::string& what) const;

  // Closed also when the constructor refuses the file.
  struct Descriptor {
    int fd = -1;
    ~Descriptor();
  };

  std::string label_;
  Descriptor file_;
  unsigned version_ = 0;
  std::size_t page_size_ = 0;
  std::uint32_t pages_ = 0;
  std::uint32_t key_ = 0;  // the page encryption key; 0 when pages are plain
};

}  // namespace mbc::db
