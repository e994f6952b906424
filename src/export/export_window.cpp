/*
 * Handles the export window's events without widgets. Loading copies the processing and holder
 * archive records into `opts`, and the kind choice sets the summary title. "Crea File Cedolino"
 * pads and checks both periods, moves the processing date to the chosen month, and refuses a month
 * without history. It then builds an ExportRun, opens its attendance database, asks for
 * confirmation (except in a preview) and executes it. `run_` keeps the run until unload, and each
 * save first puts back the session state saved at the first run, so repeated runs start alike.
 */
#include "export/export_window.h"

#include <vector>

#include "export/export_run.h"
#include "export/history_check.h"
#include "foundation/archive_files.h"
#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/runtime.h"
#include "foundation/scope_exit.h"

namespace mbc {
namespace {

// Indexed by TipoStampa (0 to 3); only indices 1 to 3 make a summary title.
constexpr const char* kKindCaptions[] = {"Individuale", "Ditta", "Sottoditta", "Reparto"};

}  // namespace

// "2/2026" has six characters, a leading digit from 1 to 9, '/' second and four digits, so it
// becomes "02/2026"; "0/2026" or "2/26" stay as typed for period_valid to refuse.
std::string padded_period(const std::string& text) {
  if (text.size() == 6 && text[0] >= '1' && text[0] <= '9' && text[1] == '/' &&
      digits_only(text.substr(2, 4)))
    return "0" + text;
  return text;
}

ExportWindow::ExportWindow(RunContext& ctx) : ctx_(ctx) {}

ExportWindow::~ExportWindow() = default;

void ExportWindow::Form_Load() {
  Runtime& rt = ctx_.rt;
  run_procedure(rt, std::string(kName) + ": Form_Load", [&] {
    IMPOSTASELEZDEFAULT();
    FAIOPEN(rt, archive::kProcessing);
    LEGGIREC(rt, archive::kProcessing, 1);
    // Record 1 of each archive is kept in `opts`; the holder file is closed once copied, the
    // processing file stays open.
    opts.CopiaRecordPeriodo = rt.files.buffer(archive::kProcessing);
    FAIOPEN(rt, archive::kHolder);
    LEGGIREC(rt, archive::kHolder, 1);
    opts.RecordMessaggi = rt.files.buffer(archive::kHolder);
    CHIUDIFILE(rt, archive::kHolder);
  });
}

void ExportWindow::IMPOSTASELEZDEFAULT() {
  opts.CopiaRecordPeriodo = ctx_.rt.files.buffer(archive::kProcessing);
  opts.txtmmaaced = period_of(opts.CopiaRecordPeriodo);
  opts.txtmmaapres = opts.txtmmaaced;
}

void ExportWindow::optTipoStampa_Click(int index) {
  run_procedure(ctx_.rt, std::string(kName) + ": optTipoStampa_Click", [&] {
    // An index outside 0..3 leaves the earlier choice as it was.
    if (index < 0 || index > 3) return;
    opts.TipoStampaScelto = static_cast<TipoStampa>(index);
    if (index > 0) opts.txtriepilogo = "RIEPILOGO PER " + cp1252_upper(kKindCaptions[index]);
  });
}

std::string ExportWindow::CheckMMAGG_caption() const {
  return opts.CheckMMAGG ? "Cedolino MM Aggiuntiva SI" : "Cedolino MM Aggiuntiva NO";
}

std::string ExportWindow::LabPeri1() const {
  return period_of(opts.CopiaRecordPeriodo);
}

std::string ExportWindow::LabPeri2() const {
  // Mid counts from 1: the ninth character of the period record being "0" marks the additional
  // month.
  return Mid(opts.CopiaRecordPeriodo, 9, 1) == "0" ? "MM AGGIUNTIVA" : "MM NORMALE";
}

void ExportWindow::Form_Unload() {
  // Destroying the run closes the attendance database it held open.
  run_.reset();
  Uscita = true;
}

bool ExportWindow::period_valid(const std::string& text, const char* which) {
  const bool shape = text.size() == 7 && text[2] == '/' && digits_only(text.substr(0, 2)) &&
                     digits_only(text.substr(3, 4));
  // "13/2026" has the right shape but month 13, so it gets the message.
  const int month = shape ? static_cast<int>(Val(text.substr(0, 2))) : 0;
  if (shape && month >= 1 && month <= 12) return true;
  ctx_.rt.ui.message(std::string("Il periodo ") + which + " '" + text +
                         "' non \xE8 valido: scrivere MM/AAAA con il mese da 01 a 12.",
                     kStyleInformation, kCaption);
  return false;
}

bool ExportWindow::cmdSalvaCedo_Click() {
  return run_procedure(ctx_.rt, std::string(kName) + ": CMDSALVACEDO_CLICK",
                       [&] { return save_payslips(); });
}

void ExportWindow::start_from_session() {
  // A stop asked during an earlier run must not end this one.
  ctx_.rt.interruption.clear();
  // The first run saves the session; every later run copies it back over what earlier runs
  // changed.
  if (!session_) {
    session_ = std::make_unique<Session>(Session{ctx_.ws, ctx_.elenco, ctx_.rt.buffers});
    return;
  }
  ctx_.ws = session_->ws;
  ctx_.elenco = session_->elenco;
  ctx_.rt.buffers = session_->buffers;
}

bool ExportWindow::save_payslips() {
  Runtime& rt = ctx_.rt;
  start_from_session();
  report = ExportReport{};
  // Employees start-up left out of the list (their company's records, the extraction's
  // filter), a preview's listing included.
  for (const auto& x : ctx_.dropped)
    report.skipped.push_back({cp1252_to_utf8(x.entry.DescDipendente), cp1252_to_utf8(x.reason),
                              report_employee(x.entry)});
  opts.txtmmaaced = padded_period(opts.txtmmaaced);
  opts.txtmmaapres = padded_period(opts.txtmmaapres);
  if (!period_valid(opts.txtmmaaced, "del cedolino")) return false;
  // "04/2016" gives Val("2016" + "04") = 201604, the earliest period accepted.
  auto yyyymm = [](const std::string& p) { return Val(Mid(p, 4, 4) + Mid(p, 1, 2)); };
  if (yyyymm(opts.txtmmaaced) < 201604) {
    rt.ui.message(
        "Data cedolino inserita e' inferiore al periodo 04/2016\r\rContattare Montebruno Rudoziz",
        kStyleInformation, kCaption);
    return false;
  }
  if (!period_valid(opts.txtmmaapres, "delle presenze")) return false;
  if (yyyymm(opts.txtmmaapres) < 201604) {
    rt.ui.message(
        "Data presenze inserita e' inferiore al periodo 04/2016\r\rContattare Montebruno Rudoziz",
        kStyleInformation, kCaption);
    return false;
  }

  const std::string mm = Mid(opts.txtmmaaced, 1, 2);
  const std::string yyyy = Mid(opts.txtmmaaced, 4, 4);
  WorkingSet& ws = ctx_.ws;
  // Characters 3 to 8 of DataElab are MMYYYY after a two-digit day; choosing "04/2026" for another
  // month gives "30" + "04" + "2026".
  if (Mid(ws.DataElab, 3, 6) != mm + yyyy) {
    const int month = static_cast<int>(Val(mm));
    const int year = static_cast<int>(Val(yyyy));
    ws.DataElab = std::to_string(days_in_month(month, year)) + mm + yyyy;
  }

  // Before anything is prepared or asked: a run without the month's history is no run.
  if (const std::string missing = missing_history_message(rt, opts); !missing.empty()) {
    rt.ui.message(missing, kStyleCritical, "Verdemar");
    return false;
  }

  run_ = std::make_unique<ExportRun>(ctx_, opts, preview, output_opener);
  // The report already lists the employees start-up dropped; the run adds to it.
  run_->report = report;
  // Moved out, so only the first run can take the rows read ahead.
  run_->open_attendance(std::move(attendance_ahead));

  // The folder is named in the question, so it is known before asking.
  static constexpr const char* kIntro[] = {
      "Creazione file Cedolino individuale per il periodo '",
      "Creazione file Cedolino Riepilogo per ditta per il periodo '",
      "Creazione file Cedolino Riepilogo per sottoditta per il periodo '",
      "Creazione file Cedolino Riepilogo per reparto per il periodo '"};
  const std::string question = kIntro[kind_index(opts)] + cp1252_upper(opts.txtmmaaced) +
                               "' .\r\n\r\nIl cedolino sar\xE0 salvato in  '" +
                               utf8_to_cp1252(run_->shown_folder()) + "' .\r\n\r\nContinuare?";
  // A preview asks nothing; a "no" returns before anything is written.
  if (!preview && !rt.ui.ask(question, kStyleYesNo + kStyleInformation + 256, "Verdemar"))
    return false;

  {
    // The report names every file written, also when the run ends midway.
    OnUnwind keep_report([this] { report = run_->report; });
    const bool ran = run_->execute();
    // Reached also when execute returns false, so a failed run's report is kept too.
    report = std::move(run_->report);  // the run is over: ten thousand entries not copied
    if (!ran) return false;
  }
  // A run that wrote nothing goes back to the choices, as the user left them.
  Uscita = !report.files.empty();
  if (Uscita) IMPOSTASELEZDEFAULT();
  // A preview ends with no message; the return value says whether the run completed.
  if (report.completed && !preview && report.no_employee_rows) {
    rt.ui.message("Nessun dipendente ha una riga da esportare: nessun file \xE8 stato scritto.",
                  kStyleExclamation, "Cedolino XLS");
  } else if (report.completed && !preview) {
    rt.ui.message("Creazione Cedolino importabile in Excel terminato.", kStyleOk, "Cedolino XLS");
  }
  return report.completed;
}

}  // namespace mbc
