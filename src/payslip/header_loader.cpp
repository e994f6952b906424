/*
 * Fills the payslip header slots (ws.TestaCedolino) from the company record in DITX$ and the
 * employee record in DIPX$, both already read. CaricaTestaCedolino picks one of two paths by
 * ws.ModoRiepilogo. The summary path fills the company slots with the main address and adds the
 * employee to one of the counts of collaborators, employees or partners. The individual path fills
 * the chosen company address, the company slots, the INAIL position, the personal data, the pay
 * elements with their total, and the titles of the company's additional elements. The tables below
 * pair the repository's field descriptors by reference and are indexed by the employee's choice
 * fields.
 */
#include "payslip/header_loader.h"

#include <array>
#include <string>

#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/repository.h"
#include "foundation/values.h"
#include "payslip/payslip_slots.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;

// The holder whose archives stored birth years of the 2000s with the century "19".
constexpr const char* kStudioSecoloErrato = "12300000011";

struct Indirizzo {
  const FieldDescriptor& via;
  const FieldDescriptor& comune;
};
// The company's main address, then the four alternative ones, by the employee's P821.
const std::array<Indirizzo, 5> kIndirizzi{{
    {T004, T006},
    {T531, T532},
    {T533, T534},
    {T535, T536},
    {T537, T538},
}};

struct PosizioneInail {
  const FieldDescriptor& codice;
  const FieldDescriptor& tariffa;
};
// The company's nine INAIL positions, by the employee's P032 (1-9).
const std::array<PosizioneInail, 9> kPosizioniInail{{
    {T045, T306},
    {T046, T308},
    {T047, T310},
    {T048, T312},
    {T049, T314},
    {T050, T316},
    {T051, T318},
    {T079, T320},
    {T080, T322},
}};

// The pay elements, in slot order.
const std::array<const FieldDescriptor*, testa::kUltimoElementoPaga - testa::kPrimoElementoPaga + 1>
    kElementiPaga{&P058, &P198, &P061, &P060, &P062, &P063, &P064,
                  &P065, &P066, &P067, &P353, &P354, &P355};

struct ElementoDitta {
  const FieldDescriptor& codice;
  const FieldDescriptor& descrizione;
};
// The titles of the company's nine additional pay elements.
const std::array<ElementoDitta, testa::kUltimoTitoloElemento - testa::kPrimoTitoloElemento + 1>
    kElementiDitta{{
        {T038, TA47},
        {T039, TA48},
        {T040, TA49},
        {T041, TA50},
        {T042, TA51},
        {T043, TA52},
        {T255, TA53},
        {T256, TA54},
        {T257, TA55},
    }};

// Pads with blanks or cuts on the right to exactly `width` characters.
std::string fit(const std::string& text, long width) {
  // Example: fit("AB", 4) gives "AB  ", and fit("ABCDE", 4) gives "ABCD".
  return Left(text + Space(width), width);
}

std::string periodo(const std::string& data_elab) {
  // Characters 3-4 and 5-8 of DataElab, joined by a slash.
  return Mid(data_elab, 3, 2) + "/" + Mid(data_elab, 5, 4);
}

// Slots shared by both modes: company name, fiscal code, code triple and period.
void carica_ditta(RunContext& ctx) {
  Runtime& rt = ctx.rt;
  auto& testa = ctx.ws.TestaCedolino;
  testa[testa::kRagioneSociale] = RepoRF(rt, T002) + RepoRF(rt, T003);
  testa[testa::kCodiceFiscaleDitta] = RepoRF(rt, T012);
  // T001, P176 and P177, raw and joined by single blanks.
  testa[testa::kCodiciDitta] = RepoR(rt, T001) + " " + RepoR(rt, P176) + " " + RepoR(rt, P177);
  testa[testa::kPeriodo] = periodo(ctx.ws.DataElab);
}

