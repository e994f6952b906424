#pragma once
// The annotation lines of the payslip body: figures of the employee's record that are
// no pay items of their own (severance pay, tax surcharges, credits, tax relief, loan
// installments, bonuses ...), each a body line with a fixed label and its value in one
// amount column. They are created in a fixed order, one table row after the other;
// where a row's condition was not fixed by the payroll's own rules, the condition
// chosen is named in docs/annotation-lines.md.

#include "payslip/run_context.h"

namespace mbc {

// CaricaAnnotazioniCedolino: appends the annotation lines of the current employee
// (record buffers DIPX$, DITX$, FISX$; the flags the pay items set). `CheckMMAGG`:
// the additional-month payslip is being exported. Clears FormulaVoce50.
void CaricaAnnotazioniCedolino(RunContext& ctx, bool CheckMMAGG);

// TFRZERO50: the month's severance-fund contribution that the month's net severance
// accrual leaves out (0 for an employee who owes none).
double TFRZERO50(RunContext& ctx);

// CalcolaRetribTeorica: adds to ws.RetribTeorica the payslip items that count in the
// theoretical pay.
void CalcolaRetribTeorica(RunContext& ctx);

}  // namespace mbc
