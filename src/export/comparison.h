#pragma once
// What changed between two payslips of one person (or two company totals): the body
// lines matched by their whole text (Voce, the key the loaders merge lines by; equal
// texts on one payslip by their order), the named totals of the tail, the hiring and
// leaving dates. No Qt, no files: the comparison run feeds it what the loaders built.

#include <optional>
#include <string>
#include <vector>

#include "payslip/working_set.h"

namespace mbc {

// A payslip as the comparison sees it, taken from the working set after the loaders.
struct PayslipFacts {
  std::vector<RigaCorpo> lines;  // the body lines in the payslip's order
  std::vector<double> totals;    // the tail's named totals, in the order of total_names()
  std::string hired;             // DDMMYYYY, "" when none
  std::string left;              // DDMMYYYY, "" when none
  double net() const;
};

// The facts of the payslip the working set holds now (after the three loaders).
PayslipFacts payslip_facts(const WorkingSet& ws, const std::string& hired, const std::string& left);

// The tail's totals that are compared, as the rows name them.
struct NamedTotal {
  int slot;            // CodaValori
  const char* name;    // "NETTO"
  const char* column;  // "Importo", "Base", "Competenze", "Trattenute"
};
const std::vector<NamedTotal>& named_totals();

enum class KindOfDifference {
  kNuovaVoce,
  kVoceAssente,
  kAssunto,
  kCessato,
  kCedolinoMancante,
  kOltreSoglia,
  kVariata,
};
// "NUOVA VOCE", "VOCE ASSENTE", "ASSUNTO", "CESSATO", "CEDOLINO MANCANTE", "OLTRE SOGLIA",
// "VARIATA".
const char* difference_text(KindOfDifference k);

// One row of the comparison. Values are those the export writes (rounded to its
// decimals); a value of a month without the item (or without the payslip) is absent.
struct Difference {
  std::string item_code;         // the formula code of a body line; "" for a total
  std::string item;              // the line's text as the body shows it, or the total's name
  std::string column;            // "Competenze", "Trattenute", "Importo", "Quantita'", "Base"
  std::optional<double> before;  // the month checked against (--with)
  std::optional<double> after;   // the month checked (--payslip)
  KindOfDifference kind = KindOfDifference::kVariata;
  int decimals = 2;
  double change() const;
  // The change in percent of the earlier value, to two places; absent when that is 0
  // or missing.
  std::optional<double> percent() const;
};

struct ComparisonSettings {
  double threshold = 10;     // percent of net pay
  std::string before_month;  // "MM/YYYY", for the hiring and leaving dates
  std::string after_month;
};

// The differences of one person (or company). `before` or `after` is absent when that
// month has no payslip; both absent gives nothing.
std::vector<Difference> compare_payslips(const std::optional<PayslipFacts>& before,
                                         const std::optional<PayslipFacts>& after,
                                         const ComparisonSettings& settings);

// `v` rounded to `decimals` places, as the export's texts round it.
double rounded(double v, int decimals);

// Whether net pay moved more than the threshold (in percent of the earlier net pay; any
// change from 0 is over it).
bool net_over_threshold(double before, double after, double threshold);

}  // namespace mbc
