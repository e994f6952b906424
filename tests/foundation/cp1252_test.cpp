/*
 * Checks the code-page helpers. Bytes convert to UTF-8 one at a time. The reverse conversion
 * writes "?" for anything that has no single byte or is malformed. Upper-casing works byte by
 * byte, and the case-insensitive comparison builds on it. The round-trip test ties the two
 * directions together over all 256 byte values.
 */
#include "foundation/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace mbc {
namespace {

TEST(Cp1252, ToUtf8) {
  struct Case {
    const char* cp1252;
    const char* utf8;
  };
  // The cases cover plain ASCII and a high byte that becomes a two-byte sequence. They also cover
  // bytes in 0x80-0x9F, which map to three- or two-byte characters, and 0x81, which passes through
  // as the two-byte form of U+0081.
  const Case cases[] = {
      {"abc", "abc"},           {"citt\xE0", "citt\xC3\xA0"},
      {"\x80", "\xE2\x82\xAC"}, {"\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
      {"\x9F", "\xC5\xB8"},     {"\x81", "\xC2\x81"},
      {"\xA0", "\xC2\xA0"},     {"\xFF", "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp1252_to_utf8(c.cp1252), c.utf8) << c.utf8;
  }
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Every byte, including 0x00 and the unassigned ones, must come back unchanged, so no two bytes
  // may convert to the same UTF-8 text.
  EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
}

TEST(Cp1252, FromUtf8ReplacesWhatHasNoPlace) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp1252;
  };
  const Case cases[] = {
      {"accented", "perch\xC3\xA9 citt\xC3\xA0", "perch\xE9 citt\xE0"},
      {"euro", "\xE2\x82\xAC 5", "\x80 5"},
      {"quotes", "\xE2\x80\x9Cx\xE2\x80\x9D", "\x93x\x94"},
      {"latin extended", "\xC4\x81", "?"},
      {"cjk", "\xE6\x97\xA5", "?"},
      {"four-byte", "a\xF0\x9F\x98\x80z", "a?z"},
      {"C1 control taken by euro", "\xC2\x80", "?"},
      {"C1 control unassigned in the code page", "\xC2\x81", "\x81"},
      {"truncated at end", "a\xC3", "a?"},
      {"truncated before ascii", "\xC3(", "?("},
      {"lone continuation", "\x80", "?"},
      {"overlong", "\xC0\xAF", "??"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond unicode", "\xF4\x90\x80\x80", "????"},
      {"invalid lead", "\xFF\xFE", "??"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252) << c.name;
  }
}

TEST(Cp1252, UpperCase) {
  struct Case {
    unsigned char lower;
    unsigned char upper;
  };
  // 0xFF rises to 0x9F, and 0x9A, 0x9C and 0x9E rise to 0x8A, 0x8C and 0x8E. 0xF7, 0xDF and 0xB5
  // stay as they are, as do bytes that are already upper case.
  const Case cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'1', '1'},   {' ', ' '},
      {0xE0, 0xC0}, {0xE8, 0xC8}, {0xE9, 0xC9}, {0xF9, 0xD9}, {0xFE, 0xDE},
      {0xF7, 0xF7}, {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E},
      {0xDF, 0xDF}, {0xB5, 0xB5}, {0xC0, 0xC0}, {0x80, 0x80},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned char>(cp1252_upper(static_cast<char>(c.lower))), c.upper)
        << "byte " << static_cast<int>(c.lower);
  }
  EXPECT_EQ(cp1252_upper("perch\xE9 Citt\xE0 stra\xDF"), "PERCH\xC9 CITT\xC0 STRA\xDF");
}

TEST(Cp1252, EqualIgnoringCaseButNotAccents) {
  EXPECT_TRUE(cp1252_equal_nocase("Rossi", "ROSSI"));
  EXPECT_TRUE(cp1252_equal_nocase("citt\xE0", "CITT\xC0"));
  EXPECT_TRUE(cp1252_equal_nocase("\xFF", "\x9F"));
  EXPECT_TRUE(cp1252_equal_nocase("", ""));
  // Only case is ignored: an accented letter differs from the plain one, and a trailing blank or
  // extra character makes the texts unequal.
  EXPECT_FALSE(cp1252_equal_nocase("citta", "citt\xE0"));
  EXPECT_FALSE(cp1252_equal_nocase("abc", "abcd"));
  EXPECT_FALSE(cp1252_equal_nocase("abc ", "abc"));
}

}  // namespace
}  // namespace mbc
