// `model import`, `model info` and `model export` on small fixtures: buffers
// combined, interleaved data unpacked, the named scene made the default, what
// the model cannot hold listed, references checked, and an export whose
// accessors are aligned and which imports to the same model again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "interchange/framing.h"
#include "tarnwick/json.h"
#include "tools/model_compare.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

// Every occurrence of `from` in `text` replaced by `to`.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a `to` that contains `from` is not expanded
  // again. `from` must not be empty: an empty string is found at every position and the loop would
  // not end.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// memcpy allows a read at an unaligned offset. The value comes out in host byte order, which
// matches the little-endian fields of a GLB on a little-endian machine. The caller makes sure that
// four bytes exist at `at`.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// Steps of a nested path are separated by backslashes, as in "buffers\\binary_glTF\\byteLength". A
// missing path and a value that is not an object both give null.
CMyJsonObj* Object(const CMyJsonObj* json, const char* path) {
  CMyJsonValue* v = nullptr;
  return json->Value(path, v) && v->IsObj() ? v->ValueObj() : nullptr;
}

// A missing or non-numeric value gives -1, which no valid offset or length equals. A lost
// byteOffset also shows up in the alignment checks: 12 + -1 is 11, not a multiple of 4.
double Number(const CMyJsonObj* json, const char* key) {
  CMyJsonValue* v = nullptr;
  return json->Value(key, v) && v->IsNumber() ? v->ValueNumber() : -1;
}

std::string String(const CMyJsonObj* json, const char* key) {
  CMyJsonValue* v = nullptr;
  return json->Value(key, v) && v->IsStr() ? v->ValueStr() : "";
}

// Imports the two-buffer fixture afresh before each test. SetUp only keeps the result, so a test
// that builds on the import asserts imported_.status itself.
class ToolModel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir();
    // A stored model is a pair of files, stem.json and stem.bin, and commands name it by the
    // common stem without an extension.
    stem_ = dir_ + "/tri";
    imported_ = RunTool({"model", "import", SourcePath("data/two_buffers.gltf"), "-o", stem_});
  }
  std::string dir_, stem_;
  ToolResult imported_;
};

TEST_F(ToolModel, ImportCombinesBuffersAndListsWhatIsLeftOut) {
  // The 150 bytes add up as 72 of vertices, 6 of indices and two unpacked copies of 3 elements x
  // 12 bytes. The same two copies take the buffer views from 2 to 4.
  ASSERT_EQ(0, imported_.status) << imported_.err;
  // CESIUM_RTC becomes a root node of its own, translated to the centre.
  EXPECT_EQ(stem_ + ".json, " + stem_ +
                ".bin: 3 accessors, 4 buffer views, 1 meshes, 3 nodes, 150 buffer bytes\n",
            imported_.out);
  // Each message is searched for separately, so neither the order of the lines nor further lines
  // on stderr matter.
  for (const char* expected :
       {"2 accessor(s) with interleaved elements (a byteStride) copied into views of their own",
        "\"main\" (the default) is imported, left out: \"other\"", "left out: materials\n",
        "left out: mesh member \"name\"\n"}) {
    EXPECT_NE(std::string::npos, imported_.err.find(expected)) << expected << "\n" << imported_.err;
  }
  ToolResult info = RunTool({"model", "info", stem_});
  EXPECT_EQ(0, info.status) << info.err;
  // The scratch path is replaced by a fixed word, since the golden file cannot know it.
  EXPECT_EQ("", CompareGolden("model_info.txt", Replace(info.out, stem_, "STEM")));
}

TEST_F(ToolModel, InfoListsEveryBrokenReference) {
  std::string stem = dir_ + "/broken";
  WriteBytes(stem + ".json", ReadBytes(SourcePath("data/broken.json")));
  WriteBytes(stem + ".bin", ReadBytes(SourcePath("data/broken.bin")));
  // Broken references make the status 1, yet the listing still goes to stdout and is compared in
  // full.
  ToolResult info = RunTool({"model", "info", stem});
  EXPECT_EQ(1, info.status);
  EXPECT_EQ("", CompareGolden("model_info_broken.txt", Replace(info.out, stem, "STEM")));

  // Export must refuse the same model, point to `model info` for the details and leave no output
  // file behind.
  ToolResult exported = RunTool({"model", "export", stem, "-o", dir_ + "/broken.glb"});
  EXPECT_EQ(1, exported.status);
  EXPECT_NE(std::string::npos, exported.err.find("problems; 'tarnwick model info' lists them"))
      << exported.err;
  EXPECT_FALSE(Exists(dir_ + "/broken.glb"));
}

