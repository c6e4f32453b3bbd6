// The reference ellipsoid: derived constants, the static instances, equality,
// the geocentric conversions with their edge cases and the east-north-up frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tarnwick/geodesy.h"

namespace TarnwickLib {
namespace {

typedef CGeoCoordinateSystem Geo;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A host's own static objects, built while the test binary loads: they must
// see the ellipsoids already in place.
const Geo kHostCopy = Geo::WGS84;
const CProCoordinateSystem kHostZone(Geo::CGCS2000, 117.0, 500000.0, 0.0, 1.0);

void Members(const Geo& g, double v[16]) {
  const double m[16] = {g.GetA(),      g.GetB(),        g.GetInvF(),     g.GetE(),
                        g.GetEPrime(), g.GetASquared(), g.GetBSquared(), g.GetN(),
                        g.GetAA0(),    g.GetB2(),       g.GetB4(),       g.GetB6(),
                        g.GetA0(),     g.GetA2(),       g.GetA4(),       g.GetA6()};
  std::memcpy(v, m, sizeof m);
}

TEST(GeoCoordinateSystem, IsSixteenDoubles) {
  EXPECT_EQ(sizeof(Geo), 16 * sizeof(double));
  EXPECT_EQ(sizeof(CProCoordinateSystem), 20 * sizeof(double));
}

TEST(GeoCoordinateSystem, SetDerivesTheConstants) {
  Geo g(6378137.0, 298.257222101);
  EXPECT_NEAR(g.GetB(), 6356752.314140356, 1e-8);
  const double e2 = g.GetE() * g.GetE();
  EXPECT_NEAR(e2, 0.00669438002290, 1e-14);
  EXPECT_NEAR(g.GetEPrime() * g.GetEPrime(), e2 / (1.0 - e2), 1e-15);
  EXPECT_EQ(g.GetASquared(), 6378137.0 * 6378137.0);
  EXPECT_EQ(g.GetBSquared(), g.GetB() * g.GetB());
  EXPECT_NEAR(g.GetN(), 1.0 / (2.0 * 298.257222101 - 1.0), 1e-17);
  EXPECT_EQ(g.GetAA0(), g.GetA() * g.GetA0());
  // The rectifying radius a*A0 agrees with its n-series to the series' order.
  const double n = g.GetN();
  EXPECT_NEAR(g.GetAA0(), 6378137.0 / (1 + n) * (1 + n * n / 4 + n * n * n * n / 64), 1e-3);

  // A sphere: infinite inverse flattening.
  Geo sphere(6371000.0, kInf);
  EXPECT_EQ(sphere.GetB(), 6371000.0);
  EXPECT_EQ(sphere.GetE(), 0.0);
  EXPECT_EQ(sphere.GetA0(), 1.0);
  EXPECT_EQ(sphere.GetB2(), 0.0);
}

TEST(GeoCoordinateSystem, StaticInstancesHoldWhatSetComputes) {
  struct Case {
    const char* name;
    const Geo* instance;
    double a, invf;
  } cases[] = {{"Beijing54", &Geo::Beijing54, 6378245.0, 298.3},
               {"XiAn80", &Geo::XiAn80, 6378140.0, 298.257},
               {"WGS84", &Geo::WGS84, 6378137.0, 298.257223563},
               {"CGCS2000", &Geo::CGCS2000, 6378137.0, 298.257222101}};
  for (const Case& c : cases) {
    double got[16], want[16];
    Members(*c.instance, got);
    Members(Geo(c.a, c.invf), want);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(got[i], want[i]) << c.name << " member " << i + 1 << ": table has " << got[i]
                                 << ", set() gives " << want[i];
  }
  double def[16], bj[16];
  Members(Geo(), def);
  Members(Geo::Beijing54, bj);
  EXPECT_EQ(std::memcmp(def, bj, sizeof def), 0);
}

TEST(GeoCoordinateSystem, HostStaticsSeeInitialisedEllipsoids) {
  EXPECT_EQ(kHostCopy.GetA(), 6378137.0);
  EXPECT_EQ(kHostCopy.GetB(), Geo::WGS84.GetB());
  EXPECT_TRUE(kHostZone.GetGeoCoordinateSystem() == Geo::CGCS2000);
  EXPECT_EQ(kHostZone.GetGeoCoordinateSystem().GetAA0(), Geo::CGCS2000.GetAA0());
}

TEST(GeoCoordinateSystem, EqualityTolerances) {
  struct Case {
    double da, dinvf;
    bool equal;
  } cases[] = {{0.0, 0.0, true},  {0.0005, 0.0, true}, {-0.0005, 0.0, true}, {0.002, 0.0, false},
               {0.0, 5e-7, true}, {0.0, 1e-5, false},  {kNaN, 0.0, false},   {0.0, kNaN, false}};
  const Geo base(6378137.0, 298.257223563);
  for (const Case& c : cases) {
    const Geo other(6378137.0 + c.da, 298.257223563 + c.dinvf);
    EXPECT_EQ(base == other, c.equal) << "da=" << c.da << " dinvf=" << c.dinvf;
    EXPECT_EQ(base != other, !c.equal) << "da=" << c.da << " dinvf=" << c.dinvf;
  }
  EXPECT_TRUE(Geo::WGS84 != Geo::CGCS2000);  // invf differs by 1.5e-6
  Geo assigned;
  assigned = Geo::XiAn80;
  EXPECT_TRUE(assigned == Geo::XiAn80);
  EXPECT_EQ(assigned.GetA6(), Geo::XiAn80.GetA6());
}

TEST(GeoCoordinateSystem, LonLat2ECIReferencePoints) {
  double X, Y, Z;
  Geo::LonLat2ECI(0, 0, 0, X, Y, Z, Geo::WGS84);
  EXPECT_EQ(X, 6378137.0);
  EXPECT_EQ(Y, 0.0);
  EXPECT_EQ(Z, 0.0);
  Geo::LonLat2ECI(0, 90, 0, X, Y, Z, Geo::WGS84);
  EXPECT_NEAR(X, 0.0, 1e-9);
  EXPECT_NEAR(Y, 0.0, 1e-9);
  EXPECT_NEAR(Z, Geo::WGS84.GetB(), 1e-9);
  Geo::LonLat2ECI(90, 0, 1000, X, Y, Z, Geo::WGS84);
  EXPECT_NEAR(X, 0.0, 1e-9);
  EXPECT_NEAR(Y, 6379137.0, 1e-9);
  Geo::LonLat2ECI(kNaN, 0, 0, X, Y, Z, Geo::WGS84);
  EXPECT_TRUE(std::isnan(X) && std::isnan(Y) && std::isnan(Z));
}

// Round trips on every ellipsoid, heights from far below to far above.
TEST(GeoCoordinateSystem, RoundTrip) {
  const Geo* ellipsoids[] = {&Geo::Beijing54, &Geo::XiAn80, &Geo::WGS84, &Geo::CGCS2000};
  const double heights[] = {-4000e3, -1000e3, -8000.0, 0.0, 1.0, 8848.0, 1e6, 5e6, 4e7};
  for (const Geo* g : ellipsoids)
    for (double h : heights)
      for (double lat = -89.5; lat <= 89.5; lat += 8.5)
        for (double lon = -179.0; lon <= 180.0; lon += 23.0) {
          double X, Y, Z, lon2, lat2, h2;
          Geo::LonLat2ECI(lon, lat, h, X, Y, Z, *g);
          Geo::ECI2LonLat(X, Y, Z, lon2, lat2, h2, *g);
          EXPECT_NEAR(lat2, lat, 1e-9) << lon << "," << lat << "," << h;
          EXPECT_NEAR(lon2, lon, 1e-9) << lon << "," << lat << "," << h;
          EXPECT_NEAR(h2, h, 5e-6 + 1e-13 * std::fabs(h)) << lon << "," << lat << "," << h;
        }
}

TEST(GeoCoordinateSystem, SurfacePointHasNegativeZeroHeight) {
  double lon, lat, h;
  Geo::ECI2LonLat(6378137.0, 0, 0, lon, lat, h, Geo::WGS84);
  EXPECT_EQ(lon, 0.0);
  EXPECT_EQ(lat, 0.0);
  EXPECT_EQ(h, 0.0);
  EXPECT_TRUE(std::signbit(h));
}

// Inside the centre tolerance the point is projected radially: on the
// equator that is still exact, off it the latitude is that of the radial
// surface point.
TEST(GeoCoordinateSystem, CentreToleranceProjectsRadially) {
  double lon, lat, h;
  Geo::ECI2LonLat(6378137.0 - 5000e3, 0, 0, lon, lat, h, Geo::WGS84);
  EXPECT_EQ(lon, 0.0);
  EXPECT_EQ(lat, 0.0);
  EXPECT_NEAR(h, -5000e3, 1e-6);

  // On the polar axis likewise.
  Geo::ECI2LonLat(0, 0, -1000e3, lon, lat, h, Geo::WGS84);
  EXPECT_EQ(lat, -90.0);
  EXPECT_NEAR(h, 1000e3 - Geo::WGS84.GetB(), 1e-6);

  // At 45 degrees geocentric the radial surface point lies at a geodetic
  // latitude of about 45.19 degrees, whatever the depth.
  const double r = 1000e3;
  Geo::ECI2LonLat(r * std::sqrt(0.5), 0, r * std::sqrt(0.5), lon, lat, h, Geo::WGS84);
  double lon2, lat2, h2;
  Geo::ECI2LonLat(2000e3 * std::sqrt(0.5), 0, 2000e3 * std::sqrt(0.5), lon2, lat2, h2, Geo::WGS84);
  EXPECT_NEAR(lat, 45.19242, 1e-5);
  EXPECT_NEAR(lat2, lat, 1e-12);
  EXPECT_LT(h, h2);
}

// Degenerate and hostile input returns (the test would hang otherwise) with
// NaN results; nothing here may loop.
TEST(GeoCoordinateSystem, ECI2LonLatDegenerateInputGivesNaN) {
  const double big = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double cases[][3] = {
      {0, 0, 0},        {kNaN, 0, 0},  {0, kNaN, 0},       {0, 0, kNaN},          {kInf, 0, 0},
      {-kInf, kInf, 0}, {0, 0, -kInf}, {1e200, 0, 0},      {1e160, 1e160, 1e160}, {big, big, big},
      {-big, 0, 0},     {tiny, 0, 0},  {1e-200, 0, 1e-200}};
  for (const auto& c : cases) {
    double lon = 0, lat = 0, h = 0;
    Geo::ECI2LonLat(c[0], c[1], c[2], lon, lat, h, Geo::WGS84);
    EXPECT_TRUE(std::isnan(lon) && std::isnan(lat) && std::isnan(h))
        << c[0] << "," << c[1] << "," << c[2] << " gave " << lon << "," << lat << "," << h;
  }
}

// Far from the surface, but with finite squares, the iteration still
// converges.
TEST(GeoCoordinateSystem, ECI2LonLatFarPoints) {
  double lon, lat, h;
  Geo::ECI2LonLat(1e150, 0, 1e150, lon, lat, h, Geo::WGS84);
  EXPECT_NEAR(lat, 45.0, 1e-9);
  EXPECT_NEAR(h / (std::sqrt(2.0) * 1e150), 1.0, 1e-12);
  Geo::ECI2LonLat(1e-100, 1e-100, 0, lon, lat, h, Geo::WGS84);
  EXPECT_NEAR(lon, 45.0, 1e-12);
  EXPECT_EQ(lat, 0.0);
  EXPECT_NEAR(h, -6378137.0, 1e-6);
}

// Broken ellipsoids must not hang the iteration either (the test would not
// end). Where the squares of the radii are still positive and finite (a
// negative a gives the same squares as its size; invf 0.5 gives b = -a, a
// sphere; a negative invf a prolate ellipsoid) the results are a geodetic
// position that converts back to the point; otherwise they are NaN, or
// angles in range.
TEST(GeoCoordinateSystem, ECI2LonLatEndsOnBrokenEllipsoids) {
  const double params[][2] = {{0, 298.3},       {kNaN, 298.3},  {6378137.0, kNaN},
                              {6378137.0, 0},   {kInf, 298.3},  {-6378137.0, 298.3},
                              {6378137.0, 0.5}, {6378137.0, 1}, {6378137.0, -298.3},
                              {1e-300, 298.3},  {1e300, 298.3}};
  const double points[][3] = {
      {6378137.0, 0, 0}, {0, 0, 6356752.0}, {4e6, 4e6, 4e6}, {1e7, -2e7, 3e7}};
  int usable = 0;
  for (const auto& p : params) {
    const Geo g(p[0], p[1]);
    const bool squaresUsable = std::isfinite(g.GetASquared()) && g.GetASquared() > 0 &&
                               std::isfinite(g.GetBSquared()) && g.GetBSquared() > 0;
    usable += squaresUsable;
    for (const auto& P : points) {
      double lon, lat, h;
      Geo::ECI2LonLat(P[0], P[1], P[2], lon, lat, h, g);
      const std::string where = "a=" + std::to_string(p[0]) + " invf=" + std::to_string(p[1]) +
                                " at " + std::to_string(P[0]) + "," + std::to_string(P[1]) + "," +
                                std::to_string(P[2]);
      if (squaresUsable) {
        double X, Y, Z;
        Geo::LonLat2ECI(lon, lat, h, X, Y, Z, g);
        const double tolerance = 1e-9 * std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
        EXPECT_NEAR(X, P[0], tolerance) << where;
        EXPECT_NEAR(Y, P[1], tolerance) << where;
        EXPECT_NEAR(Z, P[2], tolerance) << where;
      } else {
        EXPECT_TRUE((std::isnan(lon) && std::isnan(lat)) ||
                    (std::fabs(lon) <= 180.0 && std::fabs(lat) <= 90.0))
            << where << " gave " << lon << "," << lat;
      }
    }
  }
  EXPECT_EQ(usable, 3);
}

TEST(GeoCoordinateSystem, EastNorthUpReferenceFrame) {
  double X, Y, Z, m[4][4];
  Geo::LonLat2ECI(116.39, 39.91, 50, X, Y, Z, Geo::WGS84);
  Geo::EastNorthUpToFixedFrame(X, Y, Z, true, m, Geo::WGS84);
  const double want[3][3] = {{-0.895789350075, -0.444478841220, 0.0},
                             {0.285170307202, -0.574723699890, 0.767053169392},
                             {-0.340938903886, 0.687118060083, 0.641583537293}};
  const char* names[] = {"east", "north", "up"};
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row)
      EXPECT_NEAR(m[row][col], want[col][row], 5e-13) << names[col] << " component " << row;
  EXPECT_EQ(m[0][3], X);
  EXPECT_EQ(m[1][3], Y);
  EXPECT_EQ(m[2][3], Z);
  for (int col = 0; col < 4; ++col) EXPECT_EQ(m[3][col], col == 3 ? 1.0 : 0.0);

