/*
 * Writes a Jet 4 database file from fixture tables, one 4096-byte page at a time, for tests that
 * read the suite's databases. write_jet_database reserves the header, usage-map and catalogue
 * pages, then handles each table in turn. TableWriter packs its rows into data pages and its memo
 * texts into long-value pages, write_index builds a sorted tree of index pages over the rows'
 * places, and table_definition writes the table's definition page last, once row counts, map rows
 * and index roots are known. The catalogue table MSysObjects lists every table and is written the
 * same way. JetFile seeks to page * 4096 on each write, so pages can be written in any order once
 * allocated.
 */
#include "support/jet_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace mbc::test {

void FixtureTable::for_each_row(const std::function<void(const FixtureRow&)>& each) const {
  // Generated rows reuse one buffer, reset to all nulls before each call, so a generator only has
  // to set the cells it fills.
  if (generate) {
    FixtureRow row;
    for (std::size_t i = 0; i < generated_rows; ++i) {
      row.assign(columns.size(), std::nullopt);
      generate(i, row);
      each(row);
    }
    return;
  }
  for (const auto& row : rows) each(row);
}

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kDataHeader = 14;  // up to the row count; offsets follow
constexpr std::size_t kMaxRowsPerPage = 255;
constexpr std::size_t kLvalChunk = 4000;
// Each map page has a 4-byte header and the rest is bits: (4096 - 4) * 8 = 32736 pages per bitmap
// page.
constexpr std::uint32_t kBitsPerMapPage = (kPage - 4) * 8;

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void add8(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
}
void add16(Bytes& b, std::uint32_t v) {
  add8(b, v);
  add8(b, v >> 8);
}
void add32(Bytes& b, std::uint32_t v) {
  add16(b, v);
  add16(b, v >> 16);
}

