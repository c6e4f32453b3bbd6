// The binary glTF inside 3D Tiles batched and instanced tiles, in the header
// forms of 2016 and of today: each tile imports to the same model as the
// binary glTF itself.
#include <gtest/gtest.h>

#include <cstdint>

#include "interchange/framing.h"
#include "tools/model_compare.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

// Writes the value low byte first, whatever the host's byte order: 258 becomes the bytes 2, 1, 0,
// 0.
std::string U32(std::uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// magic | version 1 | byteLength | fields... | rest
std::string Tile(const char* magic, const std::vector<std::uint32_t>& fields,
                 const std::string& rest) {
  std::string body;
  for (std::uint32_t f : fields) body += U32(f);
  body += rest;
  // The byteLength counts the whole tile: 12 bytes for magic, version and the length itself, then
  // the body. Four fields and nothing after them give 12 + 16 = 28.
  return std::string(magic) + U32(1) + U32(static_cast<std::uint32_t>(12 + body.size())) + body;
}

std::string Composite(const std::vector<std::string>& tiles) {
  std::string body;
  for (const std::string& t : tiles) body += t;
  return "cmpt" + U32(1) + U32(static_cast<std::uint32_t>(16 + body.size())) +
         U32(static_cast<std::uint32_t>(tiles.size())) + body;
}

// A composite tile holding a composite tile ... `depth` times.
std::string Nested(int depth) {
  // Depth 0 is already one empty composite, so Nested(9) is ten composites of 16 header bytes
  // each, 160 bytes in all.
  return depth == 0 ? Composite({}) : Composite({Nested(depth - 1)});
}

// Prepares a sample model and its binary glTF before each test, which can then wrap glb_ in a tile
// and import it. An ASSERT that fails in SetUp keeps the test body from running.
class ToolTiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir();
    ASSERT_EQ(0,
              RunTool({"model", "import", SourcePath("data/two_buffers.gltf"), "-o", dir_ + "/tri"})
                  .status);
    ASSERT_EQ(0, RunTool({"model", "export", dir_ + "/tri", "-o", dir_ + "/tri.glb"}).status);
    glb_ = ReadBytes(dir_ + "/tri.glb");
    // The reference comes from importing tri.glb, not from the first import, so it and the tiles
    // start from the very same binary glTF bytes.
    ASSERT_EQ(0, RunTool({"model", "import", dir_ + "/tri.glb", "-o", dir_ + "/expected"}).status);
  }
  // Imports `tile` written as NAME; returns the tool's result.
  ToolResult Import(const std::string& name, const std::string& tile) {
    // Each call writes to the stem out, so a test must look at one result before it asks for the
    // next.
    WriteBytes(dir_ + "/" + name, tile);
    return RunTool({"model", "import", dir_ + "/" + name, "-o", dir_ + "/out"});
  }
  std::string dir_, glb_;
};

// The model's offset depends on the header form. Four fields make a 28-byte header, so the model
// starts at 28 + 20 + 2 = 50. Three fields make 24 bytes and put it at 26, two make 20 and put it
// at 22.
TEST_F(ToolTiles, EveryHeaderFormFindsTheModel) {
  const std::string featureTable = "{\"BATCH_LENGTH\":0}  ";  // 20 bytes
  const std::string batchTable = "{}";
  struct Case {
    const char* name;
    std::string tile;
  };
  const Case cases[] = {
      {"current.b3dm", Tile("b3dm", {20, 0, 2, 0}, featureTable + batchTable + glb_)},
      {"batch_table_2016.b3dm", Tile("b3dm", {2, 0, 0}, batchTable + glb_)},
      {"legacy_2016.b3dm", Tile("b3dm", {0, 2}, batchTable + glb_)},  // model at byte 22
  };
  for (const Case& c : cases) {
    ToolResult r = Import(c.name, c.tile);
    ASSERT_EQ(0, r.status) << c.name << ": " << r.err;
    EXPECT_EQ(ReadBytes(dir_ + "/expected.json"), ReadBytes(dir_ + "/out.json")) << c.name;
    EXPECT_EQ(ReadBytes(dir_ + "/expected.bin"), ReadBytes(dir_ + "/out.bin")) << c.name;
  }
}

