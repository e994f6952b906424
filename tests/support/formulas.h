#pragma once
// The formulas archive (archive file 401) and the payslip items of test installations:
// formula records built field by field, and the 35-character items of an employee's
// payslip as the payroll stores them.

#include <string>
#include <string_view>
#include <vector>

#include "support/installation.h"

namespace mbc::test {

struct FormulaSpec {
  int code = 1;  // 1-998: record number and Z001
  std::string description;
  int Z011 = 0;      // 1 withheld, 0 earned, 2 the Importo column
  int Z012 = 1;      // 0 amount only
  int Z015 = 0;      // 0 always, 1 individual only, 2 summaries only, 3 never
  int Z016 = 0;      // 7 a date item
  int Z046 = 0;      // 1 amount, 2 quantity, 3 rate only
  int Z049 = 0;      // 99 never printed
  int Z050 = 0;      // 1 performance bonus
  int Z013 = 0;      // 8 productivity bonus
  int Z157 = 0;      // 1 variable pay
  std::string Z156;  // "RT": counts in the theoretical pay
  // Text written after the fields (a formula that names P203 or P204).
  std::string expression;
};

// The record of one formula, record-length blanks with its fields set.
std::string formula_record(const Installation& inst, const FormulaSpec& f);
// Writes every formula at its code's record (other records stay blank).
void put_formulas(Installation& inst, const std::vector<FormulaSpec>& formulas);

// One payslip item: code, quantity (hundredths) and rate (hundred-thousandths).
struct PayItem {
  int code = 0;
  double quantity = 0;
  double rate = 0;
};
// The 35 characters of an item field.
std::string pay_item_text(const PayItem& item);
// Writes the items into Q401, Q402, ... of an employee record; when fewer than 100, the
// item after the last gets code 999 (the end of the list).
void set_pay_items(std::string& record, const std::vector<PayItem>& items);

// A believable set of Italian pay items (base pay, cost-of-living allowance, overtime,
// holidays, INPS contributions, IRPEF and surcharges, severance, a date item, a withheld
// item, one never printed) for the demo and the benchmarks.
const std::vector<FormulaSpec>& demo_formulas();

}  // namespace mbc::test