// UTF-8 to UTF-16 code units.
std::u16string utf16(const std::string& s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp;
    std::size_t n;
    // The lead byte gives both the sequence length and its payload bits. Continuation bytes only
    // contribute their low 6 bits.
    if (c < 0x80)
      cp = c, n = 1;
    else if ((c >> 5) == 6)
      cp = c & 0x1f, n = 2;
    else if ((c >> 4) == 14)
      cp = c & 0x0f, n = 3;
    else if ((c >> 3) == 30)
      cp = c & 0x07, n = 4;
    else
      throw std::runtime_error("invalid UTF-8 in fixture text");
    if (i + n > s.size()) throw std::runtime_error("invalid UTF-8 in fixture text");
    for (std::size_t k = 1; k < n; ++k)
      cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    i += n;
    // Code points above the BMP become surrogate pairs: U+1F600 becomes 0xD83D 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

Bytes ucs2(const std::string& s) {
  Bytes b;
  for (char16_t u : utf16(s)) add16(b, u);
  return b;
}

// Jet 4 text: the compressed form (0xFF 0xFE, then one byte per character) when
// every character fits a byte and that is shorter; UCS-2 otherwise.
Bytes jet_text(const std::string& s, bool may_compress) {
  const std::u16string u = utf16(s);
  // The two-byte marker makes compression worthwhile only from three characters on: "ABC" takes 5
  // bytes instead of 6, while "AB" stays UCS-2. A zero character or one above 0xFF also forces
  // UCS-2.
  bool small = may_compress && u.size() > 2;
  for (char16_t c : u) small = small && c > 0 && c < 0x100;
  if (!small) return ucs2(s);
  Bytes b{0xff, 0xfe};
  for (char16_t c : u) b.push_back(static_cast<std::uint8_t>(c));
  return b;
}

bool is_fixed(ColumnType t) {
  return t == ColumnType::Integer || t == ColumnType::Long || t == ColumnType::Double ||
         t == ColumnType::DateTime;
}
std::size_t fixed_size(ColumnType t) {
  // All remaining fixed types, Double and DateTime, take 8 bytes.
  return t == ColumnType::Integer ? 2 : t == ColumnType::Long ? 4 : 8;
}
std::uint8_t type_code(ColumnType t) {
  switch (t) {
    case ColumnType::Text:
      return 0x0a;
    case ColumnType::Memo:
      return 0x0c;
    case ColumnType::Integer:
      return 0x03;
    case ColumnType::Long:
      return 0x04;
    case ColumnType::Double:
      return 0x07;
    case ColumnType::DateTime:
      return 0x08;
    case ColumnType::Binary:
      return 0x09;
  }
  return 0;
}

// A data or long-value page being filled: rows from the end, offsets after the
// header.
struct PageBuilder {
  Bytes bytes = Bytes(kPage, 0);
  std::size_t rows = 0;
  std::size_t end = kPage;

  // Long-value pages carry "LVAL" where data pages carry the page number of their table's
  // definition.
  explicit PageBuilder(std::uint32_t owner, bool lval = false) {
    bytes[0] = 0x01;
    bytes[1] = 0x01;
    if (lval) {
      bytes[4] = 'L', bytes[5] = 'V', bytes[6] = 'A', bytes[7] = 'L';
    } else {
      put32(bytes, 4, owner);
    }
    update();
  }
  bool fits(std::size_t size) const {
    // Each row costs its bytes plus a 2-byte offset in the header's table; an empty page takes one
    // row of up to 4096 - 14 - 2 = 4080 bytes.
    return rows < kMaxRowsPerPage && kDataHeader + 2 * (rows + 1) + size <= end;
  }
  std::size_t add(const Bytes& row) {
    // Rows grow down from the page end while their offsets grow up from the header, so the free
    // space is the gap between the two.
    end -= row.size();
    std::copy(row.begin(), row.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    put16(bytes, kDataHeader + 2 * rows, static_cast<std::uint32_t>(end));
    ++rows;
    update();
    return rows - 1;
  }
  void update() {
    // Keeps the free-space count at byte 2 and the row count at byte 12 current after each add.
    put16(bytes, 2, static_cast<std::uint32_t>(end - kDataHeader - 2 * rows));
    put16(bytes, 12, static_cast<std::uint32_t>(rows));
  }
};

class JetFile {
 public:
  explicit JetFile(const std::filesystem::path& path)
      : out_(path, std::ios::binary | std::ios::trunc | std::ios::out) {
    if (!out_) throw std::runtime_error("cannot write " + path.string());
  }
  // Page numbers are handed out in order from 0. Pages are written later, in any order, but each
  // allocated page must be written or the file is left short.
  std::uint32_t allocate() { return pages_++; }
  std::uint32_t page_count() const { return pages_; }
  void write(std::uint32_t page, const Bytes& bytes) {
    out_.seekp(static_cast<std::streamoff>(page) * static_cast<std::streamoff>(kPage));
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(kPage));
    if (!out_) throw std::runtime_error("write failed");
  }

 private:
  std::ofstream out_;
  std::uint32_t pages_ = 0;
};

struct Layout {
  struct Col {
    const FixtureColumn* def;
    std::uint16_t number;
    std::uint16_t var_index = 0;
    std::uint16_t fixed_offset = 0;
  };
  std::vector<Col> cols;
  std::uint16_t var_count = 0;
  std::size_t fixed_total = 0;
};

// Fixed columns get byte offsets in column order, variable ones consecutive indexes: columns Long,
// Text, Integer give offsets 0 and 4, fixed_total 6, and var_index 0 for the Text.
Layout layout_of(const FixtureTable& t) {
  Layout l;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    Layout::Col c{&t.columns[i], static_cast<std::uint16_t>(i)};
    if (is_fixed(t.columns[i].type)) {
      c.fixed_offset = static_cast<std::uint16_t>(l.fixed_total);
      l.fixed_total += fixed_size(t.columns[i].type);
    } else {
      c.var_index = l.var_count++;
    }
    l.cols.push_back(c);
  }
  return l;
}

// Writes a table's rows and long values; remembers the pages it used.
class TableWriter {
 public:
  TableWriter(JetFile& file, std::uint32_t tdef)
      : file_(file), tdef_(tdef), data_(tdef), lval_(0, true) {}

