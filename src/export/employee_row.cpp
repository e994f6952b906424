/*
 * Builds and writes one employee's row of the output file. The first overload reads the processing
 * record, writes the title line once per file, then runs the header, body and tail writers in that
 * order. The second overload binds ScriviRigheTesta, and a tail writer that uses the presence
 * database, and hands over to the first.
 */
#include "export/employee_row.h"

#include "export/body_rows.h"
#include "export/column_titles.h"
#include "export/header_rows.h"
#include "export/tail_rows.h"
#include "foundation/archive_files.h"
#include "foundation/archive_numbers.h"
#include "foundation/errors.h"
#include "foundation/runtime.h"

namespace mbc {

void CREARIGADIPENDENTE(RunContext& ctx, const ExportOptions& opts, bool& IntestazioneDaScrivere,
                        const ScriviLinea& scrivi_linea, const ScrittoreTesta& scrivi_testa,
                        const ScrittoreCoda& scrivi_coda, BodyLineTexts* body_texts) {
  Runtime& rt = ctx.rt;
  // The record is read afresh for every row, but the file stays open between rows:
  // opening it costs a catalogue look-up, several times the rest of the row's work.
  run_procedure(rt, "CREARIGADIPENDENTE", [&] {
    if (!rt.files.is_open(archive::kProcessing)) FAIOPEN(rt, archive::kProcessing);
    LEGGIREC(rt, archive::kProcessing, 1);
  });
  // The flag belongs to the caller, so clearing it here keeps later rows of the same file from
  // repeating the title line until the caller sets it again.
  if (IntestazioneDaScrivere) {
    scrivi_linea(CREADESCRIZIONI(ctx, opts));
    IntestazioneDaScrivere = false;
  }
  // The header writer starts ctx.ws.RigaCorrente afresh and the tail appends to it, so the header
  // must run first.
  scrivi_testa(ctx, opts);
  ScriviRigheCorpo(ctx, opts, body_texts);
  // When the tail writer returns false, the row is not written, but a title line already written
  // above stays.
  if (scrivi_coda(ctx, opts)) scrivi_linea(ctx.ws.RigaCorrente);
}

void CREARIGADIPENDENTE(RunContext& ctx, const ExportOptions& opts, bool& IntestazioneDaScrivere,
                        PresenceDatabase& presenze, const ScriviLinea& scrivi_linea,
                        BodyLineTexts* body_texts) {
  CREARIGADIPENDENTE(
      ctx, opts, IntestazioneDaScrivere, scrivi_linea,
      [](RunContext& c, const ExportOptions& o) { ScriviRigheTesta(c, o); },
      [&presenze](RunContext& c, const ExportOptions& o) {
        return ScriviRigheCoda(c, o, presenze);
      },
      body_texts);
}

}  // namespace mbc
