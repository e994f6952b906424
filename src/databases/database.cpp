#include "databases/database.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>
#include <utility>

#include "databases/backend.h"
#include "databases/large_pages.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace mbc::db {

std::string fold_key(std::string_view text) {
  return cp1252_upper(text);
}

std::string number_text(double v) {
  std::array<char, 64> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, 16);
  return std::string(buf.data(), r.ptr);
}

std::string hex_text(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

// A hint that the line holding `p` will soon be written.
inline void prefetch_for_write(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p, 1);
#else
  (void)p;
#endif
}

// The rows of a table as read once: the values packed in one buffer, and per number
// of key parts sought an open-addressing index from the folded key to the row. The
// index holds row numbers and hashes only; keys are compared against the rows, so a
// month of attendance (300,000 rows) costs no string per row.
struct LoadedRows {
  static constexpr std::size_t kRowsMeasured = 256;
  static constexpr std::size_t kMostRowsReserved = std::size_t{1} << 22;

  template <class T>
  using Array = std::vector<T, LargePageAllocator<T>>;

  std::size_t columns = 0;
  Array<char> arena;
  Array<std::size_t> row_begin;
  Array<std::uint32_t> cell_end;  // per row and column, relative to row_begin
  Array<std::uint64_t> locator;
  std::vector<std::size_t> key_columns;
  // Entry: the hash's upper half, then row + 1 in the lower half; 0 is free.
  std::vector<Array<std::uint64_t>> by_parts;
  // Per number of key parts: 1 for the rows an index entry names (the first row of
  // each key), so that the row after the current one can be taken without a look-up.
  std::vector<Array<std::uint8_t>> first_of_key;

  std::size_t size() const { return row_begin.size(); }

  std::string_view cell(std::size_t row, std::size_t col) const {
    const std::size_t base = row_begin[row];
    const std::uint32_t begin = col == 0 ? 0 : cell_end[row * columns + col - 1];
    const std::uint32_t end = cell_end[row * columns + col];
    return std::string_view(arena.data() + base + begin, end - begin);
  }

  // Room for `rows` rows reserved at once: growing by doubling would copy the arrays
  // and clear their pages again at every step. Reserved pages that are never written
  // cost nothing (they are not backed until touched), so the guess may be generous.
  void reserve_rows(std::size_t rows) {
    rows = std::min(rows, kMostRowsReserved);
    try {
      row_begin.reserve(rows);
      locator.reserve(rows);
      cell_end.reserve(rows * columns);
    } catch (const std::bad_alloc&) {
      // A guess the system will not map (a row count far off): the arrays grow as the
      // rows come.
    }
  }

  void add(const std::vector<std::string>& values, std::uint64_t where) {
    if (size() == kRowsMeasured && row_begin.capacity() > kRowsMeasured) {
      // The text of the first rows tells how much the rest will take.
      const std::size_t per_row = arena.size() / kRowsMeasured + 1;
      try {
        arena.reserve(std::min(row_begin.capacity(), kMostRowsReserved) * per_row * 5 / 4);
      } catch (const std::bad_alloc&) {
        // As above: the arena grows as the rows come.
      }
    }
    row_begin.push_back(arena.size());
    std::uint32_t end = 0;
    for (const auto& v : values) {
      arena.insert(arena.end(), v.begin(), v.end());
      end += static_cast<std::uint32_t>(v.size());
      cell_end.push_back(end);
    }
    locator.push_back(where);
  }

  // No rows, and no look-up, as before the first add.
  void clear() {
    arena.clear();
    row_begin.clear();
    cell_end.clear();
    locator.clear();
    by_parts.clear();
    first_of_key.clear();
  }

  // The rows of a later range of the same table after these (before any look-up).
  void append(const LoadedRows& more) {
    const std::size_t base = arena.size();
    arena.insert(arena.end(), more.arena.begin(), more.arena.end());
    row_begin.reserve(size() + more.size());
    for (const std::size_t begin : more.row_begin) row_begin.push_back(base + begin);
    cell_end.insert(cell_end.end(), more.cell_end.begin(), more.cell_end.end());
    locator.insert(locator.end(), more.locator.begin(), more.locator.end());
  }

