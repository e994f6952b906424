#include "databases/sqlite_pages.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "databases/backend.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace mbc::db {
namespace {

std::atomic<bool> g_page_reading{true};

// The pages do not read as the file format says they should.
struct Damaged {};

// The engine's own words for a damaged file (SQLITE_CORRUPT).
constexpr std::string_view kMalformed = "database disk image is malformed";

std::uint32_t be16(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

std::uint32_t be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The format's variable-length integer at p (one to nine bytes), never read past end.
std::uint64_t varint(const unsigned char*& p, const unsigned char* end) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) {
    if (p >= end) throw Damaged{};
    const unsigned char b = *p++;
    v = v << 7 | (b & 0x7F);
    if ((b & 0x80) == 0) return v;
  }
  if (p >= end) throw Damaged{};
  return v << 8 | *p++;
}

// Bytes a field of serial type t takes in the record's body (10 and 11 are reserved:
// the engine never writes them).
std::uint64_t stored_length(std::uint64_t t) {
  static constexpr std::uint8_t kFixed[12] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
  return t < 12 ? kFixed[t] : (t - 12) / 2;
}

std::int64_t big_endian_integer(const unsigned char* p, std::size_t length) {
  std::uint64_t v = (p[0] & 0x80) != 0 ? ~std::uint64_t{0} : 0;  // the sign, extended
  for (std::size_t i = 0; i < length; ++i) v = v << 8 | p[i];
  return static_cast<std::int64_t>(v);
}

// The file's pages, read through the engine's own handle: another descriptor of the
// same file, once closed, would drop the engine's locks on it (POSIX record locks
// belong to the process, not to the descriptor).
class Pages {
 public:
  Pages(sqlite3_file* file, std::uint32_t page_size, std::uint32_t usable, std::uint32_t count)
      : file_(file), page_size_(page_size), usable_(usable), count_(count) {}

  std::uint32_t usable() const { return usable_; }
  std::uint32_t count() const { return count_; }

  // Page n of the tree, valid until the next call. A table written in one go has its
  // pages in order: after a page comes the next, read a block at a time.
  const unsigned char* tree_page(std::uint32_t n) {
    if (n == 0 || n > count_) throw Damaged{};
    if (first_ != 0 && n >= first_ && n - first_ < held_) {
      last_ = n;
      return block_.data() + std::size_t{n - first_} * page_size_;
    }
    const std::uint32_t want = std::min(n == last_ + 1 ? kBlockPages : 1, count_ - n + 1);
    if (block_.size() < std::size_t{want} * page_size_)
      block_.resize(std::size_t{want} * page_size_);
    read(n, want, block_.data());
    first_ = n;
    held_ = want;
    last_ = n;
    return block_.data();
  }

  // An overflow page, into its own buffer: the tree page being read stays valid.
  const unsigned char* overflow_page(std::uint32_t n) {
    if (n == 0 || n > count_) throw Damaged{};
    overflow_.resize(page_size_);
    read(n, 1, overflow_.data());
    return overflow_.data();
  }

 private:
  static constexpr std::uint32_t kBlockPages = 32;

  void read(std::uint32_t n, std::uint32_t pages, unsigned char* into) {
    const auto bytes = static_cast<int>(std::size_t{pages} * page_size_);
    const sqlite3_int64 at = static_cast<sqlite3_int64>(n - 1) * page_size_;
    if (file_->pMethods->xRead(file_, into, bytes, at) != SQLITE_OK) throw Damaged{};
  }

  sqlite3_file* file_;
  std::uint32_t page_size_;
  std::uint32_t usable_;
  std::uint32_t count_;
  std::vector<unsigned char> block_;
  std::uint32_t first_ = 0;  // first page in block_ (0: none)
  std::uint32_t held_ = 0;
  std::uint32_t last_ = 0;  // the last tree page asked for
  std::vector<unsigned char> overflow_;
};

