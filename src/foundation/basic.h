#pragma once
// The BASIC run-time's own semantics for numbers, text and dates, as the suite's
// routines relied on them. Nothing here depends on the process locale: digits and
// separators are always the run-time's ("." for decimals, no grouping).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/errors.h"

namespace mbc {

// Reads a number from the start of `text`: blanks, tabs and line feeds are skipped
// anywhere, then an optional sign, digits, one ".", an optional exponent (E/e/D/d
// with sign); reading stops at the first other character. No number gives 0.
double Val(std::string_view text);

namespace detail {
// The decimal digits of |v| rounded to 15 significant digits, as the run-time sees a
// Double: `digits` holds 15 digits (the first not zero), the value is
// 0.digits x 10^point, i.e. `point` digits stand before the decimal point.
struct Digits15 {
  std::array<char, 15> digits{};
  int point = 0;
};
// `likely_scale`, when known, the count of decimals the value most likely has (tried
// first; the digits are the same whichever scale finds them).
Digits15 digits15(double magnitude, int likely_scale = -1);

// Val without its shortcut for the common field (blanks, a sign, digits with at most one
// point, blanks): what the shortcut must always agree with, bit for bit.
double val_without_shortcut(std::string_view text);
}  // namespace detail

// The run-time's number-to-text: up to 15 significant digits, shortest form, no
// leading zero before the point (".25"), exponent form for very large or small
// values ("1.5E+16", "1E-05").
std::string CStr(double v);

// As CStr, with a leading blank for values >= 0.
std::string Str(double v);

// Rounds to the nearest integer, halves to the even neighbour.
double round_half_even(double v);

// Half-to-even conversions; outside the type's range they throw
// RunTimeError(kErrOverflow).
std::int16_t CInt(double v);
std::int32_t CLng(double v);

// Int: largest integer not above v. Fix: integer part, toward zero.
double Int(double v);
double Fix(double v);

// Blank trimming (only the blank character, as the run-time).
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Mid$: 1-based start; a start beyond the end gives "", a length is cut to what
// exists, a negative length means "to the end". Never out of bounds.
std::string Mid(std::string_view s, long start1, long length = -1);
std::string Left(std::string_view s, long n);
std::string Right(std::string_view s, long n);
std::string Space(long n);

// The format service for numeric masks made of "#", "0" and one ".": rounds half
// away from zero to the mask's decimals, "-" for negatives, "." separator, no
// grouping.
std::string Format(double v, std::string_view mask);

// True when `s` is not empty and holds only the digits 0-9.
bool digits_only(std::string_view s);

// 1 = Sunday .. 7 = Saturday (Gregorian calendar).
int Weekday(int day, int month, int year);

// Days in `month` (1..12) of `year` (Gregorian calendar).
int days_in_month(int month, int year);

}  // namespace mbc
