#include "export/body_rows.h"

#include <cstddef>
#include <string>

#include "export/row_writer.h"
#include "foundation/basic.h"
#include "foundation/values.h"

namespace mbc {

namespace {

// Empty for 0; otherwise every digit of the amount (no width cuts its leading digits).
void importo(RowWriter& w, double valore, int decimali) {
  if (valore == 0) {
    w.empty();
  } else {
    w.number(Trim(FORMATTADECIMALI(valore, decimali)));
  }
}

void scrivi_gruppo(RowWriter& w, const RigaCorpo& riga, bool riepilogo) {
  std::string voce = riga.Voce;
  // Only the text written changes: the working set keeps "***", which the loaders of
  // the next employee look the line up by.
  if (riepilogo) {
    if (const auto stelle = voce.find("***"); stelle != std::string::npos) {
      voce.replace(stelle, 3, "ZZZ");
    }
  }
  std::string campo = Trim(voce);
  if (!riga.DataRif.empty()) {
    const std::string& d = riga.DataRif;
    campo += Mid(d, 1, 2) + "/" + Mid(d, 3, 2) + "/" + Mid(d, 5, 4);
  }
  w.text(campo);
  importo(w, riga.Importo, 2);
  importo(w, riga.Quantita, 2);
  importo(w, riga.Base, 5);
  importo(w, riga.Competenze, 2);
  importo(w, riga.Trattenute, 2);
}

}  // namespace

void ScriviRigheCorpo(RunContext& ctx, const ExportOptions& opts) {
  ctx.rt.push("ScriviRigheCorpo");
  WorkingSet& ws = ctx.ws;
  const long ultima = ws.body_upper_bound();
  RowWriter w(ws.RigaCorrente, opts.ChkVirgola);
  w.number(std::to_string(ultima));
  for (long i = 1; i <= ultima; ++i) {
    scrivi_gruppo(w, ws.CorpoCedolino[static_cast<std::size_t>(i)], ws.ModoRiepilogo);
  }
  if (ultima < kRigheCorpo)
    w.empty(static_cast<std::size_t>((kRigheCorpo - ultima) * kCampiRigaCorpo));
}

}  // namespace mbc
