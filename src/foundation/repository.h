#pragma once
// The field reads: a field cut out of a record buffer (or out of a record given by the
// caller) by its descriptor, as raw text, as a value or as display text; repeated
// groups by index; and the reads by short name through the run-time dictionary.
//
// These run for every field of every employee: on the normal path they push nothing
// on the procedure trace, RepoR allocates only its result and RepoRN nothing at all.
// A run-time error inside them is reported with the routine's name and ends the run.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/field_descriptor.h"

namespace mbc {

struct Runtime;

// The field as text. Numeric types come back with the sign in front (the first "-"
// of the field turns into "0") and, for d decimals, a "." before the last d
// characters; "A", "D" and "0" come back unchanged. An empty `record` means the
// descriptor's buffer. Positions beyond the end of the record read as what exists.
std::string RepoR(Runtime& rt, const FieldDescriptor& d, int index = 0,
                  std::string_view record = {});
// Val of RepoR, computed without building the text.
double RepoRN(Runtime& rt, const FieldDescriptor& d, int index = 0, std::string_view record = {});
// RepoR of a field that is not numeric, without the copy: its characters in the record,
// valid until the record changes. Reports as RepoR does.
std::string_view RepoRText(Runtime& rt, const FieldDescriptor& d, int index = 0);
// Display text by type: "A", "D" (and "0") trimmed, "N" the integer text, a digit d the
// amount text with d decimals.
std::string RepoRF(Runtime& rt, const FieldDescriptor& d, int index = 0,
                   std::string_view record = {});

// Displacement of item `index` of a repeated group (0 for index 0 and for fields that
// are not repeated). 16-bit arithmetic: an overflow throws RunTimeError(kErrOverflow).
std::int16_t SPOSTAMENTOREPO(Runtime& rt, const FieldDescriptor& d, int index);

// A descriptor text read at run time, positions taken as they are: a buffer name not
// in the table leaves the descriptor without a buffer, which RepoR refuses with
// "ERRORE REPOSITORY - STRCOSTANTE" when it has to use it.
FieldDescriptor descriptor_from_text(std::string_view text);

// A field by short name ("Q401", "PA44", or a lone letter plus `index`) from the
// run-time dictionary, loading the letter's repository files on first use; the raw
// characters with "." before the last d characters for a decimals digit d.
std::string XREPOR(Runtime& rt, std::string_view short_name, double index = 0,
                   std::string_view record = {});

// The run-time dictionary's entry of a short name as a descriptor (type d for a
// decimals digit d, else the type letter), with XREPOR's messages when the letter, the
// length or the name is wrong; then the empty descriptor. descriptor_for() caches it.
FieldDescriptor repository_descriptor(Runtime& rt, std::string_view short_name);

// Loads the repository archive files of `letter` into the run-time dictionary. A
// letter without files loads nothing; a letter already loaded is left as it is.
void INIZIALIZZAREPOSITORY(Runtime& rt, std::string_view letter);

// Splits payslip item `item` (1-100, the employee's field "Q" + (400 + item)) into
// rt.item.
void SCOMPONIVOCE(Runtime& rt, double item);

// The repository archive files of a letter, in loading order (none for C, D and
// anything that is not a capital letter).
struct RepositoryFileList {
  std::array<int, 3> numbers{};
  int count = 0;
  const int* begin() const { return numbers.data(); }
  const int* end() const { return numbers.data() + count; }
};
RepositoryFileList repository_files_of(char letter);

}  // namespace mbc
