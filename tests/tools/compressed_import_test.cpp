// Compressed glTF 2.0 geometry on import: Draco meshes and meshopt views
// decode to the geometry of the uncompressed original, within the
// quantization of the encoder; damaged compressed data is refused.
//
// The fixtures in data/compressed/ were made from cube.gltf (a cube of 24
// vertices with normals and texture coordinates, 36 indices) with the
// encoders from npm:
//   gltf-pipeline@4.3.1 -i cube.gltf -o cube.draco.glb -d
//   gltfpack@1.3 -i cube.gltf -o cube.meshopt.glb -c -noq -kv
//   gltfpack@1.3 -i cube.gltf -o cube.meshopt-filters.glb -cc -kv -vpf -vtf
// The last one quantizes normals to bytes (the OCTAHEDRAL filter),
// and writes positions and texture coordinates with the EXPONENTIAL filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "interchange/compressed_geometry.h"
#include "interchange/export_layout.h"
#include "interchange/framing.h"
#include "interchange/gltf_tables.h"
#include "tools/model_compare.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

using TarnwickLib::CglTFAccessor;
using TarnwickLib::CHCGeoModel;

// One element of an accessor as doubles; integer normals stand for [-1, 1]
// as glTF 2.0 asks of them.
std::vector<double> Element(const CHCGeoModel& model, const CglTFAccessor& a, long long i,
                            bool normal) {
  const TarnwickLib::CglTFBufferView* view =
      model.constBufferViews()->GetBufferView(a.BufferView());
  int type = a.DataComponentType();
  int bytes = tarnwick_interchange::ComponentBytes(type);
  int components = tarnwick_interchange::ComponentsOf(a.DataType());
  const unsigned char* p = static_cast<const unsigned char*>(view->Data()) + a.ByteOffset() +
                           i * static_cast<long long>(components * bytes);
  std::vector<double> out;
  for (int c = 0; c < components; ++c) {
    double v = tarnwick_interchange::ReadComponent(p + c * bytes, type);
    if (normal && type == tarnwick_interchange::kByte) v = std::max(v / 127, -1.0);
    if (normal && type == tarnwick_interchange::kShort) v = std::max(v / 32767, -1.0);
    out.push_back(v);
  }
  return out;
}

// The triangles of the first primitive of the first mesh: each corner as its
// position, normal and texture coordinates, each triangle turned to start
// at its least corner, and the triangles sorted, so that encoders that
// reorder vertices and triangles compare alike. Values are rounded to
// 1/64, far coarser than the encoders' quantization and far finer than the
// cube's values, which are whole or halves.
std::vector<std::vector<std::vector<long long>>> Triangles(const CHCGeoModel& model) {
  if (model.constMeshes()->Count() == 0 || model.constMeshes()->Item(0)->Count() == 0) return {};
  const TarnwickLib::CglTFMesh* mesh = model.constMeshes()->Item(0);
  const TarnwickLib::CglTFPrimitive* primitive = mesh->Item(0);
  std::vector<std::pair<const CglTFAccessor*, bool>> attributes;
  for (const std::string semantic : {"POSITION", "NORMAL", "TEXCOORD_0"}) {
    for (const auto& entry : tarnwick_interchange::AttributesOf(primitive->Attributes())) {
      if (entry.first == semantic)
        attributes.emplace_back(model.constAccessors()->GetAccessor(entry.second.c_str()),
                                semantic == "NORMAL");
    }
  }
  const CglTFAccessor* indices = model.constAccessors()->GetAccessor(primitive->Indices());
  if (attributes.size() != 3 || indices == nullptr) return {};
  std::vector<std::vector<std::vector<long long>>> triangles;
  for (long long t = 0; t + 2 < indices->DataCount(); t += 3) {
    std::vector<std::vector<long long>> corners;
    for (long long c = 0; c < 3; ++c) {
      long long vertex = static_cast<long long>(Element(model, *indices, t + c, false)[0]);
      std::vector<long long> corner;
      for (const auto& a : attributes) {
        for (double v : Element(model, *a.first, vertex, a.second))
          corner.push_back(std::llround(v * 64));
      }
      corners.push_back(corner);
    }
    std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
    triangles.push_back(corners);
  }
  std::sort(triangles.begin(), triangles.end());
  return triangles;
}

std::string Fixture(const char* name) { return SourcePath(std::string("data/compressed/") + name); }

