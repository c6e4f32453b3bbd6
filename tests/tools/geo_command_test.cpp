// `geo`: conversions on arguments and on standard input, comment and blank
// lines passed through, bad lines reported by number while the rest goes on.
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

TEST(ToolGeo, EachConversionMatchesGolden) {
  struct Case {
    std::vector<std::string> args;
    const char* golden;
  };
  const Case cases[] = {
      {{"geo", "lla", "-2177891.0461", "4389256.4141", "4069505.7480"}, "geo_lla.txt"},
      {{"geo", "lla", "-e", "Beijing54", "-p", "3", "-2177891.0461", "4389256.4141", "4069505.7480"},
       "geo_lla_beijing54.txt"},
      {{"geo", "enu", "116.3913", "39.9075", "44"}, "geo_enu.txt"},
      {{"geo", "enu", "--gltf", "-p", "6", "116.3913", "39.9075", "44"}, "geo_enu_gltf.txt"},
      {{"geo", "gauss", "--zone6", "20", "-e", "CGCS2000", "116.3913", "39.9075", "44"}, "geo_gauss.txt"},
      {{"geo", "gauss", "--zone3", "39", "--false-easting", "39500000", "-e", "XiAn80", "116.3913", "39.9075"},
       "geo_gauss_zone3.txt"},
      {{"geo", "ungauss", "--lon0", "117", "-e", "CGCS2000", "448114.8045", "4417702.4178"}, "geo_ungauss.txt"},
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

}  // namespace
}  // namespace tool_test
