#pragma once
// The export window's logic, without widgets: its load, its choices, the checks and
// questions of "Crea File Cedolino" and the run it starts (ExportRun). The windows bind
// their controls to `opts`; the command line fills `opts` from its flags and calls the
// same handlers.

#include <memory>
#include <string>

#include "databases/database.h"
#include "export/export_options.h"
#include "export/export_report.h"
#include "export/output_file.h"
#include "payslip/run_context.h"

namespace mbc {

class ExportRun;

// A period as typed, with a month of one digit made two ("2/2026" is "02/2026"), the
// only reading that text has; any other text as it stands, for the checks to judge.
std::string padded_period(const std::string& text);

class ExportWindow {
 public:
  static constexpr const char* kCaption = "Creazione file Cedolino XLS";
  static constexpr const char* kName = kExportWindowName;

  explicit ExportWindow(RunContext& ctx);
  ~ExportWindow();

  // Form_Load: the period record and the message record, the default choices.
  void Form_Load();
  // IMPOSTASELEZDEFAULT: both period boxes on the processing period.
  void IMPOSTASELEZDEFAULT();
  // optTipoStampa_Click: the output kind (0 Individuale .. 3 Reparto).
  void optTipoStampa_Click(int index);
  // Captions shown by the window.
  std::string CheckMMAGG_caption() const;
  std::string LabPeri1() const;  // the processing period MM/YYYY
  std::string LabPeri2() const;  // "MM NORMALE" or "MM AGGIUNTIVA"
  // Form_Unload: closes the attendance database.
  void Form_Unload();
  // cmdSalvaCedo_Click: checks, confirmation, the run, the closing message. True when
  // the run reached its completion message.
  bool cmdSalvaCedo_Click();

  ExportOptions opts;
  // The last run's report (also of a run that ended midway).
  ExportReport report;
  // Set once the window is done with: a run has written files, or the window was
  // closed. A run that wrote no file leaves it clear, for the user to change the choice.
  bool Uscita = false;
  // A run that writes nothing (the command line's "list"): no confirmation, no mark in
  // archive 138, no folder and no file, the attendance model never copied; the report
  // still says who would be written where, and who would be left out and why.
  bool preview = false;
  // How output files are opened; tests replace it to make writes fail.
  OutputFile::Opener output_opener;
  // The attendance month read ahead at start-up (read_attendance_ahead), for the first
  // run to take when it is the month it needs.
  std::shared_ptr<db::RowsReadAhead> attendance_ahead;

 private:
  // What a run changes of the session and a fresh program would not have changed yet:
  // the processing date, the list's order and its repeated employees dropped, the
  // record buffers.
  struct Session {
    WorkingSet ws;
    ElencoEstrazione elenco;
    RecordBuffers buffers;
  };

  bool period_valid(const std::string& text, const char* which);
  bool save_payslips();
  // Every run starts as the first one of a fresh program would, without an earlier
  // request to stop.
  void start_from_session();

  RunContext& ctx_;
  // The session as start-up left it, kept at the first run.
  std::unique_ptr<Session> session_;
  // The run of the last "Crea File Cedolino": its attendance database stays open until
  // the window unloads.
  std::unique_ptr<ExportRun> run_;
};

}  // namespace mbc
