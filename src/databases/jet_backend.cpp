// Access files (Jet 3, Jet 4, ACE), read-only, by the program's own reader: the catalogue,
// the table definitions and the rows are read from the pages (jet_file.h, jet_table.h,
// jet_rows.h), every offset checked where it is used.

#include <limits>
#include <map>
#include <memory>

#include "databases/backend.h"
#include "databases/jet_file.h"
#include "databases/jet_index.h"
#include "databases/jet_rows.h"
#include "databases/jet_table.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace mbc::db {
namespace {

// Serves an Access file through the Backend interface by reading its pages directly: the
// constructor reads the catalogue, and table_def reads a table's definition on first use and keeps
// it under its upper-cased name. scan, scan_rows and for_each_row all go through walk, which runs
// a JetRows reader over the table's data pages and hands each row and its locator to the sink.
// fetch and seek_through_index each keep one reader, rebuilt only when the table changes. After
// close, table_names and every call reaching table_def raise an error.
std::string type_text(const JetColumn& c, bool jet3) {
  switch (c.type) {
    case kJetBoolean:
      return "Boolean";
    case kJetByte:
      return "Byte";
    case kJetInteger:
      return "Integer";
    case kJetLong:
      return "Long";
    case kJetCurrency:
      return "Currency";
    case kJetSingle:
      return "Single";
    case kJetDouble:
      return "Double";
    case kJetDateTime:
      return "DateTime";
    case kJetBinary:
      return "Binary(" + std::to_string(c.size) + ")";
    case kJetText:
      // Jet 4 gives the size in bytes of UCS-2.
      return "Text(" + std::to_string(jet3 ? c.size : c.size / 2) + ")";
    case kJetOle:
      return "OLE";
    case kJetMemo:
      return "Memo";
    case kJetGuid:
      return "GUID";
    case kJetDecimal:
      return "Decimal";
    case kJetBigInt:
      return "BigInt";
    case kJetDateTimeExtended:
      return "DateTimeExtended";
    default:
      // Unknown type codes are shown by number, so describe never fails on a column type.
      return "Type" + std::to_string(c.type);
  }
}

// Memo and OLE are the long values: scans leave them empty unless for_each_row asks for them, and
// fetch reads them one at a time by locator.
bool is_long_type(unsigned type) {
  return type == kJetMemo || type == kJetOle;
}

class JetBackend final : public Backend {
 public:
  JetBackend(const std::filesystem::path& file, std::string label)
      : Backend(std::move(label)), file_(file, this->label()) {
    catalogue_ = read_jet_catalogue(file_);
  }

  ~JetBackend() override = default;

  std::vector<std::string> table_names() override {
    check_open();
    std::vector<std::string> names;
    for (const auto& e : catalogue_) names.push_back(e.name);
    return names;
  }

  TableInfo describe(std::string_view table) override {
    const JetTable& t = table_def(table);
    TableInfo info;
    info.name = t.name;
    for (const auto& c : t.columns)
      info.columns.push_back({c.name, type_text(c, file_.jet3()), is_long_type(c.type)});
    for (const auto& index : t.indexes) {
      IndexInfo i{index.name, {}, index.unique, index.primary};
      for (const std::size_t k : index.columns) i.columns.push_back(t.columns[k].name);
      // Only the first index named CHIAVE, in any case, gives the key columns; later ones with
      // that name are still listed but ignored here.
      if (info.key_columns.empty() && cp1252_equal_nocase(i.name, "CHIAVE"))
        info.key_columns = i.columns;
      info.indexes.push_back(std::move(i));
    }
    return info;
  }

  void scan(const TableInfo& table, const KeyPrefix* only, const RowSink& take) override {
    // Pages 0 to the largest int64 cover every data page of the table.
    walk(table, only, take, false, 0, std::numeric_limits<std::int64_t>::max());
  }

  // Places are page numbers: the usage map lists a table's data pages in increasing
  // order, and the walk can start after any page without reading those before.
  std::int64_t row_places_end(const TableInfo&) override { return file_.page_count(); }

  void scan_rows(const TableInfo& table, const KeyPrefix* only, std::int64_t first,
                 std::int64_t last, const RowSink& take) override {
    // first and last are page numbers, as row_places_end defines places.
    walk(table, only, take, false, first, last);
  }

  // Through the index named as the key (CHIAVE), where it answers exactly as a scan
  // would (jet_index.h); each entry compared costs the read of its row.
  bool seek_through_index(const TableInfo& table, std::span<const std::string_view> keys,
                          const RowSink& take) override {
    const JetTable& t = table_def(table.name);
    const JetIndex* key = nullptr;
    for (const auto& index : t.indexes)
      if (cp1252_equal_nocase(index.name, "CHIAVE")) {
        key = &index;
        break;
      }
    if (key == nullptr) return false;
    // Reusing the reader across seeks on one table keeps its page reads; a different table needs a
    // new one.
    if (!seeker_ || sought_table_ != &t) {
      seeker_ = std::make_unique<JetRows>(file_, t);
      sought_table_ = &t;
    }
    std::uint64_t where = 0;
    // On kFound, seeker_ holds the matching row and `where` its locator.
    const JetSeek found = jet_index_seek(file_, t, *key, *seeker_, keys, where);
    // False tells the caller the index cannot answer these keys exactly.
    if (found == JetSeek::kCannot) return false;
    if (found == JetSeek::kFound) {
      // The vector is kept between calls so repeated seeks do not reallocate it; long columns stay
      // empty, as in a scan.
      sought_values_.resize(t.columns.size());
      for (std::size_t i = 0; i < t.columns.size(); ++i) {
        sought_values_[i].clear();
        if (!is_long_type(t.columns[i].type)) seeker_->append_text(i, sought_values_[i]);
      }
      take(sought_values_, where);
    }
    // True with no row taken means the index answered and no row matched.
    return true;
  }

