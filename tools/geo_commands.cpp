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
#include "tarnwick/geodesy.h"

namespace tarnwick_tool {

namespace {

using TarnwickLib::CGeoCoordinateSystem;
using TarnwickLib::CProCoordinateSystem;

// Default digits after the point: 1e-9 degrees is about 0.1 mm on the
// ground, as is 1e-4 m.
const int kDegreeDigits = 9;
const int kMetreDigits = 4;
const int kMatrixDigits = 9;

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

CGeoCoordinateSystem ChooseEllipsoid(const std::string& text) {
  struct Named {
    const char* name;
    const CGeoCoordinateSystem* cs;
  };
  const Named kNamed[] = {{"WGS84", &CGeoCoordinateSystem::WGS84},
                          {"CGCS2000", &CGeoCoordinateSystem::CGCS2000},
                          {"XiAn80", &CGeoCoordinateSystem::XiAn80},
                          {"Beijing54", &CGeoCoordinateSystem::Beijing54}};
  for (const Named& named : kNamed) {
    if (EqualsIgnoringCase(text, named.name)) return *named.cs;
  }
  CoordinateLine pair = ParseCoordinateLine(text);
  if (text.find(',') == std::string::npos || !pair.error.empty() || pair.numbers.size() != 2 ||
      !(pair.numbers[0] > 0) || !(pair.numbers[1] > 1)) {
    throw UsageError("--ellipsoid: '" + text +
                     "' is neither WGS84, CGCS2000, XiAn80, Beijing54 nor a,invf with a > 0 and invf > 1");
  }
  return CGeoCoordinateSystem(pair.numbers[0], pair.numbers[1]);
}

namespace {

double CentralMeridian(const GeoOptions& o) {
  if (o.zone3 != 0) return 3.0 * o.zone3;
  if (o.zone6 != 0) return 6.0 * o.zone6 - 3.0;
  if (o.hasCentralMeridian) return o.centralMeridian;
  throw UsageError(o.conversion + " needs the central meridian: --lon0, --zone3 or --zone6");
}

class Converter {
 public:
  explicit Converter(const GeoOptions& o) : o_(o), geo_(ChooseEllipsoid(o.ellipsoid)) {
    if (o.conversion == "gauss" || o.conversion == "ungauss") {
      if (!std::isfinite(o.falseEasting) || !std::isfinite(o.falseNorthing) || !(o.scale > 0) ||
          !std::isfinite(o.scale)) {
        throw UsageError(o.conversion + ": false offsets must be finite and the scale above 0");
      }
      pro_.set(geo_, CentralMeridian(o), o.falseEasting, o.falseNorthing, o.scale);
    }
  }

  // The output lines for one point (without their newlines), or an error.
  bool Convert(const std::vector<double>& p, std::string* out, std::string* error) const {
    const std::string& c = o_.conversion;
    if (c == "lla") return ToGeodetic(p, out, error);
    if (c == "ungauss") return FromGauss(p, out, error);
    bool ecefPoint = c == "enu" && o_.fromEcef;
    if (ecefPoint ? p.size() != 3 : (p.size() != 2 && p.size() != 3)) {
      *error = ecefPoint ? "expected X Y Z" : "expected LON LAT or LON LAT H";
      return false;
    }
    if (!ecefPoint && std::fabs(p[1]) > 90) {
      *error = "latitude outside [-90, 90]";
      return false;
    }
    if (c == "ecef") return ToGeocentric(p, out);
    if (c == "enu") return EastNorthUp(p, out);
    return ToGauss(p, out);
  }

 private:
  int Digits(int fallback) const { return o_.precision >= 0 ? o_.precision : fallback; }
  std::string Metres(double v) const { return FormatFixed(v, Digits(kMetreDigits)); }
  std::string Degrees(double v) const { return FormatFixed(v, Digits(kDegreeDigits)); }
  static double Height(const std::vector<double>& p) { return p.size() > 2 ? p[2] : 0.0; }

  bool ToGeocentric(const std::vector<double>& p, std::string* out) const {
    double X, Y, Z;
    CGeoCoordinateSystem::LonLat2ECI(p[0], p[1], Height(p), X, Y, Z, geo_);
    *out = Metres(X) + " " + Metres(Y) + " " + Metres(Z);
    return true;
  }

