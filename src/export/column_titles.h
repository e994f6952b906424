#pragma once
// The column-title line that opens every output file. It names the columns of the
// employee rows one to one, except the 300 body groups, which have no titles.

#include <string>

#include "export/export_options.h"
#include "payslip/run_context.h"

namespace mbc {

// Titles in the line, in every kind of output.
inline constexpr int kNumeroTitoli = 504;
// Day groups in the line and in every row, whatever the month's length.
inline constexpr int kGiorniGriglia = 31;

// CREADESCRIZIONI: puts the labels of the company's nine pay elements in TestaCedolino
// slots 36-44 (from the company record buffer) and returns the title line: every title
// followed by ";", no line end. A pay element's title is empty unless the current
// payslip has a value for it; the contribution titles come from CodaEtichette.
std::string CREADESCRIZIONI(RunContext& ctx, const ExportOptions& opts);

}  // namespace mbc
