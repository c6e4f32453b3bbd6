// The surface point of ECI2LonLat over ellipsoids from spheres to nearly flat
// ones: the step counts geodesy.h states, and always the nearest point of the
// surface. Regression: deep inside strongly flattened ellipsoids (invf below
// about 6) the plain Newton iteration left the domain of its equation and
// settled on another root, a surface point on the far side (latitudes off by
// up to 175 degrees), or wandered to the cap.
#include "geodesy/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace TarnwickLib {
namespace {

using geodesy::Length;
using geodesy::SurfacePoint;
using geodesy::Vec3;

struct Row {
  double invf;
  double sMin, sMax;  // of X^2/a^2 + Y^2/a^2 + Z^2/b^2
  int maxSteps;       // kCapAllowed: a few points may reach the cap
};
constexpr int kCapAllowed = -1;
constexpr double kFar = 1e288;  // s of points 1e150 m from the centre

// Points with s in [sMin, sMax], in every direction, with the equatorial
// plane and the poles' neighbourhood sampled densely; far ranges are sampled
// on a logarithmic scale.
class PointSampler {
 public:
  PointSampler(const CGeoCoordinateSystem& cs, double sMin, double sMax)
      : cs_(cs), sMin_(sMin), sMax_(sMax) {}

  Vec3 Next() {
    double z = 2 * Uniform() - 1;
    if (count_ % 4 == 1) z = 1 - 1e-6 * Uniform();
    if (count_ % 4 == 2) z = 1e-6 * (2 * Uniform() - 1);
    const double phi = 2 * 3.141592653589793 * Uniform();
    const double r = std::sqrt(1 - z * z);
    const Vec3 d{r * std::cos(phi), r * std::sin(phi), z};
    const double unit =
        std::sqrt((d.x * d.x + d.y * d.y) / cs_.GetASquared() + d.z * d.z / cs_.GetBSquared());
    double s;
    if (sMax_ <= 4.0 || count_ % 2 == 0) {
      s = sMin_ + (std::fmin(sMax_, 4.0) - sMin_) * Uniform();
    } else {
      s = std::exp(std::log(sMin_) + (std::log(sMax_) - std::log(sMin_)) * Uniform());
    }
    ++count_;
    const double t = std::sqrt(s) / unit;
    return Vec3{d.x * t, d.y * t, d.z * t};
  }

 private:
  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

  const CGeoCoordinateSystem& cs_;
  double sMin_, sMax_;
  long count_ = 0;
  std::mt19937_64 random_{20261224};
};

TEST(SurfacePoint, StepCountsAndTheNearestPoint) {
  const Row rows[] = {
      {298.257223563, 0.1, kFar, 2},
      {30, 0.1, kFar, 3},
      {10, 0.1, kFar, 4},
      {6, 0.1, kFar, 8},
      {3, 0.5, kFar, 5},
      {2.5, 0.5, kFar, 5},
      {1.5, 1.0, kFar, 7},
      {1.0001, 1.0, kFar, 37},
      {5, 0.1, 0.5, kCapAllowed},
      {3, 0.1, 0.5, kCapAllowed},
      {1.5, 0.1, 1.0, kCapAllowed},
  };
  constexpr int kPoints = 20000;
  for (const Row& row : rows) {
    SCOPED_TRACE("invf " + std::to_string(row.invf) + ", s from " + std::to_string(row.sMin));
    const CGeoCoordinateSystem cs(6378137.0, row.invf);
    PointSampler sampler(cs, row.sMin, row.sMax);
    int worst = 0, capped = 0, farther = 0;
    for (int i = 0; i < kPoints; ++i) {
      const Vec3 P = sampler.Next();
      int steps = 0;
      const Vec3 p = SurfacePoint(P, cs, &steps);
      if (steps < 0) {
        ++capped;
        EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y) && std::isnan(p.z));
        continue;
      }
      worst = std::max(worst, steps);
      // The radial projection is a point of the surface: the nearest one
      // can be no farther.
      const double s = (P.x * P.x + P.y * P.y) / cs.GetASquared() + P.z * P.z / cs.GetBSquared();
      const double ratio = std::sqrt(1.0 / s);
      const double radial = Length(Vec3{P.x * (1 - ratio), P.y * (1 - ratio), P.z * (1 - ratio)});
      const double found = Length(Vec3{P.x - p.x, P.y - p.y, P.z - p.z});
      if (found > radial * (1 + 1e-9) + 1e-6 && ++farther <= 3) {
        ADD_FAILURE() << "(" << P.x << ", " << P.y << ", " << P.z << "): surface point at " << found
                      << " m, the radial one at " << radial << " m";
      }
    }
    EXPECT_EQ(farther, 0);
    if (row.maxSteps == kCapAllowed) {
      EXPECT_LE(capped, kPoints / 1000);
    } else {
      EXPECT_EQ(capped, 0);
      EXPECT_LE(worst, row.maxSteps);
    }
  }
}

}  // namespace
}  // namespace TarnwickLib
