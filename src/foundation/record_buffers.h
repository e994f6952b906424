#pragma once
// The run-wide record buffers, one per record kind, named like the first field of the
// field descriptors ("DIPX$" employee, "DITX$" company, "FISX$" fixed data, ...).

#include <string>
#include <string_view>

namespace mbc {

enum class Buffer : unsigned char {
  DIPX,
  F24X,
  DI2X,
  DITX,
  CUDX,
  SCRX,
  FISX,
  SETX,
  STOX,
  FOTX,
  COCX,
  SCRU,
  DICX,
  M77X,
  FOPX,
  CONX,
  PARX,
  PROX,
  ARTX,
  PERX,
  STUX,
  SCRY,
  GLCX,
  GLAX,
  kCount
};

struct RecordBuffers {
  std::string slots[static_cast<int>(Buffer::kCount)];

  std::string& operator[](Buffer b) { return slots[static_cast<int>(b)]; }
  const std::string& operator[](Buffer b) const { return slots[static_cast<int>(b)]; }
};

}  // namespace mbc
