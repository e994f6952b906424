#pragma once
// One employee's row of the output file (and, when the file has just been opened, the
// column-title line before it).

#include <functional>
#include <string>

#include "export/export_options.h"
#include "payslip/run_context.h"

namespace mbc {

// Writes one whole line (without its line end) to the open output file.
using ScriviLinea = std::function<void(const std::string& linea)>;
// A writer of one part of the row: appends to ctx.ws.RigaCorrente. The tail part also
// prints the row.
using ScrittoreParte = std::function<void(RunContext& ctx, const ExportOptions& opts)>;

// CREARIGADIPENDENTE: reads the period record (archive 6, record 1) into its slot
// buffer; when opts.IntestazioneDaScrivere is set writes the title line through
// `scrivi_linea` and clears the flag; then runs the header writer, the body writer and
// the tail writer, in this order.
void CREARIGADIPENDENTE(RunContext& ctx, ExportOptions& opts, const ScriviLinea& scrivi_linea,
                        const ScrittoreParte& scrivi_testa, const ScrittoreParte& scrivi_coda);

}  // namespace mbc
