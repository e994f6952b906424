#pragma once
// The Windows-1252 edges: text inside the program is Windows-1252 bytes; databases
// and the terminal speak UTF-8.

#include <array>
#include <string>
#include <string_view>

namespace mbc {

std::string cp1252_to_utf8(std::string_view text);

// A character with no place in Windows-1252, and every malformed UTF-8 byte,
// becomes "?".
std::string utf8_to_cp1252(std::string_view text);
// The same, appended to `out`: loops that convert many values reuse one buffer.
void append_utf8_as_cp1252(std::string& out, std::string_view text);

// Decodes one well-formed UTF-8 sequence at `pos` (no overlong forms, no surrogates,
// nothing above U+10FFFF) into `cp`. Returns its length, 0 when malformed.
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& cp);

// Whether the whole text is well-formed UTF-8 (as decode_utf8 reads it).
bool valid_utf8(std::string_view text);

// The byte of a code point, or '?' when the code page has none.
char cp1252_from_code_point(char32_t cp);

// Upper case of Windows-1252 letters, accented ones included; letters without an
// upper case form (sharp s) stay as they are. Inline: keys are folded a character at
// a time, millions of times per run.
namespace detail {
constexpr char upper_byte(unsigned char b) {
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
  // Latin-1 lower case letters, except the division sign.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
  switch (b) {
    case 0x9A:  // s caron
      return static_cast<char>(0x8A);
    case 0x9C:  // oe
      return static_cast<char>(0x8C);
    case 0x9E:  // z caron
      return static_cast<char>(0x8E);
    case 0xFF:  // y diaeresis
      return static_cast<char>(0x9F);
    default:
      return static_cast<char>(b);
  }
}
constexpr std::array<char, 256> kUpper = [] {
  std::array<char, 256> t{};
  for (int b = 0; b < 256; ++b)
    t[static_cast<std::size_t>(b)] = upper_byte(static_cast<unsigned char>(b));
  return t;
}();
}  // namespace detail

inline char cp1252_upper(char c) {
  return detail::kUpper[static_cast<unsigned char>(c)];
}
std::string cp1252_upper(std::string_view text);

// Case-insensitive comparison as the database engine compares text keys; accents
// stay significant.
inline bool cp1252_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && cp1252_upper(a[i]) != cp1252_upper(b[i])) return false;
  return true;
}

}  // namespace mbc
