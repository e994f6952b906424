#pragma once
// One export run: the history and attendance databases, the output files in DATACEDO,
// the run's values and its report. The export window (and through it the command
// line) starts it with the user's choices; progress and messages go through the
// run context's interaction.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "databases/history_store.h"
#include "databases/presence_database.h"
#include "export/body_rows.h"
#include "export/entry_payslip.h"
#include "export/export_options.h"
#include "export/export_report.h"
#include "export/output_file.h"
#include "foundation/records_read_ahead.h"
#include "payslip/run_context.h"

namespace mbc {

class ExportRun {
 public:
  // A preview writes nothing: no mark in archive 138, no folder and no file, the
  // attendance model never copied; the report still says who would be written where,
  // and who would be left out and why. `opener` makes the output files (tests make
  // writes fail with it).
  ExportRun(RunContext& ctx, const ExportOptions& opts, bool preview,
            OutputFile::Opener opener = {});
  ~ExportRun();
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  // The month's attendance database, open for the run (the model copied in when the
  // archive folder has none); `ahead`, when given, the rows of a month read ahead,
  // taken when they are the ones the run needs.
  void open_attendance(std::shared_ptr<db::RowsReadAhead> ahead = nullptr);

  // DATACEDO as the user's system shows it (a native path ending in "/").
  std::string shown_folder() const;

  // The folder created, the installation's lock taken (a message and false when it
  // cannot be), then CREAFILECEDOXLS under the lock; `report` says how far it got.
  bool execute();

  ExportReport report;

 private:
  void close_attendance();
  void CREAFILECEDOXLS();
  // False when the user asked the run to stop (checked between employees).
  bool write_files(const std::string& yyyy, const std::string& mm);
  // The list's employee records read on a thread of their own while rows are written.
  std::unique_ptr<RecordsReadAhead> read_employees_ahead();
  void mark_export_record();
  // An employee listed more than once is written once, at the first place: a second
  // row would repeat the first, or add the same payslip twice into a summary.
  void drop_repeated_employees();
  // Individual payslips are written one file per company, each file at once: the
  // employees of a company that comes back later in the extraction join those listed
  // at its first appearance, each company's in extraction order.
  void group_companies();
  void sort_list();
  // The companies that have more than one group in a "Sottoditta" or "Reparto" run.
  void find_companies_with_groups();
  std::filesystem::path output_folder() const;
  void open_output(double company, double group);
  void finish_output();
  // Waits for the file last committed in the background and reports it written; a
  // failed step is asked as the commit asks. Where `may_end` is false (the run is
  // already ending), giving that file up ends nothing more.
  void settle_commit(bool may_end = true);
  // The run given up midway: the file being filled discarded, the folder's state told.
  void note_abandoned();
  // The files of an earlier run beside this run's under the same name in the other
  // form, reported and warned about (never removed).
  void note_stale_companions();
  void write_employee(long i);
  // "della ditta 001", "del reparto 001/010" ...: the row's group, for messages.
  std::string group_text(const EntryEstrazione& e) const;
  void skip(long i, std::string reason);
  void warn_if_no_attendance();

  RunContext& ctx_;
  const ExportOptions& opts_;
  const bool preview_;
  OutputFile::Opener opener_;
  PresenceDatabase presence_;
  bool presence_open_ = false;
  HistoryStore history_;
  EntryPayslip payslip_{ctx_, opts_, history_};        // the payslip of each entry
  std::unique_ptr<RecordsReadAhead> employees_ahead_;  // the list's records, while writing
  std::unique_ptr<OutputFile> out_;
  // The file before out_, still being synced and renamed on a thread of its own while
  // out_'s rows are made, and its rows.
  std::unique_ptr<OutputFile> committing_;
  long committing_rows_ = 0;
  // The report's entries of employees before the later rows: a file given up ends the
  // run where it would have ended before those rows were made, and they leave the report.
  std::size_t committing_written_ = 0;
  std::size_t committing_skipped_ = 0;
  std::string CartellaCedo_;
  std::string NomeFileCedo;
  std::string NomeStorico;
  bool IntestazioneDaScrivere = false;  // the column-title line is due in the open file
  bool body_overflow_told_ = false;     // the current file's long row was reported
  BodyLineTexts body_texts_;            // body lines as the last rows wrote them
  std::set<double> companies_with_groups_;
};

}  // namespace mbc
