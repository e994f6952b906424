/*
 * Decodes the text that Jet 4 and ACE files store, into Windows-1252 or into UTF-8, and turns a
 * stored Jet date into text. split_jet4 walks the compressed form and hands each run to one of two
 * callbacks. append_jet4_text maps one-byte runs through to_cp1252 and UCS-2 runs through
 * append_ucs2. append_jet4_text_utf8 encodes every character with append_utf8, joining surrogate
 * pairs. jet_date_text splits a value into its day count and time, then gets the calendar date
 * from civil_from_days.
 */
#include "databases/jet_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "databases/backend.h"
#include "foundation/cp1252.h"

namespace mbc::db {

namespace {

// Most characters map to themselves; only the rest look in the code page's table.
inline char to_cp1252(char32_t cp) {
  // Code points below 0x80 and from 0xA0 to 0xFF have the same byte in Windows-1252, so only
  // 0x80-0x9F and anything above 0xFF go to the table lookup.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  return cp1252_from_code_point(cp);
}

void append_ucs2(std::string& out, std::string_view bytes) {
  // Whole units only: a trailing odd byte is never read. The output is sized once and then written
  // in place.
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
    // The mask tests, in each 16-bit unit, the high byte and bit 7 of the low byte, so any unit at
    // or above 0x80 sends all four units through to_cp1252. An 'A' stored as 41 00 passes the
    // test.
    if (w & 0xFF80FF80FF80FF80ULL) {
      for (std::size_t k = i; k < i + 4; ++k)
        to[k] = to_cp1252(static_cast<char32_t>(from[2 * k] | from[2 * k + 1] << 8));
      continue;
    }
    // Each unit is known to be below 0x80 here, so its low byte is the character itself.
    to[i] = static_cast<char>(w);
    to[i + 1] = static_cast<char>(w >> 16);
    to[i + 2] = static_cast<char>(w >> 32);
    to[i + 3] = static_cast<char>(w >> 48);
  }
  // The last one to three units, which the four-at-a-time loop leaves over.
  for (; i < units; ++i)
    to[i] = to_cp1252(static_cast<char32_t>(from[2 * i] | from[2 * i + 1] << 8));
}

// The compressed form's stretches: `one_byte` gets each run of one-byte characters,
// `two_byte` each run of UCS-2 units; a text without the FF FE mark is one UCS-2 run.
template <class OneByte, class TwoByte>
void split_jet4(std::string_view stored, OneByte one_byte, TwoByte two_byte) {
  // Without the FF FE mark the whole value is plain UCS-2.
  if (stored.size() < 2 || static_cast<unsigned char>(stored[0]) != 0xFF ||
      static_cast<unsigned char>(stored[1]) != 0xFE) {
    two_byte(stored);
    return;
  }
  // After the mark the text starts in one-byte mode, and each 0 byte switches the mode.
  bool compressed = true;
  std::size_t i = 2;
  while (i < stored.size()) {
    if (stored[i] == '\0') {
      compressed = !compressed;
      ++i;
      continue;
    }
    std::size_t end = i;
    if (compressed) {
      while (end < stored.size() && stored[end] != '\0') ++end;
      one_byte(stored.substr(i, end - i));
    } else {
      while (end + 1 < stored.size() && stored[end] != '\0') end += 2;
      two_byte(stored.substr(i, end - i));
      // A single odd byte left at the end cannot form a unit, so the inner scan would not move and
      // i would stay the same forever; the break ends the walk and drops that byte.
      if (end + 1 >= stored.size() && end < stored.size() && stored[end] != '\0') break;
    }
    i = end;
  }
}

// One to four bytes, chosen by range. For example, U+00E8 becomes C3 A8.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Proleptic Gregorian date of a day number counted from 1970-01-01.
void civil_from_days(long long z, long long& y, unsigned& m, unsigned& d) {
  // The count moves to 400-year eras of 146097 days that begin in March, so a leap day is always
  // the last day of its year. For negative days the era is rounded downward.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so values 10 and 11 are January and February, and those fall in
  // the following calendar year, hence the added 1 to y.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<long long>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

}  // namespace

void append_jet4_text(std::string& out, std::string_view stored) {
  split_jet4(
      stored,
      [&](std::string_view bytes) {
        const std::size_t base = out.size();
        out.append(bytes);
        // Only U+0080-U+009F differ from their byte.
        for (std::size_t k = base; k < out.size(); ++k)
          out[k] = to_cp1252(static_cast<unsigned char>(out[k]));
      },
      [&](std::string_view units) { append_ucs2(out, units); });
}

void append_jet4_text_utf8(std::string& out, std::string_view stored) {
  split_jet4(
      stored,
      [&](std::string_view bytes) {
        // A one-byte run holds code points U+0000-U+00FF, each byte being its own code point.
        for (char c : bytes) append_utf8(out, static_cast<unsigned char>(c));
      },
      [&](std::string_view units) {
        const auto* p = reinterpret_cast<const unsigned char*>(units.data());
        const std::size_t n = units.size() / 2;
        for (std::size_t k = 0; k < n; ++k) {
          char32_t u = static_cast<char32_t>(p[2 * k] | p[2 * k + 1] << 8);
          // A high surrogate followed by a low one makes one character: D83D DE00 gives 0x10000 +
          // (0x3D << 10) + 0x200 = U+1F600.
          if (u >= 0xD800 && u < 0xDC00 && k + 1 < n) {
            const auto low = static_cast<char32_t>(p[2 * k + 2] | p[2 * k + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
              append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
              ++k;
              continue;
            }
          }
          if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
          append_utf8(out, u);
        }
      });
}

std::string jet_date_text(double stored) {
  if (!std::isfinite(stored) || std::fabs(stored) > 1e9) return number_text(stored);
  // -1.25 gives days -1 and a time of 0.25 of a day, which is 06:00.
  auto days = static_cast<long long>(stored);  // toward zero: the time never borrows a day
  auto seconds =
      static_cast<long long>(std::llround(std::fabs(stored - static_cast<double>(days)) * 86400.0));
  // Rounding can reach a whole day, for example 0.9999999, which carries over to 00:00:00 of the
  // next day.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  long long y = 0;
  unsigned m = 0, d = 0;
  // 1.0 gives day -25568, which is 1899-12-31.
  civil_from_days(days - 25569, y, m, d);  // 1899-12-30 is 25569 days before 1970-01-01
  char buf[96];                            // room for any value the compiler can imagine
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return buf;
}

}  // namespace mbc::db
