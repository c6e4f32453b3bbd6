// The Gauss-Krueger zone: defaults, equality, reference values, the false
// offsets and scale, and the degenerate inputs of the series.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarnwick/geodesy.h"

namespace TarnwickLib {
namespace {

// Checks the two static conversions of the zone class, GeoToGauss (degrees to plane metres) and
// GaussToGeo (back), against stored values, against each other and at degenerate inputs. A zone
// combines an ellipsoid, central meridian, false easting, false northing and scale, in that
// constructor order, and both conversions take it as their last argument. Results come back
// through reference parameters, so a round trip feeds x and y from the first call into the second
// with the same zone. The remaining tests cover the zone as a value: defaults, tolerant equality,
// copying and resetting. The tests share only constants, so they can run in any order.
typedef CGeoCoordinateSystem Geo;
typedef CProCoordinateSystem Pro;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reference values for the zone L0 = 117 on CGCS2000, to the millimetre.
TEST(ProCoordinateSystem, ReferencePoints) {
  const Pro zone(Geo::CGCS2000, 117.0, 500000.0, 0.0, 1.0);
  struct Case {
    double lon, lat, x, y;
  } cases[] = {{116.39, 39.91, 447841.248, 4419714.133},
               {114.0, 60.0, 332638.234, 6657868.632},
               {117.0, 0.0, 500000.0, 0.0}};
  for (const Case& c : cases) {
    double x, y, lon, lat;
    Pro::GeoToGauss(c.lon, c.lat, x, y, zone);
    EXPECT_NEAR(x, c.x, 0.0005) << c.lon << "," << c.lat;
    EXPECT_NEAR(y, c.y, 0.0005) << c.lon << "," << c.lat;
    // The references are rounded to the millimetre: up to 2e-8 degrees.
    Pro::GaussToGeo(c.x, c.y, lon, lat, zone);
    EXPECT_NEAR(lon, c.lon, 2e-8) << c.x << "," << c.y;
    EXPECT_NEAR(lat, c.lat, 2e-8) << c.x << "," << c.y;
  }
}

TEST(ProCoordinateSystem, OriginMapsExactlyToFalseOffsets) {
  const Pro zone(Geo::WGS84, 111.0, 500000.0, 10000000.0, 0.9996);
  double x, y, lon, lat;
  Pro::GeoToGauss(111.0, 0.0, x, y, zone);
  EXPECT_EQ(x, 500000.0);
  EXPECT_EQ(y, 10000000.0);
  Pro::GaussToGeo(500000.0, 10000000.0, lon, lat, zone);
  EXPECT_EQ(lon, 111.0);
  EXPECT_EQ(lat, 0.0);
}

TEST(ProCoordinateSystem, RoundTripWithinThreeDegrees) {
  const Geo* ellipsoids[] = {&Geo::Beijing54, &Geo::XiAn80, &Geo::WGS84, &Geo::CGCS2000};
  for (const Geo* g : ellipsoids) {
    const Pro zone(*g, 105.0, 500000.0, 0.0, 1.0);
    // Steps of 2.5 and 0.5 are exact in binary, so both loops reach their upper ends and also hit
    // the equator and the central meridian exactly. The 1e-8 degree tolerance is about 1 mm on the
    // ground.
    for (double lat = -85.0; lat <= 85.0; lat += 2.5)
      for (double dl = -3.0; dl <= 3.0; dl += 0.5) {
        double x, y, lon, lat2;
        Pro::GeoToGauss(105.0 + dl, lat, x, y, zone);
        Pro::GaussToGeo(x, y, lon, lat2, zone);
        // Longitude differences measured on the parallel.
        EXPECT_NEAR((lon - 105.0 - dl) * std::cos(lat * 3.141592653589793 / 180.0), 0.0, 1e-8)
            << dl << "," << lat;
        EXPECT_NEAR(lat2, lat, 1e-8) << dl << "," << lat;
      }
  }
}

// False northing, false easting and scale act linearly on the plane, and the
// signs follow the side of the central meridian and of the equator.
TEST(ProCoordinateSystem, OffsetsAndScale) {
  // Each of the other two zones differs from this one in a single parameter, so any change in the
  // result comes from that parameter alone.
  const Pro plain(Geo::XiAn80, 120.0, 500000.0, 0.0, 1.0);
  const Pro shifted(Geo::XiAn80, 120.0, 500000.0, 10000000.0, 1.0);
  const Pro scaled(Geo::XiAn80, 120.0, 500000.0, 0.0, 0.9996);
  const double points[][2] = {{118.5, 31.2}, {121.7, -33.9}, {119.0, -1.0}, {122.9, 52.0}};
  for (const auto& p : points) {
    double x0, y0, x1, y1, x2, y2;
    Pro::GeoToGauss(p[0], p[1], x0, y0, plain);
    Pro::GeoToGauss(p[0], p[1], x1, y1, shifted);
    Pro::GeoToGauss(p[0], p[1], x2, y2, scaled);
    EXPECT_EQ(x1, x0);
    // Adding ten million metres rounds the northing to steps of about 2e-9 m, hence a tolerance
    // here but exact equality for the easting, which the false northing must not touch.
    EXPECT_NEAR(y1 - y0, 10000000.0, 1e-8);
    // The scale applies to the distance from the central meridian, not to the false easting: an
    // offset of -100000 m becomes -99960 m, giving x = 400040.
    EXPECT_NEAR(x2 - 500000.0, 0.9996 * (x0 - 500000.0), 1e-8);
    EXPECT_NEAR(y2, 0.9996 * y0, 1e-8);
    EXPECT_EQ(x0 < 500000.0, p[0] < 120.0) << p[0] << "," << p[1];
    EXPECT_EQ(y0 < 0.0, p[1] < 0.0) << p[0] << "," << p[1];

    double lon, lat;
    Pro::GaussToGeo(x1, y1, lon, lat, shifted);
    EXPECT_NEAR(lon, p[0], 1e-8);
    EXPECT_NEAR(lat, p[1], 1e-8);
    Pro::GaussToGeo(x2, y2, lon, lat, scaled);
    EXPECT_NEAR(lon, p[0], 1e-8);
    EXPECT_NEAR(lat, p[1], 1e-8);
  }
}

TEST(ProCoordinateSystem, DefaultsAndEquality) {
  const Pro def;
  EXPECT_TRUE(def == Pro(Geo::Beijing54, 120.0, 500000.0, 0.0, 1.0));
  EXPECT_EQ(def.GetCentralMeridian(), 120.0);
  EXPECT_EQ(def.GetFalseEasting(), 500000.0);
  EXPECT_EQ(def.GetFalseNorthing(), 0.0);
  EXPECT_EQ(def.GetScale(), 1.0);
  EXPECT_EQ(def.GetGeoCoordinateSystem().GetB(), Geo::Beijing54.GetB());

  // The d fields are added to the parameters of the default zone. The pairs of rows bracket each
  // tolerance: a shift of 0.0005 m in the false easting still compares equal, 0.002 m does not.
  // The scale is compared just as coarsely, so 0.9996 equals 1.0 here although the two give
  // different coordinates.
  struct Case {
    const char* what;
    double da, dinvf, dL0, dFE, dFN, dk;
    bool equal;
  } cases[] = {{"same", 0, 0, 0, 0, 0, 0, true},
               {"L0 1e-7", 0, 0, 1e-7, 0, 0, 0, true},
               {"L0 1e-5", 0, 0, 1e-5, 0, 0, 0, false},
               {"a 0.0005", 0.0005, 0, 0, 0, 0, 0, true},
               {"a 0.002", 0.002, 0, 0, 0, 0, 0, false},
               {"invf 1e-5", 0, 1e-5, 0, 0, 0, 0, false},
               {"FE 0.0005", 0, 0, 0, 0.0005, 0, 0, true},
               {"FE 0.002", 0, 0, 0, 0.002, 0, 0, false},
               {"FN 0.002", 0, 0, 0, 0, 0.002, 0, false},
               {"k 0.0005", 0, 0, 0, 0, 0, 0.0005, true},
               {"k -0.0004", 0, 0, 0, 0, 0, -0.0004, true},
               {"k 0.002", 0, 0, 0, 0, 0, 0.002, false},
               {"NaN L0", 0, 0, kNaN, 0, 0, 0, false},
               {"NaN k", 0, 0, 0, 0, 0, kNaN, false}};
  for (const Case& c : cases) {
    const Pro other(Geo(6378245.0 + c.da, 298.3 + c.dinvf), 120.0 + c.dL0, 500000.0 + c.dFE, c.dFN,
                    1.0 + c.dk);
    // Both operators are checked because a NaN parameter must make == false and != true.
    EXPECT_EQ(def == other, c.equal) << c.what;
    EXPECT_EQ(def != other, !c.equal) << c.what;
  }
}

TEST(ProCoordinateSystem, HoldsItsOwnCopyOfTheEllipsoid) {
  Geo geo(6378137.0, 298.257223563);
  Pro zone(geo, 117.0, 500000.0, 0.0, 1.0);
  // Changing the source after construction would show through if the zone kept a reference to it.
  geo.set(6378245.0, 298.3);
  EXPECT_EQ(zone.GetGeoCoordinateSystem().GetA(), 6378137.0);
  Pro other;
  other = zone;
  EXPECT_TRUE(other == zone);
  // By now geo holds the changed ellipsoid, so the semi-major axis, 108 m longer, is the only
  // difference from zone besides the flattening.
  other.set(geo, 117.0, 500000.0, 0.0, 1.0);
  EXPECT_TRUE(other != zone);
  EXPECT_EQ(other.GetGeoCoordinateSystem().GetA(), 6378245.0);
}

// tan(phi) at the pole stays finite in double precision, so the pole maps
// to the end of the central meridian: northing = k times the quarter meridian.
TEST(ProCoordinateSystem, PoleMapsToTheQuarterMeridian) {
  const Pro zone(Geo::CGCS2000, 117.0, 500000.0, 0.0, 1.0);
  const double quarterMeridian = 10001965.7292;  // CGCS2000, to 0.1 mm
  // These longitudes lie 0, 117 and 180 degrees from the central meridian; at the pole all of them
  // must give the same point.
  for (double lon : {117.0, 0.0, -63.0}) {
    double x, y;
    Pro::GeoToGauss(lon, 90.0, x, y, zone);
    EXPECT_NEAR(x, 500000.0, 1e-6) << lon;
    EXPECT_NEAR(y, quarterMeridian, 1e-3) << lon;
    Pro::GeoToGauss(lon, -90.0, x, y, zone);
    EXPECT_NEAR(y, -quarterMeridian, 1e-3) << lon;
  }
}

TEST(ProCoordinateSystem, ZeroScaleAndNaNGiveNonFiniteResults) {
  const Pro flat(Geo::WGS84, 117.0, 500000.0, 0.0, 0.0);
  double lon, lat, x, y;
  // The inverse has to undo the scale, and the easting is off the central meridian, so a zero
  // scale leaves a nonzero offset with no finite answer. The checks accept infinity as well as
  // NaN.
  Pro::GaussToGeo(447841.248, 4419714.133, lon, lat, flat);
  EXPECT_FALSE(std::isfinite(lon));
  EXPECT_FALSE(std::isfinite(lat));

  const Pro zone(Geo::WGS84, 117.0, 500000.0, 0.0, 1.0);
  // A NaN in one input must reach both outputs, so a caller can detect it from either one.
  Pro::GeoToGauss(kNaN, 30.0, x, y, zone);
  EXPECT_TRUE(std::isnan(x) && std::isnan(y));
  Pro::GaussToGeo(500000.0, kNaN, lon, lat, zone);
  EXPECT_TRUE(std::isnan(lon) && std::isnan(lat));
}

}  // namespace
}  // namespace TarnwickLib
