#pragma once
// What the command line tells after a run: the text report (for people), the JSON
// report (for scripts; its "schema" says which fields it has) and the listing of
// `list`. Every text UTF-8.

#include <iosfwd>
#include <string>

#include "cli/console_interaction.h"
#include "export/compare_report.h"
#include "export/export_window.h"

namespace mbc {

// Increases when a field changes meaning or goes away (new fields keep the number).
inline constexpr int kReportSchema = 2;

struct RunInfo {
  std::string command;  // "export", "list"
  std::string payslip;  // MM/YYYY as the run used it
  std::string attendance;
  std::string kind;      // individuale, ditta, sottoditta, reparto
  std::string archives;  // the folders the run used
  std::string programs;
  bool extra_month = false;
  bool decimal_point = false;
  bool presence_marks = false;
  std::string format = "txt";  // txt, xlsx, both
  std::string started;         // UTC, ISO 8601
  std::string ended;
  int status = 0;
  bool completed = false;
};

// The current time, UTC, as "2026-12-13T01:45:00Z".
std::string utc_now();

// "Resoconto:" and its lines: the choices, the folders the run used, every file with its
// full path and rows, every employee left out and why, the notes, the number of warnings.
void print_text_report(std::ostream& out, const RunInfo& info, const ExportReport& report,
                       const ConsoleInteraction& ui);

// The same as a JSON object, with the messages in full (the procedure trace included).
std::string json_report(const RunInfo& info, const ExportReport& report,
                        const ConsoleInteraction& ui);

// `list`: a title line, then one line per employee of the list, in the order of the run
// (the list's own order when the run stopped before walking it), with the file its row
// would go to or why it would be left out.
// GRUPPO is the group that splits the files: the department for `reparto`, the
// extraction's group otherwise. The employees left out before the list was made follow,
// with their reason.
void print_listing(std::ostream& out, const ElencoEstrazione& list, const ExportReport& report,
                   bool by_department);

// `compare`: the months, the folders, every file, how many were compared, differ and are
// over the threshold, who was not compared and why.
void print_compare_report(std::ostream& out, const RunInfo& info, const CompareOptions& opts,
                          const CompareReport& report, const ConsoleInteraction& ui);
std::string json_compare_report(const RunInfo& info, const CompareOptions& opts,
                                const CompareReport& report, const ConsoleInteraction& ui);

}  // namespace mbc
