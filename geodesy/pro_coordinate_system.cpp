// The Gauss-Krueger zone: defaults, equality and the classical series for the
// forward and inverse transverse Mercator projection.
#include <cmath>

#include "tarnwick/geodesy.h"

namespace TarnwickLib {

namespace {

// The projection's value of pi has fourteen decimals, not the full double
// 3.141592653589793 of the geocentric conversions. The difference moves
// results by nanometres; it is kept so that plane coordinates stay the same
// bit for bit.
const double kPi = 3.14159265358979;
const double kDegToRad = kPi / 180.0;
const double kRadToDeg = 180.0 / kPi;

}  // namespace

CProCoordinateSystem::CProCoordinateSystem()
    : m_geo(CGeoCoordinateSystem::Beijing54), m_L0(120.0), m_FE(500000.0), m_FN(0.0), m_k(1.0) {}

CProCoordinateSystem::CProCoordinateSystem(const CGeoCoordinateSystem& geo, double centralMeridian,
                                           double falseEasting, double falseNorthing,
                                           double scale) {
  set(geo, centralMeridian, falseEasting, falseNorthing, scale);
}

void CProCoordinateSystem::set(const CGeoCoordinateSystem& geo, double centralMeridian,
                               double falseEasting, double falseNorthing, double scale) {
  m_geo = geo;
  m_L0 = centralMeridian;
  m_FE = falseEasting;
  m_FN = falseNorthing;
  m_k = scale;
}

bool CProCoordinateSystem::operator==(const CProCoordinateSystem& other) const {
  return std::fabs(m_geo.GetA() - other.m_geo.GetA()) < 0.001 &&
         std::fabs(m_geo.GetInvF() - other.m_geo.GetInvF()) < 1e-6 &&
         std::fabs(m_L0 - other.m_L0) < 1e-6 && std::fabs(m_FE - other.m_FE) < 0.001 &&
         std::fabs(m_FN - other.m_FN) < 0.001 && std::fabs(m_k - other.m_k) < 0.001;
}

bool CProCoordinateSystem::operator!=(const CProCoordinateSystem& other) const {
  return !(*this == other);
}

// Forward series: the meridian arc X(phi) plus the expansion in the reduced
// longitude difference l = cos(phi)*(lon - L0) to l^6 for the northing and to
// l^5 for the easting, with t = tan(phi) and eta^2 = e'^2 cos^2(phi).
void CProCoordinateSystem::GeoToGauss(double lon, double lat, double& x, double& y,
                                      const CProCoordinateSystem& pcs) {
  const CGeoCoordinateSystem& g = pcs.m_geo;
  const double e2 = g.GetE() * g.GetE();
  const double phi = lat * kDegToRad;
  const double sinPhi = std::sin(phi);
  const double cosPhi = std::cos(phi);
  const double t = std::tan(phi);
  const double t2 = t * t;
  const double epCos = g.GetEPrime() * cosPhi;
  const double eta2 = epCos * epCos;
  const double l = cosPhi * (lon - pcs.m_L0) * kDegToRad;
  const double l2 = l * l;

  // 2phi, 4phi and 6phi are multiples of the latitude in degrees converted to
  // radians (not multiples of phi), which keeps their rounding fixed.
  const double arc = g.GetA() * (g.GetA0() * phi - g.GetA2() * std::sin(2.0 * lat * kDegToRad) +
                                 g.GetA4() * std::sin(4.0 * lat * kDegToRad) -
                                 g.GetA6() * std::sin(6.0 * lat * kDegToRad));
  const double N = g.GetA() / std::sqrt(1.0 - e2 * sinPhi * sinPhi);

  const double northing =
      arc +
      N * t *
          (l2 / 2.0 + (5.0 - t2 + 9.0 * eta2 + 4.0 * eta2 * eta2) * l2 * l2 / 24.0 +
           (61.0 - 58.0 * t2 + t2 * t2 + 270.0 * eta2 - 330.0 * t2 * eta2) * l2 * l2 * l2 / 720.0);
  const double easting =
      N * (l + (1.0 - t2 + eta2) * l2 * l / 6.0 +
           (5.0 - 18.0 * t2 + t2 * t2 + 14.0 * eta2 - 58.0 * t2 * eta2) * l2 * l2 * l / 120.0);
  y = pcs.m_k * northing + pcs.m_FN;
  x = pcs.m_k * easting + pcs.m_FE;
}

// Inverse series: the footpoint latitude phi_f from the rectifying latitude
// mu = M/(a*A0), then the expansion in D = (x - FE)/(N_f*k) to D^6 for the
// latitude and to D^5 for the longitude.
void CProCoordinateSystem::GaussToGeo(double x, double y, double& lon, double& lat,
                                      const CProCoordinateSystem& pcs) {
  const CGeoCoordinateSystem& g = pcs.m_geo;
  const double e2 = g.GetE() * g.GetE();
  const double mu = ((y - pcs.m_FN) / pcs.m_k) / g.GetAA0();
  const double phiF = mu + g.GetB2() * std::sin(2.0 * mu) + g.GetB4() * std::sin(4.0 * mu) +
                      g.GetB6() * std::sin(6.0 * mu);

  const double sinF = std::sin(phiF);
  const double cosF = std::cos(phiF);
  // tan as sin/cos and w^1.5 as w*sqrt(w): the same values to an ulp or two,
  // without a tan and a pow call.
  const double tF = sinF / cosF;
  const double tF2 = tF * tF;
  const double eta2F = g.GetEPrime() * g.GetEPrime() * cosF * cosF;
  const double w = 1.0 - e2 * sinF * sinF;
  const double rootW = std::sqrt(w);
  const double Mf = (1.0 - e2) * g.GetA() / (w * rootW);
  const double Nf = g.GetA() / rootW;
  const double D = (x - pcs.m_FE) / (Nf * pcs.m_k);
  const double D2 = D * D;

  lat = phiF * kRadToDeg -
        (tF * Nf / Mf) *
            (D2 / 2.0 - (5.0 + 3.0 * tF2 + eta2F - 9.0 * tF2 * eta2F) * D2 * D2 / 24.0 +
             (61.0 + 90.0 * tF2 + 45.0 * tF2 * tF2) * D2 * D2 * D2 / 720.0) *
            kRadToDeg;
  lon = pcs.m_L0 + (D - (1.0 + 2.0 * tF2 + eta2F) * D2 * D / 6.0 +
                    (5.0 + 28.0 * tF2 + 24.0 * tF2 * tF2 + 6.0 * eta2F + 8.0 * tF2 * eta2F) * D2 *
                        D2 * D / 120.0) /
                       cosF * kRadToDeg;
}

}  // namespace TarnwickLib
