// The reader's number value: what the C library's atof gives in the "C"
// locale for a number token, whatever locale the host has set.
//
//   "1.5e3" -> 1500     "-2.5" -> -2.5      "+7" -> 7       ".5" -> 0.5
//   "7." -> 7           "42abc" -> 42       "3.25e" -> 3.25 "null" -> 0
//   "1e400" -> inf      "-1e-400" -> -0     "4e-320" -> the subnormal 4e-320
//
// Only decimal forms are read: an optional sign, digits with an optional
// point, and an optional exponent; hexadecimal forms, inf and nan read as
// their leading decimal number, if any (so "0x10" is 0 and "inf" is 0).
// The result is the correctly rounded double of the digits, as the C
// library's strtod gives it; the point is always '.', never the locale's.
#ifndef TARNWICK_JSON_NUMBER_READ_H_
#define TARNWICK_JSON_NUMBER_READ_H_

namespace TarnwickLib {
namespace json {

// The value of the token [begin, end): the longest leading decimal number
// after white space, or 0 when there is none.
double NumberTokenValue(const char* begin, const char* end);

// The number token that starts at p, which runs up to the text's NUL at
// textEnd or the first byte for which EndsToken holds: returns that byte's
// address and, unless it is the NUL, sets *value to the token's value as
// NumberTokenValue gives it. The common forms, digits with an optional sign
// and point, are read in one pass over their bytes.
const char* ReadNumberToken(const char* p, const char* textEnd, double* value);

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_NUMBER_READ_H_
