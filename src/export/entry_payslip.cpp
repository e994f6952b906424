#include "export/entry_payslip.h"

#include "foundation/archive_files.h"
#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/repository.h"
#include "foundation/runtime.h"
#include "payslip/body_loader.h"
#include "payslip/header_loader.h"
#include "payslip/tail_loader.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;

// The company record into DITX$ and, with it, the company's sector record into SETX$:
// the tail reads both, and a sector left from another company would give this one
// its contribution figures and titles.
void read_company_records(Runtime& rt, double company) {
  LEGGIREC(rt, archive::kCompanies, record_number(company));
  rt.buffers[Buffer::DITX] = rt.files.buffer(archive::kCompanies);
  const double sector = RepoRN(rt, T067);
  if (sector > 0) {
    LEGGIREC(rt, archive::kSectors, record_number(sector));
  } else {
    rt.files.buffer(archive::kSectors).assign(rt.files.buffer(archive::kSectors).size(), ' ');
  }
  rt.buffers[Buffer::SETX] = rt.files.buffer(archive::kSectors);
}

}  // namespace

EntryPayslip::EntryPayslip(RunContext& ctx, const ExportOptions& opts, HistoryStore& history)
    : ctx_(ctx), opts_(opts), history_(history) {}

EntryPayslip::Outcome EntryPayslip::load(long i, RecordsReadAhead* ahead) {
  Runtime& rt = ctx_.rt;
  WorkingSet& ws = ctx_.ws;
  const EntryEstrazione& e = ctx_.elenco[i];
  Outcome out;
  const bool exists = LEGGIREC(rt, archive::kEmployees, record_number(e.Dipendente), ahead,
                               static_cast<std::size_t>(i - 1));
  rt.files.move_record(archive::kEmployees, rt.buffers[Buffer::DIPX]);
  const double p467 = RepoRN(rt, P467);
  ws.DivisoreDipendente = p467 != 0 ? p467 : 13.5;
  if (!exists) {
    rt.ui.warning("Dipendente inesistente.", kStyleCritical, "Verdemar");
    out.left_out_why = "dipendente inesistente";
    return out;
  }
  const long record = record_number(e.Dipendente);
  if (const auto [first, added] = employee_codes_.emplace(RepoR(rt, P001), record);
      !added && first->second != record) {
    rt.ui.warning("Il codice dipendente " + Trim(first->first) +
                      " \xE8 di due dipendenti (record " + std::to_string(first->second) + " e " +
                      std::to_string(record) +
                      " dell'archivio dei dipendenti): il secondo non viene esportato.",
                  kStyleExclamation, "Verdemar");
    out.left_out_why = "codice dipendente duplicato";
    return out;
  }
  read_company(e.Ditta);

  const std::string mm = Left(opts_.txtmmaaced, 2);
  const std::string yyyy = Right(opts_.txtmmaaced, 4);
  CodiceDipendente = RepoR(rt, P001);
  PeriodoStorico = yyyy + mm;
  FlagAggiuntiva = opts_.CheckMMAGG ? "1" : "0";
  history_.find(static_cast<std::size_t>(i - 1), CodiceDipendente, PeriodoStorico, FlagAggiuntiva,
                RecordStorico);
  const std::string& period_record = rt.files.buffer(archive::kProcessing);
  if (period_of(period_record) != opts_.txtmmaaced) {
    if (Mid(period_record, 5, 4) != yyyy) {
      RicercaAnniPrec = 0;
      RicercaAnniPrec = history_.CEDO_RICERCA_DIPE_ANNIPREC(
          CodiceDipendente, rt.buffers[Buffer::DIPX], PeriodoStorico, FlagAggiuntiva);
    }
    RecordStorico = history_.find(CodiceDipendente, PeriodoStorico, FlagAggiuntiva);
  }
  if (RecordStorico.empty()) {
    if (history_.found()) {
      // A stored record with no text (NULL): damaged, not missing.
      rt.ui.warning("Il cedolino memorizzato del dipendente " + e.DescDipendente + " in " +
                        history_.name() +
                        " \xE8 vuoto (CED_DIPE): il dipendente non viene esportato.",
                    kStyleExclamation, "Verdemar");
      out.left_out_why = "cedolino memorizzato danneggiato: CED_DIPE vuoto";
    } else {
      out.left_out_why = "nessun cedolino memorizzato per il periodo";
    }
    return out;
  }
  // Handed over, not copied (some 15 KB per employee): nothing reads it here again, and
  // the next employee's look-up fills it anew.
  rt.buffers[Buffer::DIPX].swap(RecordStorico);
  rt.ui.yield();
  out.loaded = true;
  out.loaders_ok = CaricaTestaCedolino(ctx_) && CaricaCorpoCedolino(ctx_, opts_.CheckMMAGG) &&
                   CaricaCodaCedolino(ctx_, opts_.RecordMessaggi);
  return out;
}

void EntryPayslip::read_company(double company) {
  Runtime& rt = ctx_.rt;
  // The employees of a company come one after the other and read the same two records:
  // the run keeps the bytes read for the first of them and puts them back in place.
  if (company_held_ && company == held_company_) {
    trace_record_read(rt, archive::kCompanies, record_number(company));
    if (held_sector_ > 0) trace_record_read(rt, archive::kSectors, record_number(held_sector_));
    rt.files.buffer(archive::kCompanies) = held_company_record_;
    rt.files.buffer(archive::kSectors) = held_sector_record_;
    rt.buffers[Buffer::DITX] = held_company_record_;
    rt.buffers[Buffer::SETX] = held_sector_record_;
    return;
  }
  read_company_records(rt, company);
  company_held_ = true;
  held_company_ = company;
  held_sector_ = RepoRN(rt, T067);
  held_company_record_ = rt.files.buffer(archive::kCompanies);
  held_sector_record_ = rt.files.buffer(archive::kSectors);
}

}  // namespace mbc
