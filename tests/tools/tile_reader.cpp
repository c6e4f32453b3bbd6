/*
 * Reads a tile's content back as points a test can measure. TilePositions loads the .glb, SplitGlb
 * separates its JSON from its binary chunk, and CollectPositions descends from the scene roots,
 * multiplying node matrices on the way and reading vertices through ReadFloats. The result is in
 * the tile's frame, and applying TileTransform to it leads on to the parent's. Framing that does
 * not match is recorded as a test failure without ending the test.
 */
#include "tools/tile_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/tool_runner.h"

namespace tool_test {

namespace {

// Accessor `index` of floats, `n` per element, tightly packed or strided.
std::vector<std::vector<double>> ReadFloats(const Glb& glb, int index, int n) {
  const Json& a = glb.json["accessors"][index];
  const Json& v = glb.json["bufferViews"][a["bufferView"].get<int>()];
  EXPECT_EQ(5126, a["componentType"].get<int>());
  // Without byteStride the elements are packed, 4 * n bytes apart; with a stride of 24, element 2
  // starts 48 bytes after base.
  std::size_t stride = v.value("byteStride", 4 * n),
              base = v.value("byteOffset", 0) + a.value("byteOffset", 0);
  std::vector<std::vector<double>> out;
  for (int i = 0; i < a["count"].get<int>(); ++i) {
    std::vector<double> e;
    for (int k = 0; k < n; ++k) {
      float f;
      std::memcpy(&f, glb.bin.data() + base + i * stride + 4 * k, sizeof f);
      e.push_back(f);
    }
    out.push_back(e);
  }
  return out;
}

// The instance transforms of EXT_mesh_gpu_instancing on `node`, or one
// identity when it has none.
std::vector<Mat4> Instances(const Glb& glb, const Json& node) {
  if (!node.contains("extensions") || !node["extensions"].contains("EXT_mesh_gpu_instancing"))
    return {Identity()};
  const Json& attributes = node["extensions"]["EXT_mesh_gpu_instancing"]["attributes"];
  // All three attributes must be there with equal counts, because the loop takes its length from
  // the translations and indexes the others with it.
  auto t = ReadFloats(glb, attributes["TRANSLATION"].get<int>(), 3);
  auto r = ReadFloats(glb, attributes["ROTATION"].get<int>(), 4);
  auto s = ReadFloats(glb, attributes["SCALE"].get<int>(), 3);
  std::vector<Mat4> out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    out.push_back(NodeMatrix(Json{{"translation", t[i]}, {"rotation", r[i]}, {"scale", s[i]}}));
  }
  return out;
}

// Every POSITION of the content carried by its node matrices (and GPU
// instances): the content's coordinates before the y-up to z-up turn.
void CollectPositions(const Glb& glb, int node, const Mat4& parent, std::vector<Vec3>* out) {
  const Json& n = glb.json["nodes"][node];
  Mat4 m = Mul(parent, NodeMatrix(n));
  if (n.contains("mesh")) {
    // A node without the extension still yields one identity, so this loop runs once for it. The
    // instance transform acts before the node's own.
    for (const Mat4& instance : Instances(glb, n)) {
      for (const Json& p : glb.json["meshes"][n["mesh"].get<int>()]["primitives"]) {
        for (const auto& f : ReadFloats(glb, p["attributes"]["POSITION"].get<int>(), 3)) {
          out->push_back(Apply(Mul(m, instance), Vec3{f[0], f[1], f[2]}));
        }
      }
    }
  }
  if (n.contains("children"))
    for (const Json& c : n["children"]) CollectPositions(glb, c.get<int>(), m, out);
}

}  // namespace

Mat4 Identity() { return Mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Mat4 Mul(const Mat4& a, const Mat4& b) {
  // The product applies b first, then a. It must start at zero, since the loop adds into it.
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
  // Scale, rotation and translation act in that order. The indices k * 5 are the diagonal entries
  // 0, 5 and 10.
  if (node.contains("scale"))
    for (int k = 0; k < 3; ++k) m[k * 5] = node["scale"][k].get<double>();
  if (node.contains("rotation")) {
    const Json& q = node["rotation"];
    double x = q[0].get<double>(), y = q[1].get<double>(), z = q[2].get<double>(),
           w = q[3].get<double>();
    // The formula expects a unit quaternion. For a quarter turn about z, with x = y = 0 and z = w
    // = 0.7071, the first column is (0, 1, 0), so the x axis turns to y.
    Mat4 r{1 - 2 * (y * y + z * z),
           2 * (x * y + z * w),
           2 * (x * z - y * w),
           0,
           2 * (x * y - z * w),
           1 - 2 * (x * x + z * z),
           2 * (y * z + x * w),
           0,
           2 * (x * z + y * w),
           2 * (y * z - x * w),
           1 - 2 * (x * x + y * y),
           0,
           0,
           0,
           0,
           1};
    m = Mul(r, m);
  }
  if (node.contains("translation"))
    for (int k = 0; k < 3; ++k) m[12 + k] = node["translation"][k].get<double>();
  return m;
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

Glb SplitGlb(const std::string& b) {
  Glb glb;
  EXPECT_GE(b.size(), 20u);
  // EXPECT_GE records the failure but goes on, and ASSERT cannot be used in a function that
  // returns a value, so this return keeps short input from the reads below.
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
    // The explicit length keeps the zero byte that belongs to the chunk type.
    EXPECT_EQ(std::string("BIN\0", 4), b.substr(at + 4, 4));
    EXPECT_EQ(b.size(), at + 8 + binLength);
    glb.bin = b.substr(at + 8, binLength);
  }
  return glb;
}

// The positions of tile `tile`'s content in its frame (after the y-up to
// z-up turn 3D Tiles applies to glTF).
std::vector<Vec3> TilePositions(const std::string& dir, const Json& tile) {
  Glb glb = SplitGlb(ReadBytes(dir + "/" + tile["content"]["uri"].get<std::string>()));
  // Takes (x, y, z) to (x, -z, y): (1, 2, 3) becomes (1, -3, 2). As the parent of the scene roots
  // it acts after the node matrices.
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

}  // namespace tool_test
