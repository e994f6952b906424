#pragma once
// The list of employees to process: read from the extraction archive, then checked
// against the company, sector and employee records.

#include "payslip/run_context.h"

namespace mbc {

// LibLeggiEstrazione: builds ctx.elenco from archive 115 (start-up passes true).
bool LibLeggiEstrazione(RunContext& ctx, bool& from_extraction);
// SpuntaEstrazione: drops companies without sectors and employees not to process,
// keeping the order of the extraction.
bool SpuntaEstrazione(RunContext& ctx);
// CaricaScorporo: the print layout cell the header writer reads, and the layout files.
bool CaricaScorporo(RunContext& ctx);

}  // namespace mbc
