#include "payslip/extraction.h"

#include <algorithm>

#include "foundation/archive_files.h"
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

void set_divisor(RunContext& ctx) {
  const double p467 = RepoRN(ctx.rt, P467);
  ctx.ws.DivisoreDipendente = p467 != 0 ? p467 : 13.5;
}

// An employee the check after the list leaves out, by the record read: P045 is 9 and
// P415 is not 1.
bool left_out_by_record(Runtime& rt) {
  return RepoRN(rt, P045) == 9 && RepoRN(rt, P415) != 1;
}

// A partner the payroll does not process, left out of the list and kept, with the
// reason, for the reports.
void leave_out(RunContext& ctx, EntryEstrazione& e) {
  ctx.dropped.push_back({e, "socio non elaborato dalle paghe (P045 = 9, P415 diverso da 1)"});
  e.Ditta = 0;
}

// Reads the company record into DITX$; false when it is not there whole.
bool read_company(RunContext& ctx, double company) {
  const bool whole = LEGGIREC(ctx.rt, archive::kCompanies, record_number(company));
  ctx.rt.buffers[Buffer::DITX] = ctx.rt.files.buffer(archive::kCompanies);
  return whole;
}

// Reads the employee record into DIPX$; true when it exists.
bool read_employee(RunContext& ctx, double employee) {
  const bool exists = LEGGIREC(ctx.rt, archive::kEmployees, record_number(employee));
  ctx.rt.files.move_record(archive::kEmployees, ctx.rt.buffers[Buffer::DIPX]);
  return exists;
}

}  // namespace

bool LibLeggiEstrazione(RunContext& ctx, bool& /*from_extraction*/) {
  Runtime& rt = ctx.rt;
  rt.push("LibLeggiEstrazione");
  Hourglass hourglass(rt.ui);
  ctx.elenco.reset();
  ctx.dropped.clear();
  FAIOPEN(rt, archive::kCompanies);
  FAIOPEN(rt, archive::kExtraction);
  FAIOPEN(rt, archive::kEmployees);
  // Sized once: ten thousand entries copied at every doubling cost more than reading them.
  ctx.elenco.entries.reserve(static_cast<std::size_t>(records_in_file(rt, archive::kExtraction)) +
                             1);
  double previous_company = 0;
  bool company_missing = false;
  for (double counter = 1;; ++counter) {
    if (!LEGGIREC(rt, archive::kExtraction, record_number(counter))) break;
    const std::string record = rt.files.buffer(archive::kExtraction);
    if (record == "9999999999") break;
    const double company = Val(Mid(record, 1, 3));
    const double employee = Val(Mid(record, 7, 4));
    // A record without a company number names no company record to read.
    if (!(company > 0)) continue;
    if (company != previous_company) {
      previous_company = company;
      read_company(ctx, company);
      company_missing = RepoRN(rt, T261) == 99;
      if (company_missing) {
        rt.ui.message("La ditta '" + Str(company) + "' non esiste.", kStyleInformation, "Verdemar");
      }
    }
    // Every record of a missing company is left out, not only its first: its employees
    // cannot be exported without their company.
    if (!(employee > 0) || company_missing) continue;
    const bool exists = read_employee(ctx, employee);
    set_divisor(ctx);
    if (!exists && RepoRN(rt, P359) != 0) continue;
    EntryEstrazione e;
    e.Ditta = company;
    e.DescDitta = Format(RepoRN(rt, T001), "000") + " " + Trim(RepoR(rt, T002));
    e.CodGruppo = Mid(record, 4, 3);
    e.Dipendente = employee;
    e.DescDipendente = Mid(Format(Val(RepoR(rt, P001)), "0000000000"), 7, 4) + " " +
                       Trim(RepoR(rt, P002)) + " " + Trim(RepoR(rt, P003));
    e.NumReparto = RepoRN(rt, P173);
    e.employee_key = RepoR(rt, P001);
    e.record_read = exists;
    e.left_out_by_record = left_out_by_record(rt);
    ctx.elenco.entries.push_back(std::move(e));
  }
  CHIUDIFILE(rt, 0);
  return true;
}

