#include "foundation/values.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/basic.h"
#include "foundation/errors.h"

namespace mbc {

namespace {

// The rounding half for `decimals` decimals: the value of "0.00...05".
double rounding_half(int decimals) {
  static const std::array<double, 32> kHalves = [] {
    std::array<double, 32> halves{};
    std::string text = "0.5";
    for (std::size_t d = 0; d < halves.size(); ++d) {
      halves[d] = Val(text);
      text.insert(2, 1, '0');
    }
    return halves;
  }();
  if (decimals < static_cast<int>(kHalves.size())) {
    return kHalves[static_cast<std::size_t>(decimals)];
  }
  std::string text = "0.";
  text.append(static_cast<std::size_t>(decimals), '0');
  text.push_back('5');
  return Val(text);
}

}  // namespace

std::string FORMATTADECIMALI(double value, std::int16_t& decimals) {
  if (decimals == 0) decimals = 2;
  return FORMATTADECIMALI(value, static_cast<int>(decimals));
}

std::string FORMATTADECIMALI(double value, int decimals) {
  if (decimals == 0) decimals = 2;
  if (decimals < 1 || decimals > 15) return detail::formattadecimali_text(value, decimals);
  const double half = rounding_half(decimals);
  const double shifted = value >= 0 ? value + half : value - half;
  const double magnitude = std::fabs(shifted);
  // The text CStr gives is plain digits (no exponent) from 1E-4 to below 1E15; the
  // rest, and whole numbers (CStr writes those without rounding), take the text's way.
  if (!(magnitude >= 1e-4 && magnitude < 1e15) || shifted == std::trunc(shifted))
    return detail::formattadecimali_text(value, decimals);
  const detail::Digits15 d = detail::digits15(magnitude, decimals + 1);
  if (d.point > 15) return detail::formattadecimali_text(value, decimals);
  int n = 15;  // CStr drops the trailing zeros
  while (n > 1 && d.digits[static_cast<std::size_t>(n - 1)] == '0') --n;
  std::string out;
  out.reserve(static_cast<std::size_t>(std::max(d.point, 0) + decimals + 3));
  if (shifted < 0) out.push_back('-');
  // Integer digits, then the decimals cut (not rounded: the half added did that) or
  // padded with zeros to `decimals`.
  if (d.point > 0) {
    for (int k = 0; k < d.point; ++k)
      out.push_back(k < n ? d.digits[static_cast<std::size_t>(k)] : '0');
  } else if (shifted > 0) {
    out.push_back('0');  // ".5" becomes "0.5"; "-.5" stays as the text has it
  }
  out.push_back('.');
  for (int place = 0; place < decimals; ++place) {
    const int at = d.point + place;  // index into the digits of this decimal place
    out.push_back(at >= 0 && at < n ? d.digits[static_cast<std::size_t>(at)] : '0');
  }
  return out;
}

std::string detail::formattadecimali_text(double value, int decimals) {
  if (decimals == 0) decimals = 2;
  // The run-time refuses a negative count of padding zeros.
  if (decimals < 0) raise_error(kErrInvalidCall);
  const double half = rounding_half(decimals);
  std::string text = CStr(value >= 0 ? value + half : value - half);
  NUMEROESTESO(text);

  const auto count = static_cast<std::size_t>(decimals);
  auto sep = text.find(',');
  if (sep == std::string::npos) sep = text.find('.');
  if (sep == std::string::npos) {
    text.push_back('.');
    text.append(count, '0');
  } else {
    // Cut, not round: the half added above already did the rounding.
    text[sep] = '.';
    const std::size_t have = text.size() - sep - 1;
    if (have >= count) {
      text.resize(sep + 1 + count);
    } else {
      text.append(count - have, '0');
    }
  }
  if (text.front() == '.') text.insert(text.begin(), '0');
  return text;
}

double rounded_as_text(double value, int decimals) {
  // What the text would hold: the 15 significant digits of value + half (CStr), cut
  // after `decimals` decimals; Val reads them back as digits / 10^decimals. Whatever
  // falls outside that (more than 15 digits to read back, no finite value, odd decimals)
  // goes through the text itself.
  constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals < 1 || decimals > 9) return Val(FORMATTADECIMALI(value, decimals));
  const double half = rounding_half(decimals);
  const double shifted = value >= 0 ? value + half : value - half;
  if (!std::isfinite(shifted)) return Val(FORMATTADECIMALI(value, decimals));
  if (shifted == 0) return 0.0;
  // An amount of `decimals` decimals plus the half has one decimal more.
  const detail::Digits15 d = detail::digits15(std::fabs(shifted), decimals + 1);
  const int kept = d.point + decimals;
  if (kept > 15) return Val(FORMATTADECIMALI(value, decimals));
  std::uint64_t digits = 0;
  for (int k = 0; k < kept; ++k)
    digits = digits * 10 + static_cast<std::uint64_t>(d.digits[static_cast<std::size_t>(k)] - '0');
  if (digits == 0) return 0.0;  // "-0.00" reads as 0
  const double read = static_cast<double>(digits) / kPowers[decimals];
  return shifted < 0 ? -read : read;
}

