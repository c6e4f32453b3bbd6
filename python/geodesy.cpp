// tarnwick.geodesy: the ellipsoids, the geocentric and east-north-up
// conversions and Gauss-Krueger zones over NumPy arrays.
#include "tarnwick/geodesy.h"

#include <cmath>
#include <string>

#include "bindings.h"
#include "geodesy/named_ellipsoids.h"
#include "geodesy/zone_easting.h"
#include "geodesy_arrays.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tarnwick_python {

namespace {

using TarnwickLib::CGeoCoordinateSystem;
using TarnwickLib::CProCoordinateSystem;
namespace zone_easting = TarnwickLib::zone_easting;

// The result written to every output of a point that cannot be converted. NaN also compares false
// with every number, which is why the range checks below are written in the negated form !(v <=
// limit): an input that is NaN fails them along with one out of range.
const double kNaN = std::nan("");

// Looks the values up in the library's table and returns the first entry that matches, or null
// when none does. The text belongs to the table, so callers must not free it.
const char* EllipsoidName(const CGeoCoordinateSystem& cs) {
  for (int i = 0; i < TarnwickLib::kNamedEllipsoidCount; ++i) {
    const TarnwickLib::NamedEllipsoid& named = TarnwickLib::NamedEllipsoids()[i];
    // The match is exact, unlike the tolerant == bound below. An ellipsoid whose a is 0.0001 m off
    // a ready-made one can therefore compare equal to it and still have no name, so a printed name
    // never hides a difference in the values.
    if (cs.GetA() == named.cs->GetA() && cs.GetInvF() == named.cs->GetInvF()) return named.name;
  }
  return nullptr;
}

// Both the Python constructor and unpickling come through here, so a pickled tuple has to pass the
// same domain check as arguments typed by a user.
CGeoCoordinateSystem MakeEllipsoid(double a, double invf) {
  // NaN fails both negated comparisons. An infinite a passes a > 0 and needs the isfinite test,
  // whereas an infinite invf is let through on purpose as the sphere. At invf = 1 the semi-minor
  // axis (1 - 1/invf) a would be 0, so the bound is strict.
  if (!(a > 0) || !std::isfinite(a) || !(invf > 1)) {
    throw py::value_error("an ellipsoid needs a > 0 (metres) and invf > 1 (inf for a sphere)");
  }
  return CGeoCoordinateSystem(a, invf);
}

// Prefers the name of the module attribute and falls back to a constructor call. The numbers go
// through Python's float repr, which gives enough digits to read back the same double.
std::string EllipsoidRepr(const CGeoCoordinateSystem& cs) {
  if (const char* name = EllipsoidName(cs)) return std::string("tarnwick.geodesy.") + name;
  return "tarnwick.geodesy.Ellipsoid(a=" + py::repr(py::float_(cs.GetA())).cast<std::string>() +
         ", invf=" + py::repr(py::float_(cs.GetInvF())).cast<std::string>() + ")";
}

// A Gauss-Krueger zone as the tool's gauss commands choose it: the central
// meridian from a 3- or 6-degree zone number or given in degrees, and
// optionally eastings that carry the zone number in front.
class GaussKruger {
 public:
  // Checks every argument before pro_ is filled, and throws on the first that is wrong, so no
  // half-configured zone can exist. The three selectors arrive as Python objects because None has
  // to be told apart from a number.
  GaussKruger(py::object zone3, py::object zone6, py::object lon0,
              const CGeoCoordinateSystem& ellipsoid, double falseEasting, double falseNorthing,
              double scale, bool zonePrefix)
      : zonePrefix_(zonePrefix) {
    // Each test adds 0 or 1. zone3=39 together with lon0=117 gives 2 and is refused, as is 0 when
    // all are left out. zone3=0 counts as given and fails later, at the range check.
    int given = !zone3.is_none() + !zone6.is_none() + !lon0.is_none();
    if (given != 1)
      throw py::value_error("GaussKruger needs exactly one of zone3=, zone6= and lon0=");
    double centralMeridian;
    if (!zone3.is_none()) {
      zone_ = zone3.cast<int>();
      width_ = 3;
      if (zone_ < 1 || zone_ > 120) throw py::value_error("zone3 must lie in 1..120");
      // Zones of this kind are centred on multiples of 3 degrees: zone 39 gives 117. Meridians run
      // up to 360 for zone 120 and are not reduced to 180 here; Forward and Inverse wrap
      // longitudes instead.
      centralMeridian = 3.0 * zone_;
    } else if (!zone6.is_none()) {
      zone_ = zone6.cast<int>();
      width_ = 6;
      if (zone_ < 1 || zone_ > 60) throw py::value_error("zone6 must lie in 1..60");
      // Zone 1 is centred on 3 degrees, zone 20 on 6 * 20 - 3 = 117 and zone 60 on 357.
      centralMeridian = 6.0 * zone_ - 3.0;
    } else {
      // zone_ and width_ keep their 0 on this path, which marks a zone without a number. The
      // meridian itself may be any finite value.
      centralMeridian = lon0.cast<double>();
      if (!std::isfinite(centralMeridian)) throw py::value_error("lon0 must be finite");
    }
    // The negated comparison turns away a NaN scale as well as zero and negative ones; isfinite is
    // still needed for infinity.
    if (!std::isfinite(falseEasting) || !std::isfinite(falseNorthing) || !(scale > 0) ||
        !std::isfinite(scale)) {
      throw py::value_error("false offsets must be finite and the scale above 0");
    }
    // A false easting that holds a zone number already leaves none to read
    // or write.
    readsPrefix_ = zone_easting::PrefixFits(zone_, falseEasting);
    // Only an explicit request for prefixes makes this an error. Without one, a zone that cannot
    // carry a prefix is accepted, and Inverse then takes eastings as they come.
    if (zonePrefix && !readsPrefix_) {
      throw py::value_error(
          "zone_prefix needs zone3= or zone6= and a false easting below 1000000 m");
    }
    // The false easting is stored without the zone number. Forward adds the number after
    // projecting and Inverse removes it before, so the projection works on bare eastings.
    pro_.set(ellipsoid, centralMeridian, falseEasting, falseNorthing, scale);
  }

