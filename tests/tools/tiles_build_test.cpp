// `tiles build`: the tileset's tree, transforms and boxes, and the content's
// bytes, followed from each stored position to the Earth the way a 3D Tiles
// viewer does (content nodes, the y-up to z-up turn, the tile's transform).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tarnwick/geodesy.h"
#include "tools/tile_reader.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

// Whether every point lies in the axis-aligned "box" (up to `slack` metres)
// and each of its six faces is touched by a point.
void ExpectTightBox(const Json& box, const std::vector<Vec3>& points, double slack) {
  ASSERT_FALSE(points.empty());
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) {
      if (j != k) {
        EXPECT_EQ(0.0, box[3 + k * 3 + j].get<double>()) << "half-axis " << k;
      }
    }
    double centre = box[k].get<double>(), half = box[3 + k * 4].get<double>();
    double lo = points[0][k], hi = points[0][k];
    for (const Vec3& p : points) lo = std::fmin(lo, p[k]), hi = std::fmax(hi, p[k]);
    EXPECT_NEAR(centre - half, lo, slack) << "axis " << k;
    EXPECT_NEAR(centre + half, hi, slack) << "axis " << k;
  }
}

Mat4 EnuAt(double lon, double lat, double h) {
  using TarnwickLib::CGeoCoordinateSystem;
  double X, Y, Z, m[4][4];
  CGeoCoordinateSystem::LonLat2ECI(lon, lat, h, X, Y, Z, CGeoCoordinateSystem::WGS84);
  CGeoCoordinateSystem::EastNorthUpToFixedFrame(X, Y, Z, true, m, CGeoCoordinateSystem::WGS84);
  Mat4 t;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) t[c * 4 + r] = m[r][c];
  return t;
}

class TilesBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir();
    ASSERT_EQ(0, RunTool({"demo", dir_}).status);
    // The same patch without a place: its root node moved and doubled instead.
    std::string text = ReadBytes(dir_ + "/demo.json");
    std::string moved = std::regex_replace(text, std::regex(",\\s*\"matrix\":\\[[^\\]]*\\]"),
                                           ",\"translation\":[100,0,5],\"scale\":[2,2,2]");
    ASSERT_NE(text, moved);
    WriteBytes(dir_ + "/local.json", moved);
    WriteBytes(dir_ + "/local.bin", ReadBytes(dir_ + "/demo.bin"));
  }
  Json Tileset(const std::string& out) { return Json::parse(ReadBytes(out + "/tileset.json")); }
  std::string dir_;
};

TEST_F(TilesBuild, PlacesTheDemoByItsOwnMatrix) {
  std::string out = dir_ + "/tiles";
  ToolResult r = RunTool({"tiles", "build", dir_ + "/demo", "-o", out});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  Json ts = Tileset(out);
  EXPECT_EQ("1.1", ts["asset"]["version"]);
  const Json& root = ts["root"];
  EXPECT_EQ("ADD", root["refine"]);
  EXPECT_EQ("demo.glb", root["content"]["uri"]);
  EXPECT_EQ(0.0, root["geometricError"].get<double>());
  // The demo's terrain is 80 m square: the tileset's error is about its size.
  EXPECT_NEAR(std::sqrt(80.0 * 80 * 2 + 36), ts["geometricError"].get<double>(), 0.5);

  // The stored node matrix is the tile's transform, and the content holds
  // the positions as stored: east-north-up metres in the tile's frame.
  Json stored = Json::parse(ReadBytes(dir_ + "/demo.json"));
  const Json& matrix = stored["nodes"]["terrain_enu"]["matrix"];
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(matrix[i].get<double>(), root["transform"][i].get<double>()) << i;
  std::vector<Vec3> local = TilePositions(out, root);
  ASSERT_EQ(81u, local.size());
  EXPECT_NEAR(-40.0, local[0][0], 1e-9);
  EXPECT_NEAR(-40.0, local[0][1], 1e-9);
  ExpectTightBox(root["boundingVolume"]["box"], local, 1e-6);

  // On the Earth the first post lies 40 m west and south of the place.
  Vec3 centre = Apply(TileTransform(root), Vec3{0, 0, 0});
  Vec3 post = Apply(TileTransform(root), local[0]);
  double d2 = 0;
  for (int k = 0; k < 3; ++k) d2 += (post[k] - centre[k]) * (post[k] - centre[k]);
  EXPECT_NEAR(std::sqrt(40.0 * 40 * 2 + local[0][2] * local[0][2]), std::sqrt(d2), 1e-6);

  // Same input, same bytes.
  std::string again = dir_ + "/again";
  ASSERT_EQ(0, RunTool({"tiles", "build", dir_ + "/demo", "-o", again}).status);
  EXPECT_EQ(ReadBytes(out + "/tileset.json"), ReadBytes(again + "/tileset.json"));
  EXPECT_EQ(ReadBytes(out + "/demo.glb"), ReadBytes(again + "/demo.glb"));
}

