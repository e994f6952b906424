#pragma once
// The payslip body: one line per printed pay item, then the annotation lines, then
// the final ordering.

#include <vector>

#include "payslip/run_context.h"

namespace mbc {

// CaricaCorpoCedolino: builds the body lines of the current employee from the payslip
// items of DIPX$ and the formulas archive (opened here on first use and kept open for
// the run), then the annotation lines, then orders them. `CheckMMAGG` is the export's
// additional-month choice. False, after the message "L'archivio formule non esiste.",
// when the formulas archive does not exist (or its own message when it holds no
// formula); nothing is changed then. An item whose formula record is missing is left
// out and counted (FormulaTable::missing_formulas_warning).
bool CaricaCorpoCedolino(RunContext& ctx, bool CheckMMAGG);

// The final ordering of lines 1 to the upper bound: by the first three characters of
// Voce, compared by character codes, with "***" standing in as "ZZZ". The order among
// equal first characters is the one the exchange sort the payslips have always used
// gives (for each i, every later line that compares smaller is exchanged with line i),
// so the files keep their order. Element 0 is left alone.
void ordina_righe_corpo(std::vector<RigaCorpo>& righe);

}  // namespace mbc
