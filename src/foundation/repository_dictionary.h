#pragma once
// The repository's run-time state: the short-name dictionary loaded letter by letter
// from the suite's repository archive files, the descriptors resolved from it, and the
// parts of the last payslip item split by SCOMPONIVOCE.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/field_descriptor.h"

namespace mbc {

struct Runtime;

// One field of the run-time dictionary: the 9-character entry (offset 5, length 2,
// decimals digit 1, type letter 1) and its values.
struct RepositoryEntry {
  bool present = false;
  std::array<char, 9> text{};
  long offset = 0;
  long length = 0;
  int decimals = 0;
  char type = ' ';
};

struct ShortNameDictionary {
  // Slots each letter reserves: names of P, Q and T go up to 4099 (PC99), the others
  // up to 999.
  static long span(char letter) {
    return letter == 'P' || letter == 'Q' || letter == 'T' ? 4100 : 1000;
  }

  bool loaded(char letter) const { return base[static_cast<unsigned char>(letter)] >= 0; }
  long base_of(char letter) const { return base[static_cast<unsigned char>(letter)]; }

  // Base slot of every loaded letter, -1 for the others.
  std::array<long, 256> base = [] {
    std::array<long, 256> b{};
    b.fill(-1);
    return b;
  }();
  std::vector<RepositoryEntry> entries;
  // Short names already turned into descriptors (failures included, as empty ones).
  std::map<std::string, FieldDescriptor, std::less<>> resolved;
};

// SCOMPONIVOCE's run-wide fixed-length texts, always blank-padded to their size.
struct ItemParts {
  std::string marker = std::string(1, ' ');                   // item position 1
  std::string code = std::string(3, ' ');                     // 2-4: formula code
  std::string quantity = std::string(13, ' ');                // 5-17: quantity in hundredths
  std::string rate = std::string(13, ' ');                    // 18-30: rate in hundred-thousandths
  std::array<std::string, 5> flags{" ", " ", " ", " ", " "};  // 31-35
};

// The descriptor of a short name, resolved once per run: the constant of MBREPOSITORY
// when the code names the field, else the run-time dictionary's entry turned into a
// descriptor (a decimals digit d gives type d, otherwise the type letter "A", "D" or
// "N"; any other letter reads as text). When the name cannot be resolved the
// repository's message is shown once and the empty descriptor comes back: it reads as
// an empty text and the value 0.
FieldDescriptor descriptor_for(Runtime& rt, std::string_view short_name);

}  // namespace mbc
