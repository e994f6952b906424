/*
 * Declares the catalogue of archive files with their names and record lengths, and writes the
 * records that start-up needs. write_minimal_installation declares the catalogue first and then
 * writes each record through its archive number.
 */
#include "support/standard_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace mbc::test {

void declare_standard_files(Installation& inst) {
  inst.declare_file(kCompanies, "VDDITTE.DAT", kCompanyLength);
  inst.declare_file(kEmployees, kEmployeeFileName, kEmployeeLength);
  inst.declare_file(kProcessing, "VDDATELA.DAT", 80);
  inst.declare_file(kSectors, "VDSETTOR.DAT", 500);
  inst.declare_file(kFixedData, "VDFISSI.DAT", 400);
  inst.declare_file(kExtraction, "VDESTRAZ.DAT", 10);
  inst.declare_file(kExportMarks, "VDCONTAT.DAT", 80);
  // The three layout text files are declared with record length 0.
  inst.declare_file(kLayout1, "VDSCORP1.TXT", 0);
  inst.declare_file(kLayout2, "VDSCORP2.TXT", 0);
  inst.declare_file(kLayout3, "VDSCORP3.TXT", 0);
  inst.declare_file(kHolder, "VDSTUDIO.DAT", 200);
  inst.declare_file(kFormulas, "VDFORMUL.DAT", 1400);
}

std::string processing_record(const std::string& ddmmyyyy, char kind, char flag) {
  // No padding: "31052026" with the defaults gives the 10 characters "31052026" followed by '0'
  // and a blank.
  return ddmmyyyy + kind + flag;
}

std::string extraction_record(int company, int group, int employee) {
  char buf[16];
  // Zero-padded to three, three and four digits, so (1, 2, 45) gives "0010020045".
  std::snprintf(buf, sizeof buf, "%03d%03d%04d", company, group, employee);
  return buf;
}

void write_minimal_installation(Installation& inst, const std::string& ddmmyyyy) {
  declare_standard_files(inst);
  inst.put_record(kProcessing, 1, processing_record(ddmmyyyy));
  inst.put_record(kFixedData, 1, "");
  std::string holder = "STUDIO PAGHE ROSSI & BIANCHI  ";
  // The holder name is fixed at 30 characters, followed by 11 digits.
  holder.resize(30, ' ');
  inst.put_record(kHolder, 1, holder + "12345678901");
  inst.put_record(kExtraction, 1, "9999999999");
  // Creates an empty file only where none exists, so records written earlier are kept.
  for (int empty : {kCompanies, kEmployees, kSectors, kFormulas}) {
    if (!std::filesystem::exists(inst.file_path(empty)))
      std::ofstream(inst.file_path(empty), std::ios::binary).close();
  }
  for (int layout : {kLayout1, kLayout2, kLayout3}) inst.put_text_file(layout, {});
  // Writes record 35 as an empty record.
  inst.put_record(kExportMarks, 35, "");
  inst.put_task_file("07 POSTAZIONE");
  inst.put_stored_settings(inst.archives().string(), inst.programs().string());
}

}  // namespace mbc::test