  // FNV-1a over the folded parts, each closed by a 0 byte.
  static void hash_part(std::uint64_t& h, std::string_view part) {
    for (char c : part) {
      h ^= static_cast<unsigned char>(cp1252_upper(c));
      h *= 0x100000001b3ULL;
    }
    h *= 0x100000001b3ULL;  // the closing 0 byte
  }
  static constexpr std::uint64_t kHashSeed = 0xcbf29ce484222325ULL;

  std::uint64_t row_hash(std::size_t row, std::size_t parts) const {
    std::uint64_t h = kHashSeed;
    for (std::size_t p = 0; p < parts; ++p) hash_part(h, cell(row, key_columns[p]));
    return h;
  }

  bool row_has_key(std::size_t row, std::span<const std::string_view> keys) const {
    for (std::size_t p = 0; p < keys.size(); ++p)
      if (!cp1252_equal_nocase(cell(row, key_columns[p]), keys[p])) return false;
    return true;
  }

  bool rows_share_key(std::size_t a, std::size_t b, std::size_t parts) const {
    for (std::size_t p = 0; p < parts; ++p)
      if (!cp1252_equal_nocase(cell(a, key_columns[p]), cell(b, key_columns[p]))) return false;
    return true;
  }

  const Array<std::uint64_t>& index(std::size_t parts) {
    if (by_parts.size() < parts) {
      by_parts.resize(parts);
      first_of_key.resize(parts);
    }
    auto& slots = by_parts[parts - 1];
    if (!slots.empty()) return slots;
    std::size_t capacity = 16;
    while (capacity < 2 * size()) capacity *= 2;
    slots.assign(capacity, 0);
    auto& first = first_of_key[parts - 1];
    first.assign(size(), 0);
    const std::size_t mask = capacity - 1;
    // The table is far larger than the caches: each row's slot is asked for a few rows
    // ahead, so that its line is on its way when the row comes.
    constexpr std::size_t kAhead = 8;
    std::array<std::uint64_t, kAhead> ahead{};
    for (std::size_t r = 0; r < std::min(kAhead, size()); ++r) {
      ahead[r] = row_hash(r, parts);
      prefetch_for_write(&slots[static_cast<std::size_t>(ahead[r]) & mask]);
    }
    for (std::size_t r = 0; r < size(); ++r) {
      const std::uint64_t h = ahead[r % kAhead];
      if (r + kAhead < size()) {
        const std::uint64_t later = row_hash(r + kAhead, parts);
        ahead[r % kAhead] = later;
        prefetch_for_write(&slots[static_cast<std::size_t>(later) & mask]);
      }
      const std::uint64_t tag = h & 0xFFFFFFFF00000000ULL;
      std::size_t i = static_cast<std::size_t>(h) & mask;
      bool duplicate = false;
      while (slots[i] != 0) {
        if ((slots[i] & 0xFFFFFFFF00000000ULL) == tag &&
            rows_share_key((slots[i] & 0xFFFFFFFFULL) - 1, r, parts)) {
          duplicate = true;  // the first row wins
          break;
        }
        i = (i + 1) & mask;
      }
      if (!duplicate) {
        slots[i] = tag | (r + 1);
        first[r] = 1;
      }
    }
    return slots;
  }

  // Whether `row` is the row a look-up of `keys` finds: it has them and is the first
  // row that has them. False while no look-up of that many parts has been made.
  bool is_found_row(std::size_t row, std::span<const std::string_view> keys) const {
    const std::size_t parts = keys.size();
    if (parts == 0 || parts > first_of_key.size()) return false;
    const auto& first = first_of_key[parts - 1];
    return row < first.size() && first[row] != 0 && row_has_key(row, keys);
  }

  // The first row with that key, or -1.
  std::int64_t find(std::span<const std::string_view> keys) {
    const auto& slots = index(keys.size());
    std::uint64_t h = kHashSeed;
    for (const auto& k : keys) hash_part(h, k);
    const std::uint64_t tag = h & 0xFFFFFFFF00000000ULL;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask; slots[i] != 0; i = (i + 1) & mask) {
      const std::size_t row = (slots[i] & 0xFFFFFFFFULL) - 1;
      if ((slots[i] & 0xFFFFFFFF00000000ULL) == tag && row_has_key(row, keys))
        return static_cast<std::int64_t>(row);
    }
    return -1;
  }
};

