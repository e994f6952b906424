// Text of Access values decoded to Windows-1252 without going through UTF-8.

#include "databases/jet_text.h"

#include <gtest/gtest.h>

#include <string>

namespace mbc::db {
namespace {

std::string decode(const std::string& stored) {
  std::string out = "x";  // appended to, never replaced
  append_jet4_text(out, stored);
  return out.substr(1);
}

TEST(JetText, Jet4FormsDecodeToWindows1252) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string stored;
    std::string expected;
  };
  const Case cases[] = {
      {"UCS-2", "R\0o\0s\0s\0i\0"s, "Rossi"},
      {"UCS-2 accent and euro sign", "\xE0\0 \0\xAC\x20"s, "\xE0 \x80"},
      {"no place in the code page", "A\0\x3A\x04"s, "A?"},
      {"odd byte at the end dropped", "A\0B"s, "A"},
      {"empty", ""s, ""},
      {"compressed",
       "\xFF\xFE"
       "Citt\xE0"s,
       "Citt\xE0"},
      {"compressed, then UCS-2, then compressed again",
       "\xFF\xFE"
       "ab\0\xAC\x20\0cd"s,
       "ab\x80"
       "cd"},
      {"compressed ending in UCS-2 with a lone byte",
       "\xFF\xFE"
       "a\0\x41\0\x42"s,
       "aA"},
      {"only the compression mark", "\xFF\xFE"s, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.stored), c.expected) << c.what;
}

// Long values go four characters at a time: accents anywhere in a block, and a tail
// shorter than a block.
TEST(JetText, LongUcs2KeepsEveryCharacter) {
  std::string stored;
  std::string expected;
  for (int i = 0; i < 43; ++i) {
    char32_t cp = static_cast<char32_t>('a' + i % 26);
    char byte = static_cast<char>(cp);
    if (i % 7 == 3) cp = 0xE8, byte = '\xE8';     // e grave
    if (i % 11 == 5) cp = 0x20AC, byte = '\x80';  // euro sign
    if (i == 40) cp = 0x3A9, byte = '?';          // omega: no place in the code page
    stored += static_cast<char>(cp & 0xFF);
    stored += static_cast<char>(cp >> 8);
    expected += byte;
  }
  EXPECT_EQ(decode(stored), expected);
}

}  // namespace
}  // namespace mbc::db
