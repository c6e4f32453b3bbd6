// The reference ellipsoid: derived constants, equality, and the geocentric
// and east-north-up conversions.
#include <cmath>

#include "platform/vector_math.h"
#include "tarnwick/geodesy.h"

namespace TarnwickLib {

namespace {

// The conversions of this file use the full double value of pi (the
// projection uses a shorter one; see pro_coordinate_system.cpp).
const double kPi = 3.141592653589793;
const double kDegToRad = kPi / 180.0;
const double kRadToDeg = 180.0 / kPi;

// Points with X^2/a^2 + Y^2/a^2 + Z^2/b^2 below this are projected radially
// onto the surface: near the centre the Newton step on the normal's scale
// factor starts from a poor guess and can leave its domain.
const double kCentreTolerance = 0.1;
// The iteration stops when the surface equation holds to this.
const double kSurfaceTolerance = 1e-12;
// From its starting guess the Newton iteration needs at most three steps
// anywhere between the centre tolerance and 1e150 m (measured on millions of
// points). The cap only bounds the work for input that never converges: NaN,
// infinities, squares that overflow, broken ellipsoids.
const int kMaxSurfaceIterations = 64;

struct Vec3 {
  double x, y, z;
};

double Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vec3 Normalized(const Vec3& v) {
  double len = Length(v);
  return Vec3{v.x / len, v.y / len, v.z / len};
}

// The point where the ellipsoid normal through P meets the surface, found as
// p = (X/(1 + lambda/a^2), Y/(1 + lambda/a^2), Z/(1 + lambda/b^2)) by Newton's
// method on the surface equation in lambda. Gives NaN coordinates when P is
// the centre or when the iteration does not converge.
Vec3 SurfacePoint(const Vec3& P, const CGeoCoordinateSystem& cs) {
  const double qx = 1.0 / cs.GetASquared();
  const double qy = qx;
  const double qz = 1.0 / cs.GetBSquared();

  const double x2 = P.x * P.x * qx;
  const double y2 = P.y * P.y * qy;
  const double z2 = P.z * P.z * qz;
  const double s = x2 + y2 + z2;
  const double ratio = std::sqrt(1.0 / s);
  const Vec3 radial{P.x * ratio, P.y * ratio, P.z * ratio};
  // At the centre s = 0 and ratio is infinite: radial is NaN, as intended.
  if (s < kCentreTolerance) return radial;

  const Vec3 gradient{2.0 * qx * radial.x, 2.0 * qy * radial.y, 2.0 * qz * radial.z};
  double lambda = (1.0 - ratio) * Length(P) / (0.5 * Length(gradient));
  double correction = 0.0;
  for (int i = 0; i < kMaxSurfaceIterations; ++i) {
    lambda -= correction;
    const double mx = 1.0 / (1.0 + lambda * qx);
    const double my = 1.0 / (1.0 + lambda * qy);
    const double mz = 1.0 / (1.0 + lambda * qz);
    const double func = x2 * mx * mx + y2 * my * my + z2 * mz * mz - 1.0;
    if (std::fabs(func) <= kSurfaceTolerance) return Vec3{P.x * mx, P.y * my, P.z * mz};
    // A NaN or infinite residual never shrinks again.
    if (!std::isfinite(func)) break;
    const double denominator =
        x2 * mx * mx * mx * qx + y2 * my * my * my * qy + z2 * mz * mz * mz * qz;
    correction = func / (-2.0 * denominator);
  }
  return Vec3{NAN, NAN, NAN};
}

}  // namespace

CGeoCoordinateSystem::CGeoCoordinateSystem() : CGeoCoordinateSystem(Beijing54) {}

CGeoCoordinateSystem::CGeoCoordinateSystem(double a, double invf) { set(a, invf); }

void CGeoCoordinateSystem::set(double a, double invf) {
  m_a = a;
  m_invf = invf;
  const double f = 1.0 / invf;
  m_b = (1.0 - f) * a;
  const double r = m_b / a;
  m_e = std::sqrt(1.0 - r * r);
  const double aOverB = a / m_b;
  m_ep = std::sqrt(aOverB * aOverB - 1.0);
  m_a2 = a * a;
  m_b2 = m_b * m_b;
  m_n = (1.0 - r) / (1.0 + r);

  const double e2 = std::pow(m_e, 2.0);
  const double e4 = std::pow(m_e, 4.0);
  const double e6 = std::pow(m_e, 6.0);
  m_A0 = 1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0;
  m_A2 = 3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0;
  m_A4 = 15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0;
  m_A6 = 35.0 * e6 / 3072.0;
  m_aA0 = a * m_A0;

  const double n = m_n;
  const double n2 = std::pow(n, 2.0);
  const double n3 = std::pow(n, 3.0);
  const double n4 = std::pow(n, 4.0);
  m_B2 = 3.0 * n / 2.0 - 27.0 * n3 / 32.0;
  m_B4 = 21.0 * n2 / 16.0 - 55.0 * n4 / 32.0;
  m_B6 = 151.0 * n3 / 96.0;
}

bool CGeoCoordinateSystem::operator==(const CGeoCoordinateSystem& other) const {
  return std::fabs(m_a - other.m_a) < 0.001 && std::fabs(m_invf - other.m_invf) < 1e-6;
}

bool CGeoCoordinateSystem::operator!=(const CGeoCoordinateSystem& other) const {
  return !(*this == other);
}

void CGeoCoordinateSystem::LonLat2ECI(double lon, double lat, double h, double& X, double& Y,
                                      double& Z, const CGeoCoordinateSystem& cs) {
  const double lambda = lon * kDegToRad;
  const double phi = lat * kDegToRad;
  const platform::SinCos2 t = platform::SinCosOf(lambda, phi);
  // The surface normal; of unit length already (cos^2 + sin^2), to within
  // rounding that a normalisation would only move by an ulp.
  const Vec3 n{t.cosB * t.cosA, t.cosB * t.sinA, t.sinB};
  const Vec3 k{cs.m_a2 * n.x, cs.m_a2 * n.y, cs.m_b2 * n.z};
  const double gamma = std::sqrt(n.x * k.x + n.y * k.y + n.z * k.z);
  // k / gamma with one division: x and y share a^2/gamma, and b^2/gamma is
  // a^2/gamma scaled by the exact ratio's double.
  const double ka = cs.m_a2 / gamma;
  const double kb = ka * (cs.m_b2 / cs.m_a2);
  X = ka * n.x + h * n.x;
  Y = ka * n.y + h * n.y;
  Z = kb * n.z + h * n.z;
}

void CGeoCoordinateSystem::ECI2LonLat(double X, double Y, double Z, double& lon, double& lat,
                                      double& h, const CGeoCoordinateSystem& cs) {
  const Vec3 P{X, Y, Z};
  const Vec3 p = SurfacePoint(P, cs);
  const Vec3 n = Normalized(Vec3{p.x / cs.m_a2, p.y / cs.m_a2, p.z / cs.m_b2});
  const Vec3 v{P.x - p.x, P.y - p.y, P.z - p.z};
  lon = std::atan2(n.y, n.x) * kRadToDeg;
  lat = std::asin(n.z) * kRadToDeg;
  const double dist = Length(v);
  // v = 0 on the surface: not outward, so the height is -0.0.
  h = (v.x * P.x + v.y * P.y + v.z * P.z > 0.0) ? dist : -dist;
}

void CGeoCoordinateSystem::EastNorthUpToFixedFrame(double X, double Y, double Z, bool withOrigin,
                                                   double m[4][4], const CGeoCoordinateSystem& cs) {
  const Vec3 up = Normalized(Vec3{X / cs.m_a2, Y / cs.m_a2, Z / cs.m_b2});
  const Vec3 east = Normalized(Vec3{-Y, X, 0.0});
  const Vec3 north{up.y * east.z - up.z * east.y, up.z * east.x - up.x * east.z,
                   up.x * east.y - up.y * east.x};
  const Vec3 origin = withOrigin ? Vec3{X, Y, Z} : Vec3{0.0, 0.0, 0.0};
  const double rows[4][4] = {{east.x, north.x, up.x, origin.x},
                             {east.y, north.y, up.y, origin.y},
                             {east.z, north.z, up.z, origin.z},
                             {0.0, 0.0, 0.0, 1.0}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = rows[r][c];
}

}  // namespace TarnwickLib
