#pragma once
// The columns of an output line, each of which is followed by ";".

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mbc::test {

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