namespace {

[[noreturn]] void closed_object() {
  raise_error(kErrDbObjectInvalid);
}

bool same_name(std::string_view a, std::string_view b) {
  return cp1252_equal_nocase(a, b);
}

std::size_t find_column(const TableInfo& info, std::string_view column) {
  for (std::size_t i = 0; i < info.columns.size(); ++i)
    if (same_name(info.columns[i].name, column)) return i;
  raise_error(kErrDbItemMissing, std::string(column));
}

bool starts_with_folded(std::string_view text, std::string_view folded_prefix) {
  if (text.size() < folded_prefix.size()) return false;
  for (std::size_t i = 0; i < folded_prefix.size(); ++i)
    if (cp1252_upper(text[i]) != folded_prefix[i]) return false;
  return true;
}

std::vector<std::size_t> key_indexes(const TableInfo& info) {
  std::vector<std::size_t> keys;
  for (const auto& k : info.key_columns) keys.push_back(find_column(info, k));
  return keys;
}

}  // namespace

bool KeyPrefix::admits(const std::vector<std::string>& keys) const {
  return part < keys.size() && starts_with_folded(keys[part], folded_prefix);
}

// ---------------------------------------------------------------- Table

Table::Table(std::shared_ptr<Backend> backend, TableInfo info, std::filesystem::path file)
    : backend_(std::move(backend)), info_(std::move(info)), file_(std::move(file)) {}

Table::~Table() = default;

void Table::check_open() const {
  if (!open_ || !backend_->is_open()) closed_object();
}

std::size_t Table::column_position(std::string_view column) const {
  // Callers read the same fields in the same order for every record: the entry after
  // the last one found is nearly always the one asked for.
  const std::size_t n = column_cache_.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = (next_guess_ + k) % n;
    if (column_cache_[at].first == column) {
      next_guess_ = at + 1;
      return column_cache_[at].second;
    }
  }
  const std::size_t index = find_column(info_, column);
  column_cache_.emplace_back(std::string(column), index);
  next_guess_ = column_cache_.size();
  return index;
}

void Table::restrict_key(std::size_t key_index, std::string prefix) {
  check_open();
  if (key_index >= info_.key_columns.size()) raise_error(kErrInvalidCall, info_.name);
  std::string folded = fold_key(prefix);
  if (restricted_ && restriction_.part == key_index && restriction_.folded_prefix == folded) return;
  restricted_ = true;
  restriction_.part = key_index;
  restriction_.folded_prefix = std::move(folded);
  rows_.reset();
  current_sought_ = false;
  current_ = -1;
  no_match_ = true;
}

namespace {

// A read ahead that is no longer wanted, left midway.
struct Stopped {};

// Tables with fewer rows are read in one pass: ranges would not pay for themselves.
constexpr std::size_t kSmallestRanged = 50'000;

// No rows yet, shaped for the table's columns and key.
std::unique_ptr<LoadedRows> empty_rows(const TableInfo& info) {
  auto rows = std::make_unique<LoadedRows>();
  rows->columns = info.columns.size();
  rows->key_columns = key_indexes(info);
  return rows;
}

std::unique_ptr<LoadedRows> load_rows(Backend& backend, const TableInfo& info,
                                      const KeyPrefix* only,
                                      const std::atomic<bool>* stop = nullptr) {
  auto rows = empty_rows(info);
  rows->reserve_rows(backend.row_estimate(info));
  backend.scan(info, only, [&](const std::vector<std::string>& values, std::uint64_t where) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw Stopped{};
    rows->add(values, where);
  });
  return rows;
}

// The rows numbered first to last, added to `rows`.
void load_row_range(Backend& backend, const TableInfo& info, const KeyPrefix* only,
                    std::int64_t first, std::int64_t last, const std::atomic<bool>& stop,
                    LoadedRows& rows) {
  backend.scan_rows(info, only, first, last,
                    [&](const std::vector<std::string>& values, std::uint64_t where) {
                      if (stop.load(std::memory_order_relaxed)) throw Stopped{};
                      rows.add(values, where);
                    });
}

// The same file, unchanged: its size and time of change are part of what is compared.
struct FileState {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type changed{};
  bool operator==(const FileState&) const = default;
};

std::optional<FileState> state_of(const std::filesystem::path& file) {
  std::error_code ec;
  FileState s;
  s.size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  s.changed = std::filesystem::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return s;
}