void NUMEROESTESO(std::string& text) {
  auto e_at = text.find("E+");
  const bool up = e_at != std::string::npos;
  if (!up) e_at = text.find("E-");
  if (e_at == std::string::npos) return;

  // Exponent digits: anything else after them means this is not a number text.
  int exponent = 0;
  const std::size_t exp_start = e_at + 2;
  if (exp_start >= text.size()) return;
  for (std::size_t i = exp_start; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return;
    exponent = exponent * 10 + (c - '0');
    // Far beyond any Double: leave such a text alone rather than build a huge one.
    if (exponent > 400) return;
  }

  // Mantissa: blanks, optional sign, digits with at most one separator.
  std::size_t pos = 0;
  while (pos < e_at && text[pos] == ' ') ++pos;
  std::string prefix = text.substr(0, pos);
  if (pos < e_at && (text[pos] == '-' || text[pos] == '+')) {
    if (text[pos] == '-') prefix.push_back('-');
    ++pos;
  }
  std::string int_part;
  std::string frac_part;
  bool in_frac = false;
  for (std::size_t i = pos; i < e_at; ++i) {
    const char c = text[i];
    if (c == '.' || c == ',') {
      if (in_frac) return;
      in_frac = true;
    } else if (c >= '0' && c <= '9') {
      (in_frac ? frac_part : int_part).push_back(c);
    } else {
      return;
    }
  }
  if (int_part.empty() && frac_part.empty()) return;

  std::string digits = int_part + frac_part;
  long point = static_cast<long>(int_part.size()) + (up ? exponent : -exponent);
  // Drop leading zeros of the integer part (keeping the point position right).
  std::size_t lead = 0;
  while (lead < digits.size() && point > 0 && digits[lead] == '0') {
    ++lead;
    --point;
  }
  digits.erase(0, lead);

  std::string result = std::move(prefix);
  if (point <= 0) {
    result.push_back('.');
    result.append(static_cast<std::size_t>(-point), '0');
    result += digits;
  } else if (point >= static_cast<long>(digits.size())) {
    result += digits;
    result.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    result.append(digits, 0, static_cast<std::size_t>(point));
    result.push_back('.');
    result.append(digits, static_cast<std::size_t>(point));
  }
  // A fraction of only zeros after the shift says nothing.
  const auto dot = result.find('.');
  if (dot != std::string::npos && result.find_first_not_of('0', dot + 1) == std::string::npos) {
    result.resize(dot);
  }
  if (result.empty() || result == "-") result += '0';
  text = std::move(result);
}

std::string TESTOINTERO(double value) {
  std::string text = CStr(Fix(value >= 0 ? value + 0.1 : value - 0.1));
  // Whole amounts beyond 15 digits come back in exponent form; integer texts
  // never carry one.
  NUMEROESTESO(text);
  return text;
}

double TRONCAINTERO(double value) {
  // The tolerance moves away from zero on both sides: adding it to a negative
  // whole number (-7 + 0.000001) would cut it to the next one toward zero (-6).
  return Fix(value >= 0 ? value + 0.000001 : value - 0.000001);
}

bool ANNOBISESTILE(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace mbc
