/*
 * Implements the working set's reset and the body-line accumulation that the loaders use to build
 * a payslip line by line. accumulate finds its line through find_or_append. In summary mode,
 * find_or_append merges lines that share a key; otherwise it always appends a new line.
 */
#include "payslip/working_set.h"

namespace mbc {

void WorkingSet::reset() {
  for (auto& slot : TestaCedolino) slot.clear();
  NumDipendenti = 0;
  NumCollaboratori = 0;
  NumSoci = 0;
  CorpoCedolino.assign(1, RigaCorpo{});
  for (auto& v : CodaValori) v = "0";
}

long WorkingSet::find_or_append(const std::string& key) {
  const long upper = body_upper_bound();
  // Preset to one past the last line, so a key that is not found, or any key outside summary mode,
  // gets a new line.
  NumRigaCorpo = upper + 1;
  if (ModoRiepilogo) {
    // A summary holds hundreds of lines whose keys mostly differ in their first
    // characters (the item code): those are compared before the whole key.
    const char first = key.empty() ? '\0' : key.front();
    for (long i = 1; i <= upper; ++i) {
      const std::string& voce = CorpoCedolino[static_cast<std::size_t>(i)].Voce;
      if (voce.size() == key.size() && (key.empty() || voce.front() == first) && voce == key) {
        NumRigaCorpo = i;
        break;
      }
    }
  }
  // Grows by one element only when no line matched, so element 0 stays without a line.
  if (NumRigaCorpo > upper) CorpoCedolino.resize(static_cast<std::size_t>(NumRigaCorpo) + 1);
  return NumRigaCorpo;
}

void WorkingSet::accumulate(BodyColumn column, const std::string& key, double value, double force) {
  // Zero, negative and NaN values are skipped unless force is non-zero.
  if (!(value > 0) && force == 0) return;
  RigaCorpo& line = CorpoCedolino[static_cast<std::size_t>(find_or_append(key))];
  line.Voce = key;
  switch (column) {
    case BodyColumn::kQuantita:
    case BodyColumn::kQuantitaBis:
      line.Quantita += value;
      break;
    case BodyColumn::kTrattenute:
      line.Trattenute += value;
      break;
    case BodyColumn::kCompetenze:
      line.Competenze += value;
      break;
    case BodyColumn::kImporto:
      line.Importo += value;
      break;
  }
}

}  // namespace mbc
