#include "export/body_rows.h"

#include <cstddef>
#include <string>

#include "foundation/basic.h"
#include "foundation/values.h"

namespace mbc {

namespace {

// Empty for 0; otherwise every digit of the amount (no width cuts its leading digits).
void aggiungi_importo(std::string& riga, double valore, int decimali, bool virgola) {
  if (valore != 0) {
    std::string testo = FORMATTADECIMALI(valore, decimali);
    if (virgola) {
      if (const auto punto = testo.find('.'); punto != std::string::npos) testo[punto] = ',';
    }
    riga += Trim(testo);
  }
  riga += ';';
}

}  // namespace

std::string gruppo_riga_corpo(const RigaCorpo& riga, bool riepilogo, bool virgola) {
  std::string voce = riga.Voce;
  // Only the text written changes: the working set keeps "***", which the loaders of
  // the next employee look the line up by.
  if (riepilogo) {
    if (const auto stelle = voce.find("***"); stelle != std::string::npos) {
      voce.replace(stelle, 3, "ZZZ");
    }
  }
  // A separator or a line end inside the key would push every later column of the row
  // out of place.
  for (char& c : voce) {
    if (c == ';' || c == '\r' || c == '\n') c = ' ';
  }
  std::string gruppo = Trim(voce);
  if (!riga.DataRif.empty()) {
    const std::string& d = riga.DataRif;
    gruppo += Mid(d, 1, 2) + "/" + Mid(d, 3, 2) + "/" + Mid(d, 5, 4);
  }
  gruppo += ';';
  aggiungi_importo(gruppo, riga.Importo, 2, virgola);
  aggiungi_importo(gruppo, riga.Quantita, 2, virgola);
  aggiungi_importo(gruppo, riga.Base, 5, virgola);
  aggiungi_importo(gruppo, riga.Competenze, 2, virgola);
  aggiungi_importo(gruppo, riga.Trattenute, 2, virgola);
  return gruppo;
}

void ScriviRigheCorpo(RunContext& ctx, const ExportOptions& opts) {
  ctx.rt.push("ScriviRigheCorpo");
  WorkingSet& ws = ctx.ws;
  const long ultima = ws.body_upper_bound();
  std::string& riga = ws.RigaCorrente;
  riga += std::to_string(ultima);
  riga += ';';
  for (long i = 1; i <= ultima; ++i) {
    riga += gruppo_riga_corpo(ws.CorpoCedolino[static_cast<std::size_t>(i)], ws.ModoRiepilogo,
                              opts.ChkVirgola);
  }
  if (ultima < kRigheCorpo) {
    riga.append(static_cast<std::size_t>((kRigheCorpo - ultima) * kCampiRigaCorpo), ';');
  }
}

}  // namespace mbc