  void add_row(const Layout& l, const FixtureRow& row) {
    if (row.size() != l.cols.size()) throw std::runtime_error("row with a wrong number of cells");
    const std::size_t n = l.cols.size();
    // A null fixed cell keeps zero bytes; a null variable cell keeps an empty value, so its offset
    // equals the next one.
    Bytes fixed(l.fixed_total, 0);
    std::vector<Bytes> var(l.var_count);
    std::vector<bool> present(n, false);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& c = l.cols[i];
      if (!row[i]) continue;
      present[i] = true;
      const std::string& v = *row[i];
      switch (c.def->type) {
        case ColumnType::Integer:
        case ColumnType::Long: {
          const long x = std::strtol(v.c_str(), nullptr, 10);
          // Only the low 2 or 4 bytes of the parsed value are kept, least significant first.
          const auto u = static_cast<std::uint32_t>(x);
          for (std::size_t k = 0; k < fixed_size(c.def->type); ++k)
            fixed[c.fixed_offset + k] = static_cast<std::uint8_t>(u >> (8 * k));
          break;
        }
        case ColumnType::Double:
        case ColumnType::DateTime: {
          const double d = c.def->type == ColumnType::DateTime ? jet_date_value(v)
                                                               : std::strtod(v.c_str(), nullptr);
          std::uint64_t bits;
          static_assert(sizeof bits == sizeof d);
          std::memcpy(&bits, &d, sizeof d);
          for (std::size_t k = 0; k < 8; ++k)
            fixed[c.fixed_offset + k] = static_cast<std::uint8_t>(bits >> (8 * k));
          break;
        }
        case ColumnType::Text: {
          // The limit is counted in UTF-16 units, the same units as the column's size.
          if (utf16(v).size() > static_cast<std::size_t>(c.def->size))
            throw std::runtime_error("text longer than its column: " + c.def->name);
          var[c.var_index] = jet_text(v, true);
          break;
        }
        case ColumnType::Memo:
          var[c.var_index] = memo(v);
          break;
        case ColumnType::Binary: {
          // The value is written as hex, two digits a byte, so "0AFF" stores 0x0A 0xFF.
          if (v.size() % 2 != 0 || v.size() / 2 > static_cast<std::size_t>(c.def->size))
            throw std::runtime_error("bad binary value for " + c.def->name);
          Bytes bytes;
          for (std::size_t k = 0; k < v.size(); k += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(v.substr(k, 2), nullptr, 16)));
          var[c.var_index] = bytes;
          break;
        }
      }
    }
    // num_cols, fixed data, variable data, eod, offsets (last first), count, nulls.
    Bytes r;
    add16(r, static_cast<std::uint32_t>(n));
    r.insert(r.end(), fixed.begin(), fixed.end());
    std::vector<std::uint32_t> offsets;
    for (const auto& v : var) {
      offsets.push_back(static_cast<std::uint32_t>(r.size()));
      r.insert(r.end(), v.begin(), v.end());
    }
    const auto eod = static_cast<std::uint32_t>(r.size());
    if (l.var_count > 0) {
      add16(r, eod);
      // Offsets are stored last column first, after the end-of-data offset and before the count of
      // variable columns.
      for (std::size_t i = offsets.size(); i-- > 0;) add16(r, offsets[i]);
      add16(r, l.var_count);
    }
    Bytes mask((n + 7) / 8, 0);
    for (std::size_t i = 0; i < n; ++i)
      if (present[i]) mask[i / 8] = static_cast<std::uint8_t>(mask[i / 8] | 1u << (i % 8));
    r.insert(r.end(), mask.begin(), mask.end());
    if (r.size() > kPage - kDataHeader - 2) throw std::runtime_error("row too long");
    if (!data_.fits(r.size())) flush_data();
    const std::size_t at = data_.add(r);
    ++row_count_;
    // Records the ordinal the current data page will get in pages_ once flushed, not a page
    // number, which is known only after flush_data.
    places_.push_back({pages_.size(), at});
  }

  void finish() {
    if (data_.rows > 0) flush_data();
    if (lval_.rows > 0) flush_lval();
  }

  const std::vector<std::uint32_t>& pages() const { return pages_; }
  std::uint32_t row_count() const { return row_count_; }
  // Where row i was written (page << 8 | row), once finished.
  std::uint32_t place(std::size_t i) const {
    // Valid only after finish, because the last data page enters pages_ only when it is flushed.
    return pages_[places_[i].first] << 8 | static_cast<std::uint32_t>(places_[i].second);
  }

 private:
  // The 12-byte memo field, in the three forms the engine writes: inline when short,
  // one long-value row when it fits a page, else a chain of long-value rows (written
  // last piece first, so that each piece knows the next one).
  Bytes memo(const std::string& v) {
    const Bytes text = ucs2(v);
    Bytes f;
    // Up to 64 bytes, that is 32 UTF-16 units, the text is stored in the 12-byte field itself,
    // after the length and two zero words.
    if (text.size() <= 64) {
      add32(f, static_cast<std::uint32_t>(text.size()) | 0x80000000u);
      add32(f, 0);
      add32(f, 0);
      f.insert(f.end(), text.begin(), text.end());
      return f;
    }
    if (text.size() <= kLvalChunk) {
      if (!lval_.fits(text.size())) flush_lval();
      // A long-value page gets its number when its first row is added, so the pointer can be given
      // before the page is written.
      if (lval_page_ == 0) lval_page_ = file_.allocate();
      const std::size_t at = lval_.add(text);
      add32(f, static_cast<std::uint32_t>(text.size()) | 0x40000000u);
      add32(f, lval_page_ << 8 | static_cast<std::uint32_t>(at));
      add32(f, 0);
      return f;
    }
    std::uint32_t next = 0;
    // A 9000-byte text gives 3 pieces: bytes 8000-8999 are written first with next 0, then
    // 4000-7999 pointing to it, then 0-3999, whose place goes in the field.
    std::size_t count = (text.size() + kLvalChunk - 1) / kLvalChunk;
    for (std::size_t piece = count; piece-- > 0;) {
      const std::size_t from = piece * kLvalChunk;
      const std::size_t to = std::min(text.size(), from + kLvalChunk);
      Bytes row;
      // Each piece starts with a 4-byte pointer to the next piece, so a 4000-byte piece needs a
      // 4004-byte row and fills most of a page.
      add32(row, next);
      row.insert(row.end(), text.begin() + static_cast<std::ptrdiff_t>(from),
                 text.begin() + static_cast<std::ptrdiff_t>(to));
      if (!lval_.fits(row.size())) flush_lval();
      if (lval_page_ == 0) lval_page_ = file_.allocate();
      const std::size_t at = lval_.add(row);
      next = lval_page_ << 8 | static_cast<std::uint32_t>(at);
    }
    add32(f, static_cast<std::uint32_t>(text.size()));
    add32(f, next);
    add32(f, 0);
    return f;
  }

  void flush_data() {
    const std::uint32_t page = file_.allocate();
    file_.write(page, data_.bytes);
    pages_.push_back(page);
    // A data page's number is allocated only when it is flushed, so data pages come after any
    // long-value pages reserved meanwhile.
    data_ = PageBuilder(tdef_);
  }
  void flush_lval() {
    file_.write(lval_page_, lval_.bytes);
    lval_ = PageBuilder(0, true);
    lval_page_ = 0;
  }

  std::vector<std::pair<std::size_t, std::size_t>> places_;  // data page ordinal, row
  JetFile& file_;
  std::uint32_t tdef_;
  PageBuilder data_;
  PageBuilder lval_;
  std::uint32_t lval_page_ = 0;
  std::vector<std::uint32_t> pages_;
  std::uint32_t row_count_ = 0;
};

