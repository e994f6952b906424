#pragma once
// The attendance month the export window will propose, read ahead while the program
// builds its list of employees: loading a month of attendance is a tenth of a second
// that the run would otherwise wait for before its first row.

#include <memory>

#include "databases/database.h"
#include "payslip/run_context.h"

namespace mbc {

// Starts reading the "PRESENZE" rows of the processing month (ctx.ws.DataElab) from the
// archives' attendance database; null when there is nothing to read ahead (no database
// yet, a folder not configured). Nothing is reported from here: the run opens and reads
// the database itself whenever these rows are not exactly the ones it needs.
std::shared_ptr<db::RowsReadAhead> read_attendance_ahead(RunContext& ctx);

}  // namespace mbc