TEST_F(ToolModel, LoadFailuresCarryTheModelsMessage) {
  std::string stem = dir_ + "/bad";
  // The text is valid JSON, but its accessor names a view that is defined nowhere. The .bin file
  // is written too, though empty, so that the failure is not about a missing file.
  WriteBytes(stem + ".json", "{\"accessors\": {\"a\": {\"bufferView\": \"v\"}}}");
  WriteBytes(stem + ".bin", "");
  ToolResult info = RunTool({"model", "info", stem});
  EXPECT_EQ(1, info.status);
  // The non-ASCII bytes are spelled as escapes, which keeps the comparison independent of the
  // encoding of this source.
  EXPECT_EQ("tarnwick: " + stem + ".json: Load Accessors\xe5\xa4\xb1\xe8\xb4\xa5\n", info.err);

  // With both files absent, the error names the .json one.
  ToolResult missing = RunTool({"model", "info", dir_ + "/none"});
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.err.find(dir_ + "/none.json: cannot open")) << missing.err;

  ToolResult notJson = RunTool({"model", "import", SourcePath("data/points.txt"), "-o", stem});
  EXPECT_EQ(1, notJson.status);
  // Position 0 pins the start of stderr, while the rest of the JSON parser's wording is left open.
  EXPECT_EQ(
      0u, notJson.err.find(
              "tarnwick: " + SourcePath("data/points.txt") +
              ": not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 1"))
      << notJson.err;
}

// The binary layout: header, JSON content padded to 4 bytes, body; every
// accessor starts at a multiple of its component size in the buffer, every
// vertex attribute at a multiple of 4.
void ExpectSoundGlb(const std::string& glb) {
  // Five 4-byte fields come first: magic, version, total length, content length and content
  // format. The assertion keeps the reads up to offset 16 inside the string. In this helper a
  // failed ASSERT leaves only the helper, and the calling test goes on.
  ASSERT_GE(glb.size(), 20u);
  EXPECT_EQ(0, glb.compare(0, 4, "glTF"));
  EXPECT_EQ(1u, U32(glb, 4));
  EXPECT_EQ(glb.size(), U32(glb, 8));
  std::uint32_t content = U32(glb, 12);
  // The body starts at 20 + content. With both multiples of 4, an offset aligned within the buffer
  // is aligned within the file as well.
  EXPECT_EQ(0u, content % 4);
  EXPECT_EQ(0u, U32(glb, 16));
  CMyJsonObj json;
  ASSERT_TRUE(json.Load(glb.substr(20, content).c_str()));
  EXPECT_EQ("1.0", String(&json, "asset\\version"));
  EXPECT_EQ("defaultScene", String(&json, "scene"));
  // Whatever follows the header and the content is the body, and the declared buffer must account
  // for all of it.
  EXPECT_EQ(glb.size() - 20 - content, Number(&json, "buffers\\binary_glTF\\byteLength"));
  CMyJsonObj* accessors = Object(&json, "accessors");
  ASSERT_NE(nullptr, accessors);
  for (int i = 0; i < accessors->ValueCount(); ++i) {
    CHCString id;
    CMyJsonValue* a = nullptr;
    accessors->Item(i, id, a);
    // glTF 1.0 refers to views by id, so the accessor's string becomes the last step of the path.
    std::string viewPath = "bufferViews\\" + String(a->ValueObj(), "bufferView");
    CMyJsonObj* view = Object(&json, viewPath.c_str());
    ASSERT_NE(nullptr, view) << id;
    // An accessor's offset counts from its view and the view's from the buffer; only the sum says
    // where the data lies.
    double start = Number(view, "byteOffset") + Number(a->ValueObj(), "byteOffset");
    // Component types 5125 and 5126 take 4 bytes. All others are held to 2, which is stricter than
    // single bytes need.
    double component = Number(a->ValueObj(), "componentType") >= 5125 ? 4 : 2;
    EXPECT_EQ(0, static_cast<long long>(start) % static_cast<long long>(component)) << id;
    // Vertex data has the stronger rule: shorts starting at byte 6 pass the check above but fail
    // this one.
    if (Number(view, "target") == 34962) {
      EXPECT_EQ(0, static_cast<long long>(start) % 4) << id;
    }
  }
  // The import left the materials out, so this entry has to come from the export, made from the id
  // that the mesh still names.
  EXPECT_NE(nullptr, Object(&json, "materials\\red"));
}