  double n[4][4];
  Geo::EastNorthUpToFixedFrame(X, Y, Z, false, n, Geo::WGS84);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      if (col == 3 && row < 3)
        EXPECT_EQ(n[row][col], 0.0);
      else
        EXPECT_EQ(n[row][col], m[row][col]) << row << "," << col;
    }

  // On the surface the up column is the geodetic vertical; above it, the
  // normal of the ellipsoid scaled through the point leans away from the
  // vertical by about 3e-8 degrees per metre.
  Geo::LonLat2ECI(116.39, 39.91, 0, X, Y, Z, Geo::WGS84);
  Geo::EastNorthUpToFixedFrame(X, Y, Z, true, n, Geo::WGS84);
  EXPECT_NEAR(std::asin(n[2][2]) * 180.0 / 3.141592653589793, 39.91, 1e-12);
  EXPECT_NEAR(std::asin(m[2][2]) * 180.0 / 3.141592653589793, 39.91 + 50 * 3e-8, 1e-7);
}

TEST(GeoCoordinateSystem, EastNorthUpOnThePolarAxisIsNaN) {
  double m[4][4];
  Geo::EastNorthUpToFixedFrame(0, 0, 6356752.0, true, m, Geo::WGS84);
  for (int row = 0; row < 3; ++row) {
    EXPECT_TRUE(std::isnan(m[row][0])) << "east " << row;
    EXPECT_TRUE(std::isnan(m[row][1])) << "north " << row;
  }
  EXPECT_EQ(m[2][2], 1.0);
  Geo::EastNorthUpToFixedFrame(0, 0, 0, false, m, Geo::WGS84);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) EXPECT_TRUE(std::isnan(m[row][col])) << row << "," << col;
  EXPECT_EQ(m[3][3], 1.0);
}

}  // namespace
}  // namespace TarnwickLib