TEST_F(ToolTiles, BrokenContainersAreReported) {
  std::string version3 = glb_;
  version3[4] = 3;
  std::string shortGlb = glb_;
  // Bytes 8 to 11 hold the total length, which now claims four bytes more than the file has.
  shortGlb.replace(8, 4, U32(static_cast<std::uint32_t>(glb_.size() + 4)));
  // The header is built for the full content and the last ten bytes are cut afterwards, so the
  // length it gives runs past the end of the file.
  std::string truncated = Tile("b3dm", {20, 0, 2, 0}, std::string(20, ' ') + "{}" + glb_);
  truncated.resize(truncated.size() - 10);
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // The i3dm has 0 in its last field, which makes its content a URI. The no_model tile has correct
  // lengths around content that is no glTF. The short composite keeps its 16 header bytes and 14
  // bytes of glb_.
  const Case cases[] = {
      {"by_uri.i3dm", Tile("i3dm", {0, 0, 0, 0, 0}, "tree.gltf"), "the tile's glTF: "},
      {"truncated.b3dm", truncated, "tile header gives"},
      {"no_model.b3dm", Tile("b3dm", {0, 0, 0, 0}, "nothing here at all"), "no binary glTF model"},
      {"wrong.b3dm", "b3dx" + glb_, "not a batched or instanced tile"},
      {"version3.glb", version3, "binary glTF version 3: only versions 1 and 2 are read"},
      {"nested.cmpt", Nested(9), "composite tiles nested too deep"},
      {"short.cmpt", Composite({glb_}).substr(0, 30), "composite tile header gives"},
      {"short.glb", shortGlb, "does not fit"},
      {"tiny.glb", "glTF", "not a binary glTF file"},
  };
  for (const Case& c : cases) {
    ToolResult r = Import(c.name, c.bytes);
    EXPECT_EQ(1, r.status) << c.name;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.name << ": " << r.err;
  }
}

}  // namespace
}  // namespace tool_test

