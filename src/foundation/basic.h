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

// What a numeric mask asks for, read once (a mask known when the program is built is
// read then: `constexpr NumberMask m("#0.00")`; it must hold only "#", "0" and one ".").
struct NumberMask {
  constexpr explicit NumberMask(std::string_view mask) {
    const auto point_at = mask.find('.');
    point = point_at != std::string_view::npos;
    const std::string_view int_mask = mask.substr(0, point_at);
    const std::string_view frac_mask = point ? mask.substr(point_at + 1) : std::string_view();
    // Integer digits always shown: from the first "0" of the integer part on.
    const auto first_zero = int_mask.find('0');
    int_required =
        first_zero == std::string_view::npos ? 0 : static_cast<int>(int_mask.size() - first_zero);
    // Every placeholder after the point counts for the rounding; those up to the last
    // "0" are always shown, a "#" after it drops a trailing zero.
    frac_places = static_cast<int>(frac_mask.size());
    const auto last_zero = frac_mask.rfind('0');
    frac_required = last_zero == std::string_view::npos ? 0 : static_cast<int>(last_zero) + 1;
  }
  bool point = false;
  int int_required = 0;   // integer digits always shown
  int frac_places = 0;    // decimals the value is rounded to
  int frac_required = 0;  // decimals always shown
};
std::string Format(double v, const NumberMask& mask);
// Format(Val(text), mask): a text that is already a plain decimal the mask needs no
// rounding for is laid out as it stands, without going through the value.
std::string FormatNumberText(std::string_view text, const NumberMask& mask);

// True when `s` is not empty and holds only the digits 0-9.
bool digits_only(std::string_view s);

// 1 = Sunday .. 7 = Saturday (Gregorian calendar).
int Weekday(int day, int month, int year);

// Days in `month` (1..12) of `year` (Gregorian calendar).
int days_in_month(int month, int year);

}  // namespace mbc
