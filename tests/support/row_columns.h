#pragma once
// The lines of an output file, each ended by CR LF, and the columns of a line, each of
// which is followed by ";".

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mbc::test {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    out.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return out;
}

inline std::vector<std::string> columns_of(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  for (const char c : line) {
    if (c == ';') {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  EXPECT_EQ(current, "") << "the line must end with \";\"";
  return out;
}

}  // namespace mbc::test
