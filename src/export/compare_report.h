#pragma once
// The choices of a comparison of two months and what it did, for the command line's
// report and the windows' dialog.

#include <string>
#include <vector>

#include "export/export_options.h"

namespace mbc {

struct CompareOptions {
  std::string payslip;  // the month checked, MM/YYYY
  std::string with;     // the month it is checked against, MM/YYYY
  bool ditta = false;   // company totals instead of each employee's payslip
  bool extra_month = false;
  double threshold = 10;  // percent of net pay
  OutputFormat format = OutputFormat::kTxt;
  bool decimal_comma = true;
};

// The month before `mm_yyyy` ("01/2026" gives "12/2025").
std::string month_before(const std::string& mm_yyyy);

// The threshold as typed ("10", "12,5", "7.5"): a number from 0 to 1000, else nothing.
bool read_threshold(const std::string& text, double& threshold);

struct CompareReport {
  struct File {
    std::string name;  // UTF-8
    long rows = 0;     // difference rows, the title line not counted
    std::string path;  // UTF-8
  };
  struct NotCompared {
    std::string who;     // "0007 ROSSI MARIO" or "ditta 001", UTF-8
    std::string reason;  // UTF-8
  };
  std::vector<File> files;
  long compared = 0;        // employees (or companies) with a payslip in both months
  long differ = 0;          // ... of which with at least one difference
  long over_threshold = 0;  // ... whose net pay moved more than the threshold
  long rows = 0;            // difference rows in all
  std::vector<NotCompared> not_compared;
  std::vector<std::string> removed_temporaries;
  bool completed = false;
};

}  // namespace mbc