  // Runs once per point while the GIL is released, as the module's docstring states, so it must
  // not touch Python objects or throw Python errors. Failure is reported as NaN in both outputs.
  // The same holds for Inverse.
  void Forward(double lon, double lat, double& x, double& y) const {
    if (!(std::fabs(lat) <= 90)) {
      x = y = kNaN;
      return;
    }
    // The longitude is first moved to the turn nearest the central meridian. With zone3=60,
    // centred on 180, a longitude of -179 becomes 181 and lies 1 degree east of the meridian
    // instead of 359 degrees west.
    CProCoordinateSystem::GeoToGauss(zone_easting::WrapLongitude(lon, pro_.GetCentralMeridian()),
                                     lat, x, y, pro_);
    // The prefix goes on last, once x includes the false easting. If the easting cannot carry it,
    // y is discarded too, so that a point is either whole or NaN throughout.
    if (zonePrefix_ && !zone_easting::AddPrefix(zone_, &x)) x = y = kNaN;
  }

  // x and y are taken by value because the prefix is stripped from the local copy of x; the
  // caller's input array stays as it was.
  void Inverse(double x, double y, double& lon, double& lat) const {
    double prefix = 0;
    // The test is on readsPrefix_, not zonePrefix_: a numbered zone reads prefixed eastings even
    // when Forward does not write them. In zone 39, 39543006.815 is projected as 543006.815, while
    // 40543006.815 belongs to another zone and gives NaN.
    if (readsPrefix_ && !zone_easting::StripPrefix(zone_, &x, &prefix)) {
      lon = lat = kNaN;
      return;
    }
    CProCoordinateSystem::GaussToGeo(x, y, lon, lat, pro_);
    // Checked after the projection, since a plane point far outside the zone can yield a latitude
    // past the pole. The negated form catches a NaN latitude, and isfinite a NaN or infinite
    // longitude.
    if (!(std::fabs(lat) <= 90) || !std::isfinite(lon)) {
      lon = lat = kNaN;
      return;
    }
    // The projection's longitude is relative to a meridian that may exceed 180, so it is wrapped
    // around 0: a point on the meridian of zone3=61, at 183 degrees, is returned as -177.
    lon = zone_easting::WrapLongitude(lon, 0);
  }

