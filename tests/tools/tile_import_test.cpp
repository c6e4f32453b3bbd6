// The binary glTF inside 3D Tiles batched and instanced tiles, in the header
// forms of 2016 and of today: each tile imports to the same model as the
// binary glTF itself.
#include <gtest/gtest.h>

#include <cstdint>

#include "tools/tool_runner.h"

namespace tool_test {
namespace {

std::string U32(std::uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// magic | version 1 | byteLength | fields... | rest
std::string Tile(const char* magic, const std::vector<std::uint32_t>& fields, const std::string& rest) {
  std::string body;
  for (std::uint32_t f : fields) body += U32(f);
  body += rest;
  return std::string(magic) + U32(1) + U32(static_cast<std::uint32_t>(12 + body.size())) + body;
}

std::string Composite(const std::vector<std::string>& tiles) {
  std::string body;
  for (const std::string& t : tiles) body += t;
  return "cmpt" + U32(1) + U32(static_cast<std::uint32_t>(16 + body.size())) +
         U32(static_cast<std::uint32_t>(tiles.size())) + body;
}

// A composite tile holding a composite tile ... `depth` times.
std::string Nested(int depth) { return depth == 0 ? Composite({}) : Composite({Nested(depth - 1)}); }

class ToolTiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir();
    ASSERT_EQ(0, RunTool({"model", "import", SourcePath("data/two_buffers.gltf"), "-o", dir_ + "/tri"}).status);
    ASSERT_EQ(0, RunTool({"model", "export", dir_ + "/tri", "-o", dir_ + "/tri.glb"}).status);
    glb_ = ReadBytes(dir_ + "/tri.glb");
    ASSERT_EQ(0, RunTool({"model", "import", dir_ + "/tri.glb", "-o", dir_ + "/expected"}).status);
  }
  // Imports `tile` written as NAME; returns the tool's result.
  ToolResult Import(const std::string& name, const std::string& tile) {
    WriteBytes(dir_ + "/" + name, tile);
    return RunTool({"model", "import", dir_ + "/" + name, "-o", dir_ + "/out"});
  }
  std::string dir_, glb_;
};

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
  shortGlb.replace(8, 4, U32(static_cast<std::uint32_t>(glb_.size() + 4)));
  std::string truncated = Tile("b3dm", {20, 0, 2, 0}, std::string(20, ' ') + "{}" + glb_);
  truncated.resize(truncated.size() - 10);
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"by_uri.i3dm", Tile("i3dm", {0, 0, 0, 0, 0}, "tree.gltf"), "the tile's glTF: " },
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
