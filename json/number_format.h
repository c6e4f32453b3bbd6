// The writer's number format: exactly what printf's "%.15f" gives, then every
// trailing '0' removed, then a trailing '.' removed.
//
//   1 -> "1"            0.1 -> "0.1"          123.5 -> "123.5"
//   -2.5 -> "-2.5"      1.0/3 -> "0.333333333333333"
//   1e20 -> "100000000000000000000"            1.5e-10 -> "0.00000000015"
//   1e-16 -> "0"        -1e-16 -> "-0"        -0.0 -> "-0"
//   2^-16 -> "0.000015258789062" (an exact tie rounds to the even digit)
//   inf -> "inf"        -inf -> "-inf"        NaN -> "nan" or "-nan"
//
// The digits are exact: the decimal expansion of the binary value rounded to
// 15 places, ties to even, as the C library prints it in the default rounding
// mode. It does not depend on the C library's locale.
#ifndef TARNWICK_JSON_NUMBER_FORMAT_H_
#define TARNWICK_JSON_NUMBER_FORMAT_H_

namespace TarnwickLib {
namespace json {

// Enough for the longest result: a sign, 309 integer digits, a point and 15
// decimals.
constexpr int kNumberTextSize = 336;

// Writes the text of `value` to out (not NUL-terminated) and returns its length.
// REQUIRES: out has room for kNumberTextSize bytes; the digits are stored
// eight at a time, so bytes past the returned length may be written too.
int FormatNumber(double value, char* out);

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_NUMBER_FORMAT_H_
