/*
 * Checks that RowWriter appends each field and a ';' to an existing row, turning a text's
 * separators and CR/LF into spaces and writing numbers with the chosen decimal point.
 */
#include "export/row_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace mbc {
namespace {

TEST(RowWriter, TextsLoseSeparatorsAndLineBreaksNumbersTakeTheChosenPoint) {
  for (bool comma : {true, false}) {
    std::string row = "A;";
    RowWriter w(row, comma);
    w.text("ROSSI; BIANCHI\r\nSNC");
    w.number("-1234.50");
    w.number("7");
    w.empty(2);
    w.text("");
    EXPECT_EQ(row, comma ? "A;ROSSI  BIANCHI  SNC;-1234,50;7;;;;"
                         : "A;ROSSI  BIANCHI  SNC;-1234.50;7;;;;");
  }
}

}  // namespace
}  // namespace mbc
