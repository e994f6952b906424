#pragma once
// The payslip body: pay items and annotation lines.

#include "payslip/run_context.h"

namespace mbc {

// CaricaCorpoCedolino: builds the body lines of the current employee. The pay items
// and annotation lines are not read yet: the body stays empty.
bool CaricaCorpoCedolino(RunContext& ctx);

}  // namespace mbc