// The glTF 2.0 layout: JSON and BIN chunks, arrays by index with the ids as
// names, every accessor aligned to its component size, vertex views with a
// byteStride that is a multiple of 4, a material per material id.
void ExpectSoundGlb2(const std::string& glb) {
  tarnwick_interchange::GlbParts parts;
  std::string error;
  // Everything below reads `parts`, so a container that cannot be split ends the helper here.
  ASSERT_TRUE(tarnwick_interchange::ReadGlb(glb, &parts, &error)) << error;
  EXPECT_EQ(2, parts.version);
  EXPECT_EQ(glb.size(), U32(glb, 8));
  nlohmann::json doc = nlohmann::json::parse(parts.json);
  EXPECT_EQ("2.0", doc["asset"]["version"]);
  EXPECT_EQ(parts.bin.size(), doc["buffers"][0]["byteLength"].get<std::size_t>());
  // A first buffer without a uri is how glTF 2.0 refers to the BIN chunk.
  EXPECT_FALSE(doc["buffers"][0].contains("uri"));
  for (const auto& a : doc["accessors"]) {
    const auto& view = doc["bufferViews"][a["bufferView"].get<std::size_t>()];
    // `view` and `a` are const, and operator[] on a const json needs the key to exist. Optional
    // members are therefore read through value() with a default.
    long long start = view["byteOffset"].get<long long>() + a.value("byteOffset", 0LL);
    // The thresholds follow the numbering of the types: 5125 and 5126 give 4 bytes, 5122 and 5123
    // give 2, 5120 and 5121 give 1.
    int component = a["componentType"].get<int>() >= 5125   ? 4
                    : a["componentType"].get<int>() >= 5122 ? 2
                                                            : 1;
    EXPECT_EQ(0, start % component) << a["name"];
    if (view.value("target", 0) == 34962) {
      EXPECT_EQ(0, view.value("byteStride", 0) % 4) << a["name"];
      EXPECT_EQ(0, start % 4) << a["name"];
    }
  }
  // References are array positions in 2.0, so the check walks from mesh to attribute to accessor
  // and finds the old id in its name.
  EXPECT_EQ("positions",
            doc["accessors"][doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>()]
               ["name"]);
  EXPECT_EQ("red", doc["materials"][0]["name"]);
  EXPECT_TRUE(doc["materials"][0].contains("pbrMetallicRoughness"));
}

TEST_F(ToolModel, ExportIsAlignedAndImportsToTheSameModel) {
  ASSERT_EQ(0, imported_.status) << imported_.err;
  // Version 1 has to be asked for; the exports below omit the option and get version 2.
  ToolResult v1 =
      RunTool({"model", "export", stem_, "--gltf-version", "1", "-o", dir_ + "/tri1.glb"});
  ASSERT_EQ(0, v1.status) << v1.err;
  ExpectSoundGlb(ReadBytes(dir_ + "/tri1.glb"));
  ToolResult glb = RunTool({"model", "export", stem_, "-o", dir_ + "/tri.glb"});
  ASSERT_EQ(0, glb.status) << glb.err;
  ExpectSoundGlb2(ReadBytes(dir_ + "/tri.glb"));
  ASSERT_EQ(0, RunTool({"model", "import", dir_ + "/tri1.glb", "-o", dir_ + "/from_v1"}).status);
  auto fromV1 = LoadStored(dir_ + "/from_v1");
  // The pointer is checked before it is dereferenced, and ASSERT ends the test if loading failed.
  ASSERT_TRUE(fromV1.get() != nullptr);
  EXPECT_EQ("", CompareModels(*LoadStored(stem_), *fromV1));
  ToolResult text = RunTool({"model", "export", stem_, "-o", dir_ + "/tri.gltf"});
  ASSERT_EQ(0, text.status) << text.err;
  // The text form carries its buffer as a base64 data URI, so the .gltf needs no second file.
  EXPECT_NE(std::string::npos,
            ReadBytes(dir_ + "/tri.gltf").find("\"uri\":\"data:application/octet-stream;base64,"));

  ASSERT_EQ(0, RunTool({"model", "import", dir_ + "/tri.glb", "-o", dir_ + "/from_glb"}).status);
  ASSERT_EQ(0, RunTool({"model", "import", dir_ + "/tri.gltf", "-o", dir_ + "/from_gltf"}).status);
  // The .glb and the .gltf hold the same model in different wrappings, so their imports must agree
  // byte for byte. Against the original, CompareModels is used instead of a byte comparison.
  EXPECT_EQ(ReadBytes(dir_ + "/from_glb.json"), ReadBytes(dir_ + "/from_gltf.json"));
  EXPECT_EQ(ReadBytes(dir_ + "/from_glb.bin"), ReadBytes(dir_ + "/from_gltf.bin"));
  auto original = LoadStored(stem_);
  auto again = LoadStored(dir_ + "/from_glb");
  ASSERT_TRUE(original.get() != nullptr && again.get() != nullptr);
  EXPECT_EQ("", CompareModels(*original, *again));
}

