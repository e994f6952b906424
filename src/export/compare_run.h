#pragma once
// One comparison of two months: both months' payslips built from their history
// databases exactly as the export builds them (EntryPayslip), compared person by person
// (or company total by company total), and the differences written to DATACEDO, one
// file per company, CONF<ccc><MMYYYY>_<MMYYYY>.TXT (the month checked, then the month
// it is checked against). Archive 138 is never marked and no attendance is read.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "export/compare_report.h"
#include "export/comparison.h"
#include "export/output_file.h"
#include "payslip/run_context.h"

namespace mbc {

class CompareRun {
 public:
  // `base`: the export window's choices as loaded (the processing and message records).
  CompareRun(RunContext& ctx, const ExportOptions& base, const CompareOptions& opts,
             OutputFile::Opener opener = {});

  // The choices checked (a message and false for a bad one: the same month twice, a
  // month after the processing period, a month without its history database).
  bool check();
  // The folder, the installation's lock, the two months walked, the files written.
  // False, with a message, when it cannot start.
  bool execute();

  // The confirmation asked before the run (Windows-1252).
  std::string question() const;

  // The file name for a company ("CONF001032026_022026.TXT").
  std::string file_name(double company) const;

  CompareReport report;

 private:
  struct Person {
    std::string who;   // "0007 ROSSI MARIO" (Windows-1252)
    std::string code;  // the employee code, trimmed
    std::string name;  // the two name fields
    double company = 0;
    std::string company_name;
    std::optional<PayslipFacts> month[2];  // 0 the month checked against, 1 the month checked
    std::string missing_why[2];
  };
  struct CompanyTotals {
    std::string name;
    std::optional<PayslipFacts> month[2];
    long head_count[2] = {0, 0};
  };

  // The earlier month's stored payslips of the list's companies whose people the list
  // no longer holds (one who left that month), added to the list.
  void add_people_left_out();
  void walk_month(int which, const std::string& period);
  void order_list();
  void write_company(double company, const std::vector<const Person*>& people);
  std::filesystem::path output_folder() const;
  std::string history_path(const std::string& period) const;

  RunContext& ctx_;
  const ExportOptions& base_;
  const CompareOptions& opts_;
  OutputFile::Opener opener_;
  std::vector<Person> people_;  // by list position - 1
  std::map<double, CompanyTotals> companies_;
};

}  // namespace mbc
