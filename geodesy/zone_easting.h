// Zone-prefixed Gauss-Krueger eastings and the longitude wrap in front of
// the projection, shared by the tool's gauss commands and the Python module
// so that both read and write the same numbers.
//
// A 3- or 6-degree zone's eastings may carry the zone number in front of
// the metres: in zone 39, 39543006.815 is the easting 543006.815 m. Only a
// zone given by number, with a false easting inside [0, 1000000) m, leaves
// room for the number; a false easting that holds it already (39500000)
// is read and written as plain metres.
#ifndef TARNWICK_GEODESY_ZONE_EASTING_H_
#define TARNWICK_GEODESY_ZONE_EASTING_H_

#include <cmath>

namespace TarnwickLib {
namespace zone_easting {

// A zone number times this is the prefix of a zone-prefixed easting.
constexpr double kPrefixUnit = 1000000.0;

// True when eastings of `zone` (0: no zone number) with this false easting
// (metres) have room for the zone number in front.
inline bool PrefixFits(int zone, double falseEasting) {
  return zone != 0 && falseEasting >= 0 && falseEasting < kPrefixUnit;
}

// Puts `zone` in front of the easting `x` (metres). False, with `x`
// unchanged, when `x` lies outside the zone's [0, 1000000) m and so would
// read back as another zone.
inline bool AddPrefix(int zone, double* x) {
  if (!(*x >= 0 && *x < kPrefixUnit)) return false;
  *x += zone * kPrefixUnit;
  return true;
}

// Takes a zone number off the easting `x` when it carries one (x of
// 1000000 m or more). False when the number found, stored in `found`, is
// not `zone`; `x` is then unchanged.
inline bool StripPrefix(int zone, double* x, double* found) {
  if (!(*x >= kPrefixUnit)) return true;
  const double prefix = std::floor(*x / kPrefixUnit);
  *found = prefix;
  if (prefix != zone) return false;
  *x -= prefix * kPrefixUnit;
  return true;
}

// `lon` (degrees) moved by whole turns to within 180 degrees of `centre`,
// unchanged when it already is: the projection's series are in the
// longitude difference, so 182 and -178 must give the same point.
inline double WrapLongitude(double lon, double centre) {
  if (std::fabs(lon - centre) <= 180) return lon;
  return centre + std::remainder(lon - centre, 360.0);
}

}  // namespace zone_easting
}  // namespace TarnwickLib

#endif  // TARNWICK_GEODESY_ZONE_EASTING_H_
