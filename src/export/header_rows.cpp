#include "export/header_rows.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "export/row_writer.h"
#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/platform.h"
#include "foundation/repository.h"
#include "foundation/values.h"
#include "payslip/payslip_slots.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;

constexpr long kLarghezzaComuneNascita = 16;

// A header amount as its column shows it before the separator is chosen: the slot's
// value with exactly `decimali` decimals, no grouping. The whole value is written,
// however many digits it has.
std::string numero(const std::string& slot, int decimali) {
  static constexpr NumberMask kQuattro("#########0.###0");
  static constexpr NumberMask kCinque("#########0.####0");
  return FormatNumberText(slot, decimali == 4 ? kQuattro : kCinque);
}

// The summary's count text: the last non-zero count among employees, collaborators
// and partners, with its label and the count in four characters.
std::string testo_conteggi(const WorkingSet& ws) {
  std::string testo;
  auto conta = [&](double n, const char* etichetta) {
    if (n == 0) return;
    std::string cifre = TESTOINTERO(n);
    if (cifre.size() < 4) cifre.insert(0, 4 - cifre.size(), ' ');
    testo = std::string(etichetta) + cifre;
  };
  conta(ws.NumDipendenti, "N.DIP.         ");
  conta(ws.NumCollaboratori, "N.CO.CO.CO/PRO ");
  conta(ws.NumSoci, "N.SOCI         ");
  return testo;
}

void scrivi(RunContext& ctx, const ExportOptions& opts, const std::string& oggi) {
  Runtime& rt = ctx.rt;
  WorkingSet& ws = ctx.ws;
  const auto& testa = ws.TestaCedolino;
  const bool riepilogo = ws.ModoRiepilogo;
  ws.RigaCorrente.clear();
  RowWriter riga(ws.RigaCorrente, opts.ChkVirgola);

  const std::string& record_periodo = rt.files.buffer(archive::kProcessing);
  const std::string periodo_archivio = Mid(record_periodo, 3, 2) + "/" + Mid(record_periodo, 5, 4);
  const std::string periodo =
      opts.txtmmaaced != periodo_archivio ? opts.txtmmaaced : testa[testa::kPeriodo];

  long larghezza = ws.TabScorporo[8][6].Larghezza;
  if (larghezza <= 0) larghezza = kLarghezzaComuneNascita;
  const std::string comune_nascita =
      Left(testa[testa::kComuneNascita] + Space(larghezza), larghezza);

  for (std::size_t s = testa::kMatricola; s <= testa::kPosizioneInail; ++s) {
    riga.text(Trim(testa[s]));
  }
  const std::string& codici = testa[testa::kCodiciDitta];
  riga.text(Mid(codici, 1, 3) + " " + Mid(codici, 5, 3) + " " + Right(codici, 4));
  if (riepilogo) {
    riga.text(Space(60));
    riga.empty(5);
  } else {
    riga.text(Trim(testa[testa::kCognomeNome]) + " " + Trim(ws.NomeDip2));
    riga.text(Trim(testa[testa::kCodiceFiscale]));
    riga.text(Trim(RepoRF(rt, P010)));
    riga.text(Trim(RepoRF(rt, P009)));
    riga.text(Trim(RepoRF(rt, P011)));
    riga.text(Trim(RepoRF(rt, P446)));
  }
  for (std::size_t s = testa::kQualifica; s <= testa::kDataNascita; ++s) riga.text(Trim(testa[s]));
  riga.text(Trim(comune_nascita));
  riga.text(Trim(periodo));
  riga.text(oggi);

  if (!riepilogo && RepoRN(rt, P027) != 0) {
    riga.text(Trim(testa[testa::kDataScatti]) + " " + Right("00" + Trim(RepoRF(rt, P029)), 2));
  } else {
    riga.empty();
  }

  if (riepilogo) {
    // The count has a field of its own after the kind, present also when nothing was
    // counted, so that every row keeps the columns of the title line.
    riga.text(Trim(cp1252_upper(Trim(opts.txtriepilogo)) + " " + testo_conteggi(ws)));
    riga.empty(3);
  } else {
    riga.text(Trim(testa[testa::kMatricolaInps]));
    riga.number(numero(testa[testa::kPagaGiornaliera], 5));
    riga.number(numero(testa[testa::kPagaOraria], 5));
  }

  riga.number(numero(testa[testa::kMinimoTabellare], 4));
  // The first two of the company's elements have a column even when they are 0.
  constexpr std::size_t kUltimoSempreScritto = testa::kPrimoElementoDitta + 1;
  for (std::size_t s = testa::kContingenza; s <= kUltimoSempreScritto; ++s) {
    riga.number(numero(testa[s], 5));
  }
  for (std::size_t s = kUltimoSempreScritto + 1; s <= testa::kUltimoElementoDitta; ++s) {
    if (Val(testa[s]) != 0) {
      riga.number(numero(testa[s], 5));
    } else {
      riga.empty();
    }
  }
  riga.number(numero(testa[testa::kTotaleElementi], 5));
}

}  // namespace

void ScriviRigheTesta(RunContext& ctx, const ExportOptions& opts, const std::string& oggi) {
  run_procedure(ctx.rt, "ScriviRigheTesta", [&] { scrivi(ctx, opts, oggi); });
}

void ScriviRigheTesta(RunContext& ctx, const ExportOptions& opts) {
  ScriviRigheTesta(ctx, opts, DataOdierna(ctx.rt.env.clock));
}

std::string DataOdierna(const Clock& clock) {
  const std::time_t adesso = clock.now();
  const std::tm giorno = clock.utc() ? platform::utc_time(adesso) : platform::local_time(adesso);
  std::array<char, 40> testo{};  // room for any int the compiler can imagine
  std::snprintf(testo.data(), testo.size(), "%02d/%02d/%04d", giorno.tm_mday, giorno.tm_mon + 1,
                giorno.tm_year + 1900);
  return testo.data();
}

}  // namespace mbc
