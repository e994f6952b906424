/*
 * Writes formula records and encodes payslip items into employee records. formula_record lays a
 * FormulaSpec onto a blank formula record, copying a non-empty expression at a fixed offset, and
 * put_formulas stores each one under its code as record number. set_pay_items writes items as
 * fixed 35-character texts into consecutive fields from Q401 and closes a short list with a
 * code-999 item. demo_formulas builds the standard formula table on its first call and returns the
 * same vector afterward.
 */
#include "support/formulas.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "foundation/descriptors.h"
#include "support/repository_files.h"
#include "support/standard_files.h"

namespace mbc::test {

using namespace MBREPOSITORY;

namespace {

// Where the expression of a formula starts: after every field the program reads.
constexpr std::size_t kExpressionAt = 400;

// Rounds to the nearest integer, then zero-pads. 12.5 quantity × 100 gives 1250, "0000000001250"
// at width 13.
std::string digits(double value, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%0*.0f", width, std::round(value));
  return buf;
}

}  // namespace

std::string formula_record(const Installation& inst, const FormulaSpec& f) {
  std::string r = inst.blank_record(kFormulas);
  set_number(r, Z001, f.code);
  // Descriptions longer than 18 characters are cut.
  set_field(r, Z002, f.description.substr(0, 18));
  set_number(r, Z011, f.Z011);
  set_number(r, Z012, f.Z012);
  set_number(r, Z015, f.Z015);
  set_number(r, Z016, f.Z016);
  set_number(r, Z046, f.Z046);
  set_number(r, Z049, f.Z049);
  set_number(r, Z050, f.Z050);
  set_number(r, Z157, f.Z157);
  set_number(r, "Z013", f.Z013);
  // An empty Z156 or expression leaves the blank record's characters there untouched.
  if (!f.Z156.empty()) set_field(r, Z156, f.Z156);
  // The expression overwrites exactly its own length starting at offset 400.
  if (!f.expression.empty()) r.replace(kExpressionAt, f.expression.size(), f.expression);
  return r;
}

void put_formulas(Installation& inst, const std::vector<FormulaSpec>& formulas) {
  for (const auto& f : formulas) inst.put_record(kFormulas, f.code, formula_record(inst, f));
}

// A space, a 3-digit code, the quantity in hundredths and the rate in hundred-thousandths as 13
// digits each, then five spaces. Item {3, 1, 10.33} gives " 003" + "0000000000100" +
// "0000001033000" + five spaces.
std::string pay_item_text(const PayItem& item) {
  if (item.code < 0 || item.code > 999) throw std::invalid_argument("item code");
  std::string text = " " + digits(item.code, 3) + digits(item.quantity * 100, 13) +
                     digits(item.rate * 100000, 13) + "     ";
  // A quantity or rate needing more than 13 digits widens the text past 35 and is rejected here.
  if (text.size() != 35) throw std::invalid_argument("item quantity or rate too large");
  return text;
}

void set_pay_items(std::string& record, const std::vector<PayItem>& items) {
  // Items fill Q401 to Q500 at most.
  if (items.size() > 100) throw std::invalid_argument("more than 100 items");
  for (std::size_t k = 0; k < items.size(); ++k)
    set_field(record, "Q" + std::to_string(401 + k), pay_item_text(items[k]));
  // A short list ends with code 999, zero quantity and zero rate in the next field. A full list of
  // 100 has no terminator.
  if (items.size() < 100)
    set_field(record, "Q" + std::to_string(401 + items.size()), pay_item_text({999, 0, 0}));
}

// Built once, on first call, as a static local; later calls return the same vector.
const std::vector<FormulaSpec>& demo_formulas() {
  struct Row {
    int code;
    const char* description;
    int Z011, Z012, Z015, Z016, Z046, Z049, Z050, Z013, Z157;
    const char* Z156;
    const char* expression;
  };
  // clang-format off
  static constexpr Row kRows[] = {
      // code description       Z011 Z012 Z015 Z016 Z046 Z049 Z050 Z013 Z157  Z156
      // Earned.
      {1,   "PAGA BASE",          0, 1, 0, 0, 0, 0,  0, 0, 0, "RT", ""},
      {2,   "CONTINGENZA",        0, 1, 0, 0, 0, 0,  0, 0, 0, "RT", ""},
      {3,   "E.D.R.",             0, 0, 0, 0, 0, 0,  0, 0, 0, "RT", ""},
      {4,   "SUPERMINIMO",        0, 0, 0, 0, 0, 0,  0, 0, 0, "RT", ""},
      {10,  "STRAORDINARIO 25%",  0, 1, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {11,  "STRAORDINARIO 50%",  0, 1, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {20,  "FERIE GODUTE",       0, 1, 0, 0, 2, 0,  0, 0, 0, "",   ""},
      {21,  "PERMESSI RETRIB.",   0, 1, 0, 0, 2, 0,  0, 0, 0, "",   ""},
      {25,  "MAGG. TURNO NOTTE",  0, 1, 0, 0, 3, 0,  0, 0, 0, "",   ""},
      {30,  "MALATTIA C/INPS",    2, 1, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {40,  "IND. TRASFERTA",     0, 0, 1, 0, 0, 0,  0, 0, 0, "",   ""},
      {50,  "PREMIO RISULTATO",   0, 0, 0, 0, 0, 0,  1, 8, 0, "",   ""},
      {60,  "BUONI PASTO",        2, 1, 2, 0, 0, 0,  0, 0, 0, "",   ""},
      {70,  "ASSEGNO NUCLEO FAM", 0, 0, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {80,  "VARIABILI MM PREC.", 0, 0, 0, 0, 0, 0,  0, 0, 1, "",   ""},
      {90,  "DATA PASSAGGIO LIV", 0, 1, 0, 7, 0, 0,  0, 0, 0, "",   ""},
      {91,  "SERVIZIO MILITARE",  0, 0, 0, 0, 0, 0,  0, 0, 0, "",
       "SE P203 > 0 E P204 > 0 ALLORA GG = P204 - P203"},
      // Withheld.
      {100, "CONTRIBUTI INPS",    1, 1, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {101, "FONDO EST",          1, 0, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {110, "IRPEF",              1, 0, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {111, "ADDIZ. REGIONALE",   1, 0, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {112, "ADDIZ. COMUNALE",    1, 0, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {120, "TFR MESE",           2, 0, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {130, "TRATT. SINDACALE",   1, 0, 0, 0, 0, 0,  0, 0, 0, "",   ""},
      {160, "ANTICIPO",           1, 1, 0, 0, 1, 0,  0, 0, 0, "",   ""},
      // Never printed: an accounting rounding, and a formula kept for the records.
      {140, "ARROTONDAMENTO",     0, 0, 0, 0, 0, 99, 0, 0, 0, "",   ""},
      {150, "ARR. MESE PREC.",    1, 0, 3, 0, 0, 0,  0, 0, 0, "",   ""},
  };
  // clang-format on
  static const std::vector<FormulaSpec> formulas = [] {
    std::vector<FormulaSpec> f;
    // Rows are copied field by field. Empty Z156 and expression texts become empty strings, which
    // formula_record then skips.
    for (const Row& r : kRows) {
      FormulaSpec s;
      s.code = r.code;
      s.description = r.description;
      s.Z011 = r.Z011;
      s.Z012 = r.Z012;
      s.Z015 = r.Z015;
      s.Z016 = r.Z016;
      s.Z046 = r.Z046;
      s.Z049 = r.Z049;
      s.Z050 = r.Z050;
      s.Z013 = r.Z013;
      s.Z157 = r.Z157;
      s.Z156 = r.Z156;
      s.expression = r.expression;
      f.push_back(std::move(s));
    }
    return f;
  }();
  return formulas;
}

}  // namespace mbc::test