// The read transaction the scan runs in: the engine's shared lock keeps every writer
// out of the file until it ends. One already open (the look-ups' held reads) is left
// open.
class ReadTransaction {
 public:
  explicit ReadTransaction(sqlite3* db) : db_(db) {
    if (sqlite3_get_autocommit(db_) != 0)
      began_ = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~ReadTransaction() {
    if (began_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  sqlite3* db_;
  bool began_ = false;
};

class SchemaQuery {
 public:
  // `name`: the table's or index's name as the file spells it (UTF-8).
  SchemaQuery(sqlite3* db, const char* sql, const std::string& name) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) return;
    sqlite3_bind_text(stmt_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  }
  ~SchemaQuery() { sqlite3_finalize(stmt_); }
  SchemaQuery(const SchemaQuery&) = delete;
  SchemaQuery& operator=(const SchemaQuery&) = delete;
  // SQLITE_ROW, SQLITE_DONE or the engine's failure.
  int step() { return stmt_ != nullptr ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A column of the schema's answer in capitals, for comparing with the engine's words.
std::string upper_text(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return cp1252_upper(text != nullptr ? text : "");
}

// A declared type's affinity is REAL (the engine's rules, in their order): its
// integers read as reals.
bool real_affinity(const std::string& type) {
  const auto has = [&](const char* s) { return type.find(s) != std::string::npos; };
  if (has("INT") || has("CHAR") || has("CLOB") || has("TEXT") || has("BLOB")) return false;
  return has("REAL") || has("FLOA") || has("DOUB");
}

// The root page of an index of the table (none partial, on columns only) that holds
// every wanted column, none of REAL affinity; 0 when there is none. `field_of_column`
// gets each column's place among the index's columns, `columns` their number.
sqlite3_int64 covering_index(sqlite3* db, const std::string& table, const std::vector<bool>& wanted,
                             const std::vector<bool>& real, std::vector<int>& field_of_column,
                             std::size_t& columns) {
  SchemaQuery list(db, "SELECT name FROM pragma_index_list(?1) WHERE partial = 0", table);
  while (list.step() == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(list.get(), 0);
    if (text == nullptr) continue;
    const std::string index = reinterpret_cast<const char*>(text);
    SchemaQuery key(db, "SELECT cid FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno",
                    index);
    std::vector<int> places(field_of_column.size(), -1);
    std::size_t n = 0;
    bool usable = true;
    int rc;
    while ((rc = key.step()) == SQLITE_ROW) {
      const int cid = sqlite3_column_int(key.get(), 0);
      // An expression (-2) or the rowid (-1) is no column of the row.
      if (cid < 0 || static_cast<std::size_t>(cid) >= places.size()) usable = false;
      if (usable) places[static_cast<std::size_t>(cid)] = static_cast<int>(n);
      ++n;
    }
    for (std::size_t c = 0; usable && c < wanted.size(); ++c)
      if (wanted[c] && (places[c] < 0 || real[c])) usable = false;
    if (rc != SQLITE_DONE || !usable || n == 0) continue;
    SchemaQuery root(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND name = ?1",
                     index);
    if (root.step() != SQLITE_ROW) continue;
    field_of_column = std::move(places);
    columns = n;
    return sqlite3_column_int64(root.get(), 0);
  }
  return 0;
}

}  // namespace

// One scan: the walk of the table's tree and the row it shows.
class PageScan {
 public:
  PageScan(Pages& pages, const std::vector<bool>& wanted, const std::vector<bool>& real,
           const std::array<std::int64_t, 2>* range, const std::function<void(const PageRow&)>& row)
      : pages_(pages), wanted_(wanted.begin(), wanted.end()), range_(range), row_fn_(row) {
    row_.real_ = &real;
    const std::uint32_t u = pages.usable();
    max_local_ = u - 35;
    min_local_ = (u - 12) * 32 / 255 - 23;
  }

  bool rows_given() const { return given_; }

  void walk(std::uint32_t page, int depth) {
    const auto [p, h, type, cells] = tree_page(page, depth);
    const std::uint32_t u = pages_.usable();
    if (type == 13) {
      leaf(p, h, cells);
      return;
    }
    if (type != 5) throw Damaged{};
    if (h + 12 + std::size_t{cells} * 2 > u) throw Damaged{};
    // The children's numbers and keys, copied: reading a child replaces this page.
    std::vector<std::pair<std::uint32_t, std::int64_t>> children(cells);
    for (std::uint32_t i = 0; i < cells; ++i) {
      const std::uint32_t at = be16(p + h + 12 + 2 * i);
      if (at < h + 12 + std::size_t{cells} * 2 || at + 4 >= u) throw Damaged{};
      const unsigned char* q = p + at + 4;
      children[i] = {be32(p + at), static_cast<std::int64_t>(varint(q, p + u))};
    }
    const std::uint32_t right = be32(p + h + 8);
    // Child i holds the rowids above key i - 1 up to key i; the right child those
    // above the last key.
    for (std::uint32_t i = 0; i < cells; ++i) {
      if (range_ != nullptr) {
        if (children[i].second < (*range_)[0]) continue;
        if (i > 0 && children[i - 1].second >= (*range_)[1]) return;
      }
      walk(children[i].first, depth + 1);
    }
    if (range_ != nullptr && cells > 0 && children[cells - 1].second >= (*range_)[1]) return;
    walk(right, depth + 1);
  }

  // The entries of an index over the table, each with the rowid of its row, kept to be
  // given in rowid order (give_index_rows): an index holding every column wanted is a
  // small part of a table whose rows carry long values.
  void walk_index(std::uint32_t page, int depth, std::size_t columns) {
    const auto [p, h, type, cells] = tree_page(page, depth);
    const std::uint32_t u = pages_.usable();
    const std::size_t header = type == 10 ? 8 : 12;
    if ((type != 10 && type != 2) || h + header + std::size_t{cells} * 2 > u) throw Damaged{};
    const std::size_t first = entries_.size();
    std::vector<std::uint32_t> children;
    for (std::uint32_t i = 0; i < cells; ++i) {
      const std::uint32_t at = be16(p + h + header + 2 * i);
      if (at < h + header + std::size_t{cells} * 2 || at + (type == 2 ? 4 : 0) >= u)
        throw Damaged{};
      if (type == 2) children.push_back(be32(p + at));
      index_entry(p + at + (type == 2 ? 4 : 0), p + u, columns);
    }
    if (type == 10) return;
    const std::uint32_t right = be32(p + h + 8);
    // An interior entry comes after its left child's: the entries of this page are
    // read first (a child's page replaces it) and put back in order here.
    std::vector<Entry> own(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end());
    entries_.resize(first);
    for (std::uint32_t i = 0; i < cells; ++i) {
      walk_index(children[i], depth + 1, columns);
      entries_.push_back(own[i]);
    }
    walk_index(right, depth + 1, columns);
  }

  // The entries read by walk_index as rows, in rowid order; a column's value is the
  // index's field `field_of_column[column]` (-1: not in the index, never asked for).
  void give_index_rows(const std::vector<int>& field_of_column) {
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.rowid < b.rowid; });
    for (std::size_t i = 1; i < entries_.size(); ++i)
      if (entries_[i].rowid == entries_[i - 1].rowid) throw Damaged{};
    row_.map_ = &field_of_column;
    for (const Entry& e : entries_) {
      if (range_ != nullptr && (e.rowid < (*range_)[0] || e.rowid > (*range_)[1])) continue;
      data_ = reinterpret_cast<const unsigned char*>(arena_.data()) + e.offset;
      have_ = total_ = e.size;
      next_ = 0;
      fields(e.size);
      row_.record_ = std::string_view(arena_.data() + e.offset, e.size);
      row_.rowid_ = e.rowid;
      given_ = true;
      row_fn_(row_);
    }
  }

 private:
  void leaf(const unsigned char* p, std::size_t h, std::uint32_t cells) {
    const std::uint32_t u = pages_.usable();
    const std::size_t pointers_end = h + 8 + std::size_t{cells} * 2;
    if (pointers_end > u) throw Damaged{};
    const unsigned char* end = p + u;
    for (std::uint32_t i = 0; i < cells; ++i) {
      const std::uint32_t at = be16(p + h + 8 + 2 * i);
      if (at < pointers_end || at >= u) throw Damaged{};
      const unsigned char* q = p + at;
      const std::uint64_t size = varint(q, end);
      const auto rowid = static_cast<std::int64_t>(varint(q, end));
      if (size > 0x7FFFFFFF) throw Damaged{};
      std::uint64_t local = size;
      if (size > max_local_) {
        const std::uint64_t k = min_local_ + (size - min_local_) % (u - 4);
        local = k <= max_local_ ? k : min_local_;
      }
      if (local > static_cast<std::uint64_t>(end - q)) throw Damaged{};
      std::uint32_t overflow = 0;
      if (local < size) {
        if (local + 4 > static_cast<std::uint64_t>(end - q)) throw Damaged{};
        overflow = be32(q + local);
      }
      if (range_ != nullptr && (rowid < (*range_)[0] || rowid > (*range_)[1])) continue;
      record(q, static_cast<std::size_t>(local), size, overflow);
      row_.rowid_ = rowid;
      given_ = true;
      row_fn_(row_);
    }
  }

  // The record's header and the wanted fields, from the page and the overflow pages
  // after it as far as they are needed.
  void record(const unsigned char* local, std::size_t local_size, std::uint64_t size,
              std::uint32_t overflow) {
    data_ = local;
    have_ = local_size;
    total_ = size;
    next_ = overflow;
    chained_ = 0;
    const std::uint64_t needed = fields(size);
    if (needed > have_) ensure(needed);
    row_.record_ = std::string_view(reinterpret_cast<const char*>(data_), have_);
  }

  // The types and places of the record's fields at data_; the bytes up to the end of the
  // last wanted one.
  std::uint64_t fields(std::uint64_t size) {
    if (have_ == 0) ensure(1);
    // Most varints here are one byte: the header's size and every field's type.
    const unsigned char* q = data_;
    const std::uint64_t header = *q < 0x80 ? *q++ : varint(q, data_ + have_);
    if (header > size) throw Damaged{};
    const auto at = static_cast<std::size_t>(q - data_);
    if (header > have_) ensure(header);  // may move the bytes to data_'s new place
    auto& types = row_.types_;
    auto& offsets = row_.offsets_;
    std::size_t count = 0;
    std::uint64_t body = header;
    std::uint64_t needed = 0;
    const unsigned char* end = data_ + header;
    for (const unsigned char* f = data_ + at; f < end; ++count) {
      const std::uint64_t t = *f < 0x80 ? *f++ : varint(f, end);
      if (t == 10 || t == 11) throw Damaged{};
      const std::uint64_t length = stored_length(t);
      if (body + length > size) throw Damaged{};
      if (count < wanted_.size() && wanted_[count] != 0) needed = body + length;
      if (count == types.size()) {
        types.push_back(0);
        offsets.push_back(0);
      }
      types[count] = t;
      offsets[count] = static_cast<std::uint32_t>(body);
      body += length;
    }
    row_.fields_ = count;
    return needed;
  }

  // At least n bytes of the payload at data_.
  void ensure(std::uint64_t n) {
    if (n <= have_) return;
    if (n > total_) throw Damaged{};
    if (data_ != reinterpret_cast<const unsigned char*>(spilled_.data()) ||
        spilled_.size() != have_)
      spilled_.assign(reinterpret_cast<const char*>(data_), have_);
    const std::uint32_t u = pages_.usable();
    while (spilled_.size() < n) {
      if (next_ == 0 || ++chained_ > pages_.count()) throw Damaged{};
      const unsigned char* o = pages_.overflow_page(next_);
      next_ = be32(o);
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(u - 4, total_ - spilled_.size()));
      spilled_.append(reinterpret_cast<const char*>(o + 4), take);
    }
    data_ = reinterpret_cast<const unsigned char*>(spilled_.data());
    have_ = spilled_.size();
  }