TEST_F(ToolModel, ImportRefusesWhatWouldCorruptTheModel) {
  // `from` is replaced by `to` in the valid fixture, and the import must then fail with `message`
  // somewhere in stderr.
  struct Case {
    std::string from, to, message;
  };
  // The ranges in the messages can be worked out. Normals start at byte 12 with stride 24 and
  // 12-byte elements: three end at 12 + 2 x 24 + 12 = 72, exactly the view's size, while four end
  // at 96. Six index bytes moved to offset 2 end at 8 in a buffer of 6.
  const Case cases[] = {
      {"\"uri\": \"vertices.bin\"", "\"uri\": \"missing.bin\"", "missing.bin: cannot open"},
      {"\"byteLength\": 72, \"type\"", "\"byteLength\": 80, \"type\"",
       "buffer \"vertices\" holds 72 bytes"},
      {"\"byteOffset\": 0, \"byteLength\": 6", "\"byteOffset\": 2, \"byteLength\": 6",
       "bufferView \"bv_indices\" needs bytes 2 to 8 of buffer \"indices\", which has 6"},
      {"\"buffer\": \"indices\"", "\"buffer\": \"elsewhere\"",
       "bufferView \"bv_indices\" buffer \"elsewhere\" does not exist"},
      {"base64,AAABAAIA", "base64,AAABAA*A", "not valid base64"},
      {"\"byteStride\": 24, \"componentType\": 5126,\n                \"count\": 3",
       "\"byteStride\": 24, \"componentType\": 5126,\n                \"count\": 4",
       "accessor \"normals\" needs bytes 12 to 96 of bufferView \"bv_vertices\", which has 72"},
      {"\"scene\": \"main\"", "\"scene\": \"nowhere\"",
       "the default scene \"nowhere\" does not exist"},
      {"\"version\": \"1.0\"", "\"version\": \"3.0\"",
       "glTF version 3.0 is not read (1.0 and 2.0 are)"},
      {"\"uri\": \"vertices.bin\"", "\"uri\": \"../vertices.bin\"",
       "refused ../vertices.bin: it leaves the asset's folder"},
      {"\"uri\": \"vertices.bin\"", "\"uri\": \"/etc/passwd\"",
       "refused the absolute path /etc/passwd"},
      {"\"uri\": \"vertices.bin\"", "\"uri\": \"https://example.com/v.bin\"",
       "has the scheme \"https:\""},
      {"\"type\": \"VEC3\", \"min\": [0, 0, 1]",
       "\"type\": \"VEC3\", \"extensions\": {\"WEB3D_quantized_attributes\": {}}, \"min\": [0, 0, "
       "1]",
       "quantized values must be unsigned bytes or shorts"},
  };
  std::string original = ReadBytes(SourcePath("data/two_buffers.gltf"));
  // Relative URIs are resolved against the folder of the .gltf, so the edited copies need the
  // vertex file beside them.
  WriteBytes(dir_ + "/vertices.bin", ReadBytes(SourcePath("data/vertices.bin")));
  // Escapes in a URI, as some writers put them, are resolved.
  WriteBytes(dir_ + "/escaped.gltf",
             Replace(Replace(original, "application/octet-stream", "application\\/octet-stream"),
                     "base64,AAABAAIA", "base64,\\u0041AABAAIA"));
  ToolResult escaped =
      RunTool({"model", "import", dir_ + "/escaped.gltf", "-o", dir_ + "/escaped"});
  EXPECT_EQ(0, escaped.status) << escaped.err;
  EXPECT_EQ(ReadBytes(stem_ + ".bin"), ReadBytes(dir_ + "/escaped.bin"));
  for (const Case& c : cases) {
    // If `from` were not in the fixture, Replace would change nothing and the case would test a
    // valid file.
    ASSERT_NE(std::string::npos, original.find(c.from)) << c.from;
    WriteBytes(dir_ + "/case.gltf", Replace(original, c.from, c.to));
    ToolResult r = RunTool({"model", "import", dir_ + "/case.gltf", "-o", dir_ + "/case"});
    EXPECT_EQ(1, r.status) << c.message;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.message << "\n" << r.err;
    // A refused import writes no model. All cases share this output stem, so a file left by one
    // would also fail the ones after it.
    EXPECT_FALSE(Exists(dir_ + "/case.json")) << c.message;
  }
  // A user who wants files from elsewhere says so.
  std::string elsewhere = Replace(original, "\"uri\": \"vertices.bin\"",
                                  "\"uri\": \"" + SourcePath("data/vertices.bin") + "\"");
  WriteBytes(dir_ + "/case.gltf", elsewhere);
  // The same input is run twice, first refused and then accepted, so the option alone makes the
  // difference.
  EXPECT_EQ(1, RunTool({"model", "import", dir_ + "/case.gltf", "-o", dir_ + "/case"}).status);
  ToolResult allowed = RunTool(
      {"model", "import", "--allow-outside-files", dir_ + "/case.gltf", "-o", dir_ + "/case"});
  EXPECT_EQ(0, allowed.status) << allowed.err;
  EXPECT_EQ(ReadBytes(stem_ + ".bin"), ReadBytes(dir_ + "/case.bin"));
}

