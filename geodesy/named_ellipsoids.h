// The four ellipsoids by the names the tool's --ellipsoid and the Python
// module take and print, in that order.
#ifndef TARNWICK_GEODESY_NAMED_ELLIPSOIDS_H_
#define TARNWICK_GEODESY_NAMED_ELLIPSOIDS_H_

#include "tarnwick/geodesy.h"

namespace TarnwickLib {

struct NamedEllipsoid {
  const char* name;
  const CGeoCoordinateSystem* cs;
};

// Only addresses are taken here, so the table is safe before the
// ellipsoids' own static initialisation has run.
constexpr int kNamedEllipsoidCount = 4;
inline const NamedEllipsoid* NamedEllipsoids() {
  static const NamedEllipsoid kNamed[kNamedEllipsoidCount] = {
      {"WGS84", &CGeoCoordinateSystem::WGS84},
      {"CGCS2000", &CGeoCoordinateSystem::CGCS2000},
      {"XiAn80", &CGeoCoordinateSystem::XiAn80},
      {"Beijing54", &CGeoCoordinateSystem::Beijing54}};
  return kNamed;
}

}  // namespace TarnwickLib

#endif  // TARNWICK_GEODESY_NAMED_ELLIPSOIDS_H_
