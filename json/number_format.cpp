#include "json/number_format.h"

#include <cstdint>
#include <cstring>

// The 15 decimals are made with SSE2 where the compiler targets it, and
// otherwise (or with TARNWICK_NUMBER_PORTABLE defined) with 64-bit words
// alone; both give the same bytes.
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(TARNWICK_NUMBER_PORTABLE)
#define TARNWICK_NUMBER_SSE2 1
#include <emmintrin.h>
#endif

namespace TarnwickLib {
namespace json {
namespace {

constexpr std::uint64_t kScale = 1000000000000000ULL;  // 10^15: one unit of the 15th place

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

// round(p / 2^shift), ties to even, for 0 < shift < 64 and p < 2^(64+shift).
// rest < 2^shift and half = 2^(shift-1): rest + half - 1 + the quotient's
// parity reaches 2^shift exactly when the quotient is to go up, and does
// not overflow.
std::uint64_t RoundShift(U128 p, int shift) {
  const std::uint64_t quotient = (p.hi << (64 - shift)) | (p.lo >> shift);
  const std::uint64_t rest = p.lo & ((1ULL << shift) - 1);
  return quotient + ((rest + (1ULL << (shift - 1)) - 1 + (quotient & 1)) >> shift);
}

// The same for 64 <= shift < 128 and p < 2^(64+shift).
std::uint64_t RoundShiftWide(U128 p, int shift) {
  if (shift == 64) {
    const std::uint64_t half = 1ULL << 63;
    return p.hi + (p.lo > half || (p.lo == half && (p.hi & 1) != 0));
  }
  const int s = shift - 64;
  const std::uint64_t quotient = p.hi >> s;
  const std::uint64_t restHigh = p.hi & ((1ULL << s) - 1);  // the rest is restHigh:p.lo
  const std::uint64_t halfHigh = 1ULL << (s - 1);           // half is halfHigh:0
  const bool up =
      restHigh > halfHigh || (restHigh == halfHigh && (p.lo != 0 || (quotient & 1) != 0));
  return quotient + up;
}

// Eight decimal digits in one 64-bit word: the digit values 0-9 of n
// (n < 10^8), zero-padded, the first digit in the lowest byte. The number is
// split into two halves of four digits, each half into two pairs, each pair
// into two digits, every lane at once; each quotient is a multiplication and
// a shift that is exact for the lane's range (x * 5243 >> 19 is x / 100 for
// x < 43699, x * 103 >> 10 is x / 10 for x < 179), and no lane's product
// reaches the next lane.
std::uint64_t DigitLanes(std::uint32_t n) {
  std::uint64_t x = (n / 10000u) | (static_cast<std::uint64_t>(n % 10000u) << 32);
  const std::uint64_t hundreds = ((x * 5243u) >> 19) & 0x0000007F0000007FULL;
  x = hundreds | ((x - hundreds * 100u) << 16);
  const std::uint64_t tens = ((x * 103u) >> 10) & 0x000F000F000F000FULL;
  return tens | ((x - tens * 10u) << 8);
}

constexpr std::uint64_t kZeroDigits = 0x3030303030303030ULL;  // eight '0'

// Stores the eight bytes of x at p, the lowest byte first.
void Store8(char* p, std::uint64_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || defined(_MSC_VER)
  std::memcpy(p, &x, 8);
#else
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(x >> (8 * i));
#endif
}

// The zero bytes at the low end of x, for x != 0.
int LowZeroBytes(std::uint64_t x) {
#if defined(__GNUC__)
  return __builtin_ctzll(x) >> 3;
#else
  int n = 0;
  for (; (x & 0xFF) == 0; x >>= 8) ++n;
  return n;
#endif
}

// The digits of n < 10^8 without leading zeros ("0" for 0). Stores 8 bytes.
char* WriteU32Short(std::uint32_t n, char* out) {
  if (n < 10000) {  // as DigitLanes, from the pairs on, in a 32-bit word
    std::uint32_t x = (n / 100) | ((n % 100) << 16);
    const std::uint32_t tens = ((x * 103u) >> 10) & 0x000F000Fu;
    x = tens | ((x - tens * 10u) << 8);
    const int skip = n == 0 ? 3 : LowZeroBytes(x);
    Store8(out, (x + 0x30303030u) >> (8 * skip));
    return out + 4 - skip;
  }
  const std::uint64_t lanes = DigitLanes(n);
  const int skip = LowZeroBytes(lanes);
  Store8(out, (lanes + kZeroDigits) >> (8 * skip));
  return out + 8 - skip;
}

// The digits of n without leading zeros. Stores up to 8 bytes past them.
char* WriteU64(std::uint64_t n, char* out) {
  constexpr std::uint64_t k8 = 100000000u;
  if (n < k8) return WriteU32Short(static_cast<std::uint32_t>(n), out);
  if (n >= k8 * k8) {  // 17 to 20 digits
    out = WriteU32Short(static_cast<std::uint32_t>(n / (k8 * k8)), out);
    n %= k8 * k8;
    Store8(out, DigitLanes(static_cast<std::uint32_t>(n / k8)) + kZeroDigits);
    out += 8;
  } else {
    out = WriteU32Short(static_cast<std::uint32_t>(n / k8), out);
  }
  Store8(out, DigitLanes(static_cast<std::uint32_t>(n % k8)) + kZeroDigits);
  return out + 8;
}

#if defined(TARNWICK_NUMBER_SSE2)
// '.' and the 15 decimal places of 0 < decimals < 10^15, without trailing
// zeros. Stores 16 bytes. The steps of DigitLanes on both halves at once:
// each half into two groups of four digits (32-bit lanes), each group into
// two pairs, each pair into two digits (16-bit lanes, where x * 5243 >> 19
// is the high half of x * 5243 shifted by 3, and x * 103 >> 10 the high half
// of x * 6592).
char* WriteDecimals(std::uint64_t decimals, char* out) {
  const std::uint32_t high = static_cast<std::uint32_t>(decimals / 100000000u);  // 7 digits
  const std::uint32_t low = static_cast<std::uint32_t>(decimals % 100000000u);
  const __m128i halves = _mm_set_epi64x(low, high);
  const __m128i groupsHigh =  // x / 10^4 = x * 0xD1B71759 >> 45 for x < 10^8
      _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  const __m128i groupsLow = _mm_sub_epi32(halves, _mm_mul_epu32(groupsHigh, _mm_set1_epi32(10000)));
  const __m128i groups =  // four 16-bit lanes in digit order, then zeros
      _mm_shuffle_epi32(_mm_or_si128(groupsHigh, _mm_slli_epi32(groupsLow, 16)),
                        _MM_SHUFFLE(3, 1, 2, 0));
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(groups, _mm_set1_epi16(5243)), 3);
  const __m128i pairs = _mm_unpacklo_epi16(
      hundreds, _mm_sub_epi16(groups, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100))));
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(103 << 6));
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  const __m128i digits = _mm_or_si128(tens, _mm_slli_epi16(ones, 8));  // byte i: digit i
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(digits, _mm_set1_epi8('0')));
  *out = '.';  // in place of the high half's leading zero
  const unsigned nonzero =
      ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(digits, _mm_setzero_si128()))) &
      0xFFFEu;
  return out + 32 - __builtin_clz(nonzero);  // past the last digit that is not 0
}
#else
// The zero bytes at the high end of x, for x != 0.
int HighZeroBytes(std::uint64_t x) {
#if defined(__GNUC__)
  return __builtin_clzll(x) >> 3;
#else
  int n = 0;
  for (; (x >> 56) == 0; x <<= 8) ++n;
  return n;
#endif
}

