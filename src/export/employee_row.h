#pragma once
// One employee's row of the output file (and, when the file has just been opened, the
// column-title line before it).

#include <functional>
#include <string>

#include "databases/presence_database.h"
#include "export/body_rows.h"
#include "export/export_options.h"
#include "payslip/run_context.h"

namespace mbc {

// Writes one whole line (without its line end) to the open output file.
using ScriviLinea = std::function<void(const std::string& linea)>;
// The header part of the row: starts ctx.ws.RigaCorrente afresh.
using ScrittoreTesta = std::function<void(RunContext& ctx, const ExportOptions& opts)>;
// The tail part of the row: appends to ctx.ws.RigaCorrente; false when the employee gets
// no row.
using ScrittoreCoda = std::function<bool(RunContext& ctx, const ExportOptions& opts)>;

// CREARIGADIPENDENTE: reads the period record (archive 6, record 1) into its slot
// buffer; when IntestazioneDaScrivere is set (a file has just been opened) writes the
// title line and clears the flag; then builds the row with ScriviRigheTesta, ScriviRigheCorpo and
// ScriviRigheCoda, in this order, and writes it unless the tail writer refused the employee.
// `body_texts`, when given, keeps the body lines' texts from one row to the next.
void CREARIGADIPENDENTE(RunContext& ctx, const ExportOptions& opts, bool& IntestazioneDaScrivere,
                        PresenceDatabase& presenze, const ScriviLinea& scrivi_linea,
                        BodyLineTexts* body_texts = nullptr);

// The same with the header and tail writers given.
void CREARIGADIPENDENTE(RunContext& ctx, const ExportOptions& opts, bool& IntestazioneDaScrivere,
                        const ScriviLinea& scrivi_linea, const ScrittoreTesta& scrivi_testa,
                        const ScrittoreCoda& scrivi_coda, BodyLineTexts* body_texts = nullptr);

}  // namespace mbc
