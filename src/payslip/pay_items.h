#pragma once
// The walk over an employee's payslip items (Q401 to Q500 of DIPX$), each with its
// formula, that the body and the annotation lines make.

#include <string>
#include <string_view>

#include "foundation/basic.h"
#include "foundation/repository.h"
#include "payslip/run_context.h"

namespace mbc {

enum class ItemListEnd {
  kAtZeroOr999,  // a code 0 ends the list like 999 (the body's own walk)
  kAt999,        // a code 0 is skipped (the scans of the annotation lines)
};

// Calls visit(item, formula) for each item in order, up to the hundredth or the end of
// the list; `item` is the item's 35 characters, `formula` the record of its code (which
// may not exist). The walk stops early when visit returns true.
template <typename Visit>
void scan_pay_items(RunContext& ctx, ItemListEnd end, Visit visit) {
  Runtime& rt = ctx.rt;
  std::string numeric;  // an item field described as numeric: RepoR's text
  for (int k = 1; k <= kVociCedolino; ++k) {
    // Read in place: the walk is repeated for every annotation that looks at the
    // formulas, some hundred items an employee.
    const FieldDescriptor& d = ctx.body.item(rt, k);
    std::string_view item;
    if (d.numeric()) {
      numeric = RepoR(rt, d);
      item = numeric;
    } else {
      item = RepoRText(rt, d);
    }
    const double code = Val(Mid(item, 2, 3));
    if (code == 999 || (code == 0 && end == ItemListEnd::kAtZeroOr999)) return;
    if (code == 0) continue;
    const Formula& formula = ctx.body.formulas.get(rt, static_cast<int>(round_half_even(code)));
    if (visit(item, formula)) return;
  }
}

}  // namespace mbc
