// `geo ecef|lla|enu|gauss|ungauss`: the library's geodesy on points given as
// arguments or line by line on standard input.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "common.h"
#include "geo_lines.h"
#include "geodesy/named_ellipsoids.h"
#include "geodesy/zone_easting.h"
#include "tarnwick/geodesy.h"

namespace tarnwick_tool {

namespace {

using TarnwickLib::CGeoCoordinateSystem;
using TarnwickLib::CProCoordinateSystem;

// Default digits after the point: 1e-9 degrees is about 0.1 mm on the
// ground, as is 1e-4 m.
const int kDegreeDigits = 9;
// Both defaults give way to a precision set in the options; see Digits.
const int kMetreDigits = 4;
const int kMatrixDigits = 9;

// Folds only the ASCII letters, so the result does not depend on the locale. The loop stops at the
// first difference or at the end of the shorter string.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  // Both strings must end together, so a mere prefix such as "WGS" does not match "WGS84".
  return i == a.size() && b[i] == '\0';
}

}  // namespace

// Names are tried first; any other text goes through the parser used for coordinate lines, so
// "6378137,298.3" gives a = 6378137 and invf = 298.3.
CGeoCoordinateSystem ChooseEllipsoid(const std::string& text) {
  for (int i = 0; i < TarnwickLib::kNamedEllipsoidCount; ++i) {
    const TarnwickLib::NamedEllipsoid& named = TarnwickLib::NamedEllipsoids()[i];
    if (EqualsIgnoringCase(text, named.name)) return *named.cs;
  }
  CoordinateLine pair = ParseCoordinateLine(text);
  std::vector<double> numbers;
  std::string error;
  // The comma is asked for separately because the line parser also splits at blanks and would take
  // "6378137 298.3". The order of the tests matters: PlainNumbers fills `numbers`, and the size is
  // known to be 2 before either element is read.
  if (text.find(',') == std::string::npos || !pair.error.empty() ||
      !PlainNumbers(pair.coordinates, &numbers, &error) || numbers.size() != 2 ||
      !(numbers[0] > 0) || !(numbers[1] > 1)) {
    throw UsageError(
        "--ellipsoid: '" + text +
        "' is neither WGS84, CGCS2000, XiAn80, Beijing54 nor a,invf with a > 0 and invf > 1");
  }
  return CGeoCoordinateSystem(numbers[0], numbers[1]);
}

namespace {

namespace zone_easting = TarnwickLib::zone_easting;
using zone_easting::kPrefixUnit;
using zone_easting::WrapLongitude;

// A 3-degree zone wins when both are set; 0 means that no zone was given.
int ZoneNumber(const GeoOptions& o) { return o.zone3 != 0 ? o.zone3 : o.zone6; }

// Zone 39 of 3 degrees and zone 20 of 6 degrees both give 117: 3 * 39, and 6 * 20 - 3. A zone
// takes precedence over an explicit meridian.
double CentralMeridian(const GeoOptions& o) {
  if (o.zone3 != 0) return 3.0 * o.zone3;
  if (o.zone6 != 0) return 6.0 * o.zone6 - 3.0;
  if (o.hasCentralMeridian) return o.centralMeridian;
  throw UsageError(o.conversion + " needs the central meridian: --lon0, --zone3 or --zone6");
}

// The numbers of one converted point, row by row, each with its digits after
// the point.
struct Result {
  // The digits go with each number because one row can mix units, as longitude, latitude and
  // height do.
  struct Number {
    double value;
    int digits;
  };
  std::vector<std::vector<Number>> rows;
  bool bracketed = false;  // one row written "[a, b, ...]", as a glTF node's "matrix"

  // Convert asks this before it calls Text, so NaN and infinity become an error message and are
  // not printed as coordinates.
  bool Finite() const {
    for (const auto& row : rows) {
      for (const Number& n : row) {
        if (!std::isfinite(n.value)) return false;
      }
    }
    return true;
  }

