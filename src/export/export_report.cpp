/*
 * Builds texts and fields for the run's report: the Windows-1252 warning about a stale companion
 * file, and a list entry's employee split into UTF-8 fields.
 */
#include "export/export_report.h"

#include "foundation/basic.h"
#include "foundation/cp1252.h"

namespace mbc {

std::string stale_companion_warning(const ExportReport::StaleCompanion& c) {
  return "Il file " + utf8_to_cp1252(c.name) +
         " resta da un'esecuzione precedente e non corrisponde a " + utf8_to_cp1252(c.written) +
         ", appena scritto: non viene cancellato.";
}

ExportReport::Employee report_employee(const EntryEstrazione& e) {
  ExportReport::Employee who;
  // The code is the first four characters of DescDipendente and the name starts at the fifth.
  // Company and department are padded to three digits, so company 7 gives "007".
  who.code = Trim(Left(e.DescDipendente, 4));
  who.name = cp1252_to_utf8(Trim(Mid(e.DescDipendente, 5)));
  who.company = Right("000" + CStr(e.Ditta), 3);
  who.company_name = cp1252_to_utf8(Trim(Mid(e.DescDitta, 5)));
  who.group = cp1252_to_utf8(Trim(e.CodGruppo));
  who.department = Right("000" + CStr(e.NumReparto), 3);
  return who;
}

}  // namespace mbc