TEST_F(TilesBuild, SeveralModelsAtSeveralPlacesUnderOneRoot) {
  std::string out = dir_ + "/two";
  ToolResult r =
      RunTool({"tiles", "build", dir_ + "/local", dir_ + "/local", "--lon", "116.39", "--lon",
               "-70.5", "--lat", "39.91", "--lat", "-33.4", "--height", "50", "-o", out});
  ASSERT_EQ(0, r.status) << r.err;
  Json ts = Tileset(out);
  const Json& root = ts["root"];
  ASSERT_EQ(2u, root["children"].size());
  EXPECT_FALSE(root.contains("content"));
  EXPECT_FALSE(root.contains("transform"));
  EXPECT_EQ("ADD", root["refine"]);
  EXPECT_GT(root["geometricError"].get<double>(), 1e6);  // the two places are half the Earth apart
  EXPECT_EQ("local.glb", root["children"][0]["content"]["uri"]);
  EXPECT_EQ("local_2.glb", root["children"][1]["content"]["uri"]);

  const double places[2][3] = {{116.39, 39.91, 50}, {-70.5, -33.4, 50}};
  std::vector<Vec3> everywhere;
  for (int i = 0; i < 2; ++i) {
    const Json& child = root["children"][i];
    Mat4 enu = EnuAt(places[i][0], places[i][1], places[i][2]);
    for (int k = 0; k < 16; ++k)
      EXPECT_NEAR(enu[k], child["transform"][k].get<double>(), 1e-9) << i << " " << k;
    // The node's translation and scale are kept in the content and in the box.
    std::vector<Vec3> local = TilePositions(out, child);
    ASSERT_EQ(81u, local.size());
    EXPECT_NEAR(20.0, local[0][0], 1e-9);
    ExpectTightBox(child["boundingVolume"]["box"], local, 1e-6);
    for (const Vec3& p : local) everywhere.push_back(Apply(enu, p));
  }
  // The root's box, in geocentric axes, holds both models.
  const Json& box = root["boundingVolume"]["box"];
  for (const Vec3& p : everywhere) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(std::fabs(p[k] - box[k].get<double>()), box[3 + k * 4].get<double>() + 1e-6);
    }
  }
}

TEST_F(TilesBuild, RefusesWhatItCannotPlace) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  std::string local = dir_ + "/local", demo = dir_ + "/demo", out = dir_ + "/bad";
  const Case cases[] = {
      {{local}, 1, local + ": no place on Earth"},
      {{dir_ + "/absent"}, 1, "absent.json"},
      {{demo, local, "--lon", "1", "--lon", "2", "--lon", "3", "--lat", "4"},
       2,
       "one per model (2)"},
      {{demo, "--height", "3"}, 2, "--height"},
      {{demo, "--lon", "3"}, 2, "--lat"},
      {{demo, "--lon", "3", "--lat", "4", "--ellipsoid", "Mars"}, 2, "Mars"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"tiles", "build"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", out});
    ToolResult r = RunTool(args);
    EXPECT_EQ(c.status, r.status) << c.message;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
  }
  EXPECT_FALSE(Exists(out + "/tileset.json"));
}

}  // namespace
}  // namespace tool_test