  // Newlines go between rows only; ConvertLine adds the last one, after any trailing comment.
  std::string Text() const {
    std::string out;
    for (const auto& row : rows) {
      if (!out.empty()) out += "\n";
      if (bracketed) out += "[";
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out += bracketed ? ", " : " ";
        out += FormatFixed(row[i].value, row[i].digits);
      }
      if (bracketed) out += "]";
    }
    return out;
  }
};

// Turns parsed coordinates into output text for one fixed set of options. The constructor checks
// the options and prepares the ellipsoid and, for the plane conversions, the projection; after
// that Convert changes no member and can be called for point after point. Convert picks the number
// reader, Compute picks the formula and fills a Result, and Convert then rejects values that are
// not finite before formatting.
class Converter {
 public:
  // Throws UsageError for options that cannot work, before any point is converted. For ecef, lla
  // and enu the projection members keep their defaults and are not used.
  explicit Converter(const GeoOptions& o) : o_(o), geo_(ChooseEllipsoid(o.ellipsoid)) {
    if (o.conversion == "gauss" || o.conversion == "ungauss") {
      // Written as !(scale > 0) so that NaN is refused too; infinity passes that comparison and
      // needs the test of its own.
      if (!std::isfinite(o.falseEasting) || !std::isfinite(o.falseNorthing) || !(o.scale > 0) ||
          !std::isfinite(o.scale)) {
        throw UsageError(o.conversion + ": false offsets must be finite and the scale above 0");
      }
      lon0_ = CentralMeridian(o);
      pro_.set(geo_, lon0_, o.falseEasting, o.falseNorthing, o.scale);
      // A false easting that holds a zone number already leaves none to read or write.
      bool prefixFits = zone_easting::PrefixFits(ZoneNumber(o), o.falseEasting);
      // A prefix that does not fit is an error only when one was asked for. Without the option,
      // ungauss just takes eastings as they stand.
      if (o.zonePrefix && !prefixFits) {
        throw UsageError("--zone-prefix needs --zone3 or --zone6 and a false easting below " +
                         FormatFixed(kPrefixUnit, 0) + " m");
      }
      // Reading a prefix needs no option: ungauss does it whenever the zone and false easting
      // allow one.
      readsPrefix_ = o.conversion == "ungauss" && prefixFits;
    }
  }

  // How many output lines one point gives.
  int Rows() const { return o_.conversion == "enu" && !o_.gltf ? 4 : 1; }

  // The output lines for one point (without their final newline), or false
  // with `error` set.
  bool Convert(const std::vector<Coordinate>& coordinates, std::string* out,
               std::string* error) const {
    std::vector<double> p;
    const std::string& c = o_.conversion;
    // These inputs are metres, where an angle is an error. The others start with longitude and
    // latitude, and LonLatNumbers puts them in that order: "39d54'N 117d30'E" arrives as p[0] =
    // 117.5, p[1] = 39.9.
    bool metres = c == "lla" || c == "ungauss" || (c == "enu" && o_.fromEcef);
    if (!(metres ? PlainNumbers(coordinates, &p, error) : LonLatNumbers(coordinates, &p, error))) {
      return false;
    }
    Result result;
    if (!Compute(p, &result, error)) return false;
    // The conversions report success without looking at their numbers; this one test covers them
    // all.
    if (!result.Finite()) {
      *error = NoResult();
      return false;
    }
    *out = result.Text();
    return true;
  }

 private:
  // A negative precision means none was given. Zero is a real choice and prints whole numbers.
  int Digits(int fallback) const { return o_.precision >= 0 ? o_.precision : fallback; }
  Result::Number Metres(double v) const { return {v, Digits(kMetreDigits)}; }
  Result::Number Degrees(double v) const { return {v, Digits(kDegreeDigits)}; }
  static double Height(const std::vector<double>& p) { return p.size() > 2 ? p[2] : 0.0; }

