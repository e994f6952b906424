#include "export/column_titles.h"

#include "export/row_writer.h"
#include "payslip/header_loader.h"
#include "payslip/payslip_slots.h"

#include <array>
#include <cstddef>
#include <utility>

#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/repository.h"
#include "foundation/runtime.h"

namespace mbc {

namespace {

using namespace MBREPOSITORY;

// The company's nine additional pay elements.
constexpr std::size_t kElementiPaga = testa::kUltimoElementoDitta - testa::kPrimoElementoDitta + 1;

constexpr std::array<const char*, 13> kTitoliGiorno{
    "GG TIMBRATURA", "ORE PRESENZA", "COD.GIUS1",   "ORE GIUS1", "COD.GIUS2",
    "ORE GIUS2",     "COD.GIUS3",    "ORE GIUS3",   "COD.GIUS4", "ORE GIUS4",
    "COD.GIUS5",     "ORE GIUS5",    "TOT.ORE LAV."};

// The header writer may already have put the decimal comma into a slot; the test for
// "has a value" must not read 12,50 as 12 or 0,50 as 0.
double valore_slot(const std::string& slot) {
  std::string testo = slot;
  if (const auto virgola = testo.find(','); virgola != std::string::npos) testo[virgola] = '.';
  return Val(testo);
}

// Titles made from data (labels of the company record and of the tail) lose any
// separator or line end they hold, so the line keeps its 504 titles.
class RigaTitoli {
 public:
  void add(const std::string& titolo) { w_.text(titolo); }
  void add_empty(int quanti) { w_.empty(static_cast<std::size_t>(quanti)); }
  std::string take() { return std::move(riga_); }

 private:
  std::string riga_;
  RowWriter w_{riga_, false};
};

std::string crea_descrizioni(RunContext& ctx) {
  WorkingSet& ws = ctx.ws;
  auto& testa = ws.TestaCedolino;
  carica_etichette_elementi(ctx);
  const bool riepilogo = ws.ModoRiepilogo;
  const auto& etichette = ws.CodaEtichette;

  RigaTitoli t;
  for (const char* titolo : {"MATR.DIP.",
                             "RAGIONE SOCIALE",
                             "CODICE FISCALE",
                             "INDIRIZZO DITTA",
                             "COMUNE DITTA",
                             "POSIZIONE INAIL V.TARIF.",
                             "DITTA SOTTOD. COD.DIP.",
                             "COGNOME E NOME",
                             "CODICE FISCALE",
                             "INDIRIZZO RESIDENZA",
                             "COMUNE RESIDENZA",
                             "PROVINCIA",
                             "COD.COMUNE",
                             "QUALIFICA",
                             "COD.INDIVIDUALE INPS",
                             "DATA ASSUNZIONE",
                             "DATA CESSAZIONE",
                             "DATA DI NASCITA",
                             "COMUNE DI NASCITA",
                             "PERIODO",
                             "DATA ELABORAZIONE",
                             "DATA SCATTI/N.SC.MAT."}) {
    t.add(titolo);
  }
  if (riepilogo) {
    // A summary row has one field more after the kind text (the end of the head-count
    // text) and one column fewer at the start of the tail: the extra empty title here
    // and the missing allowance title below keep every column under its own title.
    t.add("TIPO RIEPILOGO");
    t.add_empty(3);
  } else {
    t.add("MATRICOLA INPS");
    t.add("PAGA GIORNALIERA");
    t.add("PAGA ORARIA");
  }
  for (const char* titolo : {"MINIMO TABELLARE", "CONTINGENZA", "SCATTI", "SUPERMINIMO ASSORB."}) {
    t.add(titolo);
  }
  for (std::size_t k = 0; k < kElementiPaga; ++k) {
    t.add(valore_slot(testa[testa::kPrimoElementoDitta + k]) != 0
              ? Trim(testa[testa::kPrimoTitoloElemento + k])
              : std::string());
  }
  t.add("TOTALE");
  t.add("NUMERO VOCI");

  for (const char* titolo :
       {"FERIE QUOTA MENSILE", "RID.OR. QUOTA MENSILE", "FERIE QUOTA MATURATA",
        "RID.OR. QUOTA MATURATA", "FERIE QUOTA GODUTA", "RID.OR. QUOTA GODUTA"}) {
    t.add(titolo);
  }
  if (!riepilogo) t.add("A.N.F." + Trim(ws.CodaValori[coda::kTestoAssegni]));
  t.add("ACCANTON. TFR");
  t.add_empty(1);
  t.add("IMPONIBILE TFR");
  t.add("IMP.INAIL");
  t.add(Trim(etichette[etichetta::kSocNoAr]));
  if (riepilogo) {
    t.add("SOC. DITTA");
    t.add("*******");
    t.add("*******");
  } else {
    t.add("PROGR.IMP.FISCALE");
    t.add("PROGR.DETRAZIONI");
    t.add("PROGR.IMPOSTA");
  }
  t.add("GG INPS");
  t.add("GG MINIM.");
  t.add("SETT.INPS");
  for (std::size_t e = etichetta::kImponibileContributi; e <= etichetta::kRitenutaGescal; e += 2) {
    t.add("IMPONIBILE " + Trim(etichette[e]));
    t.add("RIT. " + Trim(etichette[e + 1]));
  }
  t.add("IMPONIBILE " + Trim(etichette[etichetta::kSsn]));
  t.add("RIT. ");
  t.add("IMPONIBILE ");
  t.add("RIT. " + Trim(etichette[etichetta::kAap]));
  for (const char* titolo :
       {"IMPONIBILE FISCALE", "IMPOSTA LORDA", "DETRAZIONI", "CONG.CREDITO", "IMPOSTA NETTA",
        "IMPONIBILE FISCALE", "RIDUZIONI", "REDD.IMPONIBILE", "ALIQUOTA MEDIA", "IMPOSTA NETTA",
        "TOT.A.N.F.ARR.", "TOT.TRAT.LEGGE", "TOT.A.N.F.MESE", "TOT.RITENUTE", "TOT.COMPETENZE",
        "ARROT.MESE", "NETTO"}) {
    t.add(titolo);
  }
  // The installation holder's name, then the first three of the six deduction amounts
  // worked out at the year-end adjustment or at leaving.
  for (const char* titolo : {"STUDIO", "DETRAZIONE LAV.DIP.", "DETRAZIONE ULTERIORE",
                             "DETRAZIONE NO CON.", "DETR.CONIUGE", "DETR.FIGLI", "DETR.ASC."}) {
    t.add(titolo);
  }
  t.add_empty(6);
  for (int giorno = 1; giorno <= kGiorniGriglia; ++giorno) {
    for (const char* titolo : kTitoliGiorno) t.add(titolo);
  }
  t.add("DETTAGLIO ASS./PRES.");
  return t.take();
}

}  // namespace

std::string CREADESCRIZIONI(RunContext& ctx, const ExportOptions& /*opts*/) {
  return run_procedure(ctx.rt, "CREADESCRIZIONI", [&] { return crea_descrizioni(ctx); });
}

}  // namespace mbc