bool same_columns(const TableInfo& a, const TableInfo& b) {
  if (a.columns.size() != b.columns.size() || a.key_columns != b.key_columns) return false;
  for (std::size_t i = 0; i < a.columns.size(); ++i)
    if (a.columns[i].name != b.columns[i].name || a.columns[i].type != b.columns[i].type ||
        a.columns[i].is_long != b.columns[i].is_long)
      return false;
  return true;
}

}  // namespace

void Backend::scan_rows(const TableInfo& table, const KeyPrefix*, std::int64_t, std::int64_t,
                        const RowSink&) {
  raise_error(kErrInvalidCall, table.name);
}

void Table::use_read_ahead(std::shared_ptr<RowsReadAhead> ahead) {
  ahead_ = std::move(ahead);
}

std::unique_ptr<LoadedRows> Table::take_read_ahead() {
  if (!ahead_) return nullptr;
  const std::shared_ptr<RowsReadAhead> ahead = std::move(ahead_);  // one use, whatever it gives
  if (!restricted_ || file_.empty()) return nullptr;
  return ahead->take(file_, info_, restriction_);
}

void Table::ensure_loaded() {
  if (rows_) return;
  if (auto ahead = take_read_ahead()) {
    rows_ = std::move(ahead);
    return;
  }
  rows_ = load_rows(*backend_, info_, restricted_ ? &restriction_ : nullptr);
}

// ---------------------------------------------------------------- RowsReadAhead

struct RowsReadAhead::Result {
  // Set before the thread starts, never changed.
  std::filesystem::path file;
  std::string table;
  KeyPrefix only;
  std::size_t seek_parts = 0;
  // Written by the thread, read once it has ended.
  std::optional<FileState> state;
  TableInfo info;
  std::atomic<bool> stop{false};
  std::unique_ptr<LoadedRows> rows;  // null when the reading failed or was stopped

  // An engine that reads ranges of row places has the table read in kRanges ranges:
  // the thread takes them from the first on, and a reader that comes to wait for the
  // rows takes them from the last back, on an opening of its own, until they meet.
  static constexpr int kRanges = 16;
  std::mutex mutex;
  bool ranged = false;             // set before either side takes a range
  std::int64_t range_size = 0;     // places per range
  std::size_t rows_per_range = 0;  // the table's row estimate over kRanges, for sizing
  int next_low = 0;                // the thread's next range
  int next_high = kRanges - 1;     // the waiting reader's next range
  bool helped = false;             // the waiting reader took at least one range
  std::array<std::unique_ptr<LoadedRows>, kRanges> taken;  // the waiting reader's

  std::int64_t range_first(int r) const {
    return r == 0 ? std::numeric_limits<std::int64_t>::min() : 1 + r * range_size;
  }
  std::int64_t range_last(int r) const {
    return r == kRanges - 1 ? std::numeric_limits<std::int64_t>::max() : (r + 1) * range_size;
  }
};

std::shared_ptr<RowsReadAhead> RowsReadAhead::start(std::filesystem::path file, std::string table,
                                                    std::size_t key_index, std::string prefix,
                                                    std::size_t seek_parts) {
  std::shared_ptr<RowsReadAhead> ahead(new RowsReadAhead());
  ahead->result_ = std::make_unique<Result>();
  Result* r = ahead->result_.get();
  r->file = std::move(file);
  r->table = std::move(table);
  r->only.part = key_index;
  r->only.folded_prefix = fold_key(prefix);
  r->seek_parts = seek_parts;
  ahead->worker_ = std::thread([r] {
    try {
      r->state = state_of(r->file);
      if (!r->state) return;
      auto db = Database::open(r->file);
      auto t = db->open_table(r->table);
      if (r->only.part >= t->info().key_columns.size()) return;
      r->info = t->info();
      Backend& backend = *t->backend_;
      std::unique_ptr<LoadedRows> rows;
      const std::size_t estimate = backend.row_estimate(r->info);
      const std::int64_t places = estimate >= kSmallestRanged ? backend.row_places_end(r->info) : 0;
      if (places > 0) {
        rows = empty_rows(r->info);
        rows->reserve_rows(estimate);
        {
          std::lock_guard<std::mutex> lock(r->mutex);
          r->range_size = places / Result::kRanges + 1;
          r->rows_per_range = estimate / Result::kRanges + 1;
          r->ranged = true;
        }
        for (;;) {
          int range = 0;
          {
            std::lock_guard<std::mutex> lock(r->mutex);
            if (r->next_low > r->next_high) break;
            range = r->next_low++;
          }
          load_row_range(backend, r->info, &r->only, r->range_first(range), r->range_last(range),
                         r->stop, *rows);
        }
        std::lock_guard<std::mutex> lock(r->mutex);
        if (r->helped) {
          // The waiting reader puts its ranges after these and builds the look-up.
          r->rows = std::move(rows);
          return;
        }
      } else {
        rows = load_rows(backend, r->info, &r->only, &r->stop);
      }
      if (rows && r->seek_parts > 0 && r->seek_parts <= r->info.key_columns.size() && !r->stop)
        rows->index(r->seek_parts);
      // A file written while it was read is not trusted.
      if (state_of(r->file) == r->state) r->rows = std::move(rows);
    } catch (...) {
      // The table reads itself, and meets whatever this was where it always did.
      r->stop = true;
    }
  });
  return ahead;
}

