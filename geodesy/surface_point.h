// The surface point of ECI2LonLat: where the ellipsoid normal through a
// geocentric point meets the surface. Inline, so that the conversion keeps it
// in its own body and a test can count the steps of the iteration.
#ifndef TARNWICK_GEODESY_SURFACE_POINT_H_
#define TARNWICK_GEODESY_SURFACE_POINT_H_

#include <cmath>

#include "tarnwick/geodesy.h"

namespace TarnwickLib {
namespace geodesy {

struct Vec3 {
  double x, y, z;
};

inline double Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Points with X^2/a^2 + Y^2/a^2 + Z^2/b^2 below this are projected radially
// onto the surface: near the centre the Newton step on the normal's scale
// factor starts from a poor guess and can leave its domain.
constexpr double kCentreTolerance = 0.1;
// The iteration stops when the surface equation holds to this.
constexpr double kSurfaceTolerance = 1e-12;
// The cap on Newton steps. Converging input needs far fewer (the measured
// counts are in geodesy.h, at ECI2LonLat); the cap bounds the work for input
// that never converges: NaN, infinities, squares that overflow, broken
// ellipsoids.
constexpr int kMaxSurfaceSteps = 63;

// The point p = (X/(1 + lambda/a^2), Y/(1 + lambda/a^2), Z/(1 + lambda/b^2))
// on the surface, lambda found by Newton's method on the surface equation
// from the radial projection's estimate. Gives NaN coordinates when P is the
// centre or when the iteration does not converge. *steps, when given,
// receives the number of Newton steps taken (0 inside the centre tolerance
// and when the first estimate holds already), or -1 when the iteration gave
// up.
inline Vec3 SurfacePoint(const Vec3& P, const CGeoCoordinateSystem& cs, int* steps = nullptr) {
  const double qx = 1.0 / cs.GetASquared();
  const double qy = qx;
  const double qz = 1.0 / cs.GetBSquared();

  const double x2 = P.x * P.x * qx;
  const double y2 = P.y * P.y * qy;
  const double z2 = P.z * P.z * qz;
  const double s = x2 + y2 + z2;
  const double ratio = std::sqrt(1.0 / s);
  const Vec3 radial{P.x * ratio, P.y * ratio, P.z * ratio};
  if (steps != nullptr) *steps = 0;
  // At the centre s = 0 and ratio is infinite: radial is NaN, as intended.
  if (s < kCentreTolerance) return radial;

  const Vec3 gradient{2.0 * qx * radial.x, 2.0 * qy * radial.y, 2.0 * qz * radial.z};
  double lambda = (1.0 - ratio) * Length(P) / (0.5 * Length(gradient));
  // The surface point is the root above the pole of the equation's largest
  // term: lambda > -b^2 (> -a^2 on the equatorial plane). Above the pole the
  // equation falls and is convex. Deep inside a strongly flattened
  // ellipsoid (inverse flattening below about 6) the first estimate or a
  // Newton step can land beyond the pole, where the iteration would wander
  // or settle on another root, a point that is not the nearest. So the root
  // is kept in a bracket (lo, hi), func > 0 at lo and < 0 at hi, and a
  // value outside it is replaced by the bracket's midpoint (by the point
  // halfway to the pole while hi is still open). Elsewhere the bracket never
  // acts, and the steps are Newton's.
  double lo = z2 > 0.0 ? -cs.GetBSquared() : -cs.GetASquared();
  double hi = INFINITY;
  auto inside = [&](double v) { return v > lo && v < hi; };
  auto middle = [&]() { return std::isfinite(hi) ? lo + 0.5 * (hi - lo) : 0.5 * (lambda + lo); };
  if (!inside(lambda)) lambda = 0.5 * lo;
  for (int i = 0; i <= kMaxSurfaceSteps; ++i) {
    const double mx = 1.0 / (1.0 + lambda * qx);
    const double my = 1.0 / (1.0 + lambda * qy);
    const double mz = 1.0 / (1.0 + lambda * qz);
    const double func = x2 * mx * mx + y2 * my * my + z2 * mz * mz - 1.0;
    if (steps != nullptr) *steps = i;
    if (std::fabs(func) <= kSurfaceTolerance) return Vec3{P.x * mx, P.y * my, P.z * mz};
    // A NaN or infinite residual never shrinks again.
    if (!std::isfinite(func)) break;
    if (func > 0.0) {
      lo = lambda;
    } else {
      hi = lambda;
    }
    const double denominator =
        x2 * mx * mx * mx * qx + y2 * my * my * my * qy + z2 * mz * mz * mz * qz;
    const double next = lambda - func / (-2.0 * denominator);
    const double step = inside(next) ? next : middle();
    // Where the root lies within a rounding of lambda of the pole, the
    // residual cannot reach the tolerance: the closest double is the answer.
    if (step == lambda) return Vec3{P.x * mx, P.y * my, P.z * mz};
    lambda = step;
  }
  if (steps != nullptr) *steps = -1;
  return Vec3{NAN, NAN, NAN};
}

}  // namespace geodesy
}  // namespace TarnwickLib

#endif  // TARNWICK_GEODESY_SURFACE_POINT_H_
