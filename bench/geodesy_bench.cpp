// Geodesy: geocentric conversions beside GeographicLib and PROJ, the
// Gauss-Krueger series beside a straight-line evaluation of the same series
// and PROJ's default transverse Mercator.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <GeographicLib/Geocentric.hpp>
#include <cmath>
#include <vector>

#include "bench/inputs.h"
#include "tarnwick/geodesy.h"

using TarnwickLib::CGeoCoordinateSystem;
using TarnwickLib::CProCoordinateSystem;

namespace {

// Three adjacent doubles, so a vector of these can be handed to PROJ as three interleaved arrays
// with a stride of sizeof(Xyz).
struct Xyz {
  double x, y, z;
};

// Geocentric input for the three reverse benchmarks, made once from ChinaPoints with the library's
// own forward conversion. The benchmarks call it ahead of their timed loops, so the building is
// not measured.
const std::vector<Xyz>& ChinaXyz() {
  static const std::vector<Xyz> xyz = [] {
    std::vector<Xyz> v;
    for (const bench::LonLatH& p : bench::ChinaPoints()) {
      Xyz q;
      CGeoCoordinateSystem::LonLat2ECI(p.lon, p.lat, p.h, q.x, q.y, q.z,
                                       CGeoCoordinateSystem::WGS84);
      v.push_back(q);
    }
    return v;
  }();
  return xyz;
}

// Reports points per second: n is the number of points converted in one iteration, so array calls
// and point-by-point calls share one unit.
void SetPoints(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// ---- Geocentric forward ------------------------------------------------------------

void BM_LonLat2ECI_Tarnwick(benchmark::State& state) {
  const auto& pts = bench::ChinaPoints();
  for (auto _ : state) {
    for (const bench::LonLatH& p : pts) {
      double x, y, z;
      CGeoCoordinateSystem::LonLat2ECI(p.lon, p.lat, p.h, x, y, z, CGeoCoordinateSystem::WGS84);
      // The sum uses all three results, so none of their computation can be dropped, at the price
      // of two additions per point.
      benchmark::DoNotOptimize(x + y + z);
    }
  }
  SetPoints(state, pts.size());
}
BENCHMARK(BM_LonLat2ECI_Tarnwick);

void BM_LonLat2ECI_GeographicLib(benchmark::State& state) {
  const auto& pts = bench::ChinaPoints();
  // The ellipsoid object is set up once outside the loop; only the conversions are timed.
  const GeographicLib::Geocentric earth(GeographicLib::Constants::WGS84_a(),
                                        GeographicLib::Constants::WGS84_f());
  for (auto _ : state) {
    for (const bench::LonLatH& p : pts) {
      double x, y, z;
      // GeographicLib takes latitude before longitude, the reverse of LonLat2ECI. Swapping them
      // would still compile, since both are doubles.
      earth.Forward(p.lat, p.lon, p.h, x, y, z);
      benchmark::DoNotOptimize(x + y + z);
    }
  }
  SetPoints(state, pts.size());
}
BENCHMARK(BM_LonLat2ECI_GeographicLib);

// PROJ works on arrays; its best case is one call for the whole batch.
void BM_LonLat2ECI_PROJ(benchmark::State& state) {
  PJ* P = proj_create(PJ_DEFAULT_CTX, "+proj=cart +ellps=WGS84");
  const auto& pts = bench::ChinaPoints();
  std::vector<bench::LonLatH> work(pts.size());
  for (auto _ : state) {
    // PROJ's cart step expects radians and overwrites its input, so the degrees are converted into
    // work afresh in each iteration. The conversion is timed because the other two benchmarks also
    // start from degrees.
    for (std::size_t i = 0; i < pts.size(); ++i)
      work[i] = {proj_torad(pts[i].lon), proj_torad(pts[i].lat), pts[i].h};
    // Each coordinate is given as a pointer to its first element, the stride and the count. The
    // null pointer with zero counts says that there is no time coordinate.
    proj_trans_generic(P, PJ_FWD, &work[0].lon, sizeof work[0], work.size(), &work[0].lat,
                       sizeof work[0], work.size(), &work[0].h, sizeof work[0], work.size(),
                       nullptr, 0, 0);
    benchmark::DoNotOptimize(work.data());
  }
  proj_destroy(P);
  SetPoints(state, pts.size());
}
BENCHMARK(BM_LonLat2ECI_PROJ);

// ---- Geocentric reverse ------------------------------------------------------------

void BM_ECI2LonLat_Tarnwick(benchmark::State& state) {
  const auto& xyz = ChinaXyz();
  for (auto _ : state) {
    for (const Xyz& q : xyz) {
      double lon, lat, h;
      CGeoCoordinateSystem::ECI2LonLat(q.x, q.y, q.z, lon, lat, h, CGeoCoordinateSystem::WGS84);
      benchmark::DoNotOptimize(lon + lat + h);
    }
  }
  SetPoints(state, xyz.size());
}
BENCHMARK(BM_ECI2LonLat_Tarnwick);

void BM_ECI2LonLat_GeographicLib(benchmark::State& state) {
  const auto& xyz = ChinaXyz();
  const GeographicLib::Geocentric earth(GeographicLib::Constants::WGS84_a(),
                                        GeographicLib::Constants::WGS84_f());
  for (auto _ : state) {
    for (const Xyz& q : xyz) {
      double lon, lat, h;
      // Reverse also returns latitude first, so lat and lon trade places compared with the
      // ECI2LonLat call.
      earth.Reverse(q.x, q.y, q.z, lat, lon, h);
      benchmark::DoNotOptimize(lon + lat + h);
    }
  }
  SetPoints(state, xyz.size());
}
BENCHMARK(BM_ECI2LonLat_GeographicLib);

void BM_ECI2LonLat_PROJ(benchmark::State& state) {
  PJ* P = proj_create(PJ_DEFAULT_CTX, "+proj=cart +ellps=WGS84");
  const auto& xyz = ChinaXyz();
  std::vector<Xyz> work(xyz.size());
  for (auto _ : state) {
    // PROJ writes its results over the input. Without this refill the second iteration would treat
    // angles as geocentric metres.
    work = xyz;
    proj_trans_generic(P, PJ_INV, &work[0].x, sizeof work[0], work.size(), &work[0].y,
                       sizeof work[0], work.size(), &work[0].z, sizeof work[0], work.size(),
                       nullptr, 0, 0);
    // After the inverse, x and y hold longitude and latitude in radians and z the height in
    // metres, so only the first two are turned into degrees.
    for (Xyz& q : work) {
      q.x = proj_todeg(q.x);
      q.y = proj_todeg(q.y);
    }
    benchmark::DoNotOptimize(work.data());
  }
  proj_destroy(P);
  SetPoints(state, xyz.size());
}
BENCHMARK(BM_ECI2LonLat_PROJ);

// ---- Gauss-Krueger ----------------------------------------------------------------

const CProCoordinateSystem& Zone() {
  // The one projection shared by the library and plain benchmarks. Its values must stay in step
  // with the PROJ string kTmerc, or the Gauss-Krueger timings would be for different projections.
  static const CProCoordinateSystem zone(CGeoCoordinateSystem::Beijing54, bench::kCentralMeridian,
                                         500000.0, 0.0, 1.0);
  return zone;
}

// The same forward and inverse series written out straight, with nothing
// hoisted: the reference for what the library's evaluation may cost.
constexpr double kPi = 3.14159265358979;
// Multiplying by this turns degrees into radians, dividing turns radians into degrees.
constexpr double kDeg = kPi / 180.0;

// Takes degrees and returns the easting in x and the northing in y. Ellipsoid constants and series
// coefficients come from pcs, so it evaluates with the values held by the same zone object that
// the library call receives.
void PlainForward(double lon, double lat, double& x, double& y, const CProCoordinateSystem& pcs) {
  const CGeoCoordinateSystem& g = pcs.GetGeoCoordinateSystem();
  const double e2 = g.GetE() * g.GetE(), phi = lat * kDeg, s = std::sin(phi), c = std::cos(phi);
  const double t = std::tan(phi), t2 = t * t, eta2 = g.GetEPrime() * g.GetEPrime() * c * c;
  // Folding cos(phi) into the longitude difference keeps its powers out of the series below. At
  // latitude 30 and 3 degrees off the meridian, l is 0.8660 * 0.05236, about 0.0453, so the higher
  // terms shrink quickly.
  const double l = c * (lon - pcs.GetCentralMeridian()) * kDeg, l2 = l * l;
  // Length of the meridian from the equator to phi. It is the whole northing for a point on the
  // central meridian, where l is 0.
  const double X = g.GetA() * (g.GetA0() * phi - g.GetA2() * std::sin(2 * phi) +
                               g.GetA4() * std::sin(4 * phi) - g.GetA6() * std::sin(6 * phi));
  const double N = g.GetA() / std::sqrt(1 - e2 * s * s);
  const double north =
      X + N * t *
              (l2 / 2 + (5 - t2 + 9 * eta2 + 4 * eta2 * eta2) * l2 * l2 / 24 +
               (61 - 58 * t2 + t2 * t2 + 270 * eta2 - 330 * t2 * eta2) * l2 * l2 * l2 / 720);
  // Only odd powers of l occur here and only even ones in north, so points mirrored about the
  // central meridian get opposite eastings and equal northings before the offsets.
  const double east =
      N * (l + (1 - t2 + eta2) * l2 * l / 6 +
           (5 - 18 * t2 + t2 * t2 + 14 * eta2 - 58 * t2 * eta2) * l2 * l2 * l / 120);
  // Scale first, then the offsets; PlainInverse undoes them in the opposite order. With Zone's
  // values, a point on the central meridian gets x = 500000 and y = X.
  y = pcs.GetScale() * north + pcs.GetFalseNorthing();
  x = pcs.GetScale() * east + pcs.GetFalseEasting();
}

// Inverse of PlainForward by a series around the latitude f, without iteration. x is the easting,
// y the northing, and the results are in degrees.
void PlainInverse(double x, double y, double& lon, double& lat, const CProCoordinateSystem& pcs) {
  const CGeoCoordinateSystem& g = pcs.GetGeoCoordinateSystem();
  const double e2 = g.GetE() * g.GetE();
  // Removes the false northing and the scale, then turns the remaining meridian length into an
  // angle in radians.
  const double mu = ((y - pcs.GetFalseNorthing()) / pcs.GetScale()) / g.GetAA0();
  // f is the footpoint latitude: the latitude on the central meridian whose meridian length equals
  // the northing. The terms that follow are all evaluated there.
  const double f = mu + g.GetB2() * std::sin(2 * mu) + g.GetB4() * std::sin(4 * mu) +
                   g.GetB6() * std::sin(6 * mu);
  const double s = std::sin(f), c = std::cos(f), t = std::tan(f), t2 = t * t;
  const double eta2 = g.GetEPrime() * g.GetEPrime() * c * c, w = 1 - e2 * s * s;
  // M is the radius of curvature along the meridian and N the one across it; their ratio scales
  // the latitude correction.
  const double M = (1 - e2) * g.GetA() / std::pow(w, 1.5), N = g.GetA() / std::sqrt(w);
  // Easting from the central meridian as a fraction of N. For x = 600000 in Zone it is 100000 /
  // 6.38 million, about 0.0157. At 0 the corrections vanish, leaving lat = f and lon = the central
  // meridian.
  const double D = (x - pcs.GetFalseEasting()) / (N * pcs.GetScale()), D2 = D * D;
  lat = f / kDeg - (t * N / M) *
                       (D2 / 2 - (5 + 3 * t2 + eta2 - 9 * t2 * eta2) * D2 * D2 / 24 +
                        (61 + 90 * t2 + 45 * t2 * t2) * D2 * D2 * D2 / 720) /
                       kDeg;
  // Dividing by cos(f) turns the eastward distance into a longitude difference, so the latitude
  // must stay away from the poles; ZonePoints ends at 54 degrees.
  lon = pcs.GetCentralMeridian() +
        (D - (1 + 2 * t2 + eta2) * D2 * D / 6 +
         (5 + 28 * t2 + 24 * t2 * t2 + 6 * eta2 + 8 * t2 * eta2) * D2 * D2 * D / 120) /
            c / kDeg;
}

// Easting and northing in metres. The PROJ benchmarks also keep longitude in x and latitude in y,
// in radians, before a forward or after an inverse call.
struct Plane {
  double x, y;
};

// Plane input for the three inverse benchmarks, projected once from ZonePoints by the library, so
// that each of them inverts identical coordinates.
const std::vector<Plane>& ZonePlane() {
  static const std::vector<Plane> plane = [] {
    std::vector<Plane> v;
    for (const bench::LonLatH& p : bench::ZonePoints()) {
      Plane q;
      CProCoordinateSystem::GeoToGauss(p.lon, p.lat, q.x, q.y, Zone());
      v.push_back(q);
    }
    return v;
  }();
  return plane;
}

void BM_GeoToGauss_Tarnwick(benchmark::State& state) {
  const auto& pts = bench::ZonePoints();
  // Fetched before the loop, which keeps the check of the function-local static out of the timing.
  const CProCoordinateSystem& zone = Zone();
  for (auto _ : state) {
    for (const bench::LonLatH& p : pts) {
      double x, y;
      CProCoordinateSystem::GeoToGauss(p.lon, p.lat, x, y, zone);
      benchmark::DoNotOptimize(x + y);
    }
  }
  SetPoints(state, pts.size());
}
BENCHMARK(BM_GeoToGauss_Tarnwick);

void BM_GeoToGauss_Plain(benchmark::State& state) {
  const auto& pts = bench::ZonePoints();
  const CProCoordinateSystem& zone = Zone();
  for (auto _ : state) {
    for (const bench::LonLatH& p : pts) {
      double x, y;
      PlainForward(p.lon, p.lat, x, y, zone);
      benchmark::DoNotOptimize(x + y);
    }
  }
  SetPoints(state, pts.size());
}
BENCHMARK(BM_GeoToGauss_Plain);

// The Krassovsky ellipsoid is the one of Beijing54. The meridian 117 is written out here, so a
// change of bench::kCentralMeridian has to be repeated in this string.
const char* const kTmerc = "+proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass";

void BM_GeoToGauss_PROJ(benchmark::State& state) {
  PJ* P = proj_create(PJ_DEFAULT_CTX, kTmerc);
  const auto& pts = bench::ZonePoints();
  std::vector<Plane> work(pts.size());
  for (auto _ : state) {
    // Refilled each time because the call below replaces the radians with metres.
    for (std::size_t i = 0; i < pts.size(); ++i)
      work[i] = {proj_torad(pts[i].lon), proj_torad(pts[i].lat)};
    // Height and time are left out with null pointers and zero counts; the projection needs just
    // the two plane coordinates.
    proj_trans_generic(P, PJ_FWD, &work[0].x, sizeof work[0], work.size(), &work[0].y,
                       sizeof work[0], work.size(), nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(work.data());
  }
  proj_destroy(P);
  SetPoints(state, pts.size());
}
BENCHMARK(BM_GeoToGauss_PROJ);

void BM_GaussToGeo_Tarnwick(benchmark::State& state) {
  const auto& plane = ZonePlane();
  const CProCoordinateSystem& zone = Zone();
  for (auto _ : state) {
    for (const Plane& q : plane) {
      double lon, lat;
      CProCoordinateSystem::GaussToGeo(q.x, q.y, lon, lat, zone);
      benchmark::DoNotOptimize(lon + lat);
    }
  }
  SetPoints(state, plane.size());
}
BENCHMARK(BM_GaussToGeo_Tarnwick);

void BM_GaussToGeo_Plain(benchmark::State& state) {
  const auto& plane = ZonePlane();
  const CProCoordinateSystem& zone = Zone();
  for (auto _ : state) {
    for (const Plane& q : plane) {
      double lon, lat;
      PlainInverse(q.x, q.y, lon, lat, zone);
      benchmark::DoNotOptimize(lon + lat);
    }
  }
  SetPoints(state, plane.size());
}
BENCHMARK(BM_GaussToGeo_Plain);

void BM_GaussToGeo_PROJ(benchmark::State& state) {
  PJ* P = proj_create(PJ_DEFAULT_CTX, kTmerc);
  const auto& plane = ZonePlane();
  std::vector<Plane> work(plane.size());
  for (auto _ : state) {
    // Restores the metres that the previous iteration overwrote with angles; the copy is part of
    // the measured time.
    work = plane;
    proj_trans_generic(P, PJ_INV, &work[0].x, sizeof work[0], work.size(), &work[0].y,
                       sizeof work[0], work.size(), nullptr, 0, 0, nullptr, 0, 0);
    for (Plane& q : work) {
      q.x = proj_todeg(q.x);
      q.y = proj_todeg(q.y);
    }
    benchmark::DoNotOptimize(work.data());
  }
  proj_destroy(P);
  SetPoints(state, plane.size());
}
BENCHMARK(BM_GaussToGeo_PROJ);

}  // namespace
