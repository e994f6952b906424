#pragma once
// The list of employees to process, built at start-up and walked by the export run.

#include <string>
#include <vector>

namespace mbc {

struct EntryEstrazione {
  double Ditta = 0;            // company number; 0 marks a dropped entry
  std::string DescDitta;       // "000" company number, blank, company name
  std::string CodGruppo;       // sub-company or department group code, 3 characters
  double Dipendente = 0;       // employee number = record of the employee archive
  std::string DescDipendente;  // employee code, blank, the two name fields
  double NumReparto = 0;       // department number
  // The employee code (P001) as the list read it: the key the run reads the stored
  // record ahead by.
  std::string employee_key;
  // What the check right after the list needs of the employee's record, taken when the
  // list read it whole (the check then need not read it again): whether P045 is 9 while
  // P415 is not 1.
  bool record_read = false;
  bool left_out_by_record = false;
};

// An employee of the extraction left out at start-up, and why (Windows-1252).
struct DroppedEmployee {
  EntryEstrazione entry;
  std::string reason;
};

// ElencoEstrazione: entry 0 is the spare place used while sorting; employees sit at
// 1 .. upper_bound().
struct ElencoEstrazione {
  std::vector<EntryEstrazione> entries{1};
  long upper_bound() const { return static_cast<long>(entries.size()) - 1; }
  void reset() { entries.assign(1, EntryEstrazione{}); }
  EntryEstrazione& operator[](long i) { return entries.at(static_cast<std::size_t>(i)); }
  const EntryEstrazione& operator[](long i) const {
    return entries.at(static_cast<std::size_t>(i));
  }
};

}  // namespace mbc
