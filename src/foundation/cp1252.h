#pragma once
// The Windows-1252 edges: text inside the program is Windows-1252 bytes; databases
// and the terminal speak UTF-8.

#include <string>
#include <string_view>

namespace mbc {

std::string cp1252_to_utf8(std::string_view text);

// A character with no place in Windows-1252, and every malformed UTF-8 byte,
// becomes "?".
std::string utf8_to_cp1252(std::string_view text);
// The same, appended to `out`: loops that convert many values reuse one buffer.
void append_utf8_as_cp1252(std::string& out, std::string_view text);

// The byte of a code point, or '?' when the code page has none.
char cp1252_from_code_point(char32_t cp);

// Upper case of Windows-1252 letters, accented ones included; letters without an
// upper case form (sharp s) stay as they are.
char cp1252_upper(char c);
std::string cp1252_upper(std::string_view text);

// Case-insensitive comparison as the database engine compares text keys; accents
// stay significant.
bool cp1252_equal_nocase(std::string_view a, std::string_view b);

}  // namespace mbc
