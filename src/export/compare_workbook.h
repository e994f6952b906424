#pragma once
// The comparison as a workbook: a sheet "Differenze" of every difference (codes as
// text, amounts as numbers, the titles frozen, a filter on them, the rows over the
// threshold highlighted) and a sheet "Totali" of the company's totals of both months
// side by side with the number of payslips of each. Written through a temporary file
// created new in the same folder and renamed into place when complete.

#include <filesystem>
#include <string>
#include <vector>

#include "export/compare_report.h"
#include "export/comparison.h"

namespace mbc {

// One difference with the person (or company) it belongs to; texts Windows-1252.
struct CompareRow {
  std::string company;  // "001"
  std::string code;     // the employee code; "" for a company total
  std::string name;
  Difference d;
};

// A company's totals in both months (index 0 the month checked against).
struct CompanySheet {
  std::string company;            // "001"
  std::string name;               // Windows-1252
  std::vector<double> totals[2];  // in the order of named_totals()
  long head_count[2] = {0, 0};
};

// The title line of the text file and of the sheet of differences (Windows-1252).
std::vector<std::string> compare_titles(const CompareOptions& opts);

// False, with `why` (UTF-8), when the workbook could not be written; nothing is then
// left under `path` nor beside it.
bool write_compare_workbook(const std::filesystem::path& path, const CompareOptions& opts,
                            const std::vector<CompareRow>& rows, const CompanySheet& company,
                            std::string& why);

}  // namespace mbc