TEST(ToolCompressed, DecodedGeometryMatchesTheOriginal) {
  if (!tarnwick_interchange::CanDecodeDraco() || !tarnwick_interchange::CanDecodeMeshopt()) {
    GTEST_SKIP() << "this build has no Draco or meshopt decoder";
  }
  std::string dir = ScratchDir();
  ASSERT_EQ(0, RunTool({"model", "import", Fixture("cube.gltf"), "-o", dir + "/plain"}).status);
  auto plain = LoadStored(dir + "/plain");
  ASSERT_TRUE(plain.get() != nullptr);
  auto expected = Triangles(*plain);
  ASSERT_EQ(12u, expected.size());
  // The later KHR_meshopt_compression takes the same data as the extension
  // it grew from; the name has the same length, so the GLB lengths hold.
  std::string khr = ReadBytes(Fixture("cube.meshopt.glb"));
  for (std::size_t at; (at = khr.find("EXT_meshopt")) != std::string::npos;)
    khr.replace(at, 3, "KHR");
  struct Input {
    const char* name;
    std::string bytes;
  } inputs[] = {
      {"cube.draco.glb", ReadBytes(Fixture("cube.draco.glb"))},
      {"cube.meshopt.glb", ReadBytes(Fixture("cube.meshopt.glb"))},
      {"cube.meshopt-filters.glb", ReadBytes(Fixture("cube.meshopt-filters.glb"))},
      {"KHR_meshopt_compression", khr},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    WriteBytes(dir + "/c.glb", input.bytes);
    ToolResult r = RunTool({"model", "import", dir + "/c.glb", "-o", dir + "/c"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("extension")) << r.err;
    auto model = LoadStored(dir + "/c");
    ASSERT_TRUE(model.get() != nullptr);
    EXPECT_EQ(expected, Triangles(*model));
    // And out again as glTF 2.0 without compression.
    ToolResult e = RunTool({"model", "export", dir + "/c", "-o", dir + "/c2.glb"});
    EXPECT_EQ(0, e.status) << e.err;
  }
}

// The GLB parts of a fixture, its JSON edited by `edit` or its binary body
// by `damage`, put together again.
std::string Edited(const char* name, const std::string& from, const std::string& to,
                   std::size_t damageAt = 0, std::size_t damageLength = 0) {
  tarnwick_interchange::GlbParts parts;
  std::string error;
  if (!tarnwick_interchange::ReadGlb(ReadBytes(Fixture(name)), &parts, &error)) return error;
  std::size_t at = parts.json.find(from);
  if (!from.empty() && at != std::string::npos) parts.json.replace(at, from.size(), to);
  for (std::size_t i = damageAt; i < damageAt + damageLength && i < parts.bin.size(); ++i)
    parts.bin[i] = static_cast<char>(parts.bin[i] ^ 0x5A);
  return tarnwick_interchange::WriteGlb(2, parts.json, parts.bin);
}

TEST(ToolCompressed, DamagedCompressedDataIsRefused) {
  if (!tarnwick_interchange::CanDecodeDraco() || !tarnwick_interchange::CanDecodeMeshopt()) {
    GTEST_SKIP() << "this build has no Draco or meshopt decoder";
  }
  std::string dir = ScratchDir();
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"Draco bytes damaged", Edited("cube.draco.glb", "", "", 0, 8),
       "the Draco data cannot be decoded"},
      {"Draco count not the points",
       Edited("cube.draco.glb", R"("count":24,"type":"VEC3","min")",
              R"("count":25,"type":"VEC3","min")"),
       "its accessor's count is 25, the Draco data has 24 points"},
      {"Draco attribute that is not there",
       Edited("cube.draco.glb", R"("NORMAL":1)", R"("NORMAL":9)"),
       "the Draco data has no attribute 9"},
      {"Draco components unlike the accessor's",
       Edited("cube.draco.glb", R"("count":24,"type":"VEC2")", R"("count":24,"type":"VEC3")"),
       "Draco attribute 2 has 2 components, its accessor 3"},
      {"meshopt bytes damaged", Edited("cube.meshopt.glb", "", "", 0, 16),
       "meshopt data cannot be decoded"},
      {"meshopt count beyond the view",
       Edited("cube.meshopt.glb", R"("mode":"ATTRIBUTES","count":24)",
              R"("mode":"ATTRIBUTES","count":2400000)"),
       "decodes to 2400000 x 12 bytes, more than the view's byteLength 288"},
      {"meshopt source past its buffer",
       Edited("cube.meshopt.glb", R"("byteOffset":0,"byteLength":93)",
              R"("byteOffset":0,"byteLength":93000)"),
       "meshopt data needs bytes 0 to 93000"},
      {"meshopt unknown filter",
       Edited("cube.meshopt-filters.glb", R"("OCTAHEDRAL")", R"("SPHERICAL")"),
       "filter \"SPHERICAL\""},
      {"fallback flag not a boolean",
       Edited("cube.meshopt.glb", R"("fallback":true)", R"("fallback":"yes")"),
       "buffer \"buffer_1\" has no \"uri\""},
      {"Draco accessor type not a string",
       Edited("cube.draco.glb", R"("count":24,"type":"VEC2")", R"("count":24,"type":2)"),
       "type is not a string"},
      {"view in a fallback buffer",
       Edited("cube.meshopt.glb", R"("target":34963,"extensions")", R"("target":34963,"x")"),
       "a fallback for compressed views that holds no bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir + "/c.glb", c.bytes);
    ToolResult r = RunTool({"model", "import", dir + "/c.glb", "-o", dir + "/c"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
  }
}

}  // namespace
}  // namespace tool_test
