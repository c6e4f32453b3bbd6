// `geo`: conversions on arguments and on standard input, comment and blank
// lines passed through, bad lines reported by number and marked in the output
// while the rest goes on. Reference values come from an independent
// transverse Mercator and geocentric implementation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tools/tool_runner.h"

namespace tool_test {
namespace {

TEST(ToolGeo, StreamOfPointsMatchesGolden) {
  ToolResult r = RunTool({"geo", "ecef"}, ReadBytes(SourcePath("data/points.txt")));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("", CompareGolden("geo_ecef_stream.txt", r.out));
  EXPECT_EQ(
      "tarnwick: <stdin>:7: latitude outside [-90, 90]\n"
      "tarnwick: <stdin>:8: not a number: 'abc'\n"
      "tarnwick: <stdin>:9: expected LON LAT or LON LAT H\n",
      r.err);
}

// A bad line used to vanish from the output, shifting every later row
// against its input; non-finite results used to print "nan" with status 0.
TEST(ToolGeo, BadPointsKeepTheirPlaceInTheStream) {
  struct Case {
    std::vector<std::string> args;
    const char* input;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {{"geo", "lla"},
       "0 0 0\n6378137 0 0 # kept\n0 0 0 # station 7\n",
       "*\n0.000000000 0.000000000 0.0000 # kept\n* # station 7\n",
       "tarnwick: <stdin>:1: no geodetic position (the centre of the Earth, or too far from it)\n"
       "tarnwick: <stdin>:3: no geodetic position (the centre of the Earth, or too far from it)\n"},
      // The pole has no east: the frame is not finite. The matrix takes four rows.
      {{"geo", "enu", "--ecef"},
       "0 0 6356752.314245\n0 0 0\n",
       "*\n*\n*\n*\n*\n*\n*\n*\n",
       "tarnwick: <stdin>:1: no east-north-up frame (the polar axis or the centre of the Earth)\n"
       "tarnwick: <stdin>:2: no east-north-up frame (the polar axis or the centre of the Earth)\n"},
      {{"geo", "enu", "--ecef", "--gltf"},
       "0 0 6356752.314245\n",
       "*\n",
       "tarnwick: <stdin>:1: no east-north-up frame (the polar axis or the centre of the Earth)\n"},
  };
  for (const Case& c : cases) {
    ToolResult r = RunTool(c.args, c.input);
    EXPECT_EQ(1, r.status) << c.input;
    EXPECT_EQ(c.out, r.out) << c.input;
    EXPECT_EQ(c.err, r.err) << c.input;
  }
  // A point given as arguments has no row to keep.
  ToolResult pole = RunTool({"geo", "enu", "--ecef", "0", "0", "6356752.314245"});
  EXPECT_EQ(1, pole.status);
  EXPECT_EQ("", pole.out);
}

TEST(ToolGeo, EachConversionMatchesGolden) {
  struct Case {
    std::vector<std::string> args;
    const char* golden;
  };
  const Case cases[] = {
      {{"geo", "lla", "-2177891.0461", "4389256.4141", "4069505.7480"}, "geo_lla.txt"},
      {{"geo", "lla", "-e", "Beijing54", "-p", "3", "-2177891.0461", "4389256.4141",
        "4069505.7480"},
       "geo_lla_beijing54.txt"},
      {{"geo", "enu", "116.3913", "39.9075", "44"}, "geo_enu.txt"},
      {{"geo", "enu", "--gltf", "-p", "6", "116.3913", "39.9075", "44"}, "geo_enu_gltf.txt"},
      {{"geo", "gauss", "--zone6", "20", "-e", "CGCS2000", "116.3913", "39.9075", "44"},
       "geo_gauss.txt"},
      {{"geo", "gauss", "--zone3", "39", "--false-easting", "39500000", "-e", "XiAn80", "116.3913",
        "39.9075"},
       "geo_gauss_zone3.txt"},
      {{"geo", "ungauss", "--lon0", "117", "-e", "CGCS2000", "448114.8045", "4417702.4178"},
       "geo_ungauss.txt"},
  };
  for (const Case& c : cases) {
    ToolResult r = RunTool(c.args);
    EXPECT_EQ(0, r.status) << c.golden << ": " << r.err;
    EXPECT_EQ("", CompareGolden(c.golden, r.out)) << c.golden;
  }
}

std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> out;
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

TEST(ToolGeo, ConversionsInvertEachOther) {
  ToolResult ecef = RunTool({"geo", "ecef", "-p", "6", "--", "-71.25", "-33.5", "812.5"});
  ASSERT_EQ(0, ecef.status) << ecef.err;
  std::vector<std::string> args = {"geo", "lla", "--"};
  for (double v : Numbers(ecef.out)) args.push_back(std::to_string(v));
  ToolResult lla = RunTool(args);
  ASSERT_EQ(0, lla.status) << lla.err;
  std::vector<double> back = Numbers(lla.out);
  ASSERT_EQ(3u, back.size());
  EXPECT_NEAR(-71.25, back[0], 1e-8);
  EXPECT_NEAR(-33.5, back[1], 1e-8);
  EXPECT_NEAR(812.5, back[2], 1e-4);

  // An ellipsoid given by its two numbers is the named one.
  ToolResult named = RunTool({"geo", "ecef", "116", "40", "-e", "WGS84"});
  ToolResult numbers = RunTool({"geo", "ecef", "116", "40", "-e", "6378137,298.257223563"});
  EXPECT_EQ(named.out, numbers.out);
  EXPECT_EQ("6378137.0000 0.0000 0.0000\n", RunTool({"geo", "ecef", "0", "0"}).out);
}

TEST(ToolGeo, ArgumentsThatAreNotAPoint) {
  ToolResult r = RunTool({"geo", "lla", "1", "2"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("tarnwick: arguments: expected X Y Z\n", r.err);
  // The centre of the Earth has no geodetic position.
  ToolResult centre = RunTool({"geo", "lla", "0", "0", "0"});
  EXPECT_EQ(1, centre.status);
  EXPECT_EQ("", centre.out);
}

// Checks a one-line result against reference values: the first `angles`
// numbers in degrees, the rest in metres.
void ExpectPoint(const ToolResult& r, const std::vector<double>& expected, std::size_t angles,
                 const std::string& name) {
  ASSERT_EQ(0, r.status) << name << ": " << r.err;
  std::vector<double> got = Numbers(r.out);
  ASSERT_EQ(expected.size(), got.size()) << name << ": " << r.out;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The library's sixth-order series stays within 5e-8 degrees and 5 mm of
    // the exact projection up to 5 degrees from the central meridian.
    EXPECT_NEAR(expected[i], got[i], i < angles ? 5e-8 : 0.005) << name << " #" << i;
  }
}

// Eastings with the zone number in front (the usual form of published
// coordinates) used to be read as metres; longitudes across the antimeridian
// from the central meridian came out a thousand kilometres off.
TEST(ToolGeo, ZonePrefixedEastingsAndWrappedLongitudes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<double> expected;
    std::size_t angles;
  };
  const std::vector<std::string> kZone39 = {"--zone3", "39", "-e", "CGCS2000"};
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const Case cases[] = {
      {"prefixed",
       with({"geo", "ungauss"}, with(kZone39, {"39543006.815", "4418000"})),
       {117.5028589381, 39.8950761312},
       2},
      {"unprefixed",
       with({"geo", "ungauss"}, with(kZone39, {"543006.815", "4418000", "12.5"})),
       {117.5028589381, 39.8950761312, 12.5},
       2},
      {"written with the prefix",
       with({"geo", "gauss", "--zone-prefix"}, with(kZone39, {"117.5", "39.9"})),
       {39542759.2440, 4418545.3415},
       0},
      {"west across the antimeridian",
       {"geo", "gauss", "--lon0", "177", "--", "-178", "10"},
       {1048856.1914, 1110021.3201},
       0},
      {"east of it",
       {"geo", "gauss", "--lon0", "177", "182", "10"},
       {1048856.1914, 1110021.3201},
       0},
      {"back west of it",
       {"geo", "ungauss", "--lon0", "177", "1048856.1914", "1110021.3201"},
       {-178.0000000004, 10.0000000001},
       2},
      {"a whole turn",
       {"geo", "gauss", "--lon0", "0", "--", "357.5", "-60.25"},
       {361576.1249, -6684548.9525},
       0},
  };
  for (const Case& c : cases) ExpectPoint(RunTool(c.args), c.expected, c.angles, c.name);

  // The prefix writes exactly what a false easting holding the zone number does.
  EXPECT_EQ(RunTool(with({"geo", "gauss", "--zone-prefix"}, with(kZone39, {"117.5", "39.9"}))).out,
            RunTool(with({"geo", "gauss", "--false-easting", "39500000"},
                         with(kZone39, {"117.5", "39.9"})))
                .out);
}

TEST(ToolGeo, ZonePrefixAndPlaneErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {{"geo", "ungauss", "--zone3", "39", "40543006.815", "4418000"},
       1,
       "tarnwick: arguments: the easting's zone number is 40, not 39\n"},
      {{"geo", "ungauss", "--zone6", "20", "19500000", "4418000"},
       1,
       "tarnwick: arguments: the easting's zone number is 19, not 20\n"},
      // Far beyond the pole the series still gives numbers, but no latitude.
      {{"geo", "ungauss", "--lon0", "117", "500000", "12000000"},
       1,
       "tarnwick: arguments: no geodetic position for this plane point (latitude beyond 90 "
       "degrees)\n"},
      // Six degrees either side of the central meridian are past the zone's million metres.
      {{"geo", "gauss", "--zone3", "39", "--zone-prefix", "123", "10"},
       1,
       "tarnwick: arguments: the easting 1158976.4305 lies outside the zone's 0 to 1000000 m and "
       "cannot carry its number\n"},
      {{"geo", "gauss", "--zone3", "39", "--zone-prefix", "111", "10"},
       1,
       "tarnwick: arguments: the easting -158976.4305 lies outside the zone's 0 to 1000000 m and "
       "cannot carry its number\n"},
      {{"geo", "gauss", "--lon0", "117", "--zone-prefix", "117", "39"},
       2,
       "tarnwick: --zone-prefix needs --zone3 or --zone6 and a false easting below 1000000 m\n"},
      {{"geo", "gauss", "--zone3", "39", "--false-easting", "39500000", "--zone-prefix", "117",
        "39"},
       2,
       "tarnwick: --zone-prefix needs --zone3 or --zone6 and a false easting below 1000000 m\n"},
  };
  for (const Case& c : cases) {
    ToolResult r = RunTool(c.args);
    EXPECT_EQ(c.status, r.status) << c.err;
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("", r.out) << c.err;
  }
}

// Angles in degrees, minutes and seconds used to be bad lines. Each row is a
// point written two ways.
TEST(ToolGeo, AnglesInDegreesMinutesAndSeconds) {
  struct Case {
    const char* written;
    const char* decimal;
  };
  const Case cases[] = {
      {"117d30'15\"E 39d54'27\"N", "117.504166666666667 39.9075"},
      {"39d54'27\"N 117d30'15\"E", "117.504166666666667 39.9075"},  // latitude first
      {"117d30'15\"w 39d54'27\"s", "-117.504166666666667 -39.9075"},
      {"W117d30'15\" S39d54'27\"", "-117.504166666666667 -39.9075"},
      {"-117d30'15\" +39d54'27\"", "-117.504166666666667 39.9075"},
      {"117:30:15 39:54:27S 100", "117.504166666666667 -39.9075 100"},
      {"117d30.25 39d54.45'", "117.504166666666667 39.9075"},  // a last part without its mark
      {"117d30'15'' 39d54'27''", "117.504166666666667 39.9075"},
      {"117\xC2\xB0"
       "30\xE2\x80\xB2"
       "15\xE2\x80\xB3 39\xC2\xB0"
       "54\xE2\x80\xB2"
       "27\xE2\x80\xB3",
       "117.504166666666667 39.9075"},
      {"117.5E, 39.9075N", "117.5 39.9075"},
      {"117d 39d", "117 39"},
      {"117, 39 ,1.5e2", "117 39 150"},
  };
  for (const Case& c : cases) {
    ToolResult written = RunTool({"geo", "ecef", "-p", "6"}, std::string(c.written) + "\n");
    ToolResult decimal = RunTool({"geo", "ecef", "-p", "6"}, std::string(c.decimal) + "\n");
    EXPECT_EQ(0, written.status) << c.written << ": " << written.err;
    EXPECT_EQ(decimal.out, written.out) << c.written;
  }
  ExpectPoint(RunTool({"geo", "ecef", "117d30'15\"E", "39d54'27\"N"}),
              {-2262562.4252, 4345570.3753, 4070112.4942}, 0, "reference");
}

// "117,,39" used to be read as (117, 39), and "0x10" and "inf" as numbers.
TEST(ToolGeo, MalformedCoordinatesAreBadLines) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
    std::string err;  // after "tarnwick: <stdin>:1: "
  };
  const std::vector<std::string> kEcef = {"geo", "ecef"};
  const Case cases[] = {
      {kEcef, "117,,39", "a comma needs a coordinate on each side"},
      {kEcef, "117,39,", "a comma needs a coordinate on each side"},
      {kEcef, ",117 39", "a comma needs a coordinate on each side"},
      {kEcef, "117d60' 39", "minutes and seconds must be below 60: '117d60''"},
      {kEcef, "117d30'60\" 39", "minutes and seconds must be below 60: '117d30'60\"'"},
      {kEcef, "117.5d30' 39", "not a number: '117.5d30''"},
      {kEcef, "30' 39", "not a number: '30''"},
      {kEcef, "117\"30' 39", "not a number: '117\"30''"},
      {kEcef, "-117dW 39", "not a number: '-117dW'"},
      {kEcef, "117dEN 39", "not a number: '117dEN'"},
      {kEcef, "E 39", "not a number: 'E'"},
      {kEcef, "0x10 39", "not a number: '0x10'"},
      {kEcef, "inf 39", "not a number: 'inf'"},
      {kEcef, "1e999 39", "not a number: '1e999'"},
      {kEcef, std::string(400, '9') + "d 39", "not a number: '" + std::string(400, '9') + "d'"},
      {kEcef, "117d30'E 39d54'E", "hemisphere letter out of place: '39d54'E'"},
      {kEcef, "39d54'N 117", "hemisphere letter out of place: '39d54'N'"},
      {kEcef, "117 39 10d", "an angle where a number is expected: '10d'"},
      {{"geo", "lla"}, "1d 2 3", "an angle where a number is expected: '1d'"},
      {{"geo", "ungauss", "--lon0", "117"},
       "500000E 0",
       "an angle where a number is expected: "
       "'500000E'"},
  };
  for (const Case& c : cases) {
    ToolResult r = RunTool(c.args, c.line + "\n");
    EXPECT_EQ(1, r.status) << c.line;
    EXPECT_EQ("*\n", r.out) << c.line;
    EXPECT_EQ("tarnwick: <stdin>:1: " + c.err + "\n", r.err) << c.line;
  }
  // A number given with an angle's marks is no ellipsoid.
  EXPECT_EQ(2, RunTool({"geo", "ecef", "-e", "6378137,298d", "0", "0"}).status);
}

}  // namespace
}  // namespace tool_test
