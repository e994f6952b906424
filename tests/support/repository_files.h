#pragma once
// The suite's repository archive files for test installations, and field setters that
// put a value where the program will read it, by descriptor or by short name.
//
// The standard set holds every field the program names: each MBREPOSITORY constant,
// the payslip items Q402-Q500 (every 35 characters after Q401), and the fields that
// the program only reaches by short name, placed in free positions of their record
// (within the record lengths of standard_files.h).

#include <string>
#include <string_view>
#include <vector>

#include "foundation/field_descriptor.h"
#include "support/installation.h"

namespace mbc::test {

// One field as a repository record describes it.
struct RepositoryField {
  std::string name;  // "P535", "PA44"
  long offset = 0;
  long length = 0;
  int decimals = 0;  // implied decimals (record position 32)
  char type = 'A';   // "A" text, "D" date, "N" number (record position 65)
};

// A repository record: blanks except the length (30-31), decimals (32), offset (50-54),
// type letter (65) and name (69-72).
std::string repository_record(const RepositoryField& field, long record_length = 80);

class RepositoryFiles {
 public:
  RepositoryFiles() = default;
  // The set described above, built once.
  static const RepositoryFiles& standard();

  // Adds a field; one of the same name is replaced.
  void add(const RepositoryField& field);
  const RepositoryField* find(std::string_view name) const;
  const std::vector<RepositoryField>& fields() const { return fields_; }

  // The descriptor the program resolves for a name: the MBREPOSITORY constant, else
  // the one made from this set's field. Throws std::out_of_range for unknown names.
  FieldDescriptor descriptor(std::string_view name) const;

  // Declares the repository files of the letters named (every letter with fields when
  // empty) with `record_length` and writes each letter's fields into them, in turn one
  // file after the other.
  void write(Installation& inst, std::string_view letters = {}, long record_length = 80) const;

 private:
  std::vector<RepositoryField> fields_;
};

// Writes `value` into the field (item `index` of a repeated group): numeric types
// right-aligned with leading zeros, the others left-aligned with blanks. The record
// grows with blanks when it is too short. A value longer than the field throws
// std::invalid_argument.
void set_field(std::string& record, const FieldDescriptor& d, std::string_view value,
               int index = 0);
// By short name, through RepositoryFiles::standard().
void set_field(std::string& record, std::string_view short_name, std::string_view value,
               int index = 0);

// Writes a number as the suite stores it: digits with the descriptor's implied
// decimals, leading zeros, "-" in front of a negative value.
void set_number(std::string& record, const FieldDescriptor& d, double value, int index = 0);
void set_number(std::string& record, std::string_view short_name, double value, int index = 0);

}  // namespace mbc::test
