// The import-export-import loop on the shared corpus of real glTF 1.0 files
// and 3D Tiles: every file that imports exports to a binary glTF that imports
// to the same model.
#include <dirent.h>
#include <gtest/gtest.h>

#include <functional>

#include "tools/model_compare.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

void FindFiles(const std::string& dir, std::vector<std::string>* out) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    std::string ext = name.size() > 5 ? name.substr(name.rfind('.') + 1) : "";
    if (ext == "gltf" || ext == "glb" || ext == "b3dm" || ext == "i3dm") {
      out->push_back(path);
    } else if (name.find('.') == std::string::npos) {
      FindFiles(path, out);
    }
  }
  closedir(d);
}

TEST(ToolCorpus, ImportExportImportKeepsTheModel) {
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "shared corpus not found beside the repository (" TARNWICK_SHARED_DIR ")";
  std::vector<std::string> files;
  FindFiles(corpus + "/gltf1", &files);
  FindFiles(corpus + "/tiles1", &files);
  ASSERT_GE(files.size(), 10u);
  std::string dir = ScratchDir();
  int imported = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    std::string first = dir + "/" + std::to_string(i), second = first + "_again";
    ToolResult r = RunTool({"model", "import", file, "-o", first});
    if (r.status != 0) {
      // The only files refused are those whose attributes need a decode
      // matrix that the model cannot keep.
      EXPECT_NE(std::string::npos, r.err.find("WEB3D_quantized_attributes")) << file << ": " << r.err;
      continue;
    }
    ++imported;
    ToolResult info = RunTool({"model", "info", first});
    EXPECT_EQ(0, info.status) << file << ": " << info.out;
    ToolResult exported = RunTool({"model", "export", first, "-o", first + ".glb"});
    ASSERT_EQ(0, exported.status) << file << ": " << exported.err;
    ASSERT_EQ(0, RunTool({"model", "import", first + ".glb", "-o", second}).status) << file;
    auto a = LoadStored(first);
    auto b = LoadStored(second);
    ASSERT_TRUE(a.get() != nullptr && b.get() != nullptr) << file;
    EXPECT_EQ("", CompareModels(*a, *b)) << file;
  }
  EXPECT_GE(imported, 13);
}

TEST(ToolCorpus, AlignedModelComesBackByteForByte) {
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "shared corpus not found beside the repository (" TARNWICK_SHARED_DIR ")";
  std::string dir = ScratchDir();
  ASSERT_EQ(0, RunTool({"model", "import", corpus + "/gltf1/Box/Box.gltf", "-o", dir + "/box"}).status);
  // The corpus keeps each buffer decoded beside its file.
  EXPECT_EQ(ReadBytes(corpus + "/gltf1/Box/Box.bin"), ReadBytes(dir + "/box.bin"));
  ASSERT_EQ(0, RunTool({"model", "export", dir + "/box", "-o", dir + "/box.gltf"}).status);
  ASSERT_EQ(0, RunTool({"model", "import", dir + "/box.gltf", "-o", dir + "/again"}).status);
  EXPECT_EQ(ReadBytes(dir + "/box.json"), ReadBytes(dir + "/again.json"));
  EXPECT_EQ(ReadBytes(dir + "/box.bin"), ReadBytes(dir + "/again.bin"));
}

}  // namespace
}  // namespace tool_test
