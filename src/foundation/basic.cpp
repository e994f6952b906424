#include "foundation/basic.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace mbc {

using detail::Digits15;

namespace {

bool is_val_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A value close to k / 10^s, with k of at most 15 digits, has k's digits as its 15
// significant ones when it lies closer to it than the half unit of the 15th digit.
// Amounts (whole cents, or cents plus a rounding half) are all of that kind, and
// their digits come from an integer instead of a correctly rounded conversion.
// Every scale that passes gives the same digits (k at a larger scale is k at the smaller
// one followed by zeros, both being within 0.4 of magnitude x 10^s): a caller that knows
// the likely scale has it tried first.
bool digits15_scaled(double magnitude, Digits15& out, int likely_scale) {
  // Up to nine decimals: the rounding half of a six-decimal amount has seven.
  constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const bool hinted = likely_scale >= 0 && likely_scale < 10;
  for (int n = hinted ? -1 : 0; n < 10; ++n) {
    const int s = n < 0 ? likely_scale : n;
    const double k = std::round(magnitude * kScales[s]);
    if (!(k < 1e15)) {
      if (n < 0) continue;  // the scales below may still fit
      return false;         // larger scales only make it larger; NaN too
    }
    // Within 4e-16 of k / 10^s (two units in the 53rd bit, as sums like amount + half
    // leave it) is still far inside the half unit of the 15th digit (5e-16 of the
    // value at least).
    if (k < 1.0 || std::fabs(magnitude - k / kScales[s]) > 4e-16 * magnitude) continue;
    std::array<char, 20> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<std::uint64_t>(k));
    const auto len = static_cast<std::size_t>(res.ptr - buf.data());
    out.digits.fill('0');
    std::copy(buf.data(), res.ptr, out.digits.begin());
    out.point = static_cast<int>(len) - s;
    return true;
  }
  return false;
}

}  // namespace

Digits15 detail::digits15(double magnitude, int likely_scale) {
  if (Digits15 fast; digits15_scaled(magnitude, fast, likely_scale)) return fast;
  // "d.dddddddddddddde+XXX" fits easily.
  std::array<char, 40> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                           std::chars_format::scientific, 14);
  Digits15 out;
  const char* p = buf.data();
  int n = 0;
  for (; p != res.ptr && *p != 'e'; ++p) {
    if (is_digit(*p)) out.digits[static_cast<std::size_t>(n++)] = *p;
  }
  int exponent = 0;
  ++p;  // 'e'
  std::from_chars(*p == '+' ? p + 1 : p, res.ptr, exponent);
  out.point = exponent + 1;
  return out;
}

namespace {

void append_zeros(std::string& s, int n) {
  if (n > 0) s.append(static_cast<std::size_t>(n), '0');
}

[[noreturn]] void invalid_call() {
  raise_error(kErrInvalidCall);
}

}  // namespace