  // Checks the count of numbers before any is indexed, then dispatches. The plane and geocentric
  // inputs check their own counts in FromGauss and ToGeodetic; what remains at the end is gauss.
  bool Compute(const std::vector<double>& p, Result* r, std::string* error) const {
    const std::string& c = o_.conversion;
    if (c == "lla") return ToGeodetic(p, r, error);
    if (c == "ungauss") return FromGauss(p, r, error);
    bool ecefPoint = c == "enu" && o_.fromEcef;
    if (ecefPoint ? p.size() != 3 : (p.size() != 2 && p.size() != 3)) {
      *error = ecefPoint ? "expected X Y Z" : "expected LON LAT or LON LAT H";
      return false;
    }
    // For a geocentric point p[1] is Y in metres, so the limit applies to latitudes only.
    if (!ecefPoint && std::fabs(p[1]) > 90) {
      *error = "latitude outside [-90, 90]";
      return false;
    }
    if (c == "ecef") {
      double X, Y, Z;
      CGeoCoordinateSystem::LonLat2ECI(p[0], p[1], Height(p), X, Y, Z, geo_);
      r->rows = {{Metres(X), Metres(Y), Metres(Z)}};
      return true;
    }
    if (c == "enu") {
      EastNorthUp(p, r);
      return true;
    }
    return ToGauss(p, r, error);
  }

  // What a point without a finite result lacks.
  std::string NoResult() const {
    const std::string& c = o_.conversion;
    if (c == "lla") return "no geodetic position (the centre of the Earth, or too far from it)";
    if (c == "enu") return "no east-north-up frame (the polar axis or the centre of the Earth)";
    if (c == "ungauss") return "no geodetic position for this plane point";
    return "no finite result for this point";
  }

  // A point without a solution is not detected here: Convert finds the value that is not finite
  // and takes the message from NoResult.
  bool ToGeodetic(const std::vector<double>& p, Result* r, std::string* error) const {
    if (p.size() != 3) {
      *error = "expected X Y Z";
      return false;
    }
    double lon, lat, h;
    CGeoCoordinateSystem::ECI2LonLat(p[0], p[1], p[2], lon, lat, h, geo_);
    r->rows = {{Degrees(lon), Degrees(lat), Metres(h)}};
    return true;
  }

  void EastNorthUp(const std::vector<double>& p, Result* r) const {
    // These starting values count only for geocentric input, for which Compute has already
    // required three numbers. Otherwise the next step overwrites all three.
    double X = p[0], Y = p[1], Z = p.size() > 2 ? p[2] : 0.0;
    if (!o_.fromEcef) CGeoCoordinateSystem::LonLat2ECI(p[0], p[1], Height(p), X, Y, Z, geo_);
    double m[4][4];
    CGeoCoordinateSystem::EastNorthUpToFixedFrame(X, Y, Z, true, m, geo_);
    // The origin column is in metres; the rest are unit vectors.
    auto entry = [&](int row, int col) -> Result::Number {
      bool metres = col == 3 && row < 3;
      return {m[row][col], Digits(metres ? kMetreDigits : kMatrixDigits)};
    };
    if (o_.gltf) {
      r->bracketed = true;
      r->rows.assign(1, {});
      // Column by column, the order of a glTF matrix: entry (row, col) lands at index 4 * col +
      // row, so the origin takes places 12, 13 and 14.
      for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) r->rows[0].push_back(entry(row, col));
      }
      return;
    }
    r->rows.assign(4, {});
    // Row by row for reading, with the origin at the end of the first three lines. The four rows
    // must agree with Rows(), which sets how many markers a bad point prints.
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 4; ++col) r->rows[row].push_back(entry(row, col));
    }
  }

  // Projects longitude and latitude to easting x and northing y. The zone number goes onto the
  // easting last, and a height is passed through as given.
  bool ToGauss(const std::vector<double>& p, Result* r, std::string* error) const {
    double x, y;
    CProCoordinateSystem::GeoToGauss(WrapLongitude(p[0], lon0_), p[1], x, y, pro_);
    if (o_.zonePrefix && !zone_easting::AddPrefix(ZoneNumber(o_), &x)) {
      *error = "the easting " + FormatFixed(x, Digits(kMetreDigits)) +
               " lies outside the zone's 0 to " + FormatFixed(kPrefixUnit, 0) +
               " m and cannot carry its number";
      return false;
    }
    r->rows = {{Metres(x), Metres(y)}};
    if (p.size() > 2) r->rows[0].push_back(Metres(p[2]));
    return true;
  }

  bool FromGauss(const std::vector<double>& p, Result* r, std::string* error) const {
    if (p.size() != 2 && p.size() != 3) {
      *error = "expected X Y or X Y H";
      return false;
    }
    double x = p[0];
    double prefix = 0;
    // StripPrefix works on x in place and has to come before the projection is inverted, which
    // expects an easting without the zone number.
    if (readsPrefix_ && !zone_easting::StripPrefix(ZoneNumber(o_), &x, &prefix)) {
      *error = "the easting's zone number is " + FormatFixed(prefix, 0) + ", not " +
               std::to_string(ZoneNumber(o_));
      return false;
    }
    double lon, lat;
    CProCoordinateSystem::GaussToGeo(x, p[1], lon, lat, pro_);
    // NaN compares false here and goes on to the finite check in Convert.
    if (std::fabs(lat) > 90) {
      *error = "no geodetic position for this plane point (latitude beyond 90 degrees)";
      return false;
    }
    r->rows = {{Degrees(WrapLongitude(lon, 0)), Degrees(lat)}};
    if (p.size() > 2) r->rows[0].push_back(Metres(p[2]));
    return true;
  }

  // A copy, so the converter does not depend on the caller's options staying alive.
  GeoOptions o_;
  CGeoCoordinateSystem geo_;
  CProCoordinateSystem pro_;
  double lon0_ = 0;
  bool readsPrefix_ = false;
};