  struct TreePage {
    const unsigned char* bytes;
    std::size_t header_at;  // 100 on the file's first page, after the file's header
    unsigned char type;
    std::uint32_t cells;
  };
  // Page `page` of a tree, `depth` levels below its root.
  TreePage tree_page(std::uint32_t page, int depth) {
    // The engine's trees are at most 20 deep; a page seen twice would loop.
    if (depth > 20 || ++visited_ > pages_.count()) throw Damaged{};
    const unsigned char* p = pages_.tree_page(page);
    const std::size_t h = page == 1 ? 100 : 0;
    if (h + 12 > pages_.usable()) throw Damaged{};
    return {p, h, p[h], be16(p + h + 3)};
  }

  // One index entry, whole, with the rowid it names.
  void index_entry(const unsigned char* q, const unsigned char* end, std::size_t columns) {
    const std::uint64_t size = varint(q, end);
    if (size > 0x7FFFFFFF || size == 0) throw Damaged{};
    const std::uint32_t u = pages_.usable();
    const std::uint64_t max_local = (u - 12) * 64 / 255 - 23;
    std::uint64_t local = size;
    if (size > max_local) {
      const std::uint64_t k = min_local_ + (size - min_local_) % (u - 4);
      local = k <= max_local ? k : min_local_;
    }
    if (local > static_cast<std::uint64_t>(end - q)) throw Damaged{};
    next_ = 0;
    if (local < size) {
      if (local + 4 > static_cast<std::uint64_t>(end - q)) throw Damaged{};
      next_ = be32(q + local);
    }
    data_ = q;
    have_ = static_cast<std::size_t>(local);
    total_ = size;
    chained_ = 0;
    ensure(size);
    fields(size);
    // The index's columns, then the rowid.
    if (row_.fields_ != columns + 1) throw Damaged{};
    const std::uint64_t t = row_.types_[columns];
    if (t == 0 || t == 7 || t > 9) throw Damaged{};
    const std::int64_t rowid = t >= 8
                                   ? static_cast<std::int64_t>(t - 8)
                                   : big_endian_integer(data_ + row_.offsets_[columns],
                                                        static_cast<std::size_t>(stored_length(t)));
    // Places are kept in 32 bits: an index past that is read by the engine.
    if (arena_.size() + size > 0xFFFFFFFF) throw Damaged{};
    entries_.push_back(
        {rowid, static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(size)});
    arena_.append(reinterpret_cast<const char*>(data_), static_cast<std::size_t>(size));
  }

