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

using TarnwickLib::CGeoCoordinateSystem;

Mat4 EnuAtPoint(const Vec3& p) {
  double m[4][4];
  CGeoCoordinateSystem::EastNorthUpToFixedFrame(p[0], p[1], p[2], true, m,
                                                CGeoCoordinateSystem::WGS84);
  Mat4 t;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) t[c * 4 + r] = m[r][c];
  return t;
}

Mat4 EnuAt(double lon, double lat, double h) {
  Vec3 p;
  CGeoCoordinateSystem::LonLat2ECI(lon, lat, h, p[0], p[1], p[2], CGeoCoordinateSystem::WGS84);
  return EnuAtPoint(p);
}

// The east, north and up metres of geocentric `p` in the frame `enu`.
Vec3 ToEnu(const Mat4& enu, const Vec3& p) {
  Vec3 q{};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) q[k] += enu[k * 4 + j] * (p[j] - enu[12 + j]);
  return q;
}

// glTF's y up seen from z up.
Vec3 Upright(const Vec3& p) { return Vec3{p[0], -p[2], p[1]}; }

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
    // A glTF of one triangle under a node moved by (1, 2, 3), y up, without
    // the centre it has in the test data: its root is an identity matrix.
    std::string gltf = ReadBytes(SourcePath("data/two_buffers.gltf"));
    std::string plain = std::regex_replace(gltf, std::regex("\"extensions(Used)?\":[^\n]*\n"), "");
    ASSERT_NE(gltf, plain);
    WriteBytes(dir_ + "/plain.gltf", plain);
    WriteBytes(dir_ + "/vertices.bin", ReadBytes(SourcePath("data/vertices.bin")));
    ASSERT_EQ(0, RunTool({"model", "import", dir_ + "/plain.gltf", "-o", dir_ + "/flat"}).status);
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

