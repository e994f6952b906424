#include "databases/jet_text.h"

#include "foundation/cp1252.h"

namespace mbc::db {

namespace {

void append_ucs2(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char32_t unit = static_cast<unsigned char>(bytes[i]) |
                          static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(cp1252_from_code_point(unit));
  }
}

}  // namespace

void append_jet4_text(std::string& out, std::string_view stored) {
  if (stored.size() < 2 || static_cast<unsigned char>(stored[0]) != 0xFF ||
      static_cast<unsigned char>(stored[1]) != 0xFE) {
    out.reserve(out.size() + stored.size() / 2);
    append_ucs2(out, stored);
    return;
  }
  bool compressed = true;
  std::size_t i = 2;
  while (i < stored.size()) {
    if (stored[i] == '\0') {
      compressed = !compressed;
      ++i;
      continue;
    }
    if (compressed) {
      // One byte per character, code points up to U+00FF, until the next 0 byte.
      std::size_t end = i;
      while (end < stored.size() && stored[end] != '\0') ++end;
      for (; i < end; ++i)
        out.push_back(cp1252_from_code_point(static_cast<unsigned char>(stored[i])));
    } else {
      if (i + 1 >= stored.size()) break;
      const char32_t unit = static_cast<unsigned char>(stored[i]) |
                            static_cast<char32_t>(static_cast<unsigned char>(stored[i + 1])) << 8;
      out.push_back(cp1252_from_code_point(unit));
      i += 2;
    }
  }
}

}  // namespace mbc::db
