// `demo DIR`: the main job from end to end, its files, and that it gives the
// same bytes every time.
#include <gtest/gtest.h>

#include "tools/model_compare.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

TEST(ToolDemo, BuildsStoresReloadsAndExports) {
  std::string dir = ScratchDir() + "/out/demo";  // parents are made too
  ToolResult r = RunTool({"demo", dir});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  for (const char* line :
       {"a second save gives the same JSON and bytes", "written and read back unchanged",
        "/demo.json", "/demo.glb", "/tileset/tileset.json"}) {
    EXPECT_NE(std::string::npos, r.out.find(line)) << line << "\n" << r.out;
  }
  for (const char* file : {"/demo.json", "/demo.bin", "/demo.pkg", "/demo.glb"})
    EXPECT_TRUE(Exists(dir + file));
  EXPECT_EQ(0, ReadBytes(dir + "/demo.glb").compare(0, 4, "glTF"));

  ToolResult info = RunTool({"model", "info", dir + "/demo"});
  EXPECT_EQ(0, info.status) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("problems: none"));

  // The exported file holds the same model.
  ASSERT_EQ(0, RunTool({"model", "import", dir + "/demo.glb", "-o", dir + "/back"}).status);
  auto stored = LoadStored(dir + "/demo");
  auto back = LoadStored(dir + "/back");
  ASSERT_TRUE(stored.get() != nullptr && back.get() != nullptr);
  EXPECT_EQ("", CompareModels(*stored, *back));

  // A second run gives the same bytes.
  std::string other = ScratchDir();
  ASSERT_EQ(0, RunTool({"demo", other}).status);
  for (const char* file : {"/demo.json", "/demo.bin", "/demo.pkg", "/demo.glb",
                           "/tileset/tileset.json", "/tileset/demo.glb"}) {
    EXPECT_EQ(ReadBytes(dir + file), ReadBytes(other + file)) << file;
  }
}

TEST(ToolDemo, ReportsADirectoryItCannotUse) {
  std::string file = ScratchDir() + "/plain";
  WriteBytes(file, "x");
  ToolResult r = RunTool({"demo", file});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("tarnwick: " + file + ": not a directory\n", r.err);
}

}  // namespace
}  // namespace tool_test