// '.' and the 15 decimal places of 0 < decimals < 10^15, without trailing
// zeros. Stores 16 bytes.
char* WriteDecimals(std::uint64_t decimals, char* out) {
  const std::uint32_t high = static_cast<std::uint32_t>(decimals / 100000000u);  // 7 digits
  const std::uint32_t low = static_cast<std::uint32_t>(decimals % 100000000u);
  const std::uint64_t highLanes = DigitLanes(high);  // its first lane is 0: the point's place
  Store8(out, highLanes + (kZeroDigits - '0' + '.'));
  if (low == 0) return out + 8 - HighZeroBytes(highLanes);
  const std::uint64_t lowLanes = DigitLanes(low);
  Store8(out + 8, lowLanes + kZeroDigits);
  return out + 16 - HighZeroBytes(lowLanes);
}
#endif

// Magnitudes outside 2^-11 to 2^64 are rare in geometry: their paths stay
// out of line, so that the common one keeps a small frame.
#if defined(__GNUC__)
#define TARNWICK_NUMBER_COLD __attribute__((noinline, cold))
#else
#define TARNWICK_NUMBER_COLD
#endif

// The decimal digits of mantissa * 2^exponent (an integer up to 2^1024), in
// limbs of nine digits, least significant first.
TARNWICK_NUMBER_COLD char* WriteBigInteger(std::uint64_t mantissa, int exponent, char* out) {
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
    *out = static_cast<char>('0' + limbs[i] / 100000000u);
    Store8(out + 1, DigitLanes(limbs[i] % 100000000u) + kZeroDigits);
    out += 9;
  }
  return out;
}

// The text of mantissa * 2^-shift for shift >= 64 (below 2^-11): "0" and
// the decimals. The product with 10^15 is below 2^103, so from a shift of
// 104 on it is below half a unit and rounds to 0; it never rounds up to a
// whole unit.
TARNWICK_NUMBER_COLD char* WriteTiny(std::uint64_t mantissa, int shift, char* out) {
  const std::uint64_t decimals =
      shift >= 104 ? 0 : RoundShiftWide(Multiply(mantissa, kScale), shift);
  *out++ = '0';
  return decimals == 0 ? out : WriteDecimals(decimals, out);
}

}  // namespace

int FormatNumber(double value, char* out) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
  char* p = out;
  if ((bits >> 63) != 0) *p++ = '-';
  if (biased == 0x7FF) {
    std::memcpy(p, fraction == 0 ? "inf" : "nan", 3);
    return static_cast<int>(p + 3 - out);
  }
  // value = mantissa * 2^exponent
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (1ULL << 52);
  const int exponent = biased == 0 ? -1074 : biased - 1075;
  if (exponent >= 0) {
    p = exponent <= 11 ? WriteU64(mantissa << exponent, p)  // below 2^64
                       : WriteBigInteger(mantissa, exponent, p);
    return static_cast<int>(p - out);
  }
  const int shift = -exponent;
  if (shift >= 64) return static_cast<int>(WriteTiny(mantissa, shift, p) - out);
  std::uint64_t whole = mantissa >> shift;
  const std::uint64_t part = mantissa & ((1ULL << shift) - 1);
  // The 15 decimal places as an integer; the product is below 2^(shift+50).
  std::uint64_t decimals = part == 0 ? 0 : RoundShift(Multiply(part, kScale), shift);
  if (decimals == kScale) {  // rounding carried into the units
    ++whole;
    decimals = 0;
  }
  if (whole < 10) {
    *p++ = static_cast<char>('0' + whole);
  } else {
    p = WriteU64(whole, p);
  }
  if (decimals != 0) p = WriteDecimals(decimals, p);
  return static_cast<int>(p - out);
}

}  // namespace json
}  // namespace TarnwickLib
