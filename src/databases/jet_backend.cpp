// Access files (Jet 3, Jet 4, ACE) read with libmdb, read-only.
//
// libmdb trusts the file: a count, a length or a page number out of place makes it read
// out of bounds, loop or allocate without end. Every structure it is asked to read is
// therefore checked first (jet_check.h); the catalogue is read here, without the
// property blobs that libmdb would parse (nothing read here depends on them), and
// libmdb's own complaints on stderr are kept from the user.

#include <glib.h>  // before mdbtools.h, which wraps glib in extern "C"
#include <locale.h>
#include <mdbtools.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "databases/backend.h"
#include "databases/jet_check.h"
#include "databases/jet_page_stream.h"
#include "databases/jet_text.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace mbc::db {
namespace {

// What libmdb still converts (numbers, dates) fits in much less than its default
// bind size, which it would allocate for every value.
constexpr std::size_t kShortBindSize = 4096;

// libmdb formats numbers with printf: the decimal point must not follow the
// process locale.
class CLocaleScope {
 public:
  CLocaleScope() {
    static thread_local locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    previous_ = uselocale(c_locale);
  }
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

[[noreturn]] void unrecognised(const std::string& label, const char* why) {
  raise_error(kErrDbUnrecognised, label + ": " + why);
}

// libmdb's messages (it writes them to stderr for every oddity it meets) kept off the
// user's terminal while it works: stderr is pointed at /dev/null for the scope. Files
// can be read on two threads at once (the history read ahead): the first scope in
// points stderr away, the last one out puts it back.
class QuietStderr {
 public:
  QuietStderr() {
    static std::FILE* const null = std::fopen("/dev/null", "w");
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().depth++ == 0) {
      state().saved = stderr;
      if (null != nullptr) stderr = null;
    }
  }
  ~QuietStderr() {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (--state().depth == 0) stderr = state().saved;
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  struct State {
    std::mutex mutex;
    int depth = 0;
    std::FILE* saved = nullptr;
  };
  static State& state() {
    static State s;
    return s;
  }
};

std::string from_mdb(const char* text) {
  return utf8_to_cp1252(text ? text : "");
}

void from_mdb_into(const char* text, std::string& out) {
  out.clear();
  if (text) append_utf8_as_cp1252(out, text);
}

std::string type_text(const MdbColumn& col) {
  switch (col.col_type) {
    case MDB_BOOL:
      return "Boolean";
    case MDB_BYTE:
      return "Byte";
    case MDB_INT:
      return "Integer";
    case MDB_LONGINT:
      return "Long";
    case MDB_MONEY:
      return "Currency";
    case MDB_FLOAT:
      return "Single";
    case MDB_DOUBLE:
      return "Double";
    case MDB_DATETIME:
      return "DateTime";
    case MDB_BINARY:
      return "Binary(" + std::to_string(col.col_size) + ")";
    case MDB_TEXT: {
      // Jet 4 stores the size in bytes of UCS-2.
      const int chars = IS_JET3(col.table->entry->mdb) ? col.col_size : col.col_size / 2;
      return "Text(" + std::to_string(chars) + ")";
    }
    case MDB_OLE:
      return "OLE";
    case MDB_MEMO:
      return "Memo";
    case MDB_REPID:
      return "GUID";
    case MDB_NUMERIC:
      return "Decimal";
    default:
      return "Type" + std::to_string(col.col_type);
  }
}

bool is_long_type(int type) {
  return type == MDB_MEMO || type == MDB_OLE;
}

// Data pages first to last; the whole table by default.
struct PageRange {
  std::int64_t first = std::numeric_limits<std::int64_t>::min();
  std::int64_t last = std::numeric_limits<std::int64_t>::max();
};

class JetBackend final : public Backend {
 public:
  JetBackend(const std::filesystem::path& file, std::string label)
      : Backend(std::move(label)), pages_(file, this->label()) {
    CLocaleScope c;
    QuietStderr quiet;
    mdb_ = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb_) unrecognised(this->label(), "illeggibile");
    if (std::FILE* pages = open_page_stream(platform::handle_of(mdb_->f->stream))) {
      std::fclose(mdb_->f->stream);
      mdb_->f->stream = pages;
    }
    mdb_set_date_fmt(mdb_, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb_, "%Y-%m-%d");
    mdb_set_bind_size(mdb_, kShortBindSize);
    try {
      read_catalogue();
      // Every user table's definition, before libmdb reads any of them.
      for (auto* e : entries_)
        pages_.check_table(static_cast<std::uint32_t>(e->table_pg),
                           "tabella " + from_mdb(e->object_name));
    } catch (...) {
      mdb_close(mdb_);
      mdb_ = nullptr;
      throw;
    }
  }

