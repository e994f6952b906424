#pragma once
// The payslip header: company and employee data and the pay elements of the employee
// whose records are in the record buffers, or, for a summary, the head counts.

#include "payslip/run_context.h"

namespace mbc {

// CaricaTestaCedolino: fills the header slots of ctx.ws (and NomeDip2) from DIPX$,
// DITX$ and FISX$; in summary mode fills the company slots and counts the employee as
// an employee, a collaborator or a partner. True when the header was loaded.
bool CaricaTestaCedolino(RunContext& ctx);

// Header slots 36 to 44: the company's nine additional pay elements, each its code
// followed by its description, from DITX$.
void carica_etichette_elementi(RunContext& ctx);

}  // namespace mbc
