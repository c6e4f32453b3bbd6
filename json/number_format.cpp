#include "json/number_format.h"

#include <cstdint>
#include <cstring>

namespace TarnwickLib {
namespace json {
namespace {

constexpr std::uint64_t kScale = 1000000000000000ULL;  // 10^15: one unit of the 15th place
constexpr int kDecimals = 15;

// An unsigned 128-bit integer, enough for a 53-bit fraction times 10^15.
struct U128 {
  std::uint64_t hi;
  std::uint64_t lo;
};

U128 Multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return U128{static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  U128 r;
  r.lo = (middle << 32) | (p00 & 0xFFFFFFFFu);
  r.hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
  return r;
#endif
}

// -1, 0 or 1 as a < b, a == b, a > b.
int CompareU128(U128 a, U128 b) {
  if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
  if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
  return 0;
}

// round(fraction * 10^15 / 2^shift), ties to even, for fraction < 2^shift and
// fraction < 2^53. The result lies in 0 to 10^15.
std::uint64_t RoundDecimals(std::uint64_t fraction, int shift) {
  // The product is below 2^103; from a shift of 104 on it is below half a
  // unit, so it rounds to 0.
  if (shift >= 104) return 0;
  U128 p = Multiply(fraction, kScale);
  std::uint64_t quotient;
  U128 rest;
  U128 half;
  if (shift >= 64) {
    int s = shift - 64;
    quotient = s == 0 ? p.hi : p.hi >> s;
    rest.hi = s == 0 ? 0 : p.hi & ((1ULL << s) - 1);
    rest.lo = p.lo;
  } else {
    quotient = (p.hi << (64 - shift)) | (p.lo >> shift);
    rest.hi = 0;
    rest.lo = p.lo & ((1ULL << shift) - 1);
  }
  if (shift - 1 >= 64) {
    half.hi = 1ULL << (shift - 1 - 64);
    half.lo = 0;
  } else {
    half.hi = 0;
    half.lo = 1ULL << (shift - 1);
  }
  int c = CompareU128(rest, half);
  if (c > 0 || (c == 0 && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

// "00" "01" ... "99": two digits per division.
const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the `count` low decimal digits of n, zero-padded, ending at end.
void WriteDigitsBackward(std::uint64_t n, int count, char* end) {
  while (count >= 2) {
    const unsigned pair = static_cast<unsigned>(n % 100);
    n /= 100;
    end -= 2;
    end[0] = kDigitPairs[2 * pair];
    end[1] = kDigitPairs[2 * pair + 1];
    count -= 2;
  }
  if (count != 0) *--end = static_cast<char>('0' + n % 10);
}

// As WriteDigitsBackward, for a number below 2^32: 32-bit divisions.
void WriteDigitsBackward32(std::uint32_t n, int count, char* end) {
  while (count >= 2) {
    const std::uint32_t pair = n % 100;
    n /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * pair, 2);
    count -= 2;
  }
  if (count != 0) *--end = static_cast<char>('0' + n % 10);
}

// The 15 decimal places (below 10^15) in two halves of 7 and 8 digits, whose
// divisions do not wait on each other.
void WriteDecimals(std::uint64_t decimals, char* end) {
  const std::uint32_t high = static_cast<std::uint32_t>(decimals / 100000000u);
  const std::uint32_t low = static_cast<std::uint32_t>(decimals % 100000000u);
  WriteDigitsBackward32(low, 8, end);
  WriteDigitsBackward32(high, 7, end - 8);
}

char* WriteU64(std::uint64_t n, char* out) {
  int count = 1;
  for (std::uint64_t rest = n / 10; rest != 0; rest /= 10) ++count;
  WriteDigitsBackward(n, count, out + count);
  return out + count;
}

// The decimal digits of mantissa * 2^exponent (an integer up to 2^1024), in
// limbs of nine digits, least significant first.
char* WriteBigInteger(std::uint64_t mantissa, int exponent, char* out) {
  constexpr std::uint32_t kLimb = 1000000000u;
  std::uint32_t limbs[40];
  int count = 0;
  while (mantissa != 0) {
    limbs[count++] = static_cast<std::uint32_t>(mantissa % kLimb);
    mantissa /= kLimb;
  }
  while (exponent > 0) {
    int s = exponent < 32 ? exponent : 32;
    exponent -= s;
    std::uint64_t carry = 0;
    for (int i = 0; i < count; ++i) {
      std::uint64_t cur = (static_cast<std::uint64_t>(limbs[i]) << s) + carry;
      limbs[i] = static_cast<std::uint32_t>(cur % kLimb);
      carry = cur / kLimb;
    }
    while (carry != 0) {
      limbs[count++] = static_cast<std::uint32_t>(carry % kLimb);
      carry /= kLimb;
    }
  }
  out = WriteU64(limbs[count - 1], out);
  for (int i = count - 2; i >= 0; --i) {
    std::uint32_t limb = limbs[i];
    for (int d = 8; d >= 0; --d) {
      out[d] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
    out += 9;
  }
  return out;
}

}  // namespace

int FormatNumber(double value, char* out) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bool negative = (bits >> 63) != 0;
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((1ULL << 52) - 1);
  char* p = out;
  if (negative) *p++ = '-';
  if (biased == 0x7FF) {
    const char* word = fraction == 0 ? "inf" : "nan";
    std::memcpy(p, word, 3);
    return static_cast<int>(p + 3 - out);
  }
  // value = mantissa * 2^exponent
  std::uint64_t mantissa = biased == 0 ? fraction : fraction | (1ULL << 52);
  int exponent = biased == 0 ? -1074 : biased - 1075;

  std::uint64_t decimals = 0;  // the 15 decimal places as an integer
  if (exponent >= 0) {
    if (exponent <= 11) {
      p = WriteU64(mantissa << exponent, p);  // below 2^64
    } else {
      p = WriteBigInteger(mantissa, exponent, p);
    }
  } else {
    int shift = -exponent;
    std::uint64_t whole = shift >= 64 ? 0 : mantissa >> shift;
    std::uint64_t part = shift >= 64 ? mantissa : mantissa & ((1ULL << shift) - 1);
    decimals = RoundDecimals(part, shift);
    if (decimals == kScale) {  // rounding carried into the units
      ++whole;
      decimals = 0;
    }
    p = WriteU64(whole, p);
  }
  if (decimals != 0) {
    *p++ = '.';
    WriteDecimals(decimals, p + kDecimals);
    p += kDecimals;
    while (p[-1] == '0') --p;
  }
  return static_cast<int>(p - out);
}

}  // namespace json
}  // namespace TarnwickLib
