#include "databases/jet_text.h"

#include <cstdint>
#include <cstring>

#include "foundation/cp1252.h"

namespace mbc::db {

namespace {

// Most characters map to themselves; only the rest look in the code page's table.
inline char to_cp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  return cp1252_from_code_point(cp);
}

void append_ucs2(std::string& out, std::string_view bytes) {
  const std::size_t units = bytes.size() / 2;
  const std::size_t base = out.size();
  out.resize(base + units);
  char* to = out.data() + base;
  const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  // Four ASCII units at a time: a stored record is nearly all ASCII.
  for (; i + 4 <= units; i += 4) {
    std::uint64_t w;
    std::memcpy(&w, from + 2 * i, 8);
    if (w & 0xFF80FF80FF80FF80ULL) {
      for (std::size_t k = i; k < i + 4; ++k)
        to[k] = to_cp1252(static_cast<char32_t>(from[2 * k] | from[2 * k + 1] << 8));
      continue;
    }
    to[i] = static_cast<char>(w);
    to[i + 1] = static_cast<char>(w >> 16);
    to[i + 2] = static_cast<char>(w >> 32);
    to[i + 3] = static_cast<char>(w >> 48);
  }
  for (; i < units; ++i)
    to[i] = to_cp1252(static_cast<char32_t>(from[2 * i] | from[2 * i + 1] << 8));
}

}  // namespace

void append_jet4_text(std::string& out, std::string_view stored) {
  if (stored.size() < 2 || static_cast<unsigned char>(stored[0]) != 0xFF ||
      static_cast<unsigned char>(stored[1]) != 0xFE) {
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
      const std::size_t base = out.size();
      out.append(stored.substr(i, end - i));
      // Only U+0080-U+009F differ from their byte.
      for (std::size_t k = base; k < out.size(); ++k)
        out[k] = to_cp1252(static_cast<unsigned char>(out[k]));
      i = end;
    } else {
      if (i + 1 >= stored.size()) break;
      const char32_t unit = static_cast<unsigned char>(stored[i]) |
                            static_cast<char32_t>(static_cast<unsigned char>(stored[i + 1])) << 8;
      out.push_back(to_cp1252(unit));
      i += 2;
    }
  }
}

}  // namespace mbc::db
