#pragma once
// The last part of an employee's line: the tail totals, one group of 13 columns for
// every day of the attendance month (31 groups in every row, so that each column stays
// under its title), and the legend of the absence justifications met in the month.

#include "databases/presence_database.h"
#include "export/export_options.h"
#include "payslip/run_context.h"

namespace mbc {

// Appends the tail columns, the day groups and the legend to ctx.ws.RigaCorrente; the
// caller prints the row. Returns false, with RigaCorrente emptied, when the employee
// left before the attendance month: that employee gets no row at all.
// The tail values of the working set are only read, never rewritten.
bool ScriviRigheCoda(RunContext& ctx, const ExportOptions& opts, PresenceDatabase& presence);

}  // namespace mbc
