#pragma once
// The export window's logic, without widgets: its load, its choices and the run behind
// "Crea File Cedolino". The windows bind their controls to `opts`; the command line
// fills `opts` from its flags and calls the same handlers.

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "databases/history_store.h"
#include "databases/presence_database.h"
#include "export/export_options.h"
#include "export/output_file.h"
#include "payslip/run_context.h"

namespace mbc {

// What a run did, for the command line's report.
struct ExportReport {
  struct File {
    std::string name;  // UTF-8
    long rows = 0;     // employee rows, the title line not counted
    std::string path;  // the full path, UTF-8
  };
  // An employee of the list field by field (UTF-8, without padding blanks).
  struct Employee {
    std::string code;          // "0007"
    std::string name;          // "ROSSI MARIO"
    std::string company;       // "001"
    std::string company_name;  // "ALFA SRL"
    std::string group;         // the sub-company or department code
    long position = 0;         // its index in the list the run walked
  };
  struct Skipped {
    std::string employee;  // "0007 ROSSI MARIO", UTF-8
    std::string reason;
    Employee who = {};
  };
  struct Written {
    Employee who;
    std::string file;  // the file name its row goes to
  };
  // Every file written, also when the run was abandoned midway.
  std::vector<File> files;
  std::vector<Written> written;
  std::vector<Skipped> skipped;
  std::vector<std::string> notes;  // what the user should know about the files, UTF-8
  // Files that would have held no employee row: not written, so that a file of that
  // name from an earlier run stays.
  std::vector<std::string> not_written;
  // Temporary files that a run ended by force had left in DATACEDO, removed.
  std::vector<std::string> removed_temporaries;
  bool completed = false;
  // The run reached its end without writing a single employee row (no file written).
  bool no_employee_rows = false;
  // The run stopped after it had begun writing (a failed write given up, an error).
  bool abandoned = false;
  // Abandoned: files of the same kind and period left in DATACEDO by an earlier run;
  // with `files`, the folder now holds files of two runs.
  std::vector<std::string> earlier_files;
};

// The entry's employee as the report names it.
ExportReport::Employee report_employee(const EntryEstrazione& e);

class ExportWindow {
 public:
  static constexpr const char* kCaption = "Creazione file Cedolino XLS";
  static constexpr const char* kName = "frmCedoStpXLS";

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
  ExportReport report;
  // A run that writes nothing (the command line's "list"): no confirmation, no mark in
  // archive 138, no folder and no file, the attendance model never copied; the report
  // still says who would be written where, and who would be left out and why.
  bool preview = false;
  // How output files are opened; tests replace it to make writes fail.
  OutputFile::Opener output_opener;

 private:
  bool period_valid(const std::string& text, const char* which);
  void CREAFILECEDOXLS();
  void write_files(const std::string& yyyy, const std::string& mm);
  void mark_export_record();
  void sort_list();
  // The companies that have more than one group in a "Sottoditta" or "Reparto" run.
  void find_companies_with_groups();
  void open_output(double company, double group);
  void finish_output();
  void note_abandoned();
  void write_employee(long i);
  // "della ditta 001", "del reparto 001/010" ...: the row's group, for messages.
  std::string group_text(const EntryEstrazione& e) const;
  void skip(long i, std::string reason);
  void warn_if_no_attendance();

  RunContext& ctx_;
  PresenceDatabase presence_;
  bool presence_open_ = false;
  HistoryStore history_;
  std::unique_ptr<OutputFile> out_;
  std::string CartellaCedo;
  std::string NomeFileCedo;
  std::string NomeStorico;
  std::string CodiceDipendente;
  std::string PeriodoStorico;
  std::string FlagAggiuntiva;
  std::string RecordStorico;
  int RicercaAnniPrec = 0;
  bool body_overflow_told_ = false;  // the current file's long row was reported
  std::set<double> companies_with_groups_;
};

}  // namespace mbc
