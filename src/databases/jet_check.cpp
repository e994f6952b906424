#include "databases/jet_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <set>

#include "foundation/errors.h"

namespace mbc::db {
namespace {

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The page cipher of the format (RC4), as libmdb applies it.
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

// Offsets of libmdb's format constants (the table definition block and its entries).
struct Layout {
  std::size_t row_count;       // on a data page
  std::size_t num_var_cols;    // then num_cols 2 bytes further
  std::size_t num_idxs;        // logical indexes
  std::size_t num_real_idxs;   // physical ones
  std::size_t usage_map;       // page-and-row of the usage map
  std::size_t free_map;        // page-and-row of the free-space map
  std::size_t cols_start;      // first physical index entry, then the columns
  std::size_t real_idx_entry;  // bytes per physical index entry of the header
  std::size_t col_entry;       // bytes per column entry
  std::size_t col_flags;       // within a column entry
  std::size_t col_size;        // within a column entry
  std::size_t name_length;     // bytes of a name's length
  std::size_t idx_columns;     // bytes per index column definition
  std::size_t logical_idx;     // bytes per logical index entry
  std::size_t logical_type;    // the index type within it
};
constexpr Layout kJet3{0x08, 23, 27, 31, 35, 39, 43, 8, 18, 13, 16, 1, 39, 20, 19};
constexpr Layout kJet4{0x0c, 43, 47, 51, 55, 59, 63, 12, 25, 15, 23, 2, 52, 28, 23};

// Bytes libmdb reads at a value of these column types, whatever the column's size says.
std::size_t value_bytes(unsigned type) {
  switch (type) {
    case 0x02:  // Byte
      return 1;
    case 0x03:  // Integer
      return 2;
    case 0x04:  // Long
    case 0x06:  // Single
    case 0x12:  // complex column id
      return 4;
    case 0x05:  // Currency
    case 0x07:  // Double
    case 0x08:  // Date/Time
      return 8;
    case 0x0F:  // GUID
      return 16;
    case 0x10:  // Decimal
      return 17;
    default:
      return 0;
  }
}

// Limits no sound file comes near: they bound what a damaged count can make libmdb
// allocate and walk.
constexpr std::size_t kMaxColumns = 255;
constexpr std::size_t kMaxIndexes = 255;
constexpr std::size_t kMaxDefinitionPages = 64;

}  // namespace

JetPages::JetPages(const std::filesystem::path& file, std::string label)
    : label_(std::move(label)) {
  file_.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (file_.fd < 0) raise_error(kErrDbFileNotFound, label_);
  const off_t length = ::lseek(file_.fd, 0, SEEK_END);
  std::array<unsigned char, 0x80 + 0x18> head{};
  if (length < 0 ||
      ::pread(file_.fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
    damaged("file troppo corto");
  static constexpr unsigned char kMagic[4] = {0x00, 0x01, 0x00, 0x00};
  if (std::memcmp(head.data(), kMagic, 4) != 0) damaged("non \xE8 un file Access");
  const std::string_view engine(reinterpret_cast<const char*>(head.data()) + 4, 16);
  if (engine != std::string_view("Standard Jet DB\0", 16) &&
      engine != std::string_view("Standard ACE DB\0", 16))
    damaged("non \xE8 un file Access");
  version_ = head[0x14];
  if (version_ > 6) damaged("versione di Access sconosciuta");
  page_size_ = version_ == 0 ? 2048 : 4096;
  const auto size = static_cast<std::uintmax_t>(length);
  if (size < 3 * page_size_ || size % page_size_ != 0) damaged("file troncato");
  if (size / page_size_ > 0x00ffffff) damaged("file troppo grande");
  pages_ = static_cast<std::uint32_t>(size / page_size_);
  // The header from 0x18 on is enciphered with a fixed key; it holds the page key.
  static constexpr unsigned char kHeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
  rc4(kHeaderKey, 4, head.data() + 0x18, version_ == 0 ? 126 : 128);
  key_ = le32(head.data() + 0x3e);

  // The catalogue (MSysObjects) is the table defined at page 2.
  check_table(2, "catalogo");
}

JetPages::Descriptor::~Descriptor() {
  if (fd >= 0) ::close(fd);
}

void JetPages::damaged(const std::string& what) const {
  raise_error(kErrDbUnrecognised, label_ + ": " + what);
}

std::vector<unsigned char> JetPages::page(std::uint32_t n) const {
  if (n >= pages_) damaged("pagina " + std::to_string(n) + " oltre la fine del file");
  std::vector<unsigned char> buf(page_size_);
  const off_t at = static_cast<off_t>(n) * static_cast<off_t>(page_size_);
  if (::pread(file_.fd, buf.data(), buf.size(), at) != static_cast<ssize_t>(buf.size()))
    damaged("pagina " + std::to_string(n) + " illeggibile");
  if (n != 0 && key_ != 0) {
    const std::uint32_t k = key_ ^ n;
    const unsigned char key[4] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                                  static_cast<unsigned char>(k >> 16),
                                  static_cast<unsigned char>(k >> 24)};
    rc4(key, 4, buf.data(), buf.size());
  }
  return buf;
}

bool JetPages::find_row(const std::vector<unsigned char>& pg, unsigned row, Row& out) const {
  const Layout& l = jet3() ? kJet3 : kJet4;
  if (row >= le16(pg.data() + l.row_count) || l.row_count + 4 + row * 2 > page_size_) return false;
  const std::size_t start = le16(pg.data() + l.row_count + 2 + row * 2) & 0x1fffu;
  const std::size_t next =
      row == 0 ? page_size_ : le16(pg.data() + l.row_count + row * 2) & 0x1fffu;
  if (start >= page_size_ || start > next || next > page_size_) return false;
  out.start = start;
  out.length = next - start;
  return true;
}

void JetPages::check_long_value_row(std::uint32_t page_row, const std::string& what) const {
  const std::uint32_t n = page_row >> 8;
  Row r;
  if (n >= pages_ || !find_row(page(n), page_row & 0xff, r))
    damaged(what + ": manca il valore lungo a pagina " + std::to_string(n));
}

void JetPages::check_usage_map(std::uint32_t page_row, bool follow_bits,
                               const std::string& what) const {
  const std::uint32_t n = page_row >> 8;
  if (n >= pages_) damaged(what + ": mappa delle pagine oltre la fine del file");
  const auto holder = page(n);
  Row r;
  if (!find_row(holder, page_row & 0xff, r) || r.length == 0)
    damaged(what + ": manca la mappa delle pagine");
  if (!follow_bits) return;
  const unsigned char* map = holder.data() + r.start;
  // Every page the map gives the table must exist: a file cut short on a page
  // boundary would otherwise read as a table without those rows.
  auto past_end = [&](std::uint64_t p) {
    if (p >= pages_) damaged(what + ": pagina " + std::to_string(p) + " oltre la fine del file");
  };
  if (map[0] == 0) {
    if (r.length < 5) damaged(what + ": mappa delle pagine troppo corta");
    const std::uint64_t first = le32(map + 1);
    for (std::size_t i = 0; i < (r.length - 5) * 8; ++i)
      if (map[5 + i / 8] & (1u << (i % 8))) past_end(first + i);
  } else if (map[0] == 1) {
    const std::size_t bits = (page_size_ - 4) * 8;
    for (std::size_t k = 0; k < (r.length - 1) / 4; ++k) {
      const std::uint32_t map_page = le32(map + 1 + k * 4);
      if (map_page == 0) continue;
      const auto bitmap = page(map_page);
      for (std::size_t i = 0; i < bits; ++i)
        if (bitmap[4 + i / 8] & (1u << (i % 8))) past_end(std::uint64_t{k} * bits + i);
    }
  } else {
    damaged(what + ": mappa delle pagine di tipo sconosciuto");
  }
}

void JetPages::check_table(std::uint32_t tdef_page, const std::string& what) const {
  const Layout& l = jet3() ? kJet3 : kJet4;
  // The definition as libmdb reads it across its pages: the first page whole, then
  // each following page after its 8-byte header.
  std::vector<unsigned char> def;
  std::vector<unsigned char> first;
  std::set<std::uint32_t> seen;
  for (std::uint32_t n = tdef_page;;) {
    if (n >= pages_) damaged(what + ": pagina della definizione oltre la fine del file");
    if (!seen.insert(n).second || seen.size() > kMaxDefinitionPages)
      damaged(what + ": pagine della definizione in un ciclo");
    auto pg = page(n);
    if (pg[0] != 0x02) damaged(what + ": non \xE8 la definizione di una tabella");
    def.insert(def.end(), pg.begin() + (def.empty() ? 0 : 8), pg.end());
    if (first.empty()) first = pg;
    n = le32(pg.data() + 4);
    if (n == 0) break;
  }
  const unsigned char* head = first.data();
  const std::size_t columns = le16(head + l.num_var_cols + 2);
  const std::size_t var_columns = le16(head + l.num_var_cols);
  const std::size_t indexes = le32(head + l.num_idxs);
  const std::size_t real_indexes = le32(head + l.num_real_idxs);
  if (columns == 0 || columns > kMaxColumns || var_columns > columns)
    damaged(what + ": numero di colonne " + std::to_string(columns));
  if (indexes > kMaxIndexes || real_indexes > kMaxIndexes ||
      l.cols_start + real_indexes * l.real_idx_entry + 4 > page_size_)
    damaged(what + ": numero di indici " + std::to_string(indexes));

  std::size_t at = l.cols_start + real_indexes * l.real_idx_entry;
  auto need = [&](std::size_t bytes, const char* part) {
    if (at + bytes > def.size()) damaged(what + ": " + part + " oltre la fine della definizione");
  };
  for (std::size_t c = 0; c < columns; ++c) {
    need(l.col_entry, "colonne");
    const unsigned char* col = def.data() + at;
    const unsigned type = col[0];
    const bool fixed = (col[l.col_flags] & 0x01) != 0;
    const std::size_t size = le16(col + l.col_size);
    if (value_bytes(type) > 0 && (!fixed || size < value_bytes(type)))
      damaged(what + ": la colonna " + std::to_string(c + 1) + " di tipo " + std::to_string(type) +
              " ha dimensione " + std::to_string(size));
    at += l.col_entry;
  }
  auto names = [&](std::size_t count, const char* part) {
    for (std::size_t k = 0; k < count; ++k) {
      need(l.name_length, part);
      const std::size_t length = l.name_length == 1 ? def[at] : le16(def.data() + at);
      at += l.name_length;
      need(length, part);
      at += length;
    }
  };
  names(columns, "nomi delle colonne");
  const std::size_t index_start = at;
  at += real_indexes * l.idx_columns;
  for (std::size_t k = 0; k < indexes; ++k) {
    need(l.logical_idx, "indici");
    at += l.logical_idx;
  }
  names(indexes, "nomi degli indici");
  at = index_start;
  need(real_indexes * l.idx_columns, "colonne degli indici");

  check_usage_map(le32(head + l.usage_map), true, what);
  check_usage_map(le32(head + l.free_map), false, what);
}

}  // namespace mbc::db