namespace tool_test {
namespace {

// An instanced tile in the current header around `glb`.
struct InstancedTile {
  InstancedTile(const std::string& featureJson, const std::string& featureBinary,
                const std::string& glb) {
    // Only these four parts are set; the others, gltfFormat among them, keep their defaults, which
    // here mean a glTF embedded in the tile.
    tarnwick_interchange::TileParts parts;
    parts.magic = "i3dm";
    parts.featureTableJson = featureJson;
    parts.featureTableBinary = featureBinary;
    parts.content = glb;
    bytes = tarnwick_interchange::WriteTile(parts);
  }
  std::string bytes;
};

template <typename T>
std::string Bytes(std::initializer_list<T> values) {
  // Values are copied in the host's byte order. Callers name T, because plain literals such as {0,
  // 0, 1} would be deduced as int and give the wrong bits for floats.
  std::string out;
  for (T v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
  return out;
}

// Where the node `id` of `model` puts the glTF point `p`: the node's matrix
// and those of its ancestors (every transform here is a matrix or a
// translation).
std::vector<double> Place(const TarnwickLib::CHCGeoModel& model, const std::string& id,
                          std::vector<double> p) {
  // The walk goes upward, since a child's transform acts before its parent's: apply the node's
  // own, look for the node that lists it as a child, repeat. An unknown name gives an empty
  // vector, which ExpectNear rejects by size. The nodes must form a tree, as a cycle would never
  // end.
  std::string at = id;
  while (!at.empty()) {
    const TarnwickLib::CglTFNode* node = model.constNodes()->GetNode(at.c_str());
    if (node == nullptr) return {};
    if (const double* m = node->Matrix()) {
      // The matrix is column-major, with the translation in m[12] to m[14]. The result goes to q
      // because each of its components needs all three old values of p.
      std::vector<double> q(3);
      for (int r = 0; r < 3; ++r)
        q[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
      p = q;
    }
    if (node->Translation() != nullptr) {
      for (int r = 0; r < 3; ++r) p[r] += node->Translation()->v[r];
    }
    std::string parent;
    for (int n = 0; n < model.constNodes()->Count() && parent.empty(); ++n) {
      const TarnwickLib::CglTFNode* candidate = model.constNodes()->Item(n);
      for (int c = 0; c < candidate->ChildrenCount(); ++c) {
        if (at == candidate->GetChildren(c)) parent = candidate->Name();
      }
    }
    at = parent;
  }
  return p;
}

void ExpectNear(const std::vector<double>& expected, const std::vector<double>& actual,
                const std::string& what) {
  // The size check returns before the loop could read past the shorter vector. It leaves only this
  // function, and the calling test goes on.
  ASSERT_EQ(expected.size(), actual.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(expected[i], actual[i], 1e-3) << what << " " << i;
}

// Instanced tiles of every form of placement: each instance becomes a node
// over a copy of the glTF's nodes, sharing the mesh, and puts the glTF's x
// axis along its right (east) direction and the glTF's -z axis along its up
// (north) direction, as the glTF's y-up frame is turned to the tile's z-up;
// the places are given in the tile's z-up frame.
TEST_F(ToolTiles, InstancesBecomeNodesPlacedAsTheTileSays) {
  // A point with x = a and y = z = 0 lies on the equator at longitude 0, where east is +y and
  // north is +z. A scale of 10 therefore puts the axis ends at (a, 10, 0) and (a, 0, 10).
  const double a = 6378137.0;
  // In the oriented case instance 1 has position (1,2,3), up (0,1,0), right (0,0,1) and scale
  // (2,3,4). The centre (10,20,30) moves it to (11,22,33); the x axis ends 2 along right, at
  // (11,22,35), and the up axis 3 along up, at (11,25,33). In the oct-encoded case 65535 decodes
  // to 1 and 32767 to almost 0, so up is (0,1,0) and right is (1,0,0).
  struct Case {
    const char* name;
    std::string featureJson, featureBinary;
    std::vector<double> origin, xAxis, upAxis;  // where instance 1 puts (0,0,0), (1,0,0), (0,0,-1)
  } cases[] = {
      {"oriented",
       R"({"INSTANCES_LENGTH":2,"POSITION":{"byteOffset":0},"NORMAL_UP":{"byteOffset":24},)"
       R"("NORMAL_RIGHT":{"byteOffset":48},"SCALE_NON_UNIFORM":{"byteOffset":72},"RTC_CENTER":[10,20,30]})",
       Bytes<float>({0, 0, 0, 1, 2, 3, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 2, 3, 4}),
       {11, 22, 33},
       {11, 22, 33 + 2},
       {11, 22 + 3, 33}},
      {"quantized east-north-up",
       R"({"INSTANCES_LENGTH":2,"POSITION_QUANTIZED":{"byteOffset":0},"QUANTIZED_VOLUME_OFFSET":[6378137,0,0],)"
       R"("QUANTIZED_VOLUME_SCALE":[65535,65535,65535],"EAST_NORTH_UP":true,"SCALE":[1,10]})",
       Bytes<unsigned short>({0, 0, 0, 0, 0, 0}),
       {a, 0, 0},
       {a, 10, 0},
       {a, 0, 10}},
      {"oct-encoded",
       R"({"INSTANCES_LENGTH":2,"POSITION":[0,0,0,5,5,5],"NORMAL_UP_OCT32P":{"byteOffset":0},)"
       R"("NORMAL_RIGHT_OCT32P":{"byteOffset":8}})",
       Bytes<unsigned short>({32767, 65535, 32767, 65535, 65535, 32767, 65535, 32767}),
       {5, 5, 5},
       {6, 5, 5},
       {5, 6, 5}},
  };
  for (const Case& c : cases) {
    InstancedTile tile(c.featureJson, c.featureBinary, glb_);
    ToolResult r = Import("instances.i3dm", tile.bytes);
    ASSERT_EQ(0, r.status) << c.name << ": " << r.err;
    EXPECT_NE(std::string::npos, r.err.find("2 instances became nodes sharing the mesh")) << r.err;
    auto model = LoadStored(dir_ + "/out");
    ASSERT_TRUE(model.get() != nullptr) << c.name;
    // The node count expected below is twice the glTF's own nodes, plus the two instance nodes,
    // plus one when the feature table has RTC_CENTER. A glTF of two nodes would give 6, or 7 with
    // a centre.
    auto expected = LoadStored(dir_ + "/expected");
    // Each instance holds a copy of the glTF's root over the one mesh.
    EXPECT_EQ(expected->constNodes()->Count() * 2 + 2 +
                  (c.featureJson.find("RTC") != std::string::npos ? 1 : 0),
              model->constNodes()->Count())
        << c.name;
    EXPECT_EQ(expected->constMeshes()->Count(), model->constMeshes()->Count()) << c.name;
    std::string child = std::string("instance_1/") + expected->constScene()->Item(0);
    // The model stays y-up glTF, as every tile's does: the tile's z-up
    // (x, y, z) is (x, z, -y) in it.
    auto yUp = [](const std::vector<double>& p) { return std::vector<double>{p[0], p[2], -p[1]}; };
    // Place starts at the instance node, so the transforms of the copied glTF nodes below it play
    // no part. The tile's point (11,22,33) is expected at (11,33,-22).
    ExpectNear(yUp(c.origin), Place(*model, "instance_1", {0, 0, 0}),
               std::string(c.name) + " origin");
    ExpectNear(yUp(c.xAxis), Place(*model, "instance_1", {1, 0, 0}), std::string(c.name) + " x");
    ExpectNear(yUp(c.upAxis), Place(*model, "instance_1", {0, 0, -1}), std::string(c.name) + " up");
    EXPECT_NE(nullptr, model->constNodes()->GetNode(child.c_str())) << c.name;
  }
  InstancedTile missing(R"({"INSTANCES_LENGTH":2})", "", glb_);
  ToolResult r = Import("missing.i3dm", missing.bytes);
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("neither POSITION nor POSITION_QUANTIZED")) << r.err;
  // A thousand positions of three floats need 1000 * 12 = 12000 bytes, while the body of 24 bytes
  // holds two.
  InstancedTile past(R"({"INSTANCES_LENGTH":1000,"POSITION":{"byteOffset":0}})",
                     std::string(24, '\0'), glb_);
  r = Import("past.i3dm", past.bytes);
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.err.find("POSITION: bytes 0 to 12000 run past the binary body of 24 bytes"))
      << r.err;
}

// gltfFormat 0: the glTF is named by URI, under the rules of every URI.
TEST_F(ToolTiles, AnInstancedTileByUriReadsItsModelInsideItsFolderOnly) {
  tarnwick_interchange::TileParts parts;
  parts.magic = "i3dm";
  parts.featureTableJson = R"({"INSTANCES_LENGTH":1,"POSITION":[0,0,0]})";
  parts.gltfFormat = 0;
  // SetUp left tri.glb in the folder the tile is written to, so this name resolves beside the
  // tile.
  parts.content = "tri.glb";
  ToolResult r = Import("by_uri.i3dm", tarnwick_interchange::WriteTile(parts));
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("1 instances became nodes")) << r.err;
  parts.content = "../tri.glb";
  r = Import("by_uri_out.i3dm", tarnwick_interchange::WriteTile(parts));
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.err.find("the tile's glTF: refused ../tri.glb: it leaves the asset's folder"))
      << r.err;
}

TEST_F(ToolTiles, CompositeTilesKeepEveryInnerTileAndItsTables) {
  InstancedTile instanced(R"({"INSTANCES_LENGTH":1,"POSITION":[1,2,3]})", "", glb_);
  const std::string feature = R"({"BATCH_LENGTH":1,"RTC_CENTER":[7,8,9]})";
  const std::string batch = R"({"height":{"byteOffset":0}})";
  // The last length, 8, is the batch table's binary body: the one double 12.5, which the height
  // property finds at byteOffset 0.
  const std::string batched = Tile(
      "b3dm",
      {static_cast<std::uint32_t>(feature.size()), 0, static_cast<std::uint32_t>(batch.size()), 8},
      feature + batch + Bytes<double>({12.5}) + glb_);
  // A bare point cloud header whose 12 + 16 bytes match the declared 28, so the reader can step
  // over it.
  const std::string pnts = "pnts" + U32(1) + U32(28) + std::string(16, '\0');
  std::string cmpt =
      "cmpt" + U32(1) +
      U32(static_cast<std::uint32_t>(16 + batched.size() + instanced.bytes.size() + pnts.size())) +
      U32(3) + batched + instanced.bytes + pnts;
  ToolResult r = Import("c.cmpt", cmpt);
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("left out: point cloud tile (pnts)")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("written beside the model: " + dir_ + "/out.tables.json"))
      << r.err;
  EXPECT_NE(std::string::npos,
            r.err.find("written beside the model: " + dir_ + "/out.tables.1.bin"))
      << r.err;
  auto model = LoadStored(dir_ + "/out");
  ASSERT_TRUE(model.get() != nullptr);
  // Three tiles went in but the point cloud is left out, so two scene roots remain, named by their
  // place in the composite.
  ASSERT_EQ(2, model->constScene()->Count());
  EXPECT_STREQ("tile_0", model->constScene()->Item(0));
  EXPECT_STREQ("tile_1", model->constScene()->Item(1));
  EXPECT_NE(nullptr, model->constNodes()->GetNode("tile_0/RTC_CENTER"));
  EXPECT_NE(nullptr, model->constNodes()->GetNode("tile_1/instance_0"));
  EXPECT_EQ(Bytes<double>({12.5}), ReadBytes(dir_ + "/out.tables.1.bin"));
  std::string tables = ReadBytes(dir_ + "/out.tables.json");
  EXPECT_NE(std::string::npos, tables.find("\"content\": \"tile_0/b3dm\"")) << tables;
  ToolResult info = RunTool({"model", "info", dir_ + "/out"});
  EXPECT_EQ(0, info.status) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("tables beside the model: 3")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("tile_0/b3dm batch table: 1 members, binary " + dir_ +
                                             "/out.tables.1.bin (8 bytes)"))
      << info.out;
  // A later import without tables leaves none from this one.
  ASSERT_EQ(0, RunTool({"model", "import", dir_ + "/tri.glb", "-o", dir_ + "/out"}).status);
  EXPECT_FALSE(Exists(dir_ + "/out.tables.json"));
}