// Usage maps: a type 1 map (pointers to bitmap pages) for the table's data pages.
Bytes usage_map(JetFile& file, const std::vector<std::uint32_t>& pages) {
  std::uint32_t highest = 0;
  for (auto p : pages) highest = std::max(highest, p);
  // Bitmap pages cover pages by number from 0; a highest data page of 40000 needs 40000 / 32736 +
  // 1 = 2 of them.
  const std::uint32_t maps = pages.empty() ? 0 : highest / kBitsPerMapPage + 1;
  Bytes row{0x01};
  std::vector<Bytes> bitmaps(maps, Bytes(kPage, 0));
  for (auto& b : bitmaps) b[0] = 0x05, b[1] = 0x01;
  for (auto p : pages) {
    Bytes& b = bitmaps[p / kBitsPerMapPage];
    const std::uint32_t bit = p % kBitsPerMapPage;
    b[4 + bit / 8] = static_cast<std::uint8_t>(b[4 + bit / 8] | 1u << (bit % 8));
  }
  for (auto& b : bitmaps) {
    const std::uint32_t page = file.allocate();
    file.write(page, b);
    add32(row, page);
  }
  // A table without data pages still gets one pointer, 0, so the row is never just its type byte.
  if (maps == 0) add32(row, 0);
  return row;
}

Bytes empty_type0_map() {
  Bytes row{0x00, 0, 0, 0, 0};
  // A type 0 row: type byte, 4-byte starting page 0, then a 64-byte bitmap with no bit set.
  row.resize(5 + 64, 0);
  return row;
}

void add_name(Bytes& b, const std::string& name) {
  const Bytes n = ucs2(name);
  add16(b, static_cast<std::uint32_t>(n.size()));
  b.insert(b.end(), n.begin(), n.end());
}

