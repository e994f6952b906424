/*
 * Converts text between Windows-1252 bytes and UTF-8 in both directions, using one 32-entry table
 * for bytes 0x80-0x9F, with every other byte standing for the code point of the same value. Going
 * out, each byte becomes a code point through to_code_point and is encoded by append_utf8. Coming
 * in, decode_utf8 reads one strict sequence and cp1252_from_code_point maps it back, with '?' for
 * whatever has no byte. valid_utf8 and the appending converter share decode_utf8, so both accept
 * exactly the same input.
 */
#include "foundation/cp1252.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace mbc {

namespace {

// Code points of bytes 0x80-0x9F. The five bytes the code page leaves unassigned
// map to the C1 controls of the same value, as the system conversion does, so
// that they survive a round trip.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Only 0x80-0x9F go through kHigh; for example 0x80 gives kHigh[0] = U+20AC, while 0xE9 stays
// U+00E9.
char32_t to_code_point(unsigned char b) {
  return b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80u] : static_cast<char32_t>(b);
}

char from_code_point(char32_t cp) {
  return cp1252_from_code_point(cp);
}

// Every code point reaching here comes from to_code_point and is at most U+2122, so one to three
// bytes are always enough and no four-byte form is written.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::size_t decode_utf8(std::string_view s, std::size_t pos, char32_t& cp) {
  // The caller must pass pos < s.size(); the first byte is read without a check.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  std::size_t len = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1Fu;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0Fu;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07u;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text counts as malformed.
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // min rejects overlong forms: C0 80 builds cp 0, which is below 0x80, so the result is 0.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool valid_utf8(std::string_view text) {
  char32_t cp = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = decode_utf8(text, at, cp);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

char cp1252_from_code_point(char32_t cp) {
  // Bytes 0xA0-0xFF match their code points directly. Code points 0x80-0x9F are found only through
  // the linear search, so U+0081 gives 0x81, but U+0080 has no entry and gives '?'.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

std::string cp1252_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) append_utf8(out, to_code_point(static_cast<unsigned char>(c)));
  return out;
}

void append_utf8_as_cp1252(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Runs of ASCII, most of every record, are copied as they are; found eight bytes
    // at a time.
    std::size_t ascii = pos;
    while (ascii + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + ascii, 8);
      // Any set high bit in the eight bytes ends the fast scan, and the byte loop below finds the
      // exact position. memcpy avoids an unaligned read.
      if (word & 0x8080808080808080ULL) break;
      ascii += 8;
    }
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    if (ascii > pos) {
      out.append(text.data() + pos, ascii - pos);
      pos = ascii;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, pos, cp);
    if (len == 0) {
      out.push_back('?');
      ++pos;
    } else {
      out.push_back(from_code_point(cp));
      pos += len;
    }
  }
}

std::string utf8_to_cp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_utf8_as_cp1252(out, text);
  return out;
}

std::string cp1252_upper(std::string_view text) {
  std::string out(text);
  // The mapping is byte for byte, so the length never changes.
  for (char& c : out) c = cp1252_upper(c);
  return out;
}

}  // namespace mbc
