#pragma once
// The export window's state that the run and the writers read: the user's choices and
// the two records read when the window loads. The windows bind their controls to it;
// the command line fills it from its flags.

#include <string>

namespace mbc {

enum class TipoStampa : int { kIndividuale = 0, kDitta = 1, kSottoditta = 2, kReparto = 3 };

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
  bool IntestazioneDaScrivere = false;  // the column-title row is due
  bool Uscita = false;
};

}  // namespace mbc
