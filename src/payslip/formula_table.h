#pragma once
// The formulas archive (archive file 401, record buffer FOTX$): one record per formula
// code, read at most once per run and held by code, since every employee's payslip
// items refer to the same few dozen formulas.

#include <array>
#include <optional>
#include <set>
#include <string>

#include "foundation/field_descriptor.h"

namespace mbc {

struct Runtime;

// What the body and the annotation lines need of one formula record.
struct Formula {
  bool exists = false;      // the record was there, whole
  std::string record;       // FOTX$ as read
  bool names_p203 = false;  // the record text holds "P203" anywhere
  bool names_p204 = false;
  double Z011 = 0;   // 1 withheld, 0 earned, 2 the Importo column
  double Z012 = 0;   // 0 amount only
  double Z013 = 0;   // 8: a productivity-bonus item
  double Z015 = 0;   // where it is shown: 0 always, 1 individual, 2 summaries, 3 never
  double Z016 = 0;   // 7: a date instead of amounts
  double Z046 = 0;   // which of quantity, rate, amount is shown
  double Z049 = 0;   // 99: never printed
  double Z050 = 0;   // 1: a performance-bonus item
  double Z157 = 0;   // 1: variable pay
  std::string Z156;  // "RT": counts in the theoretical pay
  std::string key;   // Z001 raw, blank, Z002 raw: the body line's Voce
};

class FormulaTable {
 public:
  static constexpr int kMaxCode = 999;

  // Opens the archive into its slot; false when the file does not exist or holds no
  // whole record (then no payslip could have a body), and then nothing else changes.
  bool open(Runtime& rt);
  bool is_open() const { return open_; }
  // Why the last open() failed, as the user is told (Windows-1252).
  std::string unavailable_message() const;
  // The formula of `code` (1-998), read on first use; a code outside that range or a
  // record past the end of the file gives a formula that does not exist.
  const Formula& get(Runtime& rt, int code);
  // A payslip item left out of a body because its formula record is missing: counted,
  // for the one warning of the run.
  void count_item_without_formula() { ++items_without_formula_; }
  // That warning (Windows-1252): the codes the payslips named that the archive lacks,
  // and how many items were left out; empty when none was.
  std::string missing_formulas_warning() const;
  // Closes the slot and forgets what was read.
  void close(Runtime& rt);

 private:
  bool open_ = false;
  bool empty_ = false;  // the last open found the file without a whole record
  std::set<int> missing_codes_;
  long items_without_formula_ = 0;
  std::optional<FieldDescriptor> z013_;
  std::array<std::optional<Formula>, kMaxCode + 1> cache_{};
};

}  // namespace mbc