  // The reference is valid only as long as this object lives.
  const CProCoordinateSystem& Zone() const { return pro_; }
  // Zero can stand for "no number" because valid zones start at 1. This and ZoneWidth create
  // Python objects, so they need the GIL and are not for use in the per-point code.
  py::object ZoneNumber() const { return zone_ > 0 ? py::object(py::int_(zone_)) : py::none(); }
  py::object ZoneWidth() const { return width_ > 0 ? py::object(py::int_(width_)) : py::none(); }
  bool ZonePrefix() const { return zonePrefix_; }

 private:
  // Holds the ellipsoid, central meridian, false offsets and scale. It is not changed after
  // construction, so calls from several threads can share one zone.
  CProCoordinateSystem pro_;
  // Set together with width_: both are positive for a numbered zone and both 0 for lon0.
  int zone_ = 0;
  int width_ = 0;
  // Decides whether Forward writes prefixes; it has no say in what Inverse accepts.
  bool zonePrefix_;
  // Decides whether Inverse strips prefixes. It is true whenever zonePrefix_ is, because the
  // constructor refuses the other combination; so what Forward writes, Inverse can read back.
  bool readsPrefix_ = false;
};

// Writes the zone as a call with the constructor's keywords, choosing the selector the zone was
// made with. A keyword renamed in the binding has to be renamed here too.
std::string GaussRepr(const GaussKruger& gk) {
  const CProCoordinateSystem& z = gk.Zone();
  std::string text = "tarnwick.geodesy.GaussKruger(";
  // Python's float repr is used because std::to_string would cut a value to six decimals.
  auto number = [](double v) { return py::repr(py::float_(v)).cast<std::string>(); };
  if (!gk.ZoneNumber().is_none()) {
    // The width can be cast without a None check, since it is set whenever the zone number is.
    text += (gk.ZoneWidth().cast<int>() == 3 ? "zone3=" : "zone6=") +
            std::to_string(gk.ZoneNumber().cast<int>());
  } else {
    text += "lon0=" + number(z.GetCentralMeridian());
  }
  return text + ", ellipsoid=" + EllipsoidRepr(z.GetGeoCoordinateSystem()) +
         ", false_easting=" + number(z.GetFalseEasting()) +
         ", false_northing=" + number(z.GetFalseNorthing()) + ", scale=" + number(z.GetScale()) +
         ", zone_prefix=" + (gk.ZonePrefix() ? "True" : "False") + ")";
}

// The shapes of one point's share of an output, which follow the broadcast shape: empty for a
// single number, 4 by 4 for a matrix of 16 numbers.
const std::vector<py::ssize_t> kPoint;
const std::vector<py::ssize_t> kMatrix{4, 4};

}  // namespace

