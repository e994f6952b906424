#pragma once
// What an export run did: the files written with their rows, who was written where,
// who was left out and why, and what the user should know about the folder.

#include <string>
#include <vector>

#include "payslip/extraction_list.h"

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
    std::string group;         // the extraction's group code (the sub-company's)
    std::string department;    // "010": the department a "Reparto" run splits files by
    long position = 0;         // its index in the list the run walked
  };
  struct Skipped {
    std::string employee;  // "0007 ROSSI MARIO", UTF-8
    std::string reason;
    Employee who = {};  // position 0: left out before the run's list was made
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
  // The run stopped after it had begun writing (a failed write given up, an error, the
  // user's request).
  bool abandoned = false;
  // The user asked the run to stop (Interruption) and it stopped between two employees:
  // the file being filled given up, the files before it kept. `abandoned` too.
  bool interrupted = false;
  // A file of an earlier run beside one this run wrote under the same name in the other
  // form (a workbook beside a new text file, or the reverse): it no longer holds what the
  // new one holds, and is left alone (the user may have worked in it).
  struct StaleCompanion {
    std::string name;     // the earlier run's file, UTF-8
    std::string written;  // this run's file of the same name
  };
  std::vector<StaleCompanion> stale_companions;
  // Abandoned: files of the same kind and period left in DATACEDO by an earlier run;
  // with `files`, the folder now holds files of two runs.
  std::vector<std::string> earlier_files;
};

// The warning that names a stale companion (Windows-1252, as the interaction takes it).
std::string stale_companion_warning(const ExportReport::StaleCompanion& c);

// The entry's employee as the report names it.
ExportReport::Employee report_employee(const EntryEstrazione& e);

}  // namespace mbc
