#pragma once
// The library's amount routines: the text forms of amounts and integers used in
// every output column.

#include <cstdint>
#include <string>

namespace mbc {

// Amount text with `decimals` decimals and "." separator. A request for 0 decimals
// is taken as 2, and the caller's variable keeps the 2.
std::string FORMATTADECIMALI(double value, std::int16_t& decimals);
std::string FORMATTADECIMALI(double value, int decimals);
namespace detail {
// FORMATTADECIMALI through the text of CStr and NUMEROESTESO, step by step: the
// reference its direct writing of the digits is checked against.
std::string formattadecimali_text(double value, int decimals);
}  // namespace detail

// Val(FORMATTADECIMALI(value, decimals)), the amount rounded as its text rounds it,
// computed from the value's digits without writing and reading the text (the loaders
// round every amount so).
double rounded_as_text(double value, int decimals);

// Rewrites a number text that the run-time wrote in exponent form into plain digits.
void NUMEROESTESO(std::string& text);

// Integer text of a value.
std::string TESTOINTERO(double value);

// Integer part of a value, tolerant of the representation error of amounts.
double TRONCAINTERO(double value);

// Gregorian leap year.
bool ANNOBISESTILE(int year);

}  // namespace mbc
