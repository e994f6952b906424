#include "export/export_report.h"

#include "foundation/basic.h"
#include "foundation/cp1252.h"

namespace mbc {

ExportReport::Employee report_employee(const EntryEstrazione& e) {
  ExportReport::Employee who;
  who.code = Trim(Left(e.DescDipendente, 4));
  who.name = cp1252_to_utf8(Trim(Mid(e.DescDipendente, 5)));
  who.company = Right("000" + CStr(e.Ditta), 3);
  who.company_name = cp1252_to_utf8(Trim(Mid(e.DescDitta, 5)));
  who.group = cp1252_to_utf8(Trim(e.CodGruppo));
  return who;
}

}  // namespace mbc