// "CHIAVE" (the primary key) first, then the table's other indexes.
std::vector<FixtureIndex> indexes_of(const FixtureTable& t) {
  std::vector<FixtureIndex> all;
  // The key index is marked unique and is named only when the table has a key.
  if (!t.key.empty()) all.push_back({"CHIAVE", t.key, true});
  all.insert(all.end(), t.indexes.begin(), t.indexes.end());
  return all;
}

Bytes table_definition(const FixtureTable& t, const Layout& l, bool system, std::uint32_t rows,
                       std::uint32_t used_map_dp, std::uint32_t free_map_dp,
                       const std::vector<std::uint32_t>& index_pages) {
  const std::vector<FixtureIndex> all = indexes_of(t);
  std::vector<std::vector<std::uint16_t>> key_numbers;
  for (const auto& index : all) {
    auto& numbers = key_numbers.emplace_back();
    for (const auto& k : index.columns) {
      bool found = false;
      for (const auto& c : l.cols)
        if (c.def->name == k) numbers.push_back(c.number), found = true;
      if (!found) throw std::runtime_error("index column not in table: " + k);
    }
    // The physical index entry has exactly ten key-column slots, so longer keys cannot be written.
    if (numbers.size() > 10) throw std::runtime_error("too many index columns");
  }
  const auto indexes = static_cast<std::uint32_t>(all.size());

  Bytes b(63, 0);
  b[0] = 0x02;
  b[1] = 0x01;
  put32(b, 16, rows);
  // Only the catalogue table passes system as true.
  b[40] = system ? 0x53 : 0x4e;
  put16(b, 41, static_cast<std::uint32_t>(l.cols.size()));
  put16(b, 43, l.var_count);
  put16(b, 45, static_cast<std::uint32_t>(l.cols.size()));
  put32(b, 47, indexes);
  put32(b, 51, indexes);
  put32(b, 55, used_map_dp);
  put32(b, 59, free_map_dp);
  // One 12-byte block per index, each holding the table's row count.
  for (std::uint32_t i = 0; i < indexes; ++i) {  // physical index counts
    add32(b, 0);
    add32(b, rows);
    add32(b, 0);
  }
  for (const auto& c : l.cols) {
    const ColumnType type = c.def->type;
    Bytes e(25, 0);
    e[0] = type_code(type);
    put16(e, 5, c.number);
    put16(e, 7, c.var_index);
    put16(e, 9, c.number);
    // Text and Memo columns carry the same sort order value that the header page stores.
    if (type == ColumnType::Text || type == ColumnType::Memo) put16(e, 11, 0x409);
    e[15] = static_cast<std::uint8_t>(is_fixed(type) ? 0x03 : 0x02);
    e[16] = type == ColumnType::Text ? 0x01 : 0x00;
    put16(e, 21, c.fixed_offset);
    // A Text column's size is in bytes, two per character: a 128-character Name takes 256.
    const std::uint32_t size =
        type == ColumnType::Text     ? static_cast<std::uint32_t>(c.def->size * 2)
        : type == ColumnType::Memo   ? 0
        : type == ColumnType::Binary ? static_cast<std::uint32_t>(c.def->size)
                                     : static_cast<std::uint32_t>(fixed_size(type));
    put16(e, 23, size);
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const auto& c : l.cols) add_name(b, c.def->name);
  for (std::uint32_t n = 0; n < indexes; ++n) {
    // Physical index: key columns, then the root of its pages.
    add32(b, 0);
    for (std::size_t i = 0; i < 10; ++i) {
      if (i < key_numbers[n].size()) {
        add16(b, key_numbers[n][i]);
        add8(b, 0x01);
      } else {
        // Unused key slots hold 0xFFFF and a zero flag.
        add16(b, 0xffff);
        add8(b, 0x00);
      }
    }
    add32(b, 0);               // used pages
    // The root page that write_index returned for this index, in the same order as indexes_of.
    add32(b, index_pages[n]);  // first page
    add32(b, 0);
    add8(b, all[n].unique ? 0x01 : 0x00);
    for (int i = 0; i < 5; ++i) add8(b, 0);
  }
  for (std::uint32_t n = 0; n < indexes; ++n) {
    // Logical index n on physical index n; "CHIAVE" is the primary key.
    add32(b, 0);
    add32(b, n);  // number
    add32(b, n);  // physical index
    add8(b, 0);
    add32(b, 0xffffffffu);
    add32(b, 0);
    add8(b, 0);
    add8(b, 0);
    add8(b, n == 0 && !t.key.empty() ? 0x01 : 0x00);
    add32(b, 0);
  }
  for (const auto& index : all) add_name(b, index.name);
  add16(b, 0xffff);
  if (b.size() > kPage) throw std::runtime_error("table definition does not fit a page: " + t.name);
  // The definition's length and free space are known only once every part has been appended, so
  // they are set last.
  put32(b, 8, static_cast<std::uint32_t>(b.size()));
  put16(b, 2, static_cast<std::uint32_t>(kPage - b.size()));
  b.resize(kPage, 0);
  return b;
}

