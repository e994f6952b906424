/*
 * Checks, before a run is offered, that the archives folder holds the history database for the
 * period in txtmmaaced, returning a message when it does not.
 */
#include "export/history_check.h"

#include "databases/history_store.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/settings.h"

namespace mbc {

std::string missing_history_message(const Runtime& rt, const ExportOptions& opts) {
  // The period is read as month then year: "11/2026" passes year "2026" and month "11".
  const std::string name =
      HistoryStore::file_name(Right(opts.txtmmaaced, 4), Left(opts.txtmmaaced, 2));
  if (ESISTEFILE(rt, join_suite_path(rt.settings.PERCORSOARCHIVI, name))) return {};
  const std::string folder = rt.resolve(rt.settings.PERCORSOARCHIVI).string() + "/";
  return "Manca l'archivio storico dei cedolini " + name + " nella cartella degli archivi '" +
         utf8_to_cp1252(folder) + "': la creazione dei file non viene avviata.";
}

}  // namespace mbc