  struct Entry {
    std::int64_t rowid;
    std::uint32_t offset;  // in arena_
    std::uint32_t size;
  };
  std::vector<Entry> entries_;
  std::string arena_;

  Pages& pages_;
  std::vector<unsigned char> wanted_;
  const std::array<std::int64_t, 2>* range_;
  const std::function<void(const PageRow&)>& row_fn_;
  PageRow row_;
  std::uint64_t max_local_ = 0;
  std::uint64_t min_local_ = 0;
  std::uint32_t visited_ = 0;
  bool given_ = false;
  // The record being read.
  const unsigned char* data_ = nullptr;
  std::size_t have_ = 0;
  std::uint64_t total_ = 0;
  std::uint32_t next_ = 0;
  std::uint32_t chained_ = 0;
  std::string spilled_;
};

void PageRow::text_into(std::size_t column, std::string& out) const {
  out.clear();
  std::size_t field = column;
  if (map_ != nullptr) {
    if (column >= map_->size() || (*map_)[column] < 0) return;
    field = static_cast<std::size_t>((*map_)[column]);
  }
  if (field >= fields_) return;  // not stored: added to the table later, NULL
  const std::uint64_t t = types_[field];
  if (t == 0) return;
  const std::uint64_t length = stored_length(t);
  const std::size_t at = offsets_[field];
  if (at + length > record_.size()) return;  // a column the scan was not asked for
  const auto* v = reinterpret_cast<const unsigned char*>(record_.data()) + at;
  const bool real = column < real_->size() && (*real_)[column];
  std::int64_t integer = 0;
  if (t == 7) {
    const double d = std::bit_cast<double>(static_cast<std::uint64_t>(big_endian_integer(v, 8)));
    if (!std::isnan(d)) out = number_text(d);  // the engine reads a stored NaN as NULL
    return;
  }
  if (t >= 12) {
    const std::string_view bytes(reinterpret_cast<const char*>(v), length);
    if (t % 2 == 1)
      append_utf8_as_cp1252(out, bytes);
    else
      out.append(bytes);
    return;
  }
  if (t == 9) integer = 1;
  if (t < 8) integer = big_endian_integer(v, length);
  if (real) {
    out = number_text(static_cast<double>(integer));
    return;
  }
  std::array<char, 24> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), integer);
  out.append(buf.data(), r.ptr);
}

