// The import-export-import loop on the shared corpus of real glTF 1.0 files
// and 3D Tiles: every file that imports exports to glTF 2.0 and 1.0 files
// that import to the same model.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/model_compare.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

// Walks the tree depth first and appends to out, so calls for several folders accumulate. A folder
// that cannot be opened adds nothing and reports nothing; the caller has to check the number of
// files found.
void FindFiles(const std::string& dir, std::vector<std::string>* out) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    // Without a dot, rfind gives npos, npos + 1 wraps to 0, and ext becomes the whole name. The
    // length condition keeps a folder called "gltf" from being taken for a file; a longer name
    // without a dot equals none of the extensions below.
    std::string ext = name.size() > 5 ? name.substr(name.rfind('.') + 1) : "";
    if (ext == "gltf" || ext == "glb" || ext == "b3dm" || ext == "i3dm" || ext == "cmpt") {
      out->push_back(path);
    } else if (name.find('.') == std::string::npos) {
      // A name without a dot is taken for a folder, with no query to the system. If it is a plain
      // file, opendir fails and the call returns at once. Folders with a dot in their name are not
      // entered.
      FindFiles(path, out);
    }
  }
  closedir(d);
}

// The corpus files that are refused, and why: test inputs of another tool
// that name objects they do not have, or the JSON of a binary file without
// its body.
struct Refused {
  // Compared with the end of the path, so the folder does not matter.
  const char* file;
  // A part of the expected error output, not the whole of it.
  const char* message;
};
// The corpus test counts refusals against the size of this table, so an entry has to be added or
// removed together with its corpus file.
const Refused kRefused[] = {
    {"CesiumTexturedBoxTestAddExtras.gltf", "attribute NORMAL \"accessor_25\" does not exist"},
    {"CesiumTexturedBoxTestRemoveExtras.gltf", "attribute NORMAL \"accessor_25\" does not exist"},
    {"CesiumTexturedBoxTestUnused.gltf", "bufferView \"bufferView_43\" does not exist"},
    {"CesiumTexturedBoxTestUnusedTree.gltf",
     "accessor \"accessor_23\" needs bytes 0 to 288 of bufferView \"bufferView_30\", which has 0"},
    {"CesiumTexturedBoxTest_BinaryCheck.gltf",
     "buffer \"binary_glTF\" holds 0 bytes, its byteLength says 13790"},
    {"CesiumTexturedBoxTest_BinaryScene.gltf",
     "buffer \"binary_glTF\" holds 0 bytes, its byteLength says 13790"},
};

// Returns the expected message for a file that must be refused, or nullptr for one that must
// import.
const char* RefusalOf(const std::string& file) {
  for (const Refused& r : kRefused) {
    // The length is checked first because the subtraction in the next line is unsigned. For a
    // shorter path it would wrap to a huge position, and compare would throw out_of_range.
    if (file.size() >= std::strlen(r.file) &&
        file.compare(file.size() - std::strlen(r.file), std::string::npos, r.file) == 0) {
      return r.message;
    }
  }
  return nullptr;
}

// Every corpus file is exported as glTF 2.0 and 1.0, binary and text, and
// each export imports to the same model.
TEST(ToolCorpus, ImportExportImportKeepsTheModel) {
  std::string corpus = CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "shared corpus not found beside the repository (" TARNWICK_SHARED_DIR ")";
  std::vector<std::string> files;
  for (const char* folder : {"/gltf1", "/gltf1-files", "/tiles1", "/tiles2017"})
    FindFiles(corpus + folder, &files);
  // FindFiles is silent about missing folders, so without this floor an empty or partial corpus
  // would go through the loop with little or nothing tested.
  ASSERT_GE(files.size(), 30u);
  std::string dir = ScratchDir();
  int refused = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    // The index keeps files of the same name in different folders apart. The second stem is shared
    // by the four exports of a file, each import replacing the one before.
    std::string first = dir + "/" + std::to_string(i), second = first + "_again";
    ToolResult r = RunTool({"model", "import", file, "-o", first});
    // A listed file must fail with its own message; failing for another reason, or importing after
    // all, is an error too. There is no stored model to export, so the rest of the loop is
    // skipped.
    if (const char* message = RefusalOf(file)) {
      EXPECT_EQ(1, r.status) << file;
      EXPECT_NE(std::string::npos, r.err.find(message)) << file << ": " << r.err;
      ++refused;
      continue;
    }
    ASSERT_EQ(0, r.status) << file << ": " << r.err;
    ToolResult info = RunTool({"model", "info", first});
    EXPECT_EQ(0, info.status) << file << ": " << info.out;
    auto a = LoadStored(first);
    ASSERT_TRUE(a.get() != nullptr) << file;
    // Two versions times two containers give four exports, all made from the first import and
    // compared with it, so a difference points to a single round trip.
    for (const char* version : {"2", "1"}) {
      for (const char* kind : {".glb", ".gltf"}) {
        std::string out = first + "_v" + version + kind;
        ToolResult exported =
            RunTool({"model", "export", first, "--gltf-version", version, "-o", out});
        ASSERT_EQ(0, exported.status) << file << " " << out << ": " << exported.err;
        ASSERT_EQ(0, RunTool({"model", "import", out, "-o", second}).status) << out;
        auto b = LoadStored(second);
        ASSERT_TRUE(b.get() != nullptr) << out;
        // Equality is expressed as an empty result, so on failure the text returned by the
        // comparison appears in the test output.
        EXPECT_EQ("", CompareModels(*a, *b)) << file << " as " << out;
      }
    }
  }
  // Catches a table entry whose file has left the corpus, which no check inside the loop would
  // notice. A second copy of a listed file also upsets the count.
  EXPECT_EQ(static_cast<int>(sizeof kRefused / sizeof *kRefused), refused);
}

