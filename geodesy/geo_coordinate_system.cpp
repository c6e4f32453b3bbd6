// The reference ellipsoid: derived constants, equality, and the geocentric
// and east-north-up conversions.
#include <cmath>

#include "geodesy/surface_point.h"
#include "platform/vector_math.h"
#include "tarnwick/geodesy.h"

namespace TarnwickLib {

namespace {

using geodesy::Length;
using geodesy::SurfacePoint;
using geodesy::Vec3;

// The conversions of this file use the full double value of pi (the
// projection uses a shorter one; see pro_coordinate_system.cpp).
const double kPi = 3.141592653589793;
const double kDegToRad = kPi / 180.0;
const double kRadToDeg = 180.0 / kPi;

Vec3 Normalized(const Vec3& v) {
  double len = Length(v);
  return Vec3{v.x / len, v.y / len, v.z / len};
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
