#pragma once
// The payslip tail: totals, contribution bases and amounts, tax and severance figures,
// the family-allowance text and the net-pay breakdown, with the labels of the
// contribution and fund columns.

#include <string_view>

#include "payslip/run_context.h"

namespace mbc {

// CaricaCodaCedolino: fills CodaValori 1-65 and CodaEtichette 1-11 of ctx.ws from the
// record buffers DIPX$, DITX$, FISX$ and SETX$. Most slots add to what they hold, so
// the caller resets the working set before each payslip (individual output) or each
// summary group. `holder_record` is record 1 of archive 395 as read at window load
// (its first 30 characters are the installation holder's name); `processing_record`
// is record 1 of archive 6, of which only character 9 (the kind of processing) is
// read: the month and year compared with leaving dates are those of ws.DataElab.
// Always returns true.
bool CaricaCodaCedolino(RunContext& ctx, std::string_view holder_record,
                        std::string_view processing_record);
// As above, with the processing record as held in the record buffer of archive 6.
bool CaricaCodaCedolino(RunContext& ctx, std::string_view holder_record);

}  // namespace mbc
