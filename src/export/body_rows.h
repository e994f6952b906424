#pragma once
// The body part of an employee row: the count of body lines, then six fields for every
// line (pay items, deductions, annotation lines), padded with empty groups so that the
// tail part starts at the same column in every row.

#include <string>

#include "export/export_options.h"
#include "payslip/run_context.h"

namespace mbc {

inline constexpr long kRigheCorpo = 300;
inline constexpr int kCampiRigaCorpo = 6;

// ScriviRigheCorpo: appends the count, the groups of the body lines and the empty groups
// up to 300 to ctx.ws.RigaCorrente. A payslip with more than 300 lines writes all of
// them. The working set is left as it is.
void ScriviRigheCorpo(RunContext& ctx, const ExportOptions& opts);

}  // namespace mbc
