#include "export/employee_row.h"

#include "export/body_rows.h"
#include "export/column_titles.h"
#include "foundation/archive_files.h"

namespace mbc {

namespace {
constexpr int kFilePeriodo = 6;
}  // namespace

void CREARIGADIPENDENTE(RunContext& ctx, ExportOptions& opts, const ScriviLinea& scrivi_linea,
                        const ScrittoreParte& scrivi_testa, const ScrittoreParte& scrivi_coda) {
  Runtime& rt = ctx.rt;
  rt.push("CREARIGADIPENDENTE");
  // The record is read again for every row; the file stays open between rows, which
  // spares a catalogue look-up and an open per employee.
  if (!rt.files.is_open(kFilePeriodo)) FAIOPEN(rt, kFilePeriodo);
  LEGGIREC(rt, kFilePeriodo, 1);
  if (opts.IntestazioneDaScrivere) {
    scrivi_linea(CREADESCRIZIONI(ctx, opts));
    opts.IntestazioneDaScrivere = false;
  }
  scrivi_testa(ctx, opts);
  ScriviRigheCorpo(ctx, opts);
  scrivi_coda(ctx, opts);
}

}  // namespace mbc