void carica_individuale(RunContext& ctx) {
  Runtime& rt = ctx.rt;
  WorkingSet& ws = ctx.ws;
  auto& testa = ws.TestaCedolino;

  testa[testa::kMatricola] = RepoRF(rt, P102);
  const double scelta_indirizzo = RepoRN(rt, P821);
  // Index i matches a P821 of 0 to 4, and 0 picks the main address. Any other value writes neither
  // address slot.
  for (std::size_t i = 0; i < kIndirizzi.size(); ++i) {
    if (scelta_indirizzo != static_cast<double>(i)) continue;
    testa[testa::kIndirizzoDitta] = RepoRF(rt, kIndirizzi[i].via);
    // The alternative towns are 30 characters; the column has room for 20.
    const std::string comune = RepoRF(rt, kIndirizzi[i].comune);
    // Only the main town keeps its full length.
    testa[testa::kComuneDitta] = i == 0 ? comune : Left(comune, 20);
  }
  carica_ditta(ctx);

  const double posizione = RepoRN(rt, P032);
  // P032 = 3 picks T047 and T310. The code is padded or cut to 13 characters and the rate to 4, so
  // the slot holds 17. A P032 outside 1-9 writes nothing.
  for (std::size_t i = 0; i < kPosizioniInail.size(); ++i) {
    if (posizione != static_cast<double>(i + 1)) continue;
    testa[testa::kPosizioneInail] = fit(RepoRF(rt, kPosizioniInail[i].codice), 13) +
                                    fit(RepoR(rt, kPosizioniInail[i].tariffa), 4);
  }

  testa[testa::kCognomeNome] = Trim(RepoRF(rt, P002));
  ws.NomeDip2 = Trim(RepoRF(rt, P003));
  testa[testa::kCodiceFiscale] = RepoRF(rt, P004);
  testa[testa::kQualifica] = RepoR(rt, P124) + RepoR(rt, P018);
  testa[testa::kCodiceInps] = RepoRF(rt, P039);
  testa[testa::kDataAssunzione] = RepoRF(rt, P013);
  // The cessation date is shown only when P017 is non-zero, and a non-zero P866 then replaces it.
  if (RepoRN(rt, P017) != 0) {
    testa[testa::kDataCessazione] = RepoRF(rt, P017);
    if (RepoRN(rt, P866) != 0) testa[testa::kDataCessazione] = RepoRF(rt, P866);
  }
  std::string& nascita = testa[testa::kDataNascita];
  nascita = RepoRF(rt, P005);
  testa[testa::kComuneNascita] = RepoRF(rt, P006);
  // Only for that holder, and only when characters 5-8 read "1900": "15031900" becomes "15032000".
  if (rt.settings.CODFISCSTUDIO == kStudioSecoloErrato && Mid(nascita, 5, 4) == "1900") {
    nascita = Left(nascita, 4) + "2000" + Mid(nascita, 9);
  }
  if (RepoRN(rt, P027) != 0) {
    const std::string scatto = RepoRF(rt, P027);
    // A P027 of "052015" is shown as "05/2015".
    testa[testa::kDataScatti] = Mid(scatto, 1, 2) + "/" + Mid(scatto, 3, 4);
  }
  testa[testa::kMatricolaInps] = RepoRF(rt, T018);
  // The daily and hourly pay are left unwritten when F044 is 1.
  if (RepoRN(rt, F044) != 1) {
    testa[testa::kPagaGiornaliera] = RepoRF(rt, P251);
    testa[testa::kPagaOraria] = FORMATTADECIMALI(RepoRN(rt, P208), 5);
  }

  double totale = 0;
  for (std::size_t i = 0; i < kElementiPaga.size(); ++i) {
    std::string& slot = testa[testa::kPrimoElementoPaga + i];
    slot = FORMATTADECIMALI(RepoRN(rt, *kElementiPaga[i]), 5);
    // The total adds the slots' text read back, so it sums the five-decimal values the slots show,
    // not the raw fields.
    totale += Val(slot);
  }
  testa[testa::kTotaleElementi] = FORMATTADECIMALI(totale, 5);
  // The print layout has room for a ten-character amount with four decimals.
  for (std::size_t s = testa::kPrimoElementoPaga; s <= testa::kTotaleElementi; ++s) {
    std::string& slot = testa[s];
    // A slot of exactly ten characters ending in '0' is written again with four decimals to fit
    // the layout. Other slots keep their five decimals.
    if (slot.size() == 10 && slot.back() == '0') slot = FORMATTADECIMALI(Val(slot), 4);
  }

  carica_etichette_elementi(ctx);
}

void conta_riepilogo(RunContext& ctx) {
  Runtime& rt = ctx.rt;
  WorkingSet& ws = ctx.ws;
  const double collaboratore = RepoRN(rt, P447);
  const bool qualifica_9 = RepoRN(rt, P045) == 9;
  const double socio = RepoRN(rt, P160);
  // Each combination lands in at most one count. A collaborator with P160 = 1 and P045 not 9, or
  // any P160 other than 0 or 1, is counted nowhere.
  if (collaboratore == 1 && !qualifica_9 && socio == 0) {
    ws.NumCollaboratori += 1;
  } else if (collaboratore == 0 && !qualifica_9 && socio == 0) {
    ws.NumDipendenti += 1;
  } else if ((collaboratore == 0 && !qualifica_9 && socio == 1) ||
             (collaboratore == 0 && qualifica_9 && socio == 0) ||
             (collaboratore == 1 && qualifica_9 && (socio == 1 || socio == 0))) {
    ws.NumSoci += 1;
  }
}

void carica_riepilogo(RunContext& ctx) {
  Runtime& rt = ctx.rt;
  auto& testa = ctx.ws.TestaCedolino;
  carica_ditta(ctx);
  // The summary always shows the main address, with the town uncut.
  testa[testa::kIndirizzoDitta] = RepoRF(rt, T004);
  testa[testa::kComuneDitta] = RepoRF(rt, T006);
  conta_riepilogo(ctx);
}

}  // namespace

// Each of the nine titles is the code field followed by the description field, both formatted. The
// individual path calls this last, after the pay elements.
void carica_etichette_elementi(RunContext& ctx) {
  auto& testa = ctx.ws.TestaCedolino;
  for (std::size_t k = 0; k < kElementiDitta.size(); ++k) {
    testa[testa::kPrimoTitoloElemento + k] =
        RepoRF(ctx.rt, kElementiDitta[k].codice) + RepoRF(ctx.rt, kElementiDitta[k].descrizione);
  }
}

bool CaricaTestaCedolino(RunContext& ctx) {
  Hourglass hourglass(ctx.rt.ui);
  run_procedure(ctx.rt, "CaricaTestaCedolino", [&] {
    // A summary header carries no personal slots, so only the company part and the counts are
    // written there.
    if (ctx.ws.ModoRiepilogo) {
      carica_riepilogo(ctx);
    } else {
      carica_individuale(ctx);
    }
  });
  return true;
}

}  // namespace mbc
