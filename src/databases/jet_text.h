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

}  // namespace mbc::db