// Three quantized positions (unsigned shorts) and their decode matrix: x
// halved less 1, y quartered plus 0.5, z set to 3.
const char kQuantized[] = R"({
  "accessors": {
    "p": {"bufferView": "v", "byteOffset": 0, "componentType": 5123, "count": 3, "type": "VEC3",
          "min": [0, 0, 0], "max": [65535, 32768, 0],
          "extensions": {"WEB3D_quantized_attributes": {
            "decodeMatrix": [0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0, 0, -1, 0.5, 3, 1]}}},
    "i": {"bufferView": "v", "byteOffset": 18, "componentType": 5123, "count": 3, "type": "SCALAR"}
  },
  "buffers": {"b": {"byteLength": 24, "uri": "data:application/octet-stream;base64,AAAAAAAA//8AAAAAAAAAgAAAAAABAAIA"}},
  "bufferViews": {"v": {"buffer": "b", "byteOffset": 0, "byteLength": 24}},
  "meshes": {"m": {"primitives": [{"attributes": {"POSITION": "p"}, "indices": "i", "material": "x"}]}},
  "nodes": {"n": {"meshes": ["m"]}},
  "scenes": {"defaultScene": {"nodes": ["n"]}}
})";

// The matrix is stored by columns with the translation in the last four values. So x = 65535 gives
// 65535 x 0.5 - 1 = 32766.5, y = 32768 gives 32768 x 0.25 + 0.5 = 8192.5, and z is 3 whatever was
// stored. The positions fill bytes 0 to 18 and the three short indices bytes 18 to 24.
TEST(ToolModelQuantized, DecodesQuantizedValuesToFloats) {
  std::string dir = ScratchDir();
  WriteBytes(dir + "/q.gltf", kQuantized);
  ToolResult r = RunTool({"model", "import", dir + "/q.gltf", "-o", dir + "/q"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("accessor \"p\": quantized values decoded to floats"))
      << r.err;
  std::string json = ReadBytes(dir + "/q.json");
  EXPECT_NE(std::string::npos, json.find("\"componentType\":5126")) << json;
  // The bounds must be decoded along with the values, or they would still describe the integers.
  EXPECT_NE(std::string::npos, json.find("\"min\":[-1,0.5,3]")) << json;
  EXPECT_NE(std::string::npos, json.find("\"max\":[32766.5,8192.5,3]")) << json;
  // These are the decoded (0, 0, 0), (65535, 0, 0) and (0, 32768, 0). Every result is exact in a
  // float, so raw bytes can be compared.
  const float expected[] = {-1, 0.5f, 3, 32766.5f, 0.5f, 3, -1, 8192.5f, 3};
  std::string bin = ReadBytes(dir + "/q.bin");
  // The length is passed explicitly because the floats contain zero bytes. Searching the whole
  // file leaves their place in the buffer open.
  EXPECT_NE(std::string::npos,
            bin.find(std::string(reinterpret_cast<const char*>(expected), sizeof expected)));

  // Dropping three zeros leaves 13 numbers instead of 16, and the import must refuse the matrix
  // rather than decode with it.
  std::string bad = Replace(kQuantized, "0, 0, 0, 0, -1, 0.5, 3, 1]", "0, -1, 0.5, 3, 1]");
  WriteBytes(dir + "/bad.gltf", bad);
  ToolResult refused = RunTool({"model", "import", dir + "/bad.gltf", "-o", dir + "/bad"});
  EXPECT_EQ(1, refused.status);
  EXPECT_NE(std::string::npos,
            refused.err.find("decodeMatrix of its quantized values is missing or not 4 x 4"))
      << refused.err;
}

}  // namespace
}  // namespace tool_test