bool scan_table_pages(sqlite3* db, const std::string& label, const TableInfo& table,
                      const std::vector<bool>& wanted, const std::array<std::int64_t, 2>* range,
                      const std::function<void(const PageRow&)>& row,
                      const std::function<void(int)>& busy) {
  if (!g_page_reading.load(std::memory_order_relaxed)) return false;
  ReadTransaction transaction(db);
  const std::string name = cp1252_to_utf8(table.name);
  // The table's root page; reading it takes the engine's shared lock, kept to the end.
  SchemaQuery master(db, "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?1",
                     name);
  const int rc_master = master.step();
  if ((rc_master & 0xff) == SQLITE_BUSY || (rc_master & 0xff) == SQLITE_LOCKED) busy(rc_master);
  if (rc_master != SQLITE_ROW) return false;
  const sqlite3_int64 root = sqlite3_column_int64(master.get(), 0);

  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr)
    return false;
  unsigned char header[100];
  sqlite3_int64 file_size = 0;
  if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK ||
      file->pMethods->xFileSize(file, &file_size) != SQLITE_OK)
    return false;
  const std::uint32_t page_size = be16(header + 16) == 1 ? 65536 : be16(header + 16);
  const std::uint32_t usable = page_size - header[20];
  // Rollback journal (versions 1: a WAL file would hold pages newer than the file's),
  // text in UTF-8.
  if (std::memcmp(header, "SQLite format 3", 16) != 0 || page_size < 512 ||
      !std::has_single_bit(page_size) || usable < 480 || header[18] != 1 || header[19] != 1 ||
      be32(header + 56) != 1)
    return false;
  const auto count = static_cast<std::uint64_t>(file_size) / page_size;
  if (root < 1 || static_cast<std::uint64_t>(root) > count || count > 0xFFFFFFFF) return false;

  // Every column stored in the record as declared: none hidden or generated, none with
  // a default (a row written before the column was added reads the default), no alias
  // of the rowid, none named as the rowid.
  SchemaQuery columns(
      db,
      "SELECT name, type, dflt_value IS NULL, pk, hidden FROM pragma_table_xinfo(?1) "
      "ORDER BY cid",
      name);
  std::vector<bool> real;
  std::size_t keys = 0;
  bool integer_key = false;
  int rc;
  while ((rc = columns.step()) == SQLITE_ROW) {
    sqlite3_stmt* s = columns.get();
    const std::size_t i = real.size();
    const std::string upper = upper_text(s, 0);
    const std::string type = upper_text(s, 1);
    if (i >= table.columns.size() || sqlite3_column_int(s, 2) == 0 ||
        sqlite3_column_int(s, 4) != 0 || upper == "ROWID" || upper == "OID" || upper == "_ROWID_" ||
        !cp1252_equal_nocase(
            utf8_to_cp1252(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
            table.columns[i].name))
      return false;
    if (sqlite3_column_int(s, 3) > 0) {
      ++keys;
      integer_key = type == "INTEGER";
    }
    real.push_back(real_affinity(type));
  }
  if (rc != SQLITE_DONE || real.size() != table.columns.size() || (keys == 1 && integer_key))
    return false;

  // Where long values are left out, an index holding every other column is read
  // instead of the table: the stored payslips' keys are a few pages, their rows a page
  // each.
  std::vector<int> field_of_column(real.size(), -1);
  std::size_t index_columns = 0;
  const sqlite3_int64 index_root =
      std::find(wanted.begin(), wanted.end(), false) != wanted.end()
          ? covering_index(db, name, wanted, real, field_of_column, index_columns)
          : 0;

  Pages pages(file, page_size, usable, static_cast<std::uint32_t>(count));
  PageScan scan(pages, wanted, real, range, row);
  try {
    if (index_root > 0 && static_cast<std::uint64_t>(index_root) <= count) {
      // Only for a table with rowids, which an index's entries name.
      const unsigned char* p = pages.tree_page(static_cast<std::uint32_t>(root));
      const unsigned char type = p[root == 1 ? 100 : 0];
      if (type != 5 && type != 13) return false;
      scan.walk_index(static_cast<std::uint32_t>(index_root), 0, index_columns);
      scan.give_index_rows(field_of_column);
    } else {
      scan.walk(static_cast<std::uint32_t>(root), 0);
    }
  } catch (const Damaged&) {
    // Before any row, the engine reads the file (a page this reading does not know, a
    // table without rowids) or reports it in its own words; after, it is damaged.
    if (!scan.rows_given()) return false;
    raise_error(kErrDbUnrecognised, label + ": " + std::string(kMalformed));
  }
  return true;
}

void set_sqlite_page_reading(bool on) {
  g_page_reading.store(on, std::memory_order_relaxed);
}

}  // namespace mbc::db
