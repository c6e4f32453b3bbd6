// Agreement with an independent implementation (GeographicLib's exact
// geocentric conversion and its transverse Mercator, accurate to nanometres)
// over grids that cover China and the globe. Each test records the worst
// difference it finds; the bounds are those the public header promises.
#include <gtest/gtest.h>

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tarnwick/geodesy.h"

namespace TarnwickLib {
namespace {

typedef CGeoCoordinateSystem Geo;
typedef CProCoordinateSystem Pro;

const double kDeg = 3.141592653589793 / 180.0;

struct Named {
  const char* name;
  const Geo* geo;
};
const Named kEllipsoids[] = {{"Beijing54", &Geo::Beijing54},
                             {"XiAn80", &Geo::XiAn80},
                             {"WGS84", &Geo::WGS84},
                             {"CGCS2000", &Geo::CGCS2000}};

struct LonLatH {
  double lon, lat, h;
};

// China densely at everyday heights, the globe (poles' neighbourhood
// included) at heights from 6000 km below to 40000 km above the surface.
std::vector<LonLatH> GeocentricGrid() {
  std::vector<LonLatH> grid;
  for (double h : {-500.0, 0.0, 50.0, 8848.0})
    for (double lat = 18.0; lat <= 54.0; lat += 0.75)
      for (double lon = 73.0; lon <= 135.0; lon += 1.0) grid.push_back({lon, lat, h});
  const double lats[] = {-90.0, -89.999999, -89.9999, -89.999, -89.99, -89.9,   -89.5,     -89.0,
                         89.0,  89.5,       89.9,     89.99,   89.999, 89.9999, 89.999999, 90.0};
  for (double h :
       {-6000e3, -5000e3, -4400e3, -4300e3, -2000e3, -1e5, 0.0, 1e3, 1e5, 1e6, 3.6e7, 4e7}) {
    for (double lon = -180.0; lon <= 180.0; lon += 15.0) {
      for (double lat = -87.5; lat <= 87.5; lat += 2.5) grid.push_back({lon, lat, h});
      for (double lat : lats) grid.push_back({lon, lat, h});
    }
  }
  return grid;
}

double SurfaceMeasure(const Geo& g, double X, double Y, double Z) {
  return (X * X + Y * Y) / g.GetASquared() + Z * Z / g.GetBSquared();
}

void Report(const char* what, const char* values) {
  std::printf("[ worst    ] %s: %s\n", what, values);
  ::testing::Test::RecordProperty(what, values);
}

TEST(GeodesyOracle, LonLat2ECIAgreesWithGeocentric) {
  const std::vector<LonLatH> grid = GeocentricGrid();
  double worst = 0.0;
  for (const Named& e : kEllipsoids) {
    const GeographicLib::Geocentric ref(e.geo->GetA(), 1.0 / e.geo->GetInvF());
    for (const LonLatH& p : grid) {
      double X, Y, Z, rX, rY, rZ;
      Geo::LonLat2ECI(p.lon, p.lat, p.h, X, Y, Z, *e.geo);
      ref.Forward(p.lat, p.lon, p.h, rX, rY, rZ);
      const double d = std::sqrt((X - rX) * (X - rX) + (Y - rY) * (Y - rY) + (Z - rZ) * (Z - rZ));
      worst = std::max(worst, d);
      ASSERT_LT(d, 3e-8) << e.name << " " << p.lon << "," << p.lat << "," << p.h;
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.3g m", worst);
  Report("LonLat2ECI", text);
}

// The bounds geodesy.h states for ECI2LonLat outside the centre tolerance:
// longitude on the ground and height everywhere, latitude by its distance c
// (degrees) from the nearer pole, where the arc sine loses precision.
const double kLonBound = 3e-14;
const double kHeightBound = 3.2e-6;
double LatitudeBound(double lat) {
  const double c = 90.0 - std::fabs(lat);
  return std::max(4e-12, std::min(7e-13 / c, 8e-7));
}

// Outside the centre tolerance ECI2LonLat is the geodetic inverse; inside it,
// lon and lat are the geodetic coordinates of the radial surface point and
// the height is minus the distance to it.
TEST(GeodesyOracle, ECI2LonLatAgreesWithGeocentric) {
  const std::vector<LonLatH> grid = GeocentricGrid();
  double worstLat = 0.0, worstPolarLat = 0.0, worstLon = 0.0, worstH = 0.0, worstInside = 0.0;
  int inside = 0, outside = 0;
  for (const Named& e : kEllipsoids) {
    const GeographicLib::Geocentric ref(e.geo->GetA(), 1.0 / e.geo->GetInvF());
    for (const LonLatH& p : grid) {
      double X, Y, Z, lon, lat, h, rLat, rLon, rH;
      ref.Forward(p.lat, p.lon, p.h, X, Y, Z);
      Geo::ECI2LonLat(X, Y, Z, lon, lat, h, *e.geo);
      const double s = SurfaceMeasure(*e.geo, X, Y, Z);
      if (s >= 0.1) {
        ++outside;
        ref.Reverse(X, Y, Z, rLat, rLon, rH);
      } else {
        ++inside;
        const double ratio = std::sqrt(1.0 / s);
        ref.Reverse(X * ratio, Y * ratio, Z * ratio, rLat, rLon, rH);
        rH = -std::sqrt(X * X + Y * Y + Z * Z) * (ratio - 1.0);
        worstInside = std::max(worstInside, std::fabs(lat - p.lat));
      }
      const double dLat = std::fabs(lat - rLat);
      const double dLon = std::fabs(std::remainder(lon - rLon, 360.0)) * std::cos(rLat * kDeg);
      const double dH = std::fabs(h - rH);
      worstLon = std::max(worstLon, dLon);
      worstH = std::max(worstH, dH);
      // Within 0.2 degrees of a pole the latitude bound widens.
      if (90.0 - std::fabs(rLat) >= 0.2) {
        worstLat = std::max(worstLat, dLat);
      } else {
        worstPolarLat = std::max(worstPolarLat, dLat);
      }
      const std::string where = std::string(e.name) + " " + std::to_string(p.lon) + "," +
                                std::to_string(p.lat) + "," + std::to_string(p.h);
      ASSERT_LE(dLat, LatitudeBound(rLat)) << where;
      ASSERT_LE(dLon, kLonBound) << where;
      ASSERT_LE(dH, kHeightBound) << where;
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, inside);
  // Inside the tolerance the latitude is not the geodetic one.
  EXPECT_GT(worstInside, 3.0);
  EXPECT_LT(worstInside, 3.2);
  char text[200];
  std::snprintf(text, sizeof text,
                "lat %.3g deg (%.3g deg within 0.2 deg of a pole), lon %.3g deg on the ground, "
                "h %.3g m; inside the centre tolerance lat departs up to %.3g deg",
                worstLat, worstPolarLat, worstLon, worstH, worstInside);
  Report("ECI2LonLat", text);
}

// Both sides of the centre tolerance, in many directions: the iteration
// starts just outside it and must still agree with the exact inverse.
TEST(GeodesyOracle, ECI2LonLatAtTheCentreTolerance) {
  const Geo& g = Geo::WGS84;
  const GeographicLib::Geocentric ref(g.GetA(), 1.0 / g.GetInvF());
  for (double lat = -90.0; lat <= 90.0; lat += 7.5)
    for (double lon = -180.0; lon < 180.0; lon += 40.0) {
      const double dir[3] = {std::cos(lat * kDeg) * std::cos(lon * kDeg),
                             std::cos(lat * kDeg) * std::sin(lon * kDeg), std::sin(lat * kDeg)};
      const double unit = std::sqrt(SurfaceMeasure(g, dir[0], dir[1], dir[2]));
      for (double factor : {1.0 + 1e-12, 1.0 - 1e-12}) {
        const double r = std::sqrt(0.1) * factor / unit;
        const double X = dir[0] * r, Y = dir[1] * r, Z = dir[2] * r;
        double gotLon, gotLat, h, rLat, rLon, rH;
        Geo::ECI2LonLat(X, Y, Z, gotLon, gotLat, h, g);
        ASSERT_TRUE(std::isfinite(gotLat) && std::isfinite(h)) << lon << "," << lat;
        if (SurfaceMeasure(g, X, Y, Z) < 0.1) continue;  // radial: covered above
        ref.Reverse(X, Y, Z, rLat, rLon, rH);
        EXPECT_LE(std::fabs(gotLat - rLat), LatitudeBound(rLat)) << lon << "," << lat;
        EXPECT_LE(std::fabs(h - rH), kHeightBound) << lon << "," << lat;
      }
    }
}

struct GaussError {
  double forwardMm;  // plane distance to the exact projection
  double inverseMm;  // ground distance to the exact inverse
};

// The worst difference to the exact transverse Mercator for points up to
// maxOffset degrees from the central meridian, latitudes up to 89.9 degrees.
GaussError CompareGauss(double maxOffset, double latStep, double latMin, double latMax) {
  GaussError worst = {0.0, 0.0};
  const double L0 = 117.0, FE = 500000.0;
  for (const Named& e : kEllipsoids) {
    const GeographicLib::TransverseMercator tm(e.geo->GetA(), 1.0 / e.geo->GetInvF(), 1.0);
    const Pro zone(*e.geo, L0, FE, 0.0, 1.0);
    const double a = e.geo->GetA();
    for (double lat = latMin; lat <= latMax + 1e-9; lat += latStep)
      for (int i = -12; i <= 12; ++i) {
        const double lon = L0 + maxOffset * i / 12.0;
        double x, y, rx, ry, gotLon, gotLat, rLat, rLon;
        Pro::GeoToGauss(lon, lat, x, y, zone);
        tm.Forward(L0, lat, lon, rx, ry);
        rx += FE;
        worst.forwardMm = std::max(worst.forwardMm, 1e3 * std::hypot(x - rx, y - ry));
        Pro::GaussToGeo(rx, ry, gotLon, gotLat, zone);
        tm.Reverse(L0, rx - FE, ry, rLat, rLon);
        const double ground = std::hypot((gotLat - rLat) * kDeg * a,
                                         (gotLon - rLon) * kDeg * a * std::cos(rLat * kDeg));
        worst.inverseMm = std::max(worst.inverseMm, 1e3 * ground);
      }
  }
  return worst;
}

TEST(GeodesyOracle, GaussKruegerWithinThreeDegrees) {
  const GaussError china = CompareGauss(3.0, 0.25, 18.0, 54.0);
  const GaussError globe = CompareGauss(3.0, 0.1, -89.9, 89.9);
  EXPECT_LT(china.forwardMm, 1.0);
  EXPECT_LT(china.inverseMm, 0.5);
  EXPECT_LT(globe.forwardMm, 1.0);
  EXPECT_LT(globe.inverseMm, 0.5);
  char text[128];
  std::snprintf(text, sizeof text, "China fwd %.3f mm inv %.3f mm; globe fwd %.3f mm inv %.3f mm",
                china.forwardMm, china.inverseMm, globe.forwardMm, globe.inverseMm);
  Report("Gauss-Krueger within 3 deg", text);
}

// How far the series departs from the exact projection further out; the
// bounds are the valid range stated in the public header.
TEST(GeodesyOracle, GaussKruegerDepartureFurtherOut) {
  struct Row {
    double offset, forwardMm, inverseMm;
  } rows[] = {{4.5, 2.0, 7.0},
              {6.0, 12.0, 50.0},
              {9.0, 200.0, 850.0},
              {12.0, 1500.0, 6500.0},
              {15.0, 7000.0, 33000.0}};
  for (const Row& r : rows) {
    const GaussError err = CompareGauss(r.offset, 0.25, -89.75, 89.75);
    EXPECT_LT(err.forwardMm, r.forwardMm) << r.offset << " degrees";
    EXPECT_LT(err.inverseMm, r.inverseMm) << r.offset << " degrees";
    char what[48], text[96];
    std::snprintf(what, sizeof what, "Gauss-Krueger within %.1f deg", r.offset);
    std::snprintf(text, sizeof text, "fwd %.4g mm inv %.4g mm", err.forwardMm, err.inverseMm);
    Report(what, text);
  }
}

TEST(GeodesyOracle, GaussKruegerPole) {
  for (const Named& e : kEllipsoids) {
    const GeographicLib::TransverseMercator tm(e.geo->GetA(), 1.0 / e.geo->GetInvF(), 1.0);
    const Pro zone(*e.geo, 117.0, 500000.0, 0.0, 1.0);
    double x, y, rx, ry;
    Pro::GeoToGauss(117.0, 90.0, x, y, zone);
    tm.Forward(117.0, 90.0, 117.0, rx, ry);
    EXPECT_NEAR(x, 500000.0 + rx, 1e-6) << e.name;
    EXPECT_NEAR(y, ry, 1e-3) << e.name;
  }
}

}  // namespace
}  // namespace TarnwickLib