// A bad point's place in the output, so that the rows stay aligned with
// the input.
const char kBadPointMarker[] = "*";

// Converts one line; false (with the message printed) for a bad line. In a
// stream a bad line prints the marker in place of each of its output lines.
bool ConvertLine(const Converter& converter, const std::string& line, const std::string& source,
                 int number, bool stream) {
  CoordinateLine parsed = ParseCoordinateLine(line);
  std::string out, error = parsed.error;
  if (error.empty() && parsed.passThrough) {
    std::printf("%s\n", line.c_str());
    return true;
  }
  // A parse error skips the conversion and keeps its own message.
  bool ok = error.empty() && converter.Convert(parsed.coordinates, &out, &error);
  if (!ok) {
    Complain(Where(source, number) + error);
    // A point given as arguments has no rows to keep aligned, so it prints only the message.
    if (!stream) return false;
    out = kBadPointMarker;
    for (int row = 1; row < converter.Rows(); ++row) out += std::string("\n") + kBadPointMarker;
  }
  // The comment follows the last output line, for a bad point too: "* # note".
  if (!parsed.comment.empty()) out += " " + parsed.comment;
  std::printf("%s\n", out.c_str());
  return ok;
}

}  // namespace

// The converter is built first, so unusable options are reported before any input is read.
int RunGeo(const GeoOptions& options) {
  Converter converter(options);
  if (!options.coordinates.empty()) {
    std::string line;
    // Joined with blanks, the arguments "117.5" and "39.9" parse like the input line "117.5 39.9".
    for (const std::string& arg : options.coordinates) line += (line.empty() ? "" : " ") + arg;
    if (line.find('#') != std::string::npos || ParseCoordinateLine(line).passThrough) {
      throw UsageError("geo " + options.conversion + ": the arguments hold no point");
    }
    return ConvertLine(converter, line, "arguments", 0, false) ? kExitOk : kExitFailed;
  }
  int status = kExitOk;
  std::string line;
  int number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    // A bad line does not stop the stream, but the exit status remembers it.
    if (!ConvertLine(converter, line, "-", number, true)) status = kExitFailed;
  }
  return status;
}

}  // namespace tarnwick_tool
