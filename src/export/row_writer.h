#pragma once
// RowWriter: the one way the writers append columns to an output row. Every column is
// followed by ";" and nothing else: no quoting, so a text that came from a file must
// not bring its own ";" or line break (it would shift every later column of the row,
// or split the row in two).

#include <cstddef>
#include <string>
#include <string_view>

namespace mbc {

class RowWriter {
 public:
  // Appends to `row`; `decimal_comma` is the export's choice of "," for amounts.
  RowWriter(std::string& row, bool decimal_comma) : row_(row), comma_(decimal_comma) {}

  // A text taken from the archives or the databases: ";", CR and LF become blanks.
  void text(std::string_view t) {
    const std::size_t from = row_.size();
    row_.append(t);
    for (std::size_t i = from; i < row_.size(); ++i) {
      const char c = row_[i];
      if (c == ';' || c == '\r' || c == '\n') row_[i] = ' ';
    }
    row_.push_back(';');
  }
  // A number already formatted with "." as its decimal point: the first "." becomes
  // "," when the export asks for the decimal comma.
  void number(std::string_view t) {
    const std::size_t from = row_.size();
    row_.append(t);
    if (comma_) {
      const std::size_t point = row_.find('.', from);
      if (point != std::string::npos) row_[point] = ',';
    }
    row_.push_back(';');
  }
  // Columns left empty.
  void empty(std::size_t n = 1) { row_.append(n, ';'); }

  bool decimal_comma() const { return comma_; }
  std::string& row() { return row_; }

 private:
  std::string& row_;
  bool comma_;
};

}  // namespace mbc