bool SpuntaEstrazione(RunContext& ctx) {
  Runtime& rt = ctx.rt;
  Hourglass hourglass(rt.ui);
  rt.push("SpuntaEstrazione");
  double previous_company = 0;
  bool skip = false;
  std::string why;  // the reason of the company's employees left out
  for (long i = 1; i <= ctx.elenco.upper_bound(); ++i) {
    EntryEstrazione& e = ctx.elenco[i];
    if (e.Ditta != previous_company) {
      previous_company = e.Ditta;
      skip = false;
      if (!read_company(ctx, e.Ditta)) {
        // A record cut short reads as blanks: its employees would go without a word.
        rt.ui.warning("Il record della ditta '" + TESTOINTERO(e.Ditta) +
                          "' \xE8 incompleto nell'archivio delle ditte: i suoi dipendenti non "
                          "vengono elaborati.",
                      kStyleExclamation, "Verdemar");
        skip = true;
        why = "record della ditta incompleto";
      } else if (const double sector = RepoRN(rt, T067); sector == 0) {
        skip = true;
        why = "la ditta non ha il codice del settore";
      } else {
        const bool missing = !LEGGIREC(rt, archive::kSectors, record_number(sector));
        rt.buffers[Buffer::SETX] = rt.files.buffer(archive::kSectors);
        if (missing || Left(rt.buffers[Buffer::SETX], 2) == "99") {
          rt.ui.message(
              "Il record settori della ditta '" + TESTOINTERO(e.Ditta) + "' non esiste.\r\n",
              kStyleInformation, "Verdemar");
          skip = true;
          why = "manca il record settori della ditta";
        }
      }
    }
    if (skip) {
      ctx.dropped.push_back({e, why});
      e.Ditta = 0;
      continue;
    }
    if (e.record_read) {
      // Read whole by the list a moment ago: the same bytes. The employee buffers are
      // left as they are (the run reads each record again before it uses it); the trace
      // lists the read as before.
      trace_record_read(rt, archive::kEmployees, record_number(e.Dipendente));
      if (e.left_out_by_record) leave_out(ctx, e);
      continue;
    }
    read_employee(ctx, e.Dipendente);
    set_divisor(ctx);
    if (left_out_by_record(rt)) leave_out(ctx, e);
  }
  // The entries left out go; the others keep their order, in place.
  auto& entries = ctx.elenco.entries;
  entries.erase(std::remove_if(entries.begin() + 1, entries.end(),
                               [](const EntryEstrazione& e) { return e.Ditta == 0; }),
                entries.end());
  entries[0] = EntryEstrazione{};
  return true;
}

bool CaricaScorporo(RunContext& ctx) {
  Runtime& rt = ctx.rt;
  rt.push("CaricaScorporo");
  // The fixed print layout: the header writer reads only this cell.
  ElemScorporo& cell = ctx.ws.TabScorporo[8][6];
  cell.Colonna = 55;
  cell.Larghezza = 16;
  cell.AllineaDestra = 0;
  cell.ColonnaTesto = 55;
  for (int file : archive::kLayoutFiles) {
    FAIOPENIO(rt, file, TextMode::kInput);
    std::string line;
    while (LINEINPUT(rt, file, line)) {
      if (cp1252_upper(line).find("VOID") != std::string::npos) continue;
      if (Val(Right(line, 4)) == 0) continue;
      const long row = static_cast<long>(Val(Mid(line, 74, 2)));
      const long slot = static_cast<long>(Val(Mid(line, 76, 2))) + 1;
      if (row < 0 || row >= 70 || slot < 0 || slot > 12)
        raise_error(kErrSubscript, "archivio " + std::to_string(file) + ": " + line);
      // The values such a line carries serve the suite's printed payslip, not this
      // export: only its place in the layout is checked.
    }
    CHIUDIFILE(rt, file);
  }
  return true;
}

}  // namespace mbc
