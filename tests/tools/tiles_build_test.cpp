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
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

using Json = nlohmann::json;
using Vec3 = std::array<double, 3>;
using Mat4 = std::array<double, 16>;  // column-major

Mat4 Identity() { return Mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Mat4 Mul(const Mat4& a, const Mat4& b) {
  Mat4 m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return m;
}

Vec3 Apply(const Mat4& m, const Vec3& p) {
  Vec3 q;
  for (int r = 0; r < 3; ++r) q[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
  return q;
}

Mat4 NodeMatrix(const Json& node) {
  Mat4 m = Identity();
  if (node.contains("matrix")) {
    for (int i = 0; i < 16; ++i) m[i] = node["matrix"][i].get<double>();
    return m;
  }
  // The fixtures use translation and scale only.
  EXPECT_FALSE(node.contains("rotation"));
  if (node.contains("scale"))
    for (int k = 0; k < 3; ++k) m[k * 5] = node["scale"][k].get<double>();
  if (node.contains("translation"))
    for (int k = 0; k < 3; ++k) m[12 + k] = node["translation"][k].get<double>();
  return m;
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

struct Glb {
  Json json;
  std::string bin;
};

// Checks the binary glTF 2.0 framing byte by byte and splits the chunks.
Glb SplitGlb(const std::string& b) {
  Glb glb;
  EXPECT_GE(b.size(), 20u);
  if (b.size() < 20) return glb;
  EXPECT_EQ("glTF", b.substr(0, 4));
  EXPECT_EQ(2u, U32(b, 4));
  EXPECT_EQ(b.size(), U32(b, 8));
  std::uint32_t jsonLength = U32(b, 12);
  EXPECT_EQ(0u, jsonLength % 4);
  EXPECT_EQ("JSON", b.substr(16, 4));
  glb.json = Json::parse(b.substr(20, jsonLength));
  std::size_t at = 20 + jsonLength;
  if (at < b.size()) {
    std::uint32_t binLength = U32(b, at);
    EXPECT_EQ(0u, binLength % 4);
    EXPECT_EQ(std::string("BIN\0", 4), b.substr(at + 4, 4));
    EXPECT_EQ(b.size(), at + 8 + binLength);
    glb.bin = b.substr(at + 8, binLength);
  }
  return glb;
}

// Every POSITION of the content carried by its node matrices: the content's
// coordinates before the y-up to z-up turn.
void CollectPositions(const Glb& glb, int node, const Mat4& parent, std::vector<Vec3>* out) {
  const Json& n = glb.json["nodes"][node];
  Mat4 m = Mul(parent, NodeMatrix(n));
  if (n.contains("mesh")) {
    for (const Json& p : glb.json["meshes"][n["mesh"].get<int>()]["primitives"]) {
      const Json& a = glb.json["accessors"][p["attributes"]["POSITION"].get<int>()];
      const Json& v = glb.json["bufferViews"][a["bufferView"].get<int>()];
      EXPECT_EQ(5126, a["componentType"].get<int>());
      std::size_t stride = v.value("byteStride", 12),
                  base = v.value("byteOffset", 0) + a.value("byteOffset", 0);
      for (int i = 0; i < a["count"].get<int>(); ++i) {
        float f[3];
        std::memcpy(f, glb.bin.data() + base + i * stride, sizeof f);
        out->push_back(Apply(m, Vec3{f[0], f[1], f[2]}));
      }
    }
  }
  if (n.contains("children"))
    for (const Json& c : n["children"]) CollectPositions(glb, c.get<int>(), m, out);
}

// The positions of tile `tile`'s content in its frame (after the y-up to
// z-up turn 3D Tiles applies to glTF).
std::vector<Vec3> TilePositions(const std::string& dir, const Json& tile) {
  Glb glb = SplitGlb(ReadBytes(dir + "/" + tile["content"]["uri"].get<std::string>()));
  const Mat4 yUpToZUp{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
  std::vector<Vec3> positions;
  for (const Json& root : glb.json["scenes"][glb.json.value("scene", 0)]["nodes"]) {
    CollectPositions(glb, root.get<int>(), yUpToZUp, &positions);
  }
  return positions;
}

Mat4 TileTransform(const Json& tile) {
  Mat4 m = Identity();
  if (tile.contains("transform"))
    for (int i = 0; i < 16; ++i) m[i] = tile["transform"][i].get<double>();
  return m;
}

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
