#include "json/number_read.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "json/scan.h"

namespace TarnwickLib {
namespace json {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly.
const double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of [begin, end), an optional sign, digits, and optionally a
// point and more digits, when it can be had with one division: when the
// digits without the point form an integer below 2^53 and at most 22 of them
// follow the point, integer and power of ten are exact doubles and the
// division rounds their quotient correctly, to the double strtod returns.
bool ExactDecimal(const char* begin, const char* end, double* value) {
  const char* p = begin;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  int digits = 0;
  int decimals = 0;
  bool point = false;
  for (; p < end; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    // Leading zeros do not count towards the 19 digits a uint64 holds.
    if (mantissa != 0 || *p != '0') ++digits;
    if (digits > 19) return false;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    if (point) ++decimals;
  }
  if (mantissa > (1ULL << 53) || decimals > 22) return false;
  double v = static_cast<double>(mantissa);
  if (decimals != 0) v /= kExactPowers[decimals];
  *value = negative ? -v : v;
  return true;
}

// Whether the unsigned decimal form [p, end), which has a nonzero digit and
// lies outside the range of double, lies above it rather than below: the
// power of ten of its first nonzero digit, exponent included, is not
// negative (a value out of range is above 1e308 or below 1e-323).
bool AboveRange(const char* p, const char* end) {
  long long integerDigits = 0;  // from the first nonzero one
  long long leadingZeros = 0;   // of the fraction, when the integer part is 0
  bool seen = false;            // a nonzero digit
  bool point = false;
  for (; p < end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (seen && point) break;
    seen = seen || *p != '0';
    if (!point && seen) ++integerDigits;
    if (point && !seen) ++leadingZeros;
  }
  while (p < end && *p != 'e' && *p != 'E') ++p;
  const long long power = integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1);
  long long exponent = 0;
  if (p < end) {
    ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // Saturated far beyond any power the digits themselves can reach.
    for (; p < end; ++p) {
      if (exponent < 1000000000000000000LL / 10) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return power + exponent >= 0;
}

// The correctly rounded value of the complete decimal form [begin, end),
// as strtod gives it in the "C" locale: beyond the largest double it is
// infinite, below the smallest subnormal it is zero, both with their sign.
double DecimalValue(const char* begin, const char* end) {
  const char* p = begin;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  double value = 0;
  std::from_chars_result result = std::from_chars(p, end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = AboveRange(p, end) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

double NumberTokenValue(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  const char* start = p;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  int digits = 0;
  for (; p < end && IsDigit(*p); ++p) ++digits;
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p) ++digits;
  }
  if (digits == 0) return 0.0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && IsDigit(*q)) {
      while (q < end && IsDigit(*q)) ++q;
      p = q;
    }
  } else {
    double value;
    if (ExactDecimal(start, p, &value)) return value;
  }
  return DecimalValue(start, p);
}

const char* ReadNumberToken(const char* p, double* value) {
  const char* const start = p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* const integer = p;
  // Leading zeros do not count towards the 19 digits a uint64 holds.
  while (*p == '0') ++p;
  const char* significant = p;
  std::uint64_t mantissa = 0;
  for (; IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
  std::ptrdiff_t digits = p - significant;
  bool any = p != integer;
  std::ptrdiff_t decimals = 0;
  if (*p == '.') {
    const char* const fraction = ++p;
    if (mantissa == 0) {
      while (*p == '0') ++p;
    }
    significant = p;
    while (IsDigit(*p)) ++p;
    any = any || p != fraction;
    // Trailing zeros do not change the value; without them more tokens
    // ("0.500000000000000") meet the bounds of the one division below.
    const char* last = p;
    while (last > significant && last[-1] == '0') --last;
    for (const char* d = significant; d < last; ++d) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*d - '0');
    }
    digits += last - significant;
    decimals = last - fraction;
  }
  if (any && EndsToken(*p)) {
    // With the mantissa at most 2^53 and at most 22 decimals, mantissa and
    // power of ten are exact doubles, and one division rounds their
    // quotient correctly, to the double strtod returns.
    if (digits <= 19 && mantissa <= (1ULL << 53) && decimals <= 22) {
      double v = static_cast<double>(mantissa);
      if (decimals != 0) v /= kExactPowers[decimals];
      *value = negative ? -v : v;
    } else {
      *value = DecimalValue(start, p);
    }
    return p;
  }
  // An exponent, a tail that is not part of the number, or no digits.
  while (*p != '\0' && !EndsToken(*p)) ++p;
  if (*p != '\0') *value = NumberTokenValue(start, p);
  return p;
}

}  // namespace json
}  // namespace TarnwickLib
