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

namespace mbc::db {
namespace {

// The engine's dates: whole days from 30 December 1899, the time as the fraction's
// absolute value also before that day, over the years 100 to 9999.
TEST(JetText, DatesOverTheEngineWholeRange) {
  struct Case {
    double stored;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "1899-12-30 00:00:00"},
      {1.0, "1899-12-31 00:00:00"},
      {2.0, "1900-01-01 00:00:00"},
      {-1.0, "1899-12-29 00:00:00"},
      {-1.25, "1899-12-29 06:00:00"},  // not 28 December 18:00
      {-0.5, "1899-12-30 12:00:00"},
      {60.0, "1900-02-28 00:00:00"},  // 1900 has no 29 February
      {61.0, "1900-03-01 00:00:00"},
      {-464953.0, "0626-12-31 00:00:00"},
      {-462967.0, "0632-06-08 00:00:00"},
      {-462967.75, "0632-06-08 18:00:00"},
      {-657434.0, "0100-01-01 00:00:00"},
      {2958465.0 + 86399.0 / 86400.0, "9999-12-31 23:59:59"},
      {46341.354166666664, "2026-11-15 08:30:00"},
      {0.99999999, "1899-12-31 00:00:00"},  // the second rounded up into the next day
  };
  for (const auto& c : cases) EXPECT_EQ(jet_date_text(c.stored), c.text) << c.stored;
  EXPECT_EQ(jet_date_text(1e300), "1e+300");  // no engine writes it: shown as the number
}

}  // namespace
}  // namespace mbc::db

namespace mbc::db {
namespace {

// The dump's form of the same text: UTF-8 with nothing lost.
TEST(JetText, Jet4FormsDecodeToUtf8) {
  using namespace std::string_literals;
  struct Case {
    std::string stored;
    std::string utf8;
  };
  const Case cases[] = {
      {"\xFF\xFE"
       "ab\x80\xE8"s,
       "ab\xC2\x80\xC3\xA8"},  // one byte each
      {"\xFF\xFE"
       "a\0\xAC\x20\0b"s,
       "a\xE2\x82\xAC"
       "b"},                                      // a UCS-2 stretch
      {"\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},  // a surrogate pair
      {"\x3D\xD8\x41\x00"s,
       "\xEF\xBF\xBD"
       "A"},                   // a lone surrogate
      {"\x41\x00\x42"s, "A"},  // an odd byte left
  };
  for (const auto& c : cases) {
    std::string out;
    append_jet4_text_utf8(out, c.stored);
    EXPECT_EQ(out, c.utf8);
  }
}

}  // namespace
}  // namespace mbc::db