// The order of registration matters. pybind11 converts a default argument when the function is
// defined, so Ellipsoid must be bound before the module attributes and before the functions that
// default to WGS84.
void BindGeodesy(py::module_& m) {
  m.doc() =
      "Geodesy on NumPy arrays: reference ellipsoids, geodetic <-> geocentric (ECEF) coordinates, "
      "east-north-up frames and Gauss-Krueger zones.\n\n"
      "Units: longitudes and latitudes in degrees (east and north positive), heights and every "
      "length in metres. Every function takes scalars, sequences or NumPy arrays of any shape and "
      "numeric dtype, broadcasts them against each other as NumPy does, and returns float64 arrays "
      "of the broadcast shape (NumPy scalars when every input is a scalar). The GIL is released "
      "while the points are converted. A point without a result (a latitude beyond +-90 degrees, "
      "the centre of the Earth, NaN input, a foreign zone prefix) gives NaN in every output.";

  // Equality here has a tolerance, so two equal ellipsoids may differ in their digits. The hash is
  // therefore the same constant for all of them: one computed from the values could differ between
  // equal objects and break Python's dictionaries and sets.
  py::class_<CGeoCoordinateSystem>(
      m, "Ellipsoid",
      "A reference ellipsoid: semi-major axis a (m) and inverse flattening "
      "invf, with the constants derived from them.")
      .def(py::init(&MakeEllipsoid), "a"_a, "invf"_a,
           "Ellipsoid(a, invf): a is the semi-major axis in metres (> 0), invf the inverse "
           "flattening "
           "(> 1, for example 298.257223563; inf gives a sphere). Raises ValueError outside that "
           "domain.")
      .def_property_readonly("a", &CGeoCoordinateSystem::GetA, "Semi-major axis a (m).")
      .def_property_readonly("b", &CGeoCoordinateSystem::GetB,
                             "Semi-minor axis b = (1 - 1/invf) a (m).")
      .def_property_readonly("invf", &CGeoCoordinateSystem::GetInvF,
                             "Inverse flattening (dimensionless).")
      .def_property_readonly("e", &CGeoCoordinateSystem::GetE,
                             "First eccentricity sqrt(1 - (b/a)^2) (dimensionless).")
      .def_property_readonly("e_prime", &CGeoCoordinateSystem::GetEPrime,
                             "Second eccentricity sqrt((a/b)^2 - 1) (dimensionless).")
      .def_property_readonly("n", &CGeoCoordinateSystem::GetN,
                             "Third flattening (a - b)/(a + b) (dimensionless).")
      .def_property_readonly(
          "name",
          [](const CGeoCoordinateSystem& cs) -> py::object {
            // Null means that no table entry matches and has to become None before a Python string
            // is built from it.
            const char* name = EllipsoidName(cs);
            return name ? py::object(py::str(name)) : py::none();
          },
          "'WGS84', 'CGCS2000', 'XiAn80' or 'Beijing54' for the ready-made ellipsoids' values, "
          "else None.")
      .def(
          "__eq__",
          [](const CGeoCoordinateSystem& a, const CGeoCoordinateSystem& b) { return a == b; },
          "Equal when a differs by less than 0.001 m and invf by less than 1e-6.")
      .def("__hash__", [](const CGeoCoordinateSystem&) { return 0; })
      .def("__repr__", &EllipsoidRepr)
      .def(py::pickle(
          [](const CGeoCoordinateSystem& cs) { return py::make_tuple(cs.GetA(), cs.GetInvF()); },
          [](py::tuple t) { return MakeEllipsoid(t[0].cast<double>(), t[1].cast<double>()); }));

  // EllipsoidRepr prints the table's names behind the module path, so these attribute names must
  // agree with the table for the printed text to evaluate.
  m.attr("Beijing54") = CGeoCoordinateSystem::Beijing54;
  m.attr("XiAn80") = CGeoCoordinateSystem::XiAn80;
  m.attr("WGS84") = CGeoCoordinateSystem::WGS84;
  m.attr("CGCS2000") = CGeoCoordinateSystem::CGCS2000;

  m.def(
      "to_ecef",
      [](py::object lon, py::object lat, py::object h, const CGeoCoordinateSystem& cs) {
        // The template arguments count inputs and outputs. The lambda sees one broadcast point at
        // a time: in[0] to in[2] follow the order of the first list, and each out[i] points to
        // that point's place in result i. The ellipsoid is captured by value, so the loop does not
        // depend on the Python object.
        return Apply<3, 3>(
            {lon, lat, h}, {kPoint, kPoint, kPoint}, [cs](const double* in, double* const* out) {
              if (!(std::fabs(in[1]) <= 90)) {
                *out[0] = *out[1] = *out[2] = kNaN;
                return;
              }
              // Despite the ECI in its name, the call takes no time or rotation angle, so the axes
              // turn with the Earth. On WGS84, longitude, latitude and height 0 give X = 6378137
              // and Y = Z = 0.
              CGeoCoordinateSystem::LonLat2ECI(in[0], in[1], in[2], *out[0], *out[1], *out[2], cs);
            });
      },
      "lon"_a, "lat"_a, "h"_a = 0.0, "ellipsoid"_a = CGeoCoordinateSystem::WGS84,
      "to_ecef(lon, lat, h=0, ellipsoid=WGS84) -> (x, y, z)\n\n"
      "Geodetic longitude and latitude (degrees) and height above the ellipsoid (m) to Earth-fixed "
      "geocentric X, Y, Z (m): X towards longitude 0 on the equator, Z towards the north pole. "
      "Within 3e-8 m of the exact values for heights from -6000 km to +40000 km. A latitude beyond "
      "+-90 degrees gives NaN.");

  m.def(
      "from_ecef",
      [](py::object x, py::object y, py::object z, const CGeoCoordinateSystem& cs) {
        return Apply<3, 3>(
            {x, y, z}, {kPoint, kPoint, kPoint}, [cs](const double* in, double* const* out) {
              // No check comes first, because any X, Y, Z is a valid question; the NaN for the
              // Earth's centre comes out of this call. Results are written in the order longitude,
              // latitude, height.
              CGeoCoordinateSystem::ECI2LonLat(in[0], in[1], in[2], *out[0], *out[1], *out[2], cs);
            });
      },
      "x"_a, "y"_a, "z"_a, "ellipsoid"_a = CGeoCoordinateSystem::WGS84,
      "from_ecef(x, y, z, ellipsoid=WGS84) -> (lon, lat, h)\n\n"
      "Geocentric X, Y, Z (m) to geodetic longitude in [-180, 180] and latitude in [-90, 90] "
      "(degrees) and height above the ellipsoid (m, negative below it). Outside the centre "
      "tolerance (more than about 4350 km below the surface) within 4e-12 degrees in latitude, "
      "3e-14 degrees in longitude and 3.2 micrometres in height; deeper points are projected "
      "radially (see the library's geodesy header). The centre gives NaN.");

  m.def(
      "enu_matrix",
      [](py::object lon, py::object lat, py::object h, const CGeoCoordinateSystem& cs,
         bool withOrigin) {
        // Three inputs but a single output, whose share per point is a block of 16 numbers instead
        // of one.
        return Apply<3, 1>(
            {lon, lat, h}, {kMatrix}, [cs, withOrigin](const double* in, double* const* out) {
              // Hides the module m inside the lambda; from here on m is the point's matrix.
              double* m = out[0];
              if (!(std::fabs(in[1]) <= 90)) {
                for (int i = 0; i < 16; ++i) m[i] = kNaN;
                return;
              }
              double X, Y, Z, frame[4][4];
              CGeoCoordinateSystem::LonLat2ECI(in[0], in[1], in[2], X, Y, Z, cs);
              // The frame is built from the geocentric position, so the geodetic point is
              // converted first, and both calls must use the same ellipsoid.
              CGeoCoordinateSystem::EastNorthUpToFixedFrame(X, Y, Z, withOrigin, frame, cs);
              // Copies row by row, so frame[r][c] lands in m[4 * r + c]: the point's X, in row 0
              // and column 3, becomes m[3].
              std::memcpy(m, frame, sizeof frame);
            });
      },
      "lon"_a, "lat"_a, "h"_a = 0.0, "ellipsoid"_a = CGeoCoordinateSystem::WGS84,
      "with_origin"_a = true,
      "enu_matrix(lon, lat, h=0, ellipsoid=WGS84, with_origin=True) -> array of shape (..., 4, "
      "4)\n\n"
      "The 4x4 transform from the east-north-up frame at the geodetic point (degrees, m) to the "
      "geocentric frame, m[..., row, column]: columns 0, 1, 2 are the east, north and up unit "
      "vectors, column 3 the point's X, Y, Z (m) and 1 (0, 0, 0, 1 without the origin). The glTF "
      "node matrix is its column-major form, m.swapaxes(-1, -2).reshape(..., 16). On the polar "
      "axis east and north are NaN.");

  // All constructor arguments are keyword-only, so zone3, zone6 and lon0 cannot be mistaken for
  // one another by position. The properties are read-only, which keeps a zone fixed once its
  // arguments have been checked.
  py::class_<GaussKruger>(
      m, "GaussKruger",
      "A Gauss-Krueger (transverse Mercator) zone, chosen as the tool's gauss commands "
      "choose it. Plane coordinates are x = easting and y = northing in metres, false "
      "offsets included. Within 1.0 mm (forward) and 0.5 mm (inverse) of an exact "
      "transverse Mercator up to 3 degrees from the central meridian, 12 mm and 48 mm up "
      "to 6 degrees.")
      .def(py::init<py::object, py::object, py::object, const CGeoCoordinateSystem&, double, double,
                    double, bool>(),
           py::kw_only(), "zone3"_a = py::none(), "zone6"_a = py::none(), "lon0"_a = py::none(),
           "ellipsoid"_a = CGeoCoordinateSystem::WGS84, "false_easting"_a = 500000.0,
           "false_northing"_a = 0.0, "scale"_a = 1.0, "zone_prefix"_a = false,
           "GaussKruger(*, zone3=None, zone6=None, lon0=None, ellipsoid=WGS84, "
           "false_easting=500000, "
           "false_northing=0, scale=1, zone_prefix=False)\n\n"
           "Exactly one of: zone3 (3-degree zone 1..120, central meridian 3*zone degrees), zone6 "
           "(6-degree zone 1..60, central meridian 6*zone-3 degrees) or lon0 (the central meridian "
           "in "
           "degrees). false_easting and false_northing in metres, scale on the central meridian "
           "(dimensionless). Eastings may carry the zone number times 1,000,000 m in front, as in "
           "39543006.815 for 543006.815 m in zone 39: inverse reads such eastings for every "
           "numbered zone "
           "whose false easting lies in [0, 1000000) m and checks the number; with zone_prefix "
           "forward "
           "writes them. Raises ValueError for anything else.")
      .def(
          "forward",
          [](const GaussKruger& gk, py::object lon, py::object lat) {
            // The zone is captured by reference, not copied; the Python caller's argument keeps it
            // alive for the length of the call.
            return Apply<2, 2>({lon, lat}, {kPoint, kPoint},
                               [&gk](const double* in, double* const* out) {
                                 gk.Forward(in[0], in[1], *out[0], *out[1]);
                               });
          },
          "lon"_a, "lat"_a,
          "forward(lon, lat) -> (x, y)\n\n"
          "Longitude and latitude (degrees) to easting x and northing y (m). Longitudes are taken "
          "within 180 degrees of the central meridian (-178 and 182 are the same meridian). NaN "
          "for a "
          "latitude beyond +-90 degrees, and with zone_prefix for an easting outside the zone's "
          "0..1000000 m, which cannot carry the number.")
      .def(
          "inverse",
          [](const GaussKruger& gk, py::object x, py::object y) {
            return Apply<2, 2>({x, y}, {kPoint, kPoint},
                               [&gk](const double* in, double* const* out) {
                                 // Outputs are longitude then latitude, the order forward takes
                                 // them in, so the result of one can be passed straight to the
                                 // other.
                                 gk.Inverse(in[0], in[1], *out[0], *out[1]);
                               });
          },
          "x"_a, "y"_a,
          "inverse(x, y) -> (lon, lat)\n\n"
          "Easting x and northing y (m) to longitude in [-180, 180] and latitude (degrees). An "
          "easting "
          "of 1000000 m or more in a numbered zone is read as zone-prefixed: NaN when its millions "
          "are "
          "not the zone number, as for a point whose latitude would lie beyond +-90 degrees.")
      .def_property_readonly(
          "central_meridian", [](const GaussKruger& gk) { return gk.Zone().GetCentralMeridian(); },
          "Central meridian (degrees).")
      .def_property_readonly(
          "false_easting", [](const GaussKruger& gk) { return gk.Zone().GetFalseEasting(); },
          "False easting (m), without the zone prefix.")
      .def_property_readonly(
          "false_northing", [](const GaussKruger& gk) { return gk.Zone().GetFalseNorthing(); },
          "False northing (m).")
      .def_property_readonly(
          "scale", [](const GaussKruger& gk) { return gk.Zone().GetScale(); },
          "Scale factor on the central meridian (dimensionless).")
      .def_property_readonly(
          "ellipsoid", [](const GaussKruger& gk) { return gk.Zone().GetGeoCoordinateSystem(); },
          "The zone's ellipsoid (a copy).")
      .def_property_readonly("zone", &GaussKruger::ZoneNumber,
                             "The zone number, or None when lon0 was given.")
      .def_property_readonly("zone_width", &GaussKruger::ZoneWidth,
                             "3 or 6 (degrees) for a numbered zone, None for lon0.")
      .def_property_readonly("zone_prefix", &GaussKruger::ZonePrefix,
                             "True when eastings carry the zone number in front.")
      .def("__repr__", &GaussRepr);
}

}  // namespace tarnwick_python