  void fetch(const TableInfo& table, std::uint64_t locator, std::size_t column,
             std::string& out) override {
    const JetTable& t = table_def(table.name);
    out.clear();
    // One reader per table for its long values: a run fetches one per employee.
    if (!fetcher_ || fetched_table_ != &t) {
      fetcher_ = std::make_unique<JetRows>(file_, t);
      fetched_table_ = &t;
    }
    // An out-of-range column or a locator that does not load leaves `out` empty.
    if (column < t.columns.size() && fetcher_->load(locator)) fetcher_->append_text(column, out);
  }

  void for_each_row(const TableInfo& table,
                    const std::function<void(const std::vector<std::string>&)>& row) override {
    // The long values are read here, and the locator is dropped because the callback takes the
    // values alone.
    walk(
        table, nullptr, [&](const std::vector<std::string>& values, std::uint64_t) { row(values); },
        true, 0, std::numeric_limits<std::int64_t>::max());
  }

  void dump(const TableInfo& table, const std::function<void(const DumpRow&)>& row) override {
    const JetTable& t = table_def(table.name);
    JetRows rows(file_, t);
    DumpRow values(t.columns.size());
    // dump_text is read for every column, long values included.
    rows.each(0, std::numeric_limits<std::int64_t>::max(), [&](std::uint64_t) {
      for (std::size_t i = 0; i < values.size(); ++i) values[i] = rows.dump_text(i);
      row(values);
    });
  }

  // The count stored in the definition, read without walking the rows; row_count walks them.
  std::size_t row_estimate(const TableInfo& table) override { return table_def(table.name).rows; }

  std::size_t row_count(const TableInfo& table) override {
    const JetTable& t = table_def(table.name);
    JetRows rows(file_, t);
    std::size_t count = 0;
    // Counts each row the reader yields, so it can differ from row_estimate.
    rows.each(0, std::numeric_limits<std::int64_t>::max(), [&](std::uint64_t) { ++count; });
    return count;
  }

  // A second close raises the error from check_open.
  void close() override {
    check_open();
    open_ = false;
    fetcher_.reset();
    fetched_table_ = nullptr;
    seeker_.reset();
    sought_table_ = nullptr;
    tables_.clear();
    catalogue_.clear();
  }

 private:
  void check_open() const {
    if (!open_) raise_error(kErrDbObjectInvalid, label());
  }

  // Every row of the table in storage order; rows `only` refuses cost their key
  // columns only.
  void walk(const TableInfo& table, const KeyPrefix* only, const RowSink& take, bool with_long,
            std::int64_t first, std::int64_t last) {
    const JetTable& t = table_def(table.name);
    JetRows rows(file_, t);
    const std::size_t n = t.columns.size();
    std::vector<std::size_t> keys;
    // Key names are matched to columns ignoring case; a name matching no column is dropped, so
    // admits can receive fewer values than table.key_columns names.
    for (const auto& k : table.key_columns)
      for (std::size_t i = 0; i < n; ++i)
        if (cp1252_equal_nocase(t.columns[i].name, k)) keys.push_back(i);
    std::vector<std::string> key_values(keys.size());
    std::vector<std::string> values(n);
    auto value = [&](std::size_t i, std::string& out) {
      out.clear();
      if (with_long || !is_long_type(t.columns[i].type)) rows.append_text(i, out);
    };
    rows.each(first, last, [&](std::uint64_t where) {
      // Key columns are read first, so a row the filter refuses costs only those reads.
      if (only) {
        for (std::size_t k = 0; k < keys.size(); ++k) value(keys[k], key_values[k]);
        if (!only->admits(key_values)) return;
      }
      // Key columns are read again here; values holds them in column order.
      for (std::size_t i = 0; i < n; ++i) value(i, values[i]);
      take(values, where);
    });
  }

  const JetTable& table_def(std::string_view name) {
    check_open();
    const std::string folded = cp1252_upper(name);
    // The map is keyed by the upper-cased name, so lookups ignore case.
    if (auto it = tables_.find(folded); it != tables_.end()) return it->second;
    for (const auto& e : catalogue_) {
      if (!cp1252_equal_nocase(e.name, name)) continue;
      // std::map never moves its elements, so the reference, and the pointers fetch and seek keep,
      // stay valid until close clears the map.
      return tables_.emplace(folded, read_jet_table(file_, e.definition_page, e.name))
          .first->second;
    }
    // Raised when no catalogue entry has the name; the message gives both the table and the file's
    // label.
    raise_error(kErrDbTableMissing, std::string(name) + ", " + label());
  }

  JetFile file_;
  std::vector<JetCatalogueEntry> catalogue_;
  std::map<std::string, JetTable> tables_;
  std::unique_ptr<JetRows> fetcher_;
  const JetTable* fetched_table_ = nullptr;
  std::unique_ptr<JetRows> seeker_;
  const JetTable* sought_table_ = nullptr;
  std::vector<std::string> sought_values_;
};

}  // namespace

std::shared_ptr<Backend> open_jet_backend(const std::filesystem::path& file, std::string label) {
  return std::make_shared<JetBackend>(file, std::move(label));
}

}  // namespace mbc::db
