#pragma once
// Fields of ';'-separated lines as RFC 4180 writes them, so that every line reads back:
// a value holding ';', '"', CR or LF is quoted and its quotes doubled.

#include <string>
#include <string_view>

namespace mbc {

inline std::string csv_field(std::string_view value, bool quote = false) {
  quote = quote || value.find_first_of(";\"\r\n") != std::string_view::npos;
  if (!quote) return std::string(value);
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace mbc
