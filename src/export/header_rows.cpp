#include "export/header_rows.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/repository.h"
#include "foundation/values.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;

constexpr long kLarghezzaComuneNascita = 16;

void colonna(std::string& riga, std::string_view testo) {
  riga.append(testo);
  riga.push_back(';');
}

// A header amount as its column shows it: the slot's value with exactly `decimali`
// decimals, the chosen separator, no grouping. The whole value is written, however
// many digits it has.
std::string numero(const std::string& slot, int decimali, bool virgola) {
  std::string testo = Format(Val(slot), decimali == 4 ? "#########0.###0" : "#########0.####0");
  if (virgola) {
    if (const auto punto = testo.find('.'); punto != std::string::npos) testo[punto] = ',';
  }
  return testo;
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
  std::string& riga = ws.RigaCorrente;
  riga.clear();

  const std::string& record_periodo = rt.files.buffer(archive::kProcessing);
  const std::string periodo_archivio = Mid(record_periodo, 3, 2) + "/" + Mid(record_periodo, 5, 4);
  const std::string periodo = opts.txtmmaaced != periodo_archivio ? opts.txtmmaaced : testa[16];

  long larghezza = ws.TabScorporo[8][6].Larghezza;
  if (larghezza <= 0) larghezza = kLarghezzaComuneNascita;
  const std::string comune_nascita = Left(testa[15] + Space(larghezza), larghezza);

  for (std::size_t s = 1; s <= 6; ++s) colonna(riga, Trim(testa[s]));
  colonna(riga, Mid(testa[7], 1, 3) + " " + Mid(testa[7], 5, 3) + " " + Right(testa[7], 4));
  if (riepilogo) {
    colonna(riga, Space(60));
    for (int c = 9; c <= 13; ++c) colonna(riga, "");
  } else {
    colonna(riga, Trim(testa[8]) + " " + Trim(ws.NomeDip2));
    colonna(riga, Trim(testa[9]));
    colonna(riga, Trim(RepoRF(rt, P010)));
    colonna(riga, Trim(RepoRF(rt, P009)));
    colonna(riga, Trim(RepoRF(rt, P011)));
    colonna(riga, Trim(RepoRF(rt, P446)));
  }
  for (std::size_t s = 10; s <= 14; ++s) colonna(riga, Trim(testa[s]));
  colonna(riga, Trim(comune_nascita));
  colonna(riga, Trim(periodo));
  colonna(riga, oggi);

  if (!riepilogo && RepoRN(rt, P027) != 0) {
    colonna(riga, Trim(testa[18]) + " " + Right("00" + Trim(RepoRF(rt, P029)), 2));
  } else {
    colonna(riga, "");
  }

  const bool virgola = opts.ChkVirgola;
  if (riepilogo) {
    // The count has a field of its own after the kind, present also when nothing was
    // counted, so that every row keeps the columns of the title line.
    const std::string tipo = Trim(cp1252_upper(Trim(opts.txtriepilogo)) + " " + testo_conteggi(ws));
    colonna(riga, tipo);
    colonna(riga, "");
    colonna(riga, "");
    colonna(riga, "");
  } else {
    colonna(riga, Trim(testa[19]));
    colonna(riga, numero(testa[20], 5, virgola));
    colonna(riga, numero(testa[21], 5, virgola));
  }

  colonna(riga, numero(testa[22], 4, virgola));
  for (std::size_t s = 23; s <= 27; ++s) colonna(riga, numero(testa[s], 5, virgola));
  for (std::size_t s = 28; s <= 34; ++s) {
    colonna(riga, Val(testa[s]) != 0 ? numero(testa[s], 5, virgola) : std::string());
  }
  colonna(riga, numero(testa[35], 5, virgola));
}

}  // namespace

void ScriviRigheTesta(RunContext& ctx, const ExportOptions& opts, const std::string& oggi) {
  Runtime& rt = ctx.rt;
  rt.push("ScriviRigheTesta");
  try {
    scrivi(ctx, opts, oggi);
  } catch (const RunTimeError& e) {
    GESTIONEERRORE(rt, e.number(), e.description());
  }
}

void ScriviRigheTesta(RunContext& ctx, const ExportOptions& opts) {
  ScriviRigheTesta(ctx, opts, DataOdierna());
}

std::string DataOdierna() {
  std::time_t adesso = std::time(nullptr);
  bool utc = false;
  if (const char* epoca = std::getenv("SOURCE_DATE_EPOCH"); epoca != nullptr && *epoca != '\0') {
    char* fine = nullptr;
    errno = 0;
    const long long secondi = std::strtoll(epoca, &fine, 10);
    if (errno == 0 && fine != nullptr && *fine == '\0' && secondi >= 0) {
      adesso = static_cast<std::time_t>(secondi);
      utc = true;
    }
  }
  std::tm giorno{};
  if (utc) {
    gmtime_r(&adesso, &giorno);
  } else {
    localtime_r(&adesso, &giorno);
  }
  std::array<char, 40> testo{};  // room for any int the compiler can imagine
  std::snprintf(testo.data(), testo.size(), "%02d/%02d/%04d", giorno.tm_mday, giorno.tm_mon + 1,
                giorno.tm_year + 1900);
  return testo.data();
}

}  // namespace mbc
