#pragma once
// The catalogue of a typical installation: the archive files the program opens, with
// names and record lengths as the suite lays them out, and the minimal records that
// start-up needs.

#include <string>

#include "support/installation.h"

namespace mbc::test {

// Archive numbers the program uses.
enum StandardFile : int {
  kCompanies = 1,
  kEmployees = 2,
  kProcessing = 6,
  kSectors = 8,
  kFixedData = 19,
  kExtraction = 115,
  kExportMarks = 138,
  kLayout1 = 364,
  kLayout2 = 365,
  kLayout3 = 366,
  kHolder = 395,
  kFormulas = 401,
};

inline constexpr long kCompanyLength = 6500;
inline constexpr long kEmployeeLength = 15000;
// The employee archive's file in the archives folder.
inline constexpr const char* kEmployeeFileName = "VDDIPEN.DAT";

// Declares every archive file of the program in the catalogue (repository files
// included) without writing any record.
void declare_standard_files(Installation& inst);

// A processing record: date DDMMYYYY, kind character, flag character.
std::string processing_record(const std::string& ddmmyyyy, char kind = '0', char flag = ' ');
// An extraction record: company, group, employee.
std::string extraction_record(int company, int group, int employee);

// Start-up's minimal installation: catalogue, processing record, fixed data, holder,
// task file and stored settings pointing at the folders.
void write_minimal_installation(Installation& inst, const std::string& ddmmyyyy = "31052026");

}  // namespace mbc::test