TEST(ToolTilesCorpus, RealTilesKeepTheirInstancesPlaceAndTables) {
  std::string corpus = CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "shared corpus not found beside the repository (" TARNWICK_SHARED_DIR ")";
  std::string dir = ScratchDir();
  struct Case {
    const char* file;
    int roots;            // scene roots
    const char* root;     // the first of them
    const char* written;  // a side file
  } cases[] = {
      {"tiles2017/instancedWithBatchTableBinary.i3dm", 25, "instance_0", ".tables.1.bin"},
      {"tiles2017/instancedTextured.i3dm", 1, "instance_0", ".tables.json"},
      {"tiles2017/batchedWithBatchTableBinary.b3dm", 1, "CESIUM_RTC", ".tables.1.bin"},
      {"tiles2017/batchedDeprecated1.b3dm", 1, "CESIUM_RTC", ".tables.json"},
      {"tiles2017/composite.cmpt", 2, "tile_0", ".tables.json"},
      {"tiles1/TilesetWithTreeBillboards/tree.i3dm", 100, "instance_0", ".tables.json"},
      {"tiles1/TilesetWithRequestVolume/city/ll.b3dm", 1, "CESIUM_RTC", ""},
  };
  for (const Case& c : cases) {
    std::string stem = dir + "/m";
    ToolResult r = RunTool({"model", "import", corpus + "/" + c.file, "-o", stem});
    ASSERT_EQ(0, r.status) << c.file << ": " << r.err;
    auto model = LoadStored(stem);
    ASSERT_TRUE(model.get() != nullptr) << c.file;
    EXPECT_EQ(c.roots, model->constScene()->Count()) << c.file;
    EXPECT_STREQ(c.root, model->constScene()->Item(0)) << c.file;
    // An empty name skips the check; it does not demand that no side file was written.
    if (*c.written != '\0') {
      EXPECT_TRUE(Exists(stem + c.written)) << c.file;
    }
  }
  ToolResult r =
      RunTool({"model", "import", corpus + "/tiles2017/instancedWithBatchTableBinary.i3dm", "-o",
               dir + "/i"});
  EXPECT_NE(std::string::npos, r.err.find("25 instances became nodes")) << r.err;
}

}  // namespace
}  // namespace tool_test