// The accessor's floats, read through its view.
std::vector<float> Floats(const TarnwickLib::CHCGeoModel& model, const char* accessorId) {
  const TarnwickLib::CglTFAccessor* a = model.constAccessors()->GetAccessor(accessorId);
  // An unknown id and components that are not floats both give an empty vector, which the caller
  // must not mistake for a match.
  if (a == nullptr || a->DataComponentType() != TarnwickLib::CglTFAccessor::eFloat) return {};
  const TarnwickLib::CglTFBufferView* v = model.constBufferViews()->GetBufferView(a->BufferView());
  // Assumes three components an element, tightly packed, which suits positions and normals only.
  // For example, 24 elements give 72 floats, or 288 bytes, copied from the accessor's offset.
  std::vector<float> out(static_cast<std::size_t>(a->DataCount()) * 3);
  std::memcpy(out.data(), static_cast<const char*>(v->Data()) + a->ByteOffset(),
              out.size() * sizeof(float));
  return out;
}

TEST(ToolCorpus, QuantizedVariantsDecodeToTheFloatModels) {
  std::string corpus = CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "shared corpus not found beside the repository (" TARNWICK_SHARED_DIR ")";
  std::string dir = ScratchDir();
  struct Pair {
    const char* quantized;
    const char* plain;
    std::vector<const char*> accessors;  // positions and normals
  };
  // Both variants of a model use the same accessor ids, so one list serves for the two.
  const Pair pairs[] = {
      {"Box-quantized/Box.gltf", "Box/Box.gltf", {"accessor_23", "accessor_25"}},
      {"BoxAnimated-quantized/BoxAnimated.gltf",
       "BoxAnimated/BoxAnimated.gltf",
       {"accessor_31", "accessor_33", "accessor_58", "accessor_60"}},
  };
  for (const Pair& p : pairs) {
    ASSERT_EQ(
        0, RunTool({"model", "import", corpus + "/gltf1/" + p.quantized, "-o", dir + "/q"}).status);
    ASSERT_EQ(0,
              RunTool({"model", "import", corpus + "/gltf1/" + p.plain, "-o", dir + "/f"}).status);
    auto q = LoadStored(dir + "/q");
    auto f = LoadStored(dir + "/f");
    ASSERT_TRUE(q.get() != nullptr && f.get() != nullptr);
    for (const char* id : p.accessors) {
      std::vector<float> decoded = Floats(*q, id), plain = Floats(*f, id);
      // The sizes must agree before the loop below, which indexes both vectors by the length of
      // plain.
      ASSERT_EQ(plain.size(), decoded.size()) << p.quantized << " " << id;
      // If an id were missing from both models, two empty vectors would compare equal and the loop
      // would check nothing.
      ASSERT_FALSE(plain.empty()) << p.quantized << " " << id;
      // Half a step of 16-bit values over [-1, 1] is 1.53e-5.
      for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(plain[i], decoded[i], 2e-5) << id << " " << i;
    }
  }
}

TEST(ToolCorpus, AlignedModelComesBackByteForByte) {
  std::string corpus = CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "shared corpus not found beside the repository (" TARNWICK_SHARED_DIR ")";
  std::string dir = ScratchDir();
  ASSERT_EQ(
      0, RunTool({"model", "import", corpus + "/gltf1/Box/Box.gltf", "-o", dir + "/box"}).status);
  // The corpus keeps each buffer decoded beside its file.
  EXPECT_EQ(ReadBytes(corpus + "/gltf1/Box/Box.bin"), ReadBytes(dir + "/box.bin"));
  // The export starts from the stored model, so a second import shows whether storing and
  // exporting are exact inverses for this file.
  ASSERT_EQ(0, RunTool({"model", "export", dir + "/box", "-o", dir + "/box.gltf"}).status);
  ASSERT_EQ(0, RunTool({"model", "import", dir + "/box.gltf", "-o", dir + "/again"}).status);
  // Comparing bytes is stricter than CompareModels in the loop test: even the order of members and
  // the way numbers are written must survive.
  EXPECT_EQ(ReadBytes(dir + "/box.json"), ReadBytes(dir + "/again.json"));
  EXPECT_EQ(ReadBytes(dir + "/box.bin"), ReadBytes(dir + "/again.bin"));
}

}  // namespace
}  // namespace tool_test
