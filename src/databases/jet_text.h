#pragma once
// Text as Access files store it, decoded straight to Windows-1252: Jet 4 and ACE
// keep UCS-2 (little-endian) or its compressed form; Jet 3 keeps the bytes of the
// code page, which for the suite's files is Windows-1252.

#include <string>
#include <string_view>

namespace mbc::db {

// Appends the text of a Jet 4 / ACE value. The compressed form begins with FF FE
// and then alternates runs of one-byte characters (code points up to U+00FF) and
// runs of UCS-2, switching at each 0 byte. Characters without a place in the code
// page become "?"; an odd byte left at the end is dropped.
void append_jet4_text(std::string& out, std::string_view stored);

// The same text in UTF-8, every character kept (surrogate pairs joined; a lone
// surrogate becomes U+FFFD). For dumps, which show the file as it is.
void append_jet4_text_utf8(std::string& out, std::string_view stored);

// A Jet date: days since 30 December 1899 before the point, the time of day as the
// fraction's absolute value after it (-1.25 is 29 December 1899, 06:00), on the
// proleptic Gregorian calendar over the engine's whole range (years 100 to 9999).
// "YYYY-MM-DD HH:MM:SS", seconds rounded; a value no engine writes (not finite, or
// millions of years away) comes back as its number.
std::string jet_date_text(double stored);

}  // namespace mbc::db