double Val(std::string_view text) {
  // The common field, read in one pass: leading blanks, a sign, up to 15 significant
  // digits with at most one point, trailing blanks. Anything else (blanks inside the
  // number, an exponent, other characters after it) takes the whole reading below.
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size && text[i] == ' ') ++i;
  bool negative = false;
  if (i < size && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint64_t mantissa = 0;
  int significant = 0;
  int scale = 0;
  bool point = false;
  bool digit = false;
  for (; i < size; ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      digit = true;
      if (mantissa != 0 || c != '0') {
        if (++significant > 15) return detail::val_without_shortcut(text);
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      }
      if (point) ++scale;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  std::size_t rest = i;
  while (rest < size && text[rest] == ' ') ++rest;
  if (rest < size || !digit || scale > 22) return detail::val_without_shortcut(text);
  if (mantissa == 0) return 0.0;
  const double v = static_cast<double>(mantissa) / kPowersOfTen[scale];
  return negative ? -v : v;
}

double detail::val_without_shortcut(std::string_view text) {
  // The characters of the number without the skipped blanks; a field-sized text fits
  // on the stack.
  constexpr std::size_t kRoom = 256;
  std::array<char, kRoom> stack;  // written before it is read
  std::string heap;
  char* clean = stack.data();
  std::size_t room = kRoom;
  if (text.size() + 32 > kRoom) {
    heap.resize(text.size() + 32);
    clean = heap.data();
    room = heap.size();
  }
  std::size_t n = 0;
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && is_val_blank(text[i])) ++i;
  };
  skip();
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  bool seen_point = false;
  bool any_digit = false;
  bool any_significant = false;
  int int_digits = 0;
  int leading_zeros = 0;
  std::uint64_t mantissa = 0;
  int significant = 0;
  int scale = 0;
  for (;; ++i) {
    skip();
    if (i >= text.size()) break;
    const char c = text[i];
    if (is_digit(c)) {
      any_digit = true;
      if (c != '0') any_significant = true;
      if (!seen_point && any_significant) ++int_digits;
      if (seen_point && !any_significant) ++leading_zeros;
      if (any_significant) {
        ++significant;
        if (significant <= 15) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      }
      if (seen_point) ++scale;
      clean[n++] = c;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
      clean[n++] = '.';
    } else {
      break;
    }
  }
  if (!any_digit) return 0.0;
  long long exponent = 0;
  bool exponent_given = false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    auto skip_j = [&] {
      while (j < text.size() && is_val_blank(text[j])) ++j;
    };
    skip_j();
    bool exp_negative = false;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) {
      exp_negative = text[j] == '-';
      ++j;
    }
    for (;; ++j) {
      skip_j();
      if (j >= text.size() || !is_digit(text[j])) break;
      exponent_given = true;
      if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
    }
    if (exponent_given && exp_negative) exponent = -exponent;
  }
  if (!any_significant) return 0.0;
  // The usual amount (up to 15 significant digits, no exponent) is an exact integer
  // over an exact power of ten, which rounds exactly as the full conversion does.
  if (exponent == 0 && significant <= 15 && scale <= 22) {
    const double v = static_cast<double>(mantissa) / kPowersOfTen[scale];
    return negative ? -v : v;
  }
  clean[n++] = 'e';
  const auto written = std::to_chars(clean + n, clean + room, exponent);
  double value = 0.0;
  const auto res = std::from_chars(clean, written.ptr, value);
  if (res.ec == std::errc::result_out_of_range) {
    const long long magnitude = (int_digits > 0 ? int_digits : -leading_zeros) + exponent;
    if (magnitude > 0) raise_error(kErrOverflow);
    value = 0.0;
  }
  return negative ? -value : value;
}

std::string CStr(double v) {
  if (!std::isfinite(v)) raise_error(kErrOverflow);
  if (v == 0.0) return "0";
  // Whole numbers of up to 15 digits (record and file numbers, counters) need no
  // rounding to 15 significant digits: their text is their digits.
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) return std::to_string(static_cast<long long>(v));
  const Digits15 d = detail::digits15(std::fabs(v));
  int n = 15;
  while (n > 1 && d.digits[static_cast<std::size_t>(n - 1)] == '0') --n;
  const std::string_view digits(d.digits.data(), static_cast<std::size_t>(n));
  std::string out;
  out.reserve(24);
  if (v < 0) out.push_back('-');
  const int exponent = d.point - 1;
  if (exponent >= 15 || exponent < -4) {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits.substr(1));
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    const int e = exponent < 0 ? -exponent : exponent;
    if (e < 10) out.push_back('0');
    out += std::to_string(e);
  } else if (d.point <= 0) {
    out.push_back('.');
    append_zeros(out, -d.point);
    out.append(digits);
  } else if (d.point >= n) {
    out.append(digits);
    append_zeros(out, d.point - n);
  } else {
    out.append(digits.substr(0, static_cast<std::size_t>(d.point)));
    out.push_back('.');
    out.append(digits.substr(static_cast<std::size_t>(d.point)));
  }
  return out;
}

std::string Str(double v) {
  std::string s = CStr(v);
  if (v >= 0) s.insert(s.begin(), ' ');
  return s;
}

