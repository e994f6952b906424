#include "payslip/body_loader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/repository.h"
#include "foundation/values.h"
#include "payslip/annotation_lines.h"
#include "payslip/pay_items.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;

constexpr double kFormulaNonStampata = 99;
constexpr double kVoceData = 7;  // Z016: the item carries a date instead of amounts

double arrotonda(double value, int decimals) {
  return rounded_as_text(value, decimals);
}

bool stampata(const Formula& f, bool riepilogo) {
  if (!f.exists || f.Z049 == kFormulaNonStampata) return false;
  if (f.Z015 == 0) return true;
  if (f.Z015 == 1) return !riepilogo;
  if (f.Z015 == 2) return riepilogo;
  return false;
}

// The reference date of a date item: the quantity as the run-time writes it, eight
// digits with leading zeros; a quantity with decimals is written times 100.
std::string data_voce(double quantita) {
  std::string scritta = CStr(quantita);
  if (scritta.find_first_of(".,") != std::string::npos) scritta = CStr(quantita * 100);
  return Right("00000000" + scritta, 8);
}

void carica_voci(RunContext& ctx) {
  WorkingSet& ws = ctx.ws;
  const bool riepilogo = ws.ModoRiepilogo;
  scan_pay_items(ctx, ItemListEnd::kAtZeroOr999, [&](std::string_view voce, const Formula& f) {
    if (f.names_p203) ws.FormulaConP203 = true;
    if (f.names_p204) ws.FormulaConP204 = true;
    if (!f.exists) {
      ctx.body.formulas.count_item_without_formula();
      return false;
    }
    if (!stampata(f, riepilogo)) return false;
    if (f.Z050 == 1) ws.FormulaVoce50 = true;

    double quantita = arrotonda(Val(Mid(voce, 5, 13)) / 100, 2);
    double tariffa = arrotonda(Val(Mid(voce, 18, 13)) / 100000, 5);
    double importo = arrotonda(quantita * tariffa, 2);
    bool scarta = false;
    if (f.Z046 == 1) {
      quantita = tariffa = 0;
      scarta = importo == 0;
    } else if (f.Z046 == 2) {
      tariffa = importo = 0;
      scarta = quantita == 0;
    } else if (f.Z046 == 3) {
      quantita = importo = 0;
      scarta = tariffa == 0;
    } else {
      scarta = importo == 0;
    }
    if (scarta) return false;
    const bool data = f.Z016 == kVoceData;
    if (riepilogo && data) return false;

    RigaCorpo& riga = ws.CorpoCedolino[static_cast<std::size_t>(ws.find_or_append(f.key))];
    riga.Voce = f.key;
    if (data) {
      riga.DataRif = data_voce(quantita);
      return false;
    }
    if (f.Z011 == 2) {
      riga.Quantita += quantita;
      riga.Base += tariffa;
      riga.Importo += importo;
    } else if (f.Z012 == 0) {
      (f.Z011 != 0 ? riga.Trattenute : riga.Competenze) += importo;
    } else {
      riga.Quantita += quantita;
      riga.Base += tariffa;
      (f.Z011 == 1 ? riga.Trattenute : riga.Competenze) += importo;
    }
    if (riepilogo) riga.Base = 0;
    return false;
  });
}

// The first three characters of a Voce as one number that orders as the characters
// do (a missing character before any other); "***" counts as "ZZZ".
std::uint32_t chiave_ordine(std::string_view voce) {
  if (voce.size() >= 3 && voce[0] == '*' && voce[1] == '*' && voce[2] == '*') voce = "ZZZ";
  std::uint32_t chiave = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::uint32_t c = i < voce.size() ? static_cast<unsigned char>(voce[i]) + 1u : 0u;
    chiave = chiave << 9 | c;
  }
  return chiave;
}

}  // namespace

void ordina_righe_corpo(std::vector<RigaCorpo>& righe) {
  const std::size_t n = righe.size();
  if (n <= 2) return;
  // The exchange sort runs on each line's key with its place beside it (key in the
  // high half, compared alone): the lines themselves, two texts and six amounts each,
  // are moved once at the end instead of at every exchange.
  std::vector<std::uint64_t> voci(n);
  for (std::size_t i = 1; i < n; ++i)
    voci[i] = static_cast<std::uint64_t>(chiave_ordine(righe[i].Voce)) << 32 | i;
  const auto chiave = [&](std::size_t i) { return voci[i] >> 32; };
  // Lines 1 to primo_fuori_posto - 1 are in order already (a summary's lines after its
  // first employee, as a rule). The exchange sort finds nothing smaller than line i
  // among them, and exchanges only with lines from there on, so the passes over them
  // can start further on and give the same exchanges.
  std::size_t primo_fuori_posto = 2;
  while (primo_fuori_posto < n && chiave(primo_fuori_posto - 1) <= chiave(primo_fuori_posto))
    ++primo_fuori_posto;
  if (primo_fuori_posto < n) {
    for (std::size_t i = 1; i < n; ++i) {
      for (std::size_t j = std::max(i + 1, primo_fuori_posto); j < n; ++j) {
        if (chiave(i) > chiave(j)) std::swap(voci[i], voci[j]);
      }
    }
    // Line i takes the line that was at place voci[i]: each cycle of places moved round
    // once.
    for (std::size_t i = 1; i < n; ++i) {
      std::size_t da = voci[i] & 0xFFFFFFFFu;
      if (da == i) continue;
      RigaCorpo prima = std::move(righe[i]);
      std::size_t a = i;
      while (da != i) {
        righe[a] = std::move(righe[da]);
        voci[a] = a;
        a = da;
        da = voci[a] & 0xFFFFFFFFu;
      }
      righe[a] = std::move(prima);
      voci[a] = a;
    }
  }
  // Lines that began with "ZZZ" read "***" afterwards, whatever they began with before.
  for (std::size_t i = 1; i < n; ++i) {
    std::string& voce = righe[i].Voce;
    if (voce.size() >= 3 && voce[0] == 'Z' && voce[1] == 'Z' && voce[2] == 'Z')
      voce.replace(0, 3, "***");
  }
}

bool CaricaCorpoCedolino(RunContext& ctx, bool CheckMMAGG) {
  Runtime& rt = ctx.rt;
  Hourglass hourglass(rt.ui);
  return run_procedure(rt, "CaricaCorpoCedolino", [&] {
    if (!ctx.body.formulas.open(rt)) {
      rt.ui.message(ctx.body.formulas.unavailable_message(), kStyleCritical, "Verdemar");
      return false;
    }
    WorkingSet& ws = ctx.ws;
    ws.NumRigaCorpo = 0;
    ws.FormulaVoce50 = false;
    ws.FlagConguaglio = false;
    ws.FormulaConP203 = false;
    ws.FormulaConP204 = false;
    const bool cessato = RepoRN(rt, P017) != 0;
    ws.FlagConguaglio = (Mid(ws.DataElab, 3, 2) == "12" && !ws.ElabFlagS && !cessato) ||
                        (cessato && RepoRN(rt, P054) == 1);
    carica_voci(ctx);
    CaricaAnnotazioniCedolino(ctx, CheckMMAGG);
    ordina_righe_corpo(ws.CorpoCedolino);
    return true;
  });
}

}  // namespace mbc