  bool ToGeodetic(const std::vector<double>& p, std::string* out, std::string* error) const {
    if (p.size() != 3) {
      *error = "expected X Y Z";
      return false;
    }
    double lon, lat, h;
    CGeoCoordinateSystem::ECI2LonLat(p[0], p[1], p[2], lon, lat, h, geo_);
    if (!std::isfinite(lon) || !std::isfinite(lat) || !std::isfinite(h)) {
      *error = "no geodetic position (the centre of the Earth, or too far from it)";
      return false;
    }
    *out = Degrees(lon) + " " + Degrees(lat) + " " + Metres(h);
    return true;
  }

  bool EastNorthUp(const std::vector<double>& p, std::string* out) const {
    double X = p[0], Y = p[1], Z = p.size() > 2 ? p[2] : 0.0;
    if (!o_.fromEcef) CGeoCoordinateSystem::LonLat2ECI(p[0], p[1], Height(p), X, Y, Z, geo_);
    double m[4][4];
    CGeoCoordinateSystem::EastNorthUpToFixedFrame(X, Y, Z, true, m, geo_);
    // The origin column is in metres; the rest are unit vectors.
    auto entry = [&](int row, int col) {
      bool metres = col == 3 && row < 3;
      return FormatFixed(m[row][col], Digits(metres ? kMetreDigits : kMatrixDigits));
    };
    out->clear();
    if (o_.gltf) {
      *out = "[";
      for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) *out += (col + row > 0 ? ", " : "") + entry(row, col);
      }
      *out += "]";
      return true;
    }
    for (int row = 0; row < 4; ++row) {
      if (row > 0) *out += "\n";
      for (int col = 0; col < 4; ++col) *out += (col > 0 ? " " : "") + entry(row, col);
    }
    return true;
  }

  bool ToGauss(const std::vector<double>& p, std::string* out) const {
    double x, y;
    CProCoordinateSystem::GeoToGauss(p[0], p[1], x, y, pro_);
    *out = Metres(x) + " " + Metres(y);
    if (p.size() > 2) *out += " " + Metres(p[2]);
    return true;
  }

  bool FromGauss(const std::vector<double>& p, std::string* out, std::string* error) const {
    if (p.size() != 2 && p.size() != 3) {
      *error = "expected X Y or X Y H";
      return false;
    }
    double lon, lat;
    CProCoordinateSystem::GaussToGeo(p[0], p[1], lon, lat, pro_);
    if (!std::isfinite(lon) || !std::isfinite(lat)) {
      *error = "no geodetic position for this plane point";
      return false;
    }
    *out = Degrees(lon) + " " + Degrees(lat);
    if (p.size() > 2) *out += " " + Metres(p[2]);
    return true;
  }

  GeoOptions o_;
  CGeoCoordinateSystem geo_;
  CProCoordinateSystem pro_;
};

// Converts one line; false (with the message printed) for a bad line.
bool ConvertLine(const Converter& converter, const std::string& line, const std::string& source, int number) {
  CoordinateLine parsed = ParseCoordinateLine(line);
  std::string out, error = parsed.error;
  if (error.empty() && parsed.passThrough) {
    std::printf("%s\n", line.c_str());
    return true;
  }
  if (error.empty() && converter.Convert(parsed.numbers, &out, &error)) {
    if (!parsed.comment.empty()) out += " " + parsed.comment;
    std::printf("%s\n", out.c_str());
    return true;
  }
  Complain(Where(source, number) + error);
  return false;
}

}  // namespace

int RunGeo(const GeoOptions& options) {
  Converter converter(options);
  if (!options.coordinates.empty()) {
    std::string line;
    for (const std::string& arg : options.coordinates) line += (line.empty() ? "" : " ") + arg;
    if (line.find('#') != std::string::npos || ParseCoordinateLine(line).passThrough) {
      throw UsageError("geo " + options.conversion + ": the arguments hold no point");
    }
    return ConvertLine(converter, line, "arguments", 0) ? kExitOk : kExitFailed;
  }
  int status = kExitOk;
  std::string line;
  int number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    if (!ConvertLine(converter, line, "-", number)) status = kExitFailed;
  }
  return status;
}

}  // namespace tarnwick_tool