  ~JetBackend() override {
    if (open_) close();
  }

  std::vector<std::string> table_names() override {
    std::vector<std::string> names;
    for (auto* e : entries_) names.push_back(from_mdb(e->object_name));
    return names;
  }

  TableInfo describe(std::string_view table) override {
    MdbTableDef* def = table_def(table);
    TableInfo info;
    info.name = from_mdb(def->name);
    for (unsigned i = 0; i < def->num_cols; ++i) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
      info.columns.push_back({from_mdb(col->name), type_text(*col), is_long_type(col->col_type)});
    }
    for (unsigned i = 0; def->indices && i < def->indices->len; ++i) {
      auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(def->indices, i));
      // Type 2 entries are the other side of a relationship, not an index of this table.
      if (idx->index_type == 2) continue;
      IndexInfo index{
          from_mdb(idx->name), {}, (idx->flags & MDB_IDX_UNIQUE) != 0, idx->index_type == 1};
      for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
        const int n = idx->key_col_num[k] - 1;
        if (n >= 0 && static_cast<unsigned>(n) < def->num_cols)
          index.columns.push_back(info.columns[static_cast<std::size_t>(n)].name);
      }
      if (info.key_columns.empty() && cp1252_equal_nocase(index.name, "CHIAVE"))
        info.key_columns = index.columns;
      info.indexes.push_back(std::move(index));
    }
    return info;
  }

  void scan(const TableInfo& table, const KeyPrefix* only, const RowSink& take) override {
    walk(table, only, take, false);
  }

  // Places are page numbers: the usage map lists a table's data pages in increasing
  // order, and the walk can start after any page without reading those before.
  std::int64_t row_places_end(const TableInfo&) override { return pages_.page_count(); }

  void scan_rows(const TableInfo& table, const KeyPrefix* only, std::int64_t first,
                 std::int64_t last, const RowSink& take) override {
    walk(table, only, take, false, PageRange{first, last});
  }

  void fetch(const TableInfo& table, std::uint64_t locator, std::size_t column,
             std::string& out) override {
    if (!open_) raise_error(kErrDbObjectInvalid, label());
    MdbTableDef* def = table_def(table.name);
    QuietStderr quiet;
    out.clear();
    unbind_all(def);
    if (mdb_read_pg(mdb_, static_cast<unsigned long>(locator >> 16)) <= 0) return;
    if (!crack(def, static_cast<int>(locator & 0xffff))) return;
    decode(def, column, out);
  }

  void for_each_row(const TableInfo& table,
                    const std::function<void(const std::vector<std::string>&)>& row) override {
    walk(
        table, nullptr, [&](const std::vector<std::string>& values, std::uint64_t) { row(values); },
        true);
  }

  void close() override {
    if (!open_) raise_error(kErrDbObjectInvalid, label());
    open_ = false;
    for (auto& [name, def] : tables_) mdb_free_tabledef(def);
    tables_.clear();
    entries_.clear();
    if (mdb_) mdb_close(mdb_);
    mdb_ = nullptr;
  }

 private:
  struct Buffers {
    Buffers(std::size_t n, std::size_t size) : data(n, std::vector<char>(size, '\0')) {}
    void grow(std::size_t i, std::size_t size) { data[i].assign(size, '\0'); }
    const char* text(std::size_t i) const { return data[i].data(); }
    std::vector<std::vector<char>> data;
  };

  // Every row of the table in storage order. Text, memo and date values are decoded
  // here, straight from the page (text to Windows-1252); libmdb converts the other
  // types (numbers), which are bound to its buffers.
  // Rows `only` refuses cost their key columns only.
  void walk(const TableInfo& table, const KeyPrefix* only, const RowSink& take, bool with_long,
            PageRange pages = {}) {
    MdbTableDef* def = table_def(table.name);
    CLocaleScope c;
    QuietStderr quiet;
    const std::size_t n = def->num_cols;
    Buffers buf(n, kShortBindSize);
    const bool libmdb_converts =
        bind_others(def, buf, [&](std::size_t i) { return decoded_here(def, i); });

    std::vector<std::size_t> keys;
    for (const auto& k : table.key_columns)
      for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (cp1252_equal_nocase(table.columns[i].name, k)) keys.push_back(i);
    std::vector<std::string> key_values(keys.size());
    std::vector<std::string> values(n);
    auto value = [&](std::size_t i, std::string& out) {
      if (decoded_here(def, i)) {
        out.clear();
        if (with_long || !table.columns[i].is_long) decode(def, i, out);
      } else {
        from_mdb_into(buf.text(i), out);
      }
    };
    each_row(def, libmdb_converts, pages, [&](int row) {
      const std::uint64_t where =
          static_cast<std::uint64_t>(def->cur_phys_pg) << 16 | static_cast<unsigned>(row);
      if (only) {
        for (std::size_t k = 0; k < keys.size(); ++k) value(keys[k], key_values[k]);
        if (!only->admits(key_values)) return;
      }
      for (std::size_t i = 0; i < n; ++i) value(i, values[i]);
      take(values, where);
    });
  }

 public:
  void dump(const TableInfo& table, const std::function<void(const DumpRow&)>& row) override {
    MdbTableDef* def = table_def(table.name);
    CLocaleScope c;
    const std::size_t n = def->num_cols;
    Buffers buf(n, kShortBindSize);
    const bool libmdb_converts = bind_others(def, buf, [&](std::size_t i) {
      const int type = column(def, i)->col_type;
      return type == MDB_BOOL || type == MDB_BINARY || type == MDB_OLE || decoded_here(def, i);
    });
    DumpRow values(n);
    each_row(def, libmdb_converts, [&](int) {
      for (std::size_t i = 0; i < n; ++i) values[i] = dump_value(def, i, buf);
      row(values);
    });
  }

  std::size_t row_estimate(const TableInfo& table) override {
    return table_def(table.name)->num_rows;
  }

  std::size_t row_count(const TableInfo& table) override {
    MdbTableDef* def = table_def(table.name);
    CLocaleScope c;
    unbind_all(def);
    std::size_t count = 0;
    each_row(def, false, [&](int) { ++count; });
    return count;
  }

 private:
  // Binds to `buf` the columns `ours` leaves to libmdb; true when there is one.
  template <class Ours>
  bool bind_others(MdbTableDef* def, Buffers& buf, Ours ours) {
    unbind_all(def);
    bool any = false;
    for (std::size_t i = 0; i < def->num_cols; ++i) {
      if (ours(i)) continue;
      bind(def, i, buf);
      any = true;
    }
    return any;
  }

  // The table's data pages in storage order, as libmdb's own row fetch walks them;
  // `at` gets each live row, cracked. libmdb's row fetch (which cracks every row a
  // second time) runs only when bound columns need its conversion.
  void each_row(MdbTableDef* def, bool libmdb_converts, const std::function<void(int)>& at) {
    each_row(def, libmdb_converts, PageRange{}, at);
  }
  void each_row(MdbTableDef* def, bool libmdb_converts, PageRange pages,
                const std::function<void(int)>& at) {
    mdb_rewind_table(def);
    const bool part = pages.first != PageRange{}.first || pages.last != PageRange{}.last;
    // The walk goes on from the page after the current one.
    if (pages.first > 1)
      def->cur_phys_pg = static_cast<guint32>(
          std::min<std::int64_t>(pages.first - 1, std::numeric_limits<guint32>::max()));
    std::int64_t previous = -1;
    while (mdb_read_next_dpg(def)) {
      const auto page = static_cast<std::int64_t>(def->cur_phys_pg);
      if (part) {
        // A part relies on the pages coming in increasing order: anything else would
        // make it miss rows, and the caller reads the whole table instead.
        if (page <= previous) raise_error(kErrDbUnrecognised, label() + ": pagine fuori ordine");
        previous = page;
        if (page < pages.first) continue;
        if (page > pages.last) break;
      }
      const int rows = mdb_get_int16(mdb_->pg_buf, mdb_->fmt->row_count_offset);
      for (int row = 0; row < rows; ++row) {
        if (libmdb_converts && !mdb_read_row(def, static_cast<unsigned>(row))) continue;
        if (!crack(def, row)) continue;
        at(row);
      }
    }
    unbind_all(def);
  }

  // Column i of the cracked row as a dump shows it.
  std::optional<std::string> dump_value(MdbTableDef* def, std::size_t i, const Buffers& buf) {
    const int type = column(def, i)->col_type;
    const MdbField* f = field_of_[i];
    // A Yes/No value lives in the null mask: it is never NULL.
    if (type == MDB_BOOL) return std::string(f && !f->is_null ? "1" : "0");
    if (!f || f->is_null) return std::nullopt;
    std::string out;
    switch (type) {
      case MDB_TEXT:
      case MDB_MEMO: {
        const auto stored = stored_bytes(def, i);
        if (!stored) break;
        if (IS_JET3(mdb_))
          out = cp1252_to_utf8(*stored);
        else
          append_jet4_text_utf8(out, *stored);
        break;
      }
      case MDB_DATETIME:
        decode(def, i, out);
        break;
      case MDB_BINARY:
      case MDB_OLE:
        if (const auto stored = stored_bytes(def, i)) out = hex_text(*stored);
        break;
      default:
        out = buf.text(i);
        break;
    }
    return out;
  }

  bool decoded_here(MdbTableDef* def, std::size_t i) const {
    const int type = column(def, i)->col_type;
    return type == MDB_TEXT || type == MDB_MEMO || type == MDB_DATETIME;
  }

  static MdbColumn* column(MdbTableDef* def, std::size_t i) {
    return static_cast<MdbColumn*>(g_ptr_array_index(def->columns, static_cast<guint>(i)));
  }

  // Where each column of `row` (of the page in the page buffer) lies; false for a
  // deleted or unreadable row.
  bool crack(MdbTableDef* def, int row) {
    int start = 0;
    std::size_t size = 0;
    if (mdb_find_row(mdb_, row, &start, &size) != 0 || size == 0) return false;
    if (start & 0x4000) return false;  // deleted
    fields_.assign(def->num_cols, MdbField{});
    const int cracked = mdb_crack_row(def, start & 0x1fff, size, fields_.data());
    if (cracked < 0) return false;
    field_of_.assign(def->num_cols, nullptr);
    for (int k = 0; k < cracked && static_cast<unsigned>(k) < def->num_cols; ++k) {
      const MdbField& f = fields_[static_cast<std::size_t>(k)];
      if (f.colnum >= 0 && static_cast<unsigned>(f.colnum) < def->num_cols)
        field_of_[static_cast<std::size_t>(f.colnum)] = &f;
    }
    return true;
  }

  // The stored bytes of column i of the cracked row: on the page, or for memo and OLE
  // columns the long value they refer to. nullopt for NULL, an empty or a damaged value.
  std::optional<std::string_view> stored_bytes(MdbTableDef* def, std::size_t i) {
    const MdbField* f = field_of_[i];
    if (!f || f->is_null || f->siz <= 0) return std::nullopt;
    const auto* page = static_cast<const unsigned char*>(mdb_->pg_buf);
    const std::size_t page_size = mdb_->fmt->pg_size;
    if (f->start < 0 ||
        static_cast<std::size_t>(f->start) + static_cast<std::size_t>(f->siz) > page_size)
      return std::nullopt;
    std::string_view stored(reinterpret_cast<const char*>(page) + f->start,
                            static_cast<std::size_t>(f->siz));
    const int type = column(def, i)->col_type;
    if (type == MDB_MEMO || type == MDB_OLE) {
      if (!read_long_value(stored)) return std::nullopt;
      stored = long_bytes_;
    }
    return stored;
  }

  // The text, memo or date column i of the cracked row, appended to `out`
  // (Windows-1252).
  void decode(MdbTableDef* def, std::size_t i, std::string& out) {
    const auto stored = stored_bytes(def, i);
    if (!stored) return;
    if (column(def, i)->col_type == MDB_DATETIME) {
      if (stored->size() < sizeof(double)) return;
      double v;
      std::memcpy(&v, stored->data(), sizeof v);  // little-endian, as the file
      out += jet_date_text(v);
      return;
    }
    if (IS_JET3(mdb_))
      out.append(*stored);
    else
      append_jet4_text(out, *stored);
  }

  // The bytes of a long value from its 12-byte reference in the row: kept in the row,
  // on one long-value page, or on a chain of them.
  bool read_long_value(std::string_view ref) {
    long_bytes_.clear();
    if (ref.size() < kMemoReference) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(ref.data());
    const std::uint32_t length = le32(p);
    if (length & 0x80000000U) {
      long_bytes_.assign(ref.substr(kMemoReference));
      return true;
    }
    auto page_row = static_cast<int>(le32(p + 4));
    void* buf = nullptr;
    int start = 0;
    std::size_t size = 0;
    if (length & 0x40000000U) {
      if (mdb_find_pg_row(mdb_, page_row, &buf, &start, &size) != 0) long_value_damaged(page_row);
      long_bytes_.assign(static_cast<const char*>(buf) + start, size);
      return true;
    }
    if (length & 0xff000000U) return false;  // flags no engine writes
    const std::size_t total = length & 0x00ffffffU;
    // Each page of the chain names the next; a damaged chain must not loop.
    for (std::size_t pages = 0; page_row != 0 && pages < kMaxLongPages; ++pages) {
      if (mdb_find_pg_row(mdb_, page_row, &buf, &start, &size) != 0 || size < 4)
        long_value_damaged(page_row);
      const auto* row = static_cast<const unsigned char*>(buf) + start;
      if (long_bytes_.size() + size - 4 > total) break;
      long_bytes_.append(reinterpret_cast<const char*>(row) + 4, size - 4);
      page_row = static_cast<int>(le32(row));
    }
    return true;
  }

  // A reference to a page or row that is not there: the value would read as empty.
  [[noreturn]] void long_value_damaged(int page_row) const {
    pages_.damaged("manca il valore lungo a pagina " +
                   std::to_string(static_cast<std::uint32_t>(page_row) >> 8));
  }

  static constexpr std::size_t kMemoReference = 12;
  static constexpr std::size_t kMaxLongPages = 1 << 16;
  std::vector<MdbField> fields_;
  std::vector<const MdbField*> field_of_;
  std::string long_bytes_;

  static void bind(MdbTableDef* def, std::size_t i, Buffers& buf) {
    buf.data[i][0] = '\0';
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, static_cast<guint>(i)));
    col->bind_ptr = buf.data[i].data();
    col->len_ptr = nullptr;
  }

  static void unbind_all(MdbTableDef* def) {
    for (unsigned i = 0; i < def->num_cols; ++i) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
      col->bind_ptr = nullptr;
      col->len_ptr = nullptr;
    }
  }

  MdbTableDef* table_def(std::string_view name) {
    if (!open_) raise_error(kErrDbObjectInvalid, label());
    const std::string folded = cp1252_upper(name);
    if (auto it = tables_.find(folded); it != tables_.end()) return it->second;
    for (auto* e : entries_) {
      if (!cp1252_equal_nocase(from_mdb(e->object_name), name)) continue;
      CLocaleScope c;
      QuietStderr quiet;
      MdbTableDef* def = mdb_read_table(e);
      if (!def) break;
      mdb_read_columns(def);
      mdb_read_indices(def);
      if (!def->columns) {
        mdb_free_tabledef(def);
        break;
      }
      tables_.emplace(folded, def);
      return def;
    }
    raise_error(kErrDbTableMissing, std::string(name) + ", " + label());
  }

  // The user tables of the catalogue (MSysObjects at page 2, checked by pages_), read
  // with libmdb's row reader: name, page, type and flags of each object.
  void read_catalogue() {
    MdbCatalogEntry objects{};
    objects.mdb = mdb_;
    objects.object_type = MDB_TABLE;
    objects.table_pg = 2;
    std::snprintf(objects.object_name, sizeof objects.object_name, "%s", "MSysObjects");
    MdbTableDef* def = mdb_read_table(&objects);
    if (!def) unrecognised(label(), "catalogo illeggibile");
    std::array<std::vector<char>, 4> buf;
    for (auto& b : buf) b.assign(kShortBindSize, '\0');
    const bool bound =
        mdb_read_columns(def) &&
        mdb_bind_column_by_name(def, const_cast<char*>("Id"), buf[0].data(), nullptr) != -1 &&
        mdb_bind_column_by_name(def, const_cast<char*>("Name"), buf[1].data(), nullptr) != -1 &&
        mdb_bind_column_by_name(def, const_cast<char*>("Type"), buf[2].data(), nullptr) != -1 &&
        mdb_bind_column_by_name(def, const_cast<char*>("Flags"), buf[3].data(), nullptr) != -1;
    if (bound) {
      mdb_rewind_table(def);
      while (mdb_fetch_row(def)) {
        if ((std::atoi(buf[2].data()) & 0x7F) != MDB_TABLE) continue;
        auto entry = std::make_unique<MdbCatalogEntry>();
        entry->mdb = mdb_;
        std::snprintf(entry->object_name, sizeof entry->object_name, "%s", buf[1].data());
        entry->object_type = MDB_TABLE;
        entry->table_pg = static_cast<unsigned long>(std::atol(buf[0].data())) & 0x00FFFFFFUL;
        entry->flags = static_cast<int>(std::atol(buf[3].data()));
        if (mdb_is_system_table(entry.get())) continue;
        entries_.push_back(entry.get());
        catalogue_.push_back(std::move(entry));
      }
    }
    mdb_free_tabledef(def);
    if (!bound) unrecognised(label(), "catalogo illeggibile");
  }

  JetPages pages_;
  MdbHandle* mdb_ = nullptr;
  std::vector<std::unique_ptr<MdbCatalogEntry>> catalogue_;
  std::vector<MdbCatalogEntry*> entries_;
  std::map<std::string, MdbTableDef*> tables_;
};

}  // namespace

std::shared_ptr<Backend> open_jet_backend(const std::filesystem::path& file, std::string label) {
  return std::make_shared<JetBackend>(file, std::move(label));
}

}  // namespace mbc::db