// Models of either up axis, with and without a place of their own: where each
// of their positions lands on the Earth.
TEST_F(TilesBuild, EveryModelIsPlacedOnceAndUpright) {
  // The triangle centred on the Earth by CESIUM_RTC, and the one without
  // the centre inside a batched tile.
  std::string rtc = dir_ + "/rtc", flat = dir_ + "/flat", tile = dir_ + "/tile";
  ASSERT_EQ(0, RunTool({"model", "import", SourcePath("data/two_buffers.gltf"), "-o", rtc}).status);
  ASSERT_EQ(0, RunTool({"model", "export", flat, "-o", dir_ + "/flat.glb"}).status);
  std::string glb = ReadBytes(dir_ + "/flat.glb");
  std::string feature = R"({"BATCH_LENGTH":0})";
  auto u32 = [](std::size_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  WriteBytes(dir_ + "/tile.b3dm", "b3dm" + u32(1) + u32(28 + feature.size() + glb.size()) +
                                      u32(feature.size()) + u32(0) + u32(0) + u32(0) + feature +
                                      glb);
  ASSERT_EQ(0, RunTool({"model", "import", dir_ + "/tile.b3dm", "-o", tile}).status);

  // The glTF's own coordinates of the triangle, and the demo's stored ones.
  std::string bin = ReadBytes(SourcePath("data/vertices.bin"));
  std::vector<Vec3> yUp, demo;
  for (int v = 0; v < 3; ++v) {
    float f[3];
    std::memcpy(f, bin.data() + v * 24, sizeof f);
    yUp.push_back(Vec3{f[0] + 1.0, f[1] + 2.0, f[2] + 3.0});
  }
  std::string own = dir_ + "/own";
  ASSERT_EQ(0, RunTool({"tiles", "build", dir_ + "/demo", "-o", own}).status);
  Json ownRoot = Tileset(own)["root"];
  demo = TilePositions(own, ownRoot);
  Mat4 demoPlace = TileTransform(ownRoot);
  const Vec3 centre{1214933.05, -4736392.01, 4081530.02};
  std::vector<Vec3> rtcEarth, rtcEnu, flatEnu, zUpEnu;
  for (const Vec3& p : yUp) {
    Vec3 up = Upright(p);
    rtcEarth.push_back(Vec3{centre[0] + up[0], centre[1] + up[1], centre[2] + up[2]});
    rtcEnu.push_back(ToEnu(EnuAtPoint(centre), rtcEarth.back()));
    flatEnu.push_back(up);
    zUpEnu.push_back(p);
  }
  const std::vector<std::string> there = {"--lon", "20", "--lat", "-30", "--height", "5"};
  const Mat4 thereEnu = EnuAt(20, -30, 5);

  struct Case {
    std::string what, stem;
    std::vector<std::string> args;
    Mat4 frame;               // carries `local` to the Earth
    std::vector<Vec3> local;  // the positions in that frame
    std::string notice;       // on stderr; "" for none
  };
  const Case cases[] = {
      {"z-up model with its own place, moved", dir_ + "/demo", there, thereEnu, demo,
       "root node \"terrain_enu\" placed it at lon 116.3913, lat 39.9075, height 44 m; moved"},
      {"z-up model with its own place, told z",
       dir_ + "/demo",
       {"--up-axis", "z"},
       demoPlace,
       demo,
       ""},
      {"glTF with a centre, where it stands", rtc, {}, Identity(), rtcEarth, ""},
      {"glTF with a centre, moved", rtc, there, thereEnu, rtcEnu, "\"CESIUM_RTC\" placed it"},
      {"glTF without a place, told y",
       flat,
       {"--up-axis", "y", "--lon", "20", "--lat", "-30", "--height", "5"},
       thereEnu,
       flatEnu,
       ""},
      {"glTF without a place, taken as z", flat, there, thereEnu, zUpEnu, ""},
      {"tile content", tile, there, thereEnu, flatEnu, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = dir_ + "/placed" + std::to_string(n++);
    std::vector<std::string> args = {"tiles", "build", c.stem, "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolResult r = RunTool(args);
    EXPECT_EQ(0, r.status) << r.err;
    if (r.status != 0) continue;
    if (c.notice.empty()) {
      EXPECT_EQ("", r.err);
    } else {
      EXPECT_NE(std::string::npos, r.err.find(c.notice)) << r.err;
    }
    Json root = Tileset(out)["root"];
    std::vector<Vec3> local = TilePositions(out, root);
    EXPECT_EQ(c.local.size(), local.size());
    ExpectTightBox(root["boundingVolume"]["box"], local, 1e-6);
    for (std::size_t i = 0; i < local.size() && i < c.local.size(); ++i) {
      Vec3 got = Apply(TileTransform(root), local[i]), want = Apply(c.frame, c.local[i]);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(want[k], got[k], 1e-6) << "position " << i;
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
  std::string flat = dir_ + "/flat", pole = dir_ + "/pole";
  std::string gltf = std::regex_replace(ReadBytes(SourcePath("data/two_buffers.gltf")),
                                        std::regex("\"center\": \\[[^\\]]*\\]"),
                                        "\"center\": [0, 0, 6356752.314245]");
  WriteBytes(pole + ".gltf", gltf);
  ASSERT_EQ(0, RunTool({"model", "import", pole + ".gltf", "-o", pole}).status);
  const Case cases[] = {
      {{local}, 1, local + ": no place on Earth"},
      {{dir_ + "/absent"}, 1, "absent.json"},
      {{demo, local, "--lon", "1", "--lon", "2", "--lon", "3", "--lat", "4"},
       2,
       "one per model (2)"},
      {{demo, "--height", "3"}, 2, "--height"},
      {{demo, "--lon", "3"}, 2, "--lat"},
      {{demo, "--lon", "3", "--lat", "4", "--ellipsoid", "Mars"}, 2, "Mars"},
      {{demo, "--up-axis", "x"}, 2, "--up-axis"},
      {{demo, local, "--up-axis", "y", "--up-axis", "z", "--up-axis", "y"},
       2,
       "--up-axis takes one value for all models or one per model (2)"},
      // A root matrix that keeps the model at the Earth's centre is no place.
      {{flat}, 1, flat + ": no place on Earth"},
      // East and north at its own place are needed to move it.
      {{pole, "--lon", "1", "--lat", "2"}, 1, pole + ": no east-north-up frame there"},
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
