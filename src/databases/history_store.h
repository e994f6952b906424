#pragma once
// The payslip history databases: one Access file per month ("VD" + YYYY + MM +
// ".MDB", for 2008 the single "VDCU2008.MDB") whose table "CEDSTORICO" holds every
// employee's record as it was at the end of the month, by (employee key, period,
// kind of processing).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "databases/database.h"

namespace mbc {

class HistoryReadAhead;

class HistoryStore {
 public:
  // The history file name of a payslip year and month (texts "YYYY", "MM").
  static std::string file_name(std::string_view year, std::string_view month);

  // Sets the name and opens archives/name; RunTimeError (3024, 3343...) reaches the
  // caller, which opens it only when the file exists.
  void open(const std::filesystem::path& archives, std::string_view year, std::string_view month);
  const std::string& name() const { return name_; }

  // "CEDSTORICO" on "CHIAVE". Its key columns are KDIPENDENTE, KPERIODO and KTIPOELAB,
  // in any order (they are sought by name); any other key is error 3343 naming the
  // file, since no look-up could ever match. A file may hold other periods' rows (the
  // suite's cumulative files hold years): only the month's are held, and where the
  // engine finds a key through the table's index, look-ups ask it (expect_lookups).
  void open_table();
  // About `n` look-ups of different employees will follow (Table::expect_seeks).
  void expect_lookups(std::size_t n);
  // The stored records held in memory now: what the look-ups cost beyond one record.
  std::size_t rows_held() const;

  // The stored record ("CED_DIPE") of (employee key, period YYYYMM, kind "0"/"1");
  // "" when there is none, or when the record found has none (found() tells the two
  // apart). Valid until the next look-up.
  std::string_view find(std::string_view employee_key, std::string_view period,
                        std::string_view kind);
  // The employee keys that have a stored record of the month and `kind`, in the file's
  // order (the comparison's people whom the list no longer holds).
  std::vector<std::string> stored_keys(std::string_view kind);

  // Whether the last find() met a record of that key.
  bool found() const { return found_; }
  // Database::hold_reads of the history file.
  void hold_reads(bool hold);

  // Starts reading ahead, on a thread of its own, the stored records of `employee_keys`
  // (the run's employees in the run's order) for the period and kind.
  void read_ahead(std::vector<std::string> employee_keys, std::string period, std::string kind);
  // find() into `record` for the employee at `position` of those keys (positions in
  // increasing order): the record read ahead (handed over, not copied) when it was read
  // for the same question, else looked up as find() does.
  void find(std::size_t position, std::string_view employee_key, std::string_view period,
            std::string_view kind, std::string& record);

  // The previous-years search: looks for a stored record of the period and kind
  // whose key has the same first 3 characters as `employee_key` and whose stored
  // record holds the fiscal code of `employee_record` (characters 48-63, field
  // "DIPX$,00048,16,A,0,P004"); the first by "KPERIODO" wins and its key replaces
  // `employee_key`. Returns the not-found flag (0 found, 1 not found).
  int CEDO_RICERCA_DIPE_ANNIPREC(std::string& employee_key, std::string_view employee_record,
                                 std::string_view period, std::string_view kind);

  // Closes with the 91 / 3420 tolerance.
  void close_recordsets();
  void close_database();

  HistoryStore();
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

 private:
  std::filesystem::path archives_;
  std::string year_, month_;
  std::unique_ptr<HistoryReadAhead> ahead_;
  std::string name_;
  std::unique_ptr<db::Database> database_;
  std::unique_ptr<db::Table> table_;
  // Where KDIPENDENTE, KPERIODO and KTIPOELAB stand in the table's key.
  std::size_t key_at_[3] = {0, 1, 2};
  bool found_ = false;

  bool seek(std::string_view employee_key, std::string_view period, std::string_view kind);
};

}  // namespace mbc
