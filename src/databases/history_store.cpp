/*
 * Looks up payslip history records in one month's history file. open() must come first, then
 * open_table(); every other member raises kErrObjectNotSet without them. open_table() learns where
 * KDIPENDENTE, KPERIODO and KTIPOELAB stand in the "CHIAVE" index and restricts the table to the
 * month, so each seek() places its three values in that order. A look-up either takes a record
 * from the HistoryReadAhead thread, when it was read for the same question, or seeks the table and
 * reads "CED_DIPE" itself.
 */
#include "databases/history_store.h"

#include <span>
#include <system_error>

#include "databases/history_read_ahead.h"
#include "databases/tolerant_close.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/paths.h"

namespace mbc {
namespace {

// The fiscal code field of the employee record, whose offset and length the search
// takes from its descriptor text.
constexpr std::string_view kFiscalCodeField = "DIPX$,00048,16,A,0,P004";

}  // namespace

// For example, year "2024" and month "03" give "VD202403.MDB"; for "2008" the month is ignored.
std::string HistoryStore::file_name(std::string_view year, std::string_view month) {
  if (year == "2008") return "VDCU2008.MDB";
  return "VD" + std::string(year) + std::string(month) + ".MDB";
}

HistoryStore::HistoryStore() = default;
HistoryStore::~HistoryStore() = default;

void HistoryStore::open(const std::filesystem::path& archives, std::string_view year,
                        std::string_view month) {
  // Destroying the read-ahead stops and joins its thread, which still reads the previous year and
  // month.
  ahead_.reset();
  archives_ = archives;
  year_ = year;
  month_ = month;
  name_ = file_name(year, month);
  database_ = db::Database::open(find_existing(archives / name_));
}

void HistoryStore::open_table() {
  if (!database_) raise_error(kErrObjectNotSet);
  table_ = database_->open_table("CEDSTORICO");
  static constexpr std::string_view kKey[3] = {"KDIPENDENTE", "KPERIODO", "KTIPOELAB"};
  const auto& key = table_->info().key_columns;
  bool known = key.size() == 3;
  // All three names must be found in a three-part key. For a key (KPERIODO, KDIPENDENTE,
  // KTIPOELAB), key_at_ becomes {1, 0, 2}.
  for (std::size_t k = 0; known && k < 3; ++k) {
    known = false;
    for (std::size_t at = 0; at < key.size(); ++at) {
      if (cp1252_equal_nocase(key[at], kKey[k])) {
        key_at_[k] = at;
        known = true;
      }
    }
  }
  if (!known) {
    std::string columns;
    for (const auto& c : key) columns += (columns.empty() ? "" : ", ") + c;
    raise_error(kErrDbUnrecognised, utf8_to_cp1252(database_->path().string()) +
                                        ": l'indice CHIAVE di CEDSTORICO ha i campi (" + columns +
                                        ") invece di KDIPENDENTE, KPERIODO, KTIPOELAB");
  }
  // Every look-up is of the month the file was opened for.
  table_->restrict_key(key_at_[1], year_ + month_);
}

std::vector<std::string> HistoryStore::stored_keys(std::string_view kind) {
  if (!table_) raise_error(kErrObjectNotSet);
  std::vector<std::string> keys;
  const std::string period = year_ + month_;
  // Rows held are only those whose period begins with the month, so period and kind are still
  // checked for equality here; rows with fewer than three key parts are skipped.
  table_->for_each_key([&](std::span<const std::string_view> parts) {
    if (parts.size() < 3 || !cp1252_equal_nocase(parts[key_at_[1]], period) ||
        !cp1252_equal_nocase(parts[key_at_[2]], kind))
      return;
    keys.emplace_back(parts[key_at_[0]]);
  });
  return keys;
}

void HistoryStore::expect_lookups(std::size_t n) {
  if (!table_) raise_error(kErrObjectNotSet);
  table_->expect_seeks(n);
}

std::size_t HistoryStore::rows_held() const {
  return table_ ? table_->rows_held() : 0;
}

bool HistoryStore::seek(std::string_view employee_key, std::string_view period,
                        std::string_view kind) {
  // The values go in the index's column order, so the seek is on the whole key.
  std::string_view keys[3];
  keys[key_at_[0]] = employee_key;
  keys[key_at_[1]] = period;
  keys[key_at_[2]] = kind;
  return table_->seek(std::span<const std::string_view>(keys, 3));
}

std::string_view HistoryStore::find(std::string_view employee_key, std::string_view period,
                                    std::string_view kind) {
  if (!table_) raise_error(kErrObjectNotSet);
  found_ = seek(employee_key, period, kind);
  if (!found_) return std::string_view();
  return table_->field_view("CED_DIPE");
}

void HistoryStore::hold_reads(bool hold) {
  if (database_) database_->hold_reads(hold);
}

void HistoryStore::read_ahead(std::vector<std::string> employee_keys, std::string period,
                              std::string kind) {
  // The old thread is stopped before a new one starts. The table is told too, since look-ups the
  // read-ahead cannot answer fall back to it.
  ahead_.reset();
  if (!database_) return;
  if (table_) table_->expect_seeks(employee_keys.size());
  try {
    ahead_ = std::make_unique<HistoryReadAhead>(archives_, year_, month_, std::move(employee_keys),
                                                std::move(period), std::move(kind));
  } catch (const std::system_error&) {
    // No thread to be had: the run looks every record up itself.
  }
}

void HistoryStore::find(std::size_t position, std::string_view employee_key,
                        std::string_view period, std::string_view kind, std::string& record) {
  if (!table_) raise_error(kErrObjectNotSet);
  if (ahead_) {
    // Null when the position, key, period or kind differs from what was read ahead. The swap hands
    // the text over without a copy.
    if (HistoryReadAhead::Record* r = ahead_->take(position, employee_key, period, kind)) {
      found_ = r->found;
      record.swap(r->text);
      return;
    }
  }
  record.assign(find(employee_key, period, kind));
}

int HistoryStore::CEDO_RICERCA_DIPE_ANNIPREC(std::string& employee_key,
                                             std::string_view employee_record,
                                             std::string_view period, std::string_view kind) {
  if (!database_ || !table_) raise_error(kErrObjectNotSet);
  // The descriptor gives "00048" and "16", so offset is 48 and length is 16.
  const long offset = static_cast<long>(Val(Mid(kFiscalCodeField, 7, 5)));
  const long length = static_cast<long>(Val(Mid(kFiscalCodeField, 13, 2)));
  const std::string fiscal_code = Mid(employee_record, offset, length);

  db::Query q;
  q.table = "CEDSTORICO";
  // The first three key characters, the fiscal code inside CED_DIPE, the period's first six
  // characters and the whole kind must all match.
  q.where = {
      {"KDIPENDENTE", 1, 3, Left(employee_key, 3)},
      {"CED_DIPE", offset, length, fiscal_code},
      {"KPERIODO", 1, 6, std::string(period)},
      {"KTIPOELAB", 1, -1, std::string(kind)},
  };
  q.order_by = "KPERIODO";
  q.select = {"KDIPENDENTE"};
  const db::QueryResult r = database_->query(q);
  int not_found = 1;
  if (r.record_count != 0) {
    employee_key = r.first.at(0);
    // The seek makes the found row current in the table; only then is the result "found".
    if (seek(employee_key, period, kind)) not_found = 0;
  }
  return not_found;
}

void HistoryStore::close_recordsets() {
  // The read-ahead thread holds its own opening of the file, so it is stopped first.
  ahead_.reset();
  // The search's query has no recordset left open: only the table's remains.
  db::tolerant_close([&] {
    if (!table_) raise_error(kErrObjectNotSet);
    table_->close();
  });
}

void HistoryStore::close_database() {
  db::tolerant_close([&] {
    if (!database_) raise_error(kErrObjectNotSet);
    database_->close();
  });
}

}  // namespace mbc