// Index pages as the engine writes them (Jet 4): an entry is each key column (a flag byte,
// then the value in a form whose bytes sort as the engine sorts: texts in the codes of
// the "General" sort order for digits and letters, then 0x00; whole numbers big-endian
// with the sign bit flipped), then the row's page (3 bytes, most significant first) and
// row. Leaf pages hold the entries in the order of their bytes, chained; node pages above
// them hold each child's last entry and the child's page, up to a single root.
Bytes index_key(const Layout& l, const std::vector<std::size_t>& columns, const FixtureRow& row) {
  Bytes key;
  for (const std::size_t i : columns) {
    if (!row[i]) {
      // A null cell is the single byte 0x00, sorting before every value, which begins with 0x7F.
      key.push_back(0x00);
      continue;
    }
    key.push_back(0x7f);
    const std::string& v = *row[i];
    switch (l.cols[i].def->type) {
      case ColumnType::Integer:
      case ColumnType::Long: {
        const std::size_t size = fixed_size(l.cols[i].def->type);
        // Flipping the sign bit makes negatives sort first: Integer -1 gives 7F FF and 0 gives 80
        // 00.
        const auto u = static_cast<std::uint32_t>(std::strtol(v.c_str(), nullptr, 10)) ^
                       (1u << (8 * size - 1));
        for (std::size_t k = size; k-- > 0;) key.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
        break;
      }
      case ColumnType::Text:
        for (const char c : v) {
          const auto u = static_cast<unsigned char>(c);
          // Letters are folded to upper case, so keys ignore case; digits map to 0x56-0x5F, below
          // every letter.
          key.push_back(static_cast<std::uint8_t>(std::isdigit(u)   ? 0x56 + (u - '0')
                                                  : std::isalpha(u) ? 0x60 + (std::toupper(u) - 'A')
                                                                    : u));
        }
        key.push_back(0x00);
        break;
      // Only whole numbers and texts get an ordered form, so an index on any other column type
      // holds the value's raw bytes.
      default:  // never sought through the index: any bytes of the value
        key.insert(key.end(), v.begin(), v.end());
        break;
    }
  }
  return key;
}

constexpr std::size_t kIndexEntryMap = 0x1b;
constexpr std::size_t kIndexFirstEntry = 0x1e0;