void RowsReadAhead::wait() {
  if (worker_.joinable()) worker_.join();
}

bool RowsReadAhead::shared_with_taker() const {
  std::lock_guard<std::mutex> lock(result_->mutex);
  return result_->helped;
}

RowsReadAhead::~RowsReadAhead() {
  result_->stop = true;
  if (worker_.joinable()) worker_.join();
}

// The waiting reader's share: the ranges the thread has not yet taken, from the last
// back, read on an opening of its own. False when that reading failed.
bool RowsReadAhead::help(Result& r) {
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.ranged || r.next_low > r.next_high) return true;
  }
  try {
    auto db = Database::open(r.file);
    auto t = db->open_table(r.table);
    if (!same_columns(t->info(), r.info)) {
      r.stop = true;
      return false;
    }
    for (;;) {
      int range = 0;
      {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.next_low > r.next_high) break;
        range = r.next_high--;
        r.helped = true;
      }
      auto part = empty_rows(r.info);
      // Sized at once, with room for a range fuller than the others: growing by
      // doubling would touch new pages at every step.
      part->reserve_rows(r.rows_per_range + r.rows_per_range / 4);
      load_row_range(*t->backend_, r.info, &r.only, r.range_first(range), r.range_last(range),
                     r.stop, *part);
      r.taken[static_cast<std::size_t>(range)] = std::move(part);
    }
    return true;
  } catch (...) {
    r.stop = true;
    return false;
  }
}

std::unique_ptr<LoadedRows> RowsReadAhead::take(const std::filesystem::path& file,
                                                const TableInfo& info, const KeyPrefix& only) {
  Result& r = *result_;
  std::error_code ec;
  const bool wanted = std::filesystem::equivalent(file, r.file, ec) && !ec &&
                      cp1252_equal_nocase(info.name, r.table) && only.part == r.only.part &&
                      only.folded_prefix == r.only.folded_prefix;
  // Rows not wanted by this load are not waited for.
  if (!wanted) r.stop = true;
  const bool helped_well = wanted && help(r);
  if (worker_.joinable()) worker_.join();
  if (!wanted || !helped_well || !r.rows || !same_columns(r.info, info)) return nullptr;
  if (r.helped) {
    for (auto& part : r.taken) {
      if (!part) continue;
      r.rows->append(*part);
      part.reset();
    }
    if (r.seek_parts > 0 && r.seek_parts <= r.info.key_columns.size()) r.rows->index(r.seek_parts);
  }
  if (state_of(file) != r.state) return nullptr;
  return std::move(r.rows);
}

bool Table::seek(std::initializer_list<std::string_view> keys) {
  return seek(std::span<const std::string_view>(keys.begin(), keys.size()));
}

void Table::expect_seeks(std::size_t seeks) {
  check_open();
  // Reading the whole table costs about as much per row as a look-up through the index
  // costs per key sought; past this many rows per seek the index is the cheaper way.
  constexpr std::size_t kRowsPerSeek = 4;
  by_index_ = backend_->row_estimate(info_) > kRowsPerSeek * std::max<std::size_t>(seeks, 1);
}

