#pragma once
// The header part of an employee row: columns 1 to 39, from the payslip header, a few
// employee fields and the window's options.

#include <string>

#include "export/export_options.h"
#include "payslip/run_context.h"

namespace mbc {

// ScriviRigheTesta: empties ctx.ws.RigaCorrente and appends the header columns, each
// followed by ";". Reads the period record from archive 6's slot buffer and the
// employee fields from DIPX$; leaves the working set's header slots as they are.
void ScriviRigheTesta(RunContext& ctx, const ExportOptions& opts);
// As above with the text of column "DATA ELABORAZIONE" given.
void ScriviRigheTesta(RunContext& ctx, const ExportOptions& opts, const std::string& oggi);

// Today as DD/MM/YYYY: the UTC date of a fixed clock (SOURCE_DATE_EPOCH), else the
// local date.
std::string DataOdierna(const Clock& clock);

}  // namespace mbc