double round_half_even(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 4503599627370496.0) return v;  // 2^52: already whole
  const double lower = std::floor(v);
  const double diff = v - lower;
  if (diff < 0.5) return lower;
  if (diff > 0.5) return lower + 1.0;
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::int16_t CInt(double v) {
  const double r = round_half_even(v);
  if (!(r >= -32768.0 && r <= 32767.0)) raise_error(kErrOverflow);
  return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double v) {
  const double r = round_half_even(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) raise_error(kErrOverflow);
  return static_cast<std::int32_t>(r);
}

double Int(double v) {
  return std::floor(v);
}
double Fix(double v) {
  return std::trunc(v);
}

std::string LTrim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string RTrim(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

std::string Mid(std::string_view s, long start1, long length) {
  // The run-time rejects a start below 1 with "invalid procedure call".
  if (start1 < 1) invalid_call();
  const auto start = static_cast<std::size_t>(start1 - 1);
  if (start >= s.size()) return {};
  if (length < 0) return std::string(s.substr(start));
  return std::string(s.substr(start, static_cast<std::size_t>(length)));
}

std::string Left(std::string_view s, long n) {
  if (n < 0) invalid_call();
  return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::string Right(std::string_view s, long n) {
  if (n < 0) invalid_call();
  const auto count = static_cast<std::size_t>(n);
  return count >= s.size() ? std::string(s) : std::string(s.substr(s.size() - count));
}

std::string Space(long n) {
  if (n < 0) invalid_call();
  return std::string(static_cast<std::size_t>(n), ' ');
}

namespace {

NumberMask parse_number_mask(std::string_view mask) {
  for (const char c : mask)
    if (c != '#' && c != '0' && c != '.') invalid_call();
  if (mask.find('.') != mask.rfind('.')) invalid_call();
  return NumberMask(mask);
}

}  // namespace

std::string FormatNumberText(std::string_view text, const NumberMask& m) {
  // A sign, digits, at most one point and no more decimals than the mask rounds to,
  // 15 significant digits at most: Val gives the double nearest that decimal, whose 15
  // digits are the text's own, and the mask has nothing to round. Anything else goes
  // through the value.
  const std::size_t n = text.size();
  std::size_t i = 0;
  const bool negative = n > 0 && text[0] == '-';
  if (n > 0 && (text[0] == '-' || text[0] == '+')) ++i;
  const std::size_t int_from = i;
  while (i < n && text[i] == '0') ++i;
  const std::size_t int_start = i;
  while (i < n && is_digit(text[i])) ++i;
  const std::size_t int_end = i;
  std::size_t frac_from = i;
  std::size_t frac_end = i;
  std::size_t frac_first_nonzero = n;
  if (i < n && text[i] == '.') {
    frac_from = ++i;
    for (; i < n && is_digit(text[i]); ++i)
      if (frac_first_nonzero == n && text[i] != '0') frac_first_nonzero = i;
    frac_end = i;
  }
  const std::size_t int_digits = int_end - int_start;
  const std::size_t frac_digits = frac_end - frac_from;
  const std::size_t significant =
      int_digits > 0 ? int_digits + frac_digits
                     : (frac_first_nonzero == n ? 0 : frac_end - frac_first_nonzero);
  // What the fast way writes: a sign, up to 16 integer digits (15 of the text, or the
  // mask's zeros), the point, up to 16 decimals. Masks asking for more go the long way.
  constexpr int kMostRequired = 16;
  if (i != n || (int_end == int_from && frac_digits == 0) ||
      static_cast<int>(frac_digits) > m.frac_places || significant > 15 ||
      m.int_required > kMostRequired || m.frac_required > kMostRequired)
    return Format(Val(text), m);

  std::array<char, 2 * kMostRequired + 2> out;
  std::size_t k = 0;
  // A value of zero is written without sign.
  if (negative && significant > 0) out[k++] = '-';
  for (int z = m.int_required - static_cast<int>(int_digits); z > 0; --z) out[k++] = '0';
  for (std::size_t d = int_start; d < int_end; ++d) out[k++] = text[d];
  if (m.point) {
    out[k++] = '.';
    // The text's decimals, then zeros up to those always shown; trailing zeros beyond
    // them are dropped.
    std::size_t last = frac_end;
    while (static_cast<int>(last - frac_from) > m.frac_required && text[last - 1] == '0') --last;
    for (std::size_t d = frac_from; d < last; ++d) out[k++] = text[d];
    for (int z = m.frac_required - static_cast<int>(last - frac_from); z > 0; --z) out[k++] = '0';
  }
  return std::string(out.data(), k);
}

std::string Format(double v, std::string_view mask) {
  return Format(v, parse_number_mask(mask));
}

std::string Format(double v, const NumberMask& m) {
  if (!std::isfinite(v)) raise_error(kErrOverflow);
  const auto point_at = m.point ? std::size_t{0} : std::string_view::npos;
  const int int_required = m.int_required;
  const int frac_places = m.frac_places;
  const int frac_required = m.frac_required;

  // Plain digits of |v| at 15 significant digits: integer part and the fraction
  // up to one digit beyond the mask, for the rounding.
  std::string int_digits;
  std::string frac_digits;
  if (v != 0.0) {
    const Digits15 d = detail::digits15(std::fabs(v));
    const std::string_view digits(d.digits.data(), d.digits.size());
    if (d.point > 0) {
      const auto in_int = static_cast<std::size_t>(std::min(d.point, 15));
      int_digits.assign(digits.substr(0, in_int));
      append_zeros(int_digits, d.point - 15);
      if (d.point < 15) frac_digits.assign(digits.substr(in_int));
    } else {
      append_zeros(frac_digits, -d.point);
      frac_digits.append(digits);
    }
  }
  if (static_cast<int>(frac_digits.size()) < frac_places + 1) {
    append_zeros(frac_digits, frac_places + 1 - static_cast<int>(frac_digits.size()));
  }
  const bool round_up = frac_digits[static_cast<std::size_t>(frac_places)] >= '5';
  frac_digits.resize(static_cast<std::size_t>(frac_places));
  if (round_up) {
    // Half away from zero on the decimal digits: carry through fraction and
    // integer part.
    int i = frac_places - 1;
    for (; i >= 0; --i) {
      char& c = frac_digits[static_cast<std::size_t>(i)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    if (i < 0) {
      int j = static_cast<int>(int_digits.size()) - 1;
      for (; j >= 0; --j) {
        char& c = int_digits[static_cast<std::size_t>(j)];
        if (c == '9') {
          c = '0';
        } else {
          ++c;
          break;
        }
      }
      if (j < 0) int_digits.insert(int_digits.begin(), '1');
    }
  }
  // Leading zeros of the integer part come only from the mask.
  const auto significant = int_digits.find_first_not_of('0');
  int_digits.erase(0, significant == std::string::npos ? int_digits.size() : significant);
  const bool is_zero =
      int_digits.empty() && frac_digits.find_first_not_of('0') == std::string::npos;
  while (static_cast<int>(frac_digits.size()) > frac_required && frac_digits.back() == '0') {
    frac_digits.pop_back();
  }

  std::string out;
  out.reserve(int_digits.size() + frac_digits.size() + 4);
  // A value that rounds to zero is written without sign.
  if (v < 0 && !is_zero) out.push_back('-');
  append_zeros(out, int_required - static_cast<int>(int_digits.size()));
  out += int_digits;
  if (point_at != std::string_view::npos) {
    out.push_back('.');
    out += frac_digits;
  }
  return out;
}

int Weekday(int day, int month, int year) {
  static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) invalid_call();
  if (month < 3) --year;
  // Floor division keeps years before 1 on the proleptic calendar.
  auto div_floor = [](int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); };
  int w = (year + div_floor(year, 4) - div_floor(year, 100) + div_floor(year, 400) +
           kMonthOffset[month - 1] + day) %
          7;
  if (w < 0) w += 7;
  return w + 1;
}

int days_in_month(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) invalid_call();
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

bool digits_only(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

}  // namespace mbc