bool Table::seek(std::span<const std::string_view> keys) {
  check_open();
  if (keys.empty() || keys.size() > info_.key_columns.size())
    raise_error(kErrInvalidCall, info_.name);
  current_sought_ = false;
  if (by_index_ && !rows_ && keys.size() == info_.key_columns.size()) {
    if (sought_)
      sought_->clear();
    else
      sought_ = empty_rows(info_);
    if (backend_->seek_through_index(
            info_, keys, [&](const std::vector<std::string>& values, std::uint64_t where) {
              sought_->add(values, where);
            })) {
      current_sought_ = sought_->size() > 0;
      current_ = current_sought_ ? 0 : -1;
      current_parts_ = 0;
      no_match_ = !current_sought_;
      return current_sought_;
    }
    // The engine cannot find these values itself: the rows are held from now on.
    by_index_ = false;
  }
  if (restricted_) {
    if (restriction_.part >= keys.size() ||
        !starts_with_folded(keys[restriction_.part], restriction_.folded_prefix)) {
      // Sought outside the promised part: hold the whole table from now on.
      restricted_ = false;
      rows_.reset();
    }
  }
  ensure_loaded();
  // Rows are often stored in key order (the days of an employee one after the other):
  // the row after the current one is tried before the index.
  if (current_ >= 0 && keys.size() == current_parts_ &&
      rows_->is_found_row(static_cast<std::size_t>(current_) + 1, keys)) {
    ++current_;
    return true;
  }
  current_ = rows_->find(keys);
  current_parts_ = keys.size();
  no_match_ = current_ < 0;
  return !no_match_;
}

std::size_t Table::row_count() {
  check_open();
  ensure_loaded();
  return rows_->size();
}

std::size_t Table::rows_held() const {
  return (rows_ ? rows_->size() : 0) + (sought_ ? sought_->size() : 0);
}

std::string Table::field(std::string_view column) {
  return std::string(field_view(column));
}

std::string_view Table::field_view(std::string_view column) {
  check_open();
  return field_view(column_position(column));
}

void Table::for_each_key(const std::function<void(std::span<const std::string_view>)>& each) {
  check_open();
  ensure_loaded();
  std::vector<std::string_view> parts(rows_->key_columns.size());
  for (std::size_t row = 0; row < rows_->size(); ++row) {
    for (std::size_t p = 0; p < parts.size(); ++p)
      parts[p] = rows_->cell(row, rows_->key_columns[p]);
    each(parts);
  }
}

std::string_view Table::field_view(std::size_t col) {
  check_open();
  if (col >= info_.columns.size()) raise_error(kErrDbItemMissing, info_.name);
  const LoadedRows* rows = current_sought_ ? sought_.get() : rows_.get();
  if (current_ < 0 || !rows) raise_error(kErrDbNoCurrentRecord, info_.name);
  const auto row = static_cast<std::size_t>(current_);
  if (info_.columns[col].is_long) {
    backend_->fetch(info_, rows->locator[row], col, long_value_);
    return long_value_;
  }
  return rows->cell(row, col);
}

void Table::close() {
  if (!open_) closed_object();
  open_ = false;
  rows_.reset();
  sought_.reset();
  current_sought_ = false;
  current_ = -1;
}

// ---------------------------------------------------------------- Database

struct Database::QueryCache {
  struct Cached {
    TableInfo info;
    LoadedRows rows;
  };
  std::map<std::string, Cached> tables;
  std::map<std::tuple<std::string, std::size_t, long, long>, std::vector<std::string>> parts;
};

Database::Database(std::filesystem::path path, std::shared_ptr<Backend> backend)
    : path_(std::move(path)), backend_(std::move(backend)) {}

Database::~Database() {
  if (backend_ && backend_->is_open()) backend_->close();
}

std::unique_ptr<Database> Database::open(const std::filesystem::path& file) {
  const std::string label = utf8_to_cp1252(file.string());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) raise_error(kErrDbFileNotFound, label);
  std::ifstream in(file, std::ios::binary);
  if (!in) raise_error(kErrDbFileNotFound, label);
  std::array<char, 16> head{};
  in.read(head.data(), head.size());
  const auto got = static_cast<std::size_t>(in.gcount());
  in.close();
  static constexpr std::string_view kSqlite("SQLite format 3\0", 16);
  std::shared_ptr<Backend> backend;
  if (got == head.size() && std::string_view(head.data(), head.size()) == kSqlite)
    backend = open_sqlite_backend(file, label);
  else
    backend = open_jet_backend(file, label);
  return std::unique_ptr<Database>(new Database(file, std::move(backend)));
}

