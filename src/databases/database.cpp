#include "databases/database.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "databases/backend.h"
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

// The rows of a table as read once: the values packed in one buffer, a map from the
// folded key to the row.
struct LoadedRows {
  std::size_t columns = 0;
  std::string arena;
  std::vector<std::size_t> row_begin;
  std::vector<std::uint32_t> cell_end;  // per row and column, relative to row_begin
  std::vector<std::uint64_t> locator;
  std::vector<std::size_t> key_columns;
  // By number of key parts sought (1..n): folded joined key -> first row.
  std::vector<std::unordered_map<std::string, std::uint32_t>> by_parts;

  std::size_t size() const { return row_begin.size(); }

  std::string_view cell(std::size_t row, std::size_t col) const {
    const std::size_t base = row_begin[row];
    const std::uint32_t begin = col == 0 ? 0 : cell_end[row * columns + col - 1];
    const std::uint32_t end = cell_end[row * columns + col];
    return std::string_view(arena).substr(base + begin, end - begin);
  }

  void add(std::vector<std::string>& values, std::uint64_t where) {
    row_begin.push_back(arena.size());
    std::uint32_t end = 0;
    for (const auto& v : values) {
      arena += v;
      end += static_cast<std::uint32_t>(v.size());
      cell_end.push_back(end);
    }
    locator.push_back(where);
  }

  static void append_key(std::string& out, std::string_view part) {
    for (char c : part) out.push_back(cp1252_upper(c));
    out.push_back('\0');
  }

  const std::unordered_map<std::string, std::uint32_t>& index(std::size_t parts) {
    if (by_parts.size() < parts) by_parts.resize(parts);
    auto& map = by_parts[parts - 1];
    if (map.empty() && size() > 0) {
      map.reserve(size());
      std::string key;
      for (std::size_t r = 0; r < size(); ++r) {
        key.clear();
        for (std::size_t p = 0; p < parts; ++p) append_key(key, cell(r, key_columns[p]));
        map.emplace(key, static_cast<std::uint32_t>(r));  // the first row wins
      }
    }
    return map;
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

std::vector<std::size_t> key_indexes(const TableInfo& info) {
  std::vector<std::size_t> keys;
  for (const auto& k : info.key_columns) keys.push_back(find_column(info, k));
  return keys;
}

}  // namespace

// ---------------------------------------------------------------- Table

Table::Table(std::shared_ptr<Backend> backend, TableInfo info)
    : backend_(std::move(backend)), info_(std::move(info)) {}

Table::~Table() = default;

void Table::check_open() const {
  if (!open_ || !backend_->is_open()) closed_object();
}

std::size_t Table::column_index(std::string_view column) const {
  for (const auto& [name, index] : column_cache_)
    if (name == column) return index;
  const std::size_t index = find_column(info_, column);
  column_cache_.emplace_back(std::string(column), index);
  return index;
}

void Table::restrict_key(std::size_t key_index, std::string prefix) {
  check_open();
  if (key_index >= info_.key_columns.size()) raise_error(kErrInvalidCall, info_.name);
  if (restricted_ && restrict_index_ == key_index && restrict_prefix_ == prefix) return;
  restricted_ = true;
  restrict_index_ = key_index;
  restrict_prefix_ = std::move(prefix);
  restrict_folded_ = fold_key(restrict_prefix_);
  rows_.reset();
  current_ = -1;
  no_match_ = true;
}

void Table::ensure_loaded() {
  if (rows_) return;
  auto rows = std::make_unique<LoadedRows>();
  rows->columns = info_.columns.size();
  rows->key_columns = key_indexes(info_);
  Backend::KeyFilter want;
  if (restricted_) {
    const std::string prefix = fold_key(restrict_prefix_);
    const std::size_t part = restrict_index_;
    want = [prefix, part](const std::vector<std::string>& keys) {
      return keys[part].size() >= prefix.size() &&
             fold_key(std::string_view(keys[part]).substr(0, prefix.size())) == prefix;
    };
  }
  backend_->scan(info_, want, [&](std::vector<std::string>& values, std::uint64_t where) {
    rows->add(values, where);
  });
  rows_ = std::move(rows);
}

bool Table::seek(const std::vector<std::string>& keys) {
  check_open();
  if (keys.empty() || keys.size() > info_.key_columns.size())
    raise_error(kErrInvalidCall, info_.name);
  if (restricted_) {
    const std::string& part = restrict_index_ < keys.size() ? keys[restrict_index_] : std::string();
    if (restrict_index_ >= keys.size() ||
        fold_key(Left(part, static_cast<long>(restrict_prefix_.size()))) != restrict_folded_) {
      // Sought outside the promised part: hold the whole table from now on.
      restricted_ = false;
      rows_.reset();
    }
  }
  ensure_loaded();
  std::string key;
  key.reserve(32);
  for (const auto& k : keys) LoadedRows::append_key(key, k);
  const auto& map = rows_->index(keys.size());
  auto it = map.find(key);
  if (it == map.end()) {
    no_match_ = true;
    current_ = -1;
    return false;
  }
  no_match_ = false;
  current_ = it->second;
  return true;
}

std::string Table::field(std::string_view column) {
  return std::string(field_view(column));
}

std::string_view Table::field_view(std::string_view column) {
  check_open();
  const std::size_t col = column_index(column);
  if (current_ < 0 || !rows_) raise_error(kErrDbNoCurrentRecord, info_.name);
  const auto row = static_cast<std::size_t>(current_);
  if (info_.columns[col].is_long) {
    long_value_ = backend_->fetch(info_, rows_->locator[row], col);
    return long_value_;
  }
  return rows_->cell(row, col);
}

void Table::close() {
  if (!open_) closed_object();
  open_ = false;
  rows_.reset();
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
  return std::make_unique<Table>(backend_, std::move(info));
}

void Database::for_each_row(std::string_view table,
                            const std::function<void(const std::vector<std::string>&)>& row) {
  const TableInfo info = describe(table);
  backend_->for_each_row(info, row);
}

QueryResult Database::query(const Query& q) {
  if (!is_open()) closed_object();
  QueryResult result;
  if (backend_->native_query(q, result)) return result;

  // Evaluated here. The short columns of the table are read once per open database;
  // a condition on a long column reads that column of every row once, keeping only
  // the part compared, so that repeated searches cost no file access.
  if (!cache_) cache_ = std::make_unique<QueryCache>();
  const std::string table_key = fold_key(q.table);
  auto t = cache_->tables.find(table_key);
  if (t == cache_->tables.end()) {
    QueryCache::Cached cached;
    cached.info = describe(q.table);
    cached.rows.columns = cached.info.columns.size();
    backend_->scan(cached.info, nullptr,
                   [&](std::vector<std::string>& values, std::uint64_t where) {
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
        const std::string v = info.columns[col].is_long
                                  ? backend_->fetch(info, rows.locator[r], col)
                                  : std::string(rows.cell(r, col));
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
  if (!matches.empty())
    for (auto col : select_cols)
      result.first.push_back(info.columns[col].is_long
                                 ? backend_->fetch(info, rows.locator[matches.front()], col)
                                 : std::string(rows.cell(matches.front(), col)));
  return result;
}

void Database::close() {
  if (!backend_->is_open()) closed_object();
  backend_->close();
}

}  // namespace mbc::db
