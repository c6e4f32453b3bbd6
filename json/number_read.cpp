#include "json/number_read.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// The digits at p, up to textEnd or the first other byte, appended to
// *mantissa (which wraps past 19 digits; the caller counts them); returns
// the byte after them. Eight bytes at a time while eight lie before textEnd.
// Kept inline at both calls: the call costs about as much as eight digits.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline const char*
ReadDigits(const char* p, const char* textEnd, std::uint64_t* mantissa) {
  static const std::uint64_t kPowers[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};
  std::uint64_t m = *mantissa;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  while (textEnd - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    // Each byte's value less '0'; a byte that is no digit gets its high bit
    // set in `other`. Borrows and carries between bytes start only at such a
    // byte, so the lowest one flagged is the first that is no digit.
    const std::uint64_t d = w - kOnes * '0';
    const std::uint64_t other = (d | (d + kOnes * 0x76)) & (kOnes * 0x80);
    const int n = other == 0 ? 8 : __builtin_ctzll(other) >> 3;
    if (n == 0) break;
    // The n digits moved to the top bytes, the first digit lowest, and the
    // eight byte digits combined in three multiplications.
    std::uint64_t v = d << (8 * (8 - n));
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
        32;
    m = m * kPowers[n] + v;
    p += n;
    if (n < 8) {
      *mantissa = m;
      return p;
    }
  }
#else
  (void)textEnd;
  (void)kPowers;
#endif
  for (; p < textEnd && IsDigit(*p); ++p) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  *mantissa = m;
  return p;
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

const char* ReadNumberToken(const char* p, const char* textEnd, double* value) {
  const char* const start = p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* const integer = p;
  // Leading zeros do not count towards the 19 digits a uint64 holds.
  while (*p == '0') ++p;
  const char* const integerDigits = p;
  std::uint64_t mantissa = 0;
  p = ReadDigits(p, textEnd, &mantissa);
  const char* const integerEnd = p;
  std::ptrdiff_t digits = p - integerDigits;
  bool any = p != integer;
  std::ptrdiff_t decimals = 0;
  const char* fraction = nullptr;
  if (*p == '.') {
    fraction = ++p;
    if (mantissa == 0) {
      while (*p == '0') ++p;
    }
    const char* const fractionDigits = p;
    p = ReadDigits(p, textEnd, &mantissa);
    digits += p - fractionDigits;
    decimals = p - fraction;
    any = any || p != fraction;
  }
  if (!any || !EndsToken(*p)) {
    // An exponent, a tail that is not part of the number, or no digits.
    while (*p != '\0' && !EndsToken(*p)) ++p;
    if (*p != '\0') *value = NumberTokenValue(start, p);
    return p;
  }
  bool exact = digits <= 19 && mantissa <= (1ULL << 53) && decimals <= 22;
  if (!exact && fraction != nullptr) {
    // Trailing zeros do not change the value; without them more tokens
    // ("1234567.500000000000000") meet the bounds of the one division.
    const char* last = p;
    while (last > fraction && last[-1] == '0') --last;
    const char* first = fraction;
    if (integerEnd == integerDigits) {
      while (first < last && *first == '0') ++first;
    }
    if ((integerEnd - integerDigits) + (last - first) <= 19) {
      mantissa = 0;
      for (const char* d = integerDigits; d < integerEnd; ++d) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*d - '0');
      }
      for (const char* d = first; d < last; ++d) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*d - '0');
      }
      decimals = last - fraction;
      exact = mantissa <= (1ULL << 53) && decimals <= 22;
    }
  }
  if (exact) {
    // Mantissa and power of ten are exact doubles, and one division rounds
    // their quotient correctly, to the double strtod returns.
    double v = static_cast<double>(mantissa);
    if (decimals != 0) v /= kExactPowers[decimals];
    *value = negative ? -v : v;
  } else {
    *value = DecimalValue(start, p);
  }
  return p;
}

}  // namespace json
}  // namespace TarnwickLib