bool Database::is_open() const {
  return backend_->is_open();
}

void Database::hold_reads(bool hold) {
  if (is_open()) backend_->hold_reads(hold);
}

std::vector<std::string> Database::table_names() {
  if (!is_open()) closed_object();
  return backend_->table_names();
}

TableInfo Database::describe(std::string_view table) {
  if (!is_open()) closed_object();
  return backend_->describe(table);
}

std::unique_ptr<Table> Database::open_table(std::string_view table) {
  TableInfo info = describe(table);
  if (info.key_columns.empty())
    raise_error(db::kErrDbIndexMissing, "CHIAVE, " + info.name + ", " + backend_->label());
  return std::make_unique<Table>(backend_, std::move(info), path_);
}

void Database::for_each_row(std::string_view table,
                            const std::function<void(const std::vector<std::string>&)>& row) {
  const TableInfo info = describe(table);
  backend_->for_each_row(info, row);
}

void Database::dump_rows(std::string_view table, const std::function<void(const DumpRow&)>& row) {
  const TableInfo info = describe(table);
  backend_->dump(info, row);
}

std::size_t Database::row_count(std::string_view table) {
  const TableInfo info = describe(table);
  return backend_->row_count(info);
}

QueryResult Database::query(const Query& q) {
  if (!is_open()) closed_object();
  QueryResult result;

  // Evaluated here, for both kinds of file: the short columns of the table are read
  // once per open database, and a condition on a long column reads that column of
  // every row once, keeping only the part compared, so that the search repeated for
  // every employee costs no file access (asked of SQLite, each search read the stored
  // records of the whole company again).
  if (!cache_) cache_ = std::make_unique<QueryCache>();
  const std::string table_key = fold_key(q.table);
  auto t = cache_->tables.find(table_key);
  if (t == cache_->tables.end()) {
    QueryCache::Cached cached;
    cached.info = describe(q.table);
    cached.rows.columns = cached.info.columns.size();
    backend_->scan(cached.info, nullptr,
                   [&](const std::vector<std::string>& values, std::uint64_t where) {
                     cached.rows.add(values, where);
                   });
    t = cache_->tables.emplace(table_key, std::move(cached)).first;
  }
  const TableInfo& info = t->second.info;
  const LoadedRows& rows = t->second.rows;

  std::vector<const std::vector<std::string>*> parts;
  for (const auto& c : q.where) {
    const std::size_t col = find_column(info, c.column);
    auto key = std::make_tuple(table_key, col, c.start, c.length);
    auto p = cache_->parts.find(key);
    if (p == cache_->parts.end()) {
      std::vector<std::string> folded;
      folded.reserve(rows.size());
      for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string v;
        if (info.columns[col].is_long)
          backend_->fetch(info, rows.locator[r], col, v);
        else
          v = rows.cell(r, col);
        folded.push_back(fold_key(Mid(v, c.start, c.length)));
      }
      p = cache_->parts.emplace(key, std::move(folded)).first;
    }
    parts.push_back(&p->second);
  }
  std::vector<std::size_t> select_cols;
  for (const auto& s : q.select) select_cols.push_back(find_column(info, s));
  const bool ordered = !q.order_by.empty();
  const std::size_t order_col = ordered ? find_column(info, q.order_by) : 0;

  std::vector<std::string> wanted;
  for (const auto& c : q.where) wanted.push_back(fold_key(c.value));
  std::vector<std::size_t> matches;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    bool ok = true;
    for (std::size_t i = 0; ok && i < parts.size(); ++i) ok = (*parts[i])[r] == wanted[i];
    if (ok) matches.push_back(r);
  }
  if (ordered)
    std::stable_sort(matches.begin(), matches.end(), [&](std::size_t a, std::size_t b) {
      return fold_key(rows.cell(a, order_col)) < fold_key(rows.cell(b, order_col));
    });
  result.record_count = static_cast<long>(matches.size());
  if (!matches.empty()) {
    for (auto col : select_cols) {
      std::string v;
      if (info.columns[col].is_long)
        backend_->fetch(info, rows.locator[matches.front()], col, v);
      else
        v = rows.cell(matches.front(), col);
      result.first.push_back(std::move(v));
    }
  }
  return result;
}

void Database::close() {
  if (!backend_->is_open()) closed_object();
  backend_->close();
}

}  // namespace mbc::db
