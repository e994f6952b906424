#pragma once
// The month's payslip history database (VD<YYYYMM>.MDB, in Access or SQLite form), looked
// for before the user is asked to start a run: without it the run could write nothing,
// and the question would name a folder for nothing.

#include <string>

#include "export/export_options.h"
#include "foundation/runtime.h"

namespace mbc {

// The message naming the missing database with its folder (Windows-1252), or "" when
// the archives folder holds it.
std::string missing_history_message(const Runtime& rt, const ExportOptions& opts);

}  // namespace mbc
