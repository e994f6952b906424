#pragma once
// The user's choices in the export window, with the two records read when it loads:
// what the run and the writers read, never change. The windows bind their controls to
// it; the command line fills it from its flags.

#include <string>

#include "foundation/basic.h"

namespace mbc {

// The export window's name, as procedure names in the error report carry it.
inline constexpr const char* kExportWindowName = "frmCedoStpXLS";

enum class TipoStampa : int { kIndividuale = 0, kDitta = 1, kSottoditta = 2, kReparto = 3 };

// What each output file becomes: the text file, a workbook (.xlsx) in its place, or both.
enum class OutputFormat : int { kTxt = 0, kXlsx = 1, kBoth = 2 };

struct ExportOptions {
  TipoStampa TipoStampaScelto = TipoStampa::kIndividuale;
  std::string txtmmaaced;          // payslip period MM/YYYY
  std::string txtmmaapres;         // attendance period MM/YYYY
  bool CheckMMAGG = false;         // "Cedolino MM Aggiuntiva": the additional-month payslip
  bool Chkmensilizzato = false;    // "Usa la P di presenza al posto delle ore"
  bool ChkVirgola = true;          // "Usa come separatore decimale la virgola al posto del punto"
  std::string txtriepilogo;        // "RIEPILOGO PER " + the summary kind in capitals
  std::string CopiaRecordPeriodo;  // record 1 of archive 6 as read at window load
  std::string RecordMessaggi;      // record 1 of archive 395 as read at window load
  // txt, xlsx or both: the command line's --format, the windows' format choice
  OutputFormat output_format = OutputFormat::kTxt;
};

// 0 Individuale .. 3 Reparto: the kind as the window's option index and table row.
inline int kind_index(const ExportOptions& o) {
  return static_cast<int>(o.TipoStampaScelto);
}

// The period MM/YYYY of a processing record (archive 6).
inline std::string period_of(const std::string& record) {
  return Mid(record, 3, 2) + "/" + Mid(record, 5, 4);
}

}  // namespace mbc