Bytes index_page(std::uint8_t type, std::uint32_t tdef, const std::vector<Bytes>& entries,
                 std::uint32_t prev, std::uint32_t next) {
  Bytes b(kPage, 0);
  b[0] = type;
  b[1] = 0x01;
  put32(b, 4, tdef);
  put32(b, 0x0c, prev);
  put32(b, 0x10, next);
  std::size_t at = kIndexFirstEntry;
  // Entries must fit the 4096 - 0x1E0 = 3616 bytes after the first entry; write_index splits pages
  // on that bound.
  for (const Bytes& e : entries) {
    std::copy(e.begin(), e.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    at += e.size();
    // Each entry's end is marked: the next one's start, or the end of them all.
    const std::size_t bit = at - kIndexFirstEntry;
    b[kIndexEntryMap + bit / 8] =
        static_cast<std::uint8_t>(b[kIndexEntryMap + bit / 8] | 1u << (bit % 8));
  }
  put16(b, 2, static_cast<std::uint32_t>(kPage - at));
  return b;
}

struct IndexEntry {
  Bytes key;
  std::uint32_t place;  // page << 8 | row
};

void add_pointer(Bytes& b, std::uint32_t place) {
  // Four bytes, most significant first: the page's 3 bytes then the row.
  b.push_back(static_cast<std::uint8_t>(place >> 24));
  b.push_back(static_cast<std::uint8_t>(place >> 16));
  b.push_back(static_cast<std::uint8_t>(place >> 8));
  b.push_back(static_cast<std::uint8_t>(place));
}

// The index's pages; its root.
std::uint32_t write_index(JetFile& file, std::uint32_t tdef, std::vector<IndexEntry> entries) {
  // Ordering by the keys' bytes matches what index_key encodes, so leaves hold entries in the
  // engine's order.
  std::sort(entries.begin(), entries.end(),
            [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
  struct Child {
    std::size_t last;  // its last entry, in `entries`
    std::uint32_t page;
  };
  std::vector<Child> level;
  std::uint8_t type = 0x04;
  // One level of pages over `items` (the rows' entries, then the children below).
  auto write_level = [&](std::size_t items, const std::function<Bytes(std::size_t)>& entry,
                         const std::function<std::size_t(std::size_t)>& last) {
    // Starts with one empty page, so an index with no rows still gets one empty leaf, which is
    // also its root.
    std::vector<std::vector<Bytes>> pages(1);
    std::vector<std::size_t> lasts;
    std::size_t used = 0;
    for (std::size_t i = 0; i < items; ++i) {
      Bytes e = entry(i);
      if (used + e.size() > kPage - kIndexFirstEntry) {
        pages.emplace_back();
        used = 0;
      }
      used += e.size();
      pages.back().push_back(std::move(e));
      if (lasts.size() < pages.size()) lasts.push_back(0);
      lasts.back() = last(i);
    }
    if (lasts.empty()) lasts.push_back(0);
    std::vector<std::uint32_t> numbers;
    // All of a level's page numbers are allocated before any is written, so each page can name its
    // previous and next neighbour.
    for (std::size_t k = 0; k < pages.size(); ++k) numbers.push_back(file.allocate());
    std::vector<Child> made;
    for (std::size_t k = 0; k < pages.size(); ++k) {
      file.write(numbers[k], index_page(type, tdef, pages[k], k > 0 ? numbers[k - 1] : 0,
                                        k + 1 < pages.size() ? numbers[k + 1] : 0));
      made.push_back({lasts[k], numbers[k]});
    }
    return made;
  };
  level = write_level(
      entries.size(),
      [&](std::size_t i) {
        Bytes e = entries[i].key;
        add_pointer(e, entries[i].place);
        return e;
      },
      [](std::size_t i) { return i; });
  // Each pass writes one node level, of type 0x03, over the one below until a single page remains;
  // that page is the root.
  while (level.size() > 1) {
    type = 0x03;
    const std::vector<Child> below = level;
    level = write_level(
        below.size(),
        [&](std::size_t i) {
          // A node entry repeats the last key of its child with that key's row pointer, then adds
          // the child's page.
          Bytes e = entries[below[i].last].key;
          add_pointer(e, entries[below[i].last].place);
          add_pointer(e, below[i].page);
          return e;
        },
        [&](std::size_t i) { return below[i].last; });
  }
  return level.front().page;
}

// Page 0: the database definition, its fixed part stored RC4-encrypted.
Bytes header_page() {
  Bytes b(kPage, 0);
  b[1] = 0x01;
  // The 15 characters are copied without a terminator, from byte 4.
  const std::string engine("Standard Jet DB", 15);
  std::copy(engine.begin(), engine.end(), b.begin() + 4);
  b[0x14] = 0x01;  // Jet 4
  Bytes plain(128, 0);
  // Offsets below are from 0x18.
  put16(plain, 0x3c - 0x18, 1252);   // code page
  put16(plain, 0x6e - 0x18, 0x409);  // sort order: General
  // Key schedule of the fixed key C7 DA 39 6B.
  std::array<std::uint8_t, 256> s{};
  for (std::size_t i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  const std::uint8_t key[4] = {0xc7, 0xda, 0x39, 0x6b};
  std::uint8_t j = 0;
  // RC4 key scheduling over the 4-byte key; the loop below XORs the keystream into the 128 bytes
  // written from 0x18.
  for (std::size_t i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + key[i % 4]);
    std::swap(s[i], s[j]);
  }
  std::uint8_t x = 0, y = 0;
  for (std::size_t k = 0; k < plain.size(); ++k) {
    x = static_cast<std::uint8_t>(x + 1);
    y = static_cast<std::uint8_t>(y + s[x]);
    std::swap(s[x], s[y]);
    b[0x18 + k] = plain[k] ^ s[static_cast<std::uint8_t>(s[x] + s[y])];
  }
  return b;
}

}  // namespace

double jet_date_value(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  // Fewer than three numbers is an error; a missing time counts as midnight, so "2024-05-01"
  // parses as a date alone.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec) < 3)
    throw std::runtime_error("bad date: " + text);
  // Days from 1970-01-01 on the proleptic Gregorian calendar.
  const long long yy = mo <= 2 ? y - 1 : y;
  const long long era = (yy >= 0 ? yy : yy - 399) / 400;
  const long long yoe = yy - era * 400;
  const long long doy = (153 * (mo > 2 ? mo - 3 : mo + 9) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 traces to era 4, yoe 369, doy 306, doe 135080 and days 0, so it ends as 25569.
  const long long days = era * 146097 + doe - 719468 + 25569;  // from 1899-12-30
  const double time = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
  // Before the base day the time is subtracted, moving the value away from zero: day -1 at 06:00
  // gives -1.25.
  return days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
}

void write_jet_database(const std::filesystem::path& path,
                        const std::vector<FixtureTable>& tables) {
  JetFile file(path);
  file.allocate();                                     // 0: header
  const std::uint32_t maps_page = file.allocate();     // 1: usage map rows
  const std::uint32_t catalog_tdef = file.allocate();  // 2: MSysObjects
  PageBuilder maps(0);
  // Makes page 1's owner field 0 on purpose, although PageBuilder(0) already sets it to 0.
  put32(maps.bytes, 4, 0);

  auto add_map = [&](const Bytes& row) {
    // Page 1 holds two map rows per table and the catalogue's two; running out of room throws.
    if (!maps.fits(row.size())) throw std::runtime_error("too many tables");
    return maps_page << 8 | static_cast<std::uint32_t>(maps.add(row));
  };

  FixtureTable catalog;
  catalog.name = "MSysObjects";
  catalog.columns = {{"Id", ColumnType::Long},        {"ParentId", ColumnType::Long},
                     {"Name", ColumnType::Text, 128}, {"Type", ColumnType::Integer},
                     {"Flags", ColumnType::Long},     {"LvProp", ColumnType::Memo}};

  for (const auto& t : tables) {
    const Layout l = layout_of(t);
    // The definition page is allocated before any of the table's data, long-value or index pages,
    // but written only after them.
    const std::uint32_t tdef = file.allocate();
    const std::vector<FixtureIndex> indexes = indexes_of(t);
    std::vector<std::vector<std::size_t>> index_columns;
    for (const auto& index : indexes) {
      index_columns.emplace_back();
      for (const auto& name : index.columns)
        for (std::size_t i = 0; i < t.columns.size(); ++i)
          if (t.columns[i].name == name) index_columns.back().push_back(i);
    }
    std::vector<std::vector<IndexEntry>> entries(indexes.size());
    TableWriter w(file, tdef);
    t.for_each_row([&](const FixtureRow& row) {
      w.add_row(l, row);
      for (std::size_t n = 0; n < indexes.size(); ++n)
        entries[n].push_back({index_key(l, index_columns[n], row), 0});
    });
    w.finish();
    std::vector<std::uint32_t> roots;
    for (auto& index : entries) {
      for (std::size_t i = 0; i < index.size(); ++i) index[i].place = w.place(i);
      roots.push_back(write_index(file, tdef, std::move(index)));
    }
    const std::uint32_t used = add_map(usage_map(file, w.pages()));
    const std::uint32_t free_map = add_map(empty_type0_map());
    file.write(tdef, table_definition(t, l, false, w.row_count(), used, free_map, roots));
    // The Id column holds the table's definition page number; LvProp is left null.
    catalog.rows.push_back(
        {std::to_string(tdef), std::to_string(0x0F000001), t.name, "1", "0", std::nullopt});
  }

  const Layout cl = layout_of(catalog);
  TableWriter cw(file, catalog_tdef);
  for (const auto& row : catalog.rows) cw.add_row(cl, row);
  cw.finish();
  const std::uint32_t used = add_map(usage_map(file, cw.pages()));
  const std::uint32_t free_map = add_map(empty_type0_map());
  // The catalogue has no key and no indexes, so it needs no index roots.
  file.write(catalog_tdef, table_definition(catalog, cl, true, cw.row_count(), used, free_map, {}));
  file.write(maps_page, maps.bytes);
  // The header is independent of the other pages and uses page 0, reserved at the start.
  file.write(0, header_page());
}

}  // namespace mbc::test
