// glTF 2.0 export of stored models that glTF 2.0 cannot hold as they are:
// accessors without elements, indices of signed or float types, holding the
// primitive restart value or also used as a vertex attribute, indices a
// reader cannot use, matrices whose columns are not 4-byte aligned.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "interchange/base64.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

using nlohmann::json;

// Copies the object representation of each value, so the result has the host's byte order; glTF
// buffers are little-endian, and the tests count on the host being so too. Callers name the
// element type because it sets the width: Bytes<short>({0, 1, 2}) gives 6 bytes, Bytes<float>({0,
// 1, 2}) gives 12.
template <typename T>
std::string Bytes(std::initializer_list<T> values) {
  std::string out;
  for (T v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
  return out;
}

// A glTF 1.0 triangle: `vertices` positions "p" at 0 (a triangle, then
// zeros), then `tail`, where accessor "i" (`indices`, unless empty) begins;
// `extra` adds accessors, `attributes` are the primitive's attributes.
std::string Triangle(const std::string& tail, const std::string& indices,
                     const std::string& extra = "",
                     const std::string& attributes = R"("POSITION": "p")", int vertices = 3) {
  // `vertices` must be at least 3: the difference is cast to an unsigned size, and a negative one
  // would wrap to a huge length. With 256 vertices the positions take 36 + 253 * 12 = 3072 bytes.
  std::string buffer = Bytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}) +
                       std::string(static_cast<std::size_t>(vertices - 3) * 12, '\0');
  // Has to be taken before `tail` is appended, as it is the offset where the tail starts: 36 for
  // three vertices. Test cases that reach into the tail through `extra` write that 36 out by hand.
  std::string at = std::to_string(buffer.size());
  buffer += tail;
  // The caller's pieces are pasted in as text. `extra` must bring its own leading comma, since it
  // follows the last accessor, while `indices` holds just the component type, count and type, its
  // view and offset being written here. One buffer view spans the whole buffer, so accessors may
  // overlap.
  return R"({"asset": {"version": "1.0"},
    "buffers": {"b": {"byteLength": )" +
         std::to_string(buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
         tarnwick_interchange::EncodeBase64(reinterpret_cast<const unsigned char*>(buffer.data()),
                                            buffer.size()) +
         R"("}},
    "bufferViews": {"v": {"buffer": "b", "byteOffset": 0, "byteLength": )" +
         std::to_string(buffer.size()) + R"(}},
    "accessors": {"p": {"bufferView": "v", "byteOffset": 0, "componentType": 5126, "count": )" +
         std::to_string(vertices) + R"(, "type": "VEC3"})" +
         (indices.empty()
              ? ""
              : R"(, "i": {"bufferView": "v", "byteOffset": )" + at + ", " + indices + "}") +
         extra + R"(},
    "meshes": {"m": {"primitives": [{"attributes": {)" +
         attributes + "}" + (indices.empty() ? "" : R"(, "indices": "i")") + R"(}]}},
    "nodes": {"n": {"meshes": ["m"]}}, "scenes": {"s": {"nodes": ["n"]}}})";
}

// The bytes of accessor `index` of an exported .gltf (buffer as data URI).
std::string AccessorBytes(const json& doc, int index, std::size_t length) {
  // The accessor and its bufferView key must exist: a const json does not add missing keys, and
  // reading one through operator[] is undefined.
  const json& a = doc["accessors"][index];
  const json& view = doc["bufferViews"][a["bufferView"].get<int>()];
  std::string buffer;
  std::string error;
  // Failures come back as text in angle brackets, so that the caller's comparison fails and prints
  // the reason.
  if (!tarnwick_interchange::DecodeDataUri(doc["buffers"][0]["uri"].get<std::string>(), &buffer,
                                           &error))
    return "<" + error + ">";
  // Both offsets are optional in glTF and count as 0 when absent. A byteStride is not looked at:
  // the bytes are taken as one run, so any padding between columns or elements is part of the
  // result.
  std::size_t at = view.value("byteOffset", 0u) + a.value("byteOffset", 0u);
  // The range is checked first because substr would quietly shorten a run that passes the end of
  // the buffer.
  return at + length <= buffer.size() ? buffer.substr(at, length) : "<outside>";
}

// Each case goes through import as glTF 1.0, then export as 2.0. Import has to accept every asset,
// the broken ones too; it is the export that converts, leaves out or refuses.
TEST(ToolGltf2Export, WritesOnlyWhatGltf2Allows) {
  std::string dir = ScratchDir();
  struct Case {
    const char* name;
    std::string asset;
    // An empty message is found at position 0 of any text, so a case with "" does not check that
    // standard error is quiet.
    const char* message;  // on standard error; the export fails unless a warning
    // 0 stands for an export that must fail with status 1, and the fields after it are then not
    // read.
    int accessors;        // written, when it succeeds
    int primitives;       // of mesh 0, -1: no mesh written
    int indexType;        // of the indices' accessor (1), 0: not checked
    // Expected values are in the narrowest unsigned type that avoids its restart value. Float
    // indices 2, 1, 0 fit in bytes; 255 is the restart value of bytes, so 0, 254, 255 go to
    // unsigned short. That case needs 256 vertices, or index 255 would be refused as past the last
    // vertex.
    std::string indexBytes;
  } cases[] = {
      {"signed short indices",
       Triangle(Bytes<short>({0, 1, 2}), R"("componentType": 5122, "count": 3, "type": "SCALAR")"),
       "indices \"i\" of component type 5122 exported as component type 5121", 2, 1, 5121,
       Bytes<unsigned char>({0, 1, 2})},
      {"float indices",
       Triangle(Bytes<float>({2, 1, 0}), R"("componentType": 5126, "count": 3, "type": "SCALAR")"),
       "indices \"i\" of component type 5126 exported as component type 5121", 2, 1, 5121,
       Bytes<unsigned char>({2, 1, 0})},
      {"byte indices holding 255",
       Triangle(Bytes<unsigned char>({0, 254, 255}),
                R"("componentType": 5121, "count": 3, "type": "SCALAR")", "", R"("POSITION": "p")",
                256),
       "indices \"i\" of component type 5121 holding its primitive restart value exported as "
       "component type 5123",
       2, 1, 5123, Bytes<unsigned short>({0, 254, 255})},
      {"unsigned short indices stay",
       Triangle(Bytes<unsigned short>({0, 1, 2}),
                R"("componentType": 5123, "count": 3, "type": "SCALAR")"),
       "", 2, 1, 5123, Bytes<unsigned short>({0, 1, 2})},
      {"indices without elements",
       Triangle(Bytes<unsigned short>({0, 1, 2}),
                R"("componentType": 5123, "count": 0, "type": "SCALAR")"),
       "1 accessor(s) with no elements left out", 1, -1, 0, ""},
      {"positions without elements",
       Triangle(
           "", "",
           R"(, "e": {"bufferView": "v", "byteOffset": 0, "componentType": 5126, "count": 0, "type": "VEC3"})",
           R"("POSITION": "e")"),
       "mesh \"m\" has no primitive that draws anything: left out", 1, -1, 0, ""},
      {"normals without elements",
       Triangle(
           "", "",
           R"(, "e": {"bufferView": "v", "byteOffset": 0, "componentType": 5126, "count": 0, "type": "VEC3"})",
           R"("POSITION": "p", "NORMAL": "e")"),
       "attribute NORMAL with no elements dropped from 1 primitive(s)", 1, 1, 0, ""},
      {"negative index",
       Triangle(Bytes<short>({0, -1, 2}), R"("componentType": 5122, "count": 3, "type": "SCALAR")"),
       "accessor \"i\" is used as indices but index 1 is -1", 0, 0, 0, ""},
      {"fractional index",
       Triangle(Bytes<float>({0, 1.5f, 2}),
                R"("componentType": 5126, "count": 3, "type": "SCALAR")"),
       "index 1 is 1.5", 0, 0, 0, ""},
      {"index past the vertices",
       Triangle(Bytes<unsigned short>({0, 1, 3}),
                R"("componentType": 5123, "count": 3, "type": "SCALAR")"),
       "holds 3, past the last of the 3 vertices of a primitive using it", 0, 0, 0, ""},
      {"NaN in an accessor",
       Triangle(
           Bytes<float>({1, std::nanf("")}), "",
           R"(, "e": {"bufferView": "v", "byteOffset": 36, "componentType": 5126, "count": 2, "type": "SCALAR"})"),
       "accessor \"e\" element 1 holds NaN, which glTF 2.0 does not allow", 0, 0, 0, ""},
      {"attributes of unequal counts",
       Triangle(
           "", "",
           R"(, "t": {"bufferView": "v", "byteOffset": 0, "componentType": 5126, "count": 2, "type": "VEC2"})",
           R"("POSITION": "p", "TEXCOORD_0": "t")"),
       "mesh \"m\" primitive 0 has attributes of 3 and of 2 elements (TEXCOORD_0)", 0, 0, 0, ""},
      {"vector indices",
       Triangle(Bytes<unsigned short>({0, 1, 2}),
                R"("componentType": 5123, "count": 1, "type": "VEC3")"),
       "its elements are VEC3, not SCALAR", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same three paths are used again by each case, which is why a failed import ends the
    // whole test: going on would export the model stored by the case before.
    WriteBytes(dir + "/c.gltf", c.asset);
    ToolResult in = RunTool({"model", "import", dir + "/c.gltf", "-o", dir + "/c"});
    ASSERT_EQ(0, in.status) << in.err;
    ToolResult out = RunTool({"model", "export", dir + "/c", "-o", dir + "/c2.gltf"});
    EXPECT_NE(std::string::npos, out.err.find(c.message)) << out.err;
    // Leaves before c2.gltf is parsed, since after a failed export that path may still hold an
    // earlier case's output.
    if (c.accessors == 0) {
      EXPECT_EQ(1, out.status);
      continue;
    }
    ASSERT_EQ(0, out.status) << out.err;
    json doc = json::parse(ReadBytes(dir + "/c2.gltf"));
    EXPECT_EQ(c.accessors, static_cast<int>(doc["accessors"].size()));
    // An accessor's count must be at least 1 in glTF 2.0, so no empty one may be left, whether or
    // not a primitive used it.
    for (const json& a : doc["accessors"]) EXPECT_GT(a["count"].get<int>(), 0);
    // With nothing left to draw, the mesh goes and the node must lose its reference to it, but the
    // node itself stays.
    if (c.primitives < 0) {
      EXPECT_FALSE(doc.contains("meshes"));
      EXPECT_FALSE(doc["nodes"][0].contains("mesh"));
      continue;
    }
    const json& primitive = doc["meshes"][0]["primitives"][0];
    EXPECT_EQ(c.primitives, static_cast<int>(doc["meshes"][0]["primitives"].size()));
    // Compares the whole attributes object, so it also shows that the NORMAL without elements is
    // gone and not just reported.
    EXPECT_EQ((json{{"POSITION", 0}}), primitive["attributes"]);
    if (c.indexType == 0) continue;
    EXPECT_EQ(1, primitive["indices"]);
    EXPECT_EQ(c.indexType, doc["accessors"][1]["componentType"]);
    EXPECT_EQ(c.indexBytes, AccessorBytes(doc, 1, c.indexBytes.size()));
    // Reads byteOffset without a default: if the view left it out, get<int>() on the null value
    // would throw, so the exporter has to write it.
    EXPECT_EQ(
        0,
        doc["bufferViews"][doc["accessors"][1]["bufferView"].get<int>()]["byteOffset"].get<int>() %
            4);
  }
}

// Accessor "m" is used by no primitive, yet must be exported as accessor 1. A byte MAT2 has
// columns of 2 bytes, each padded to 4, so two matrices grow from 8 to 16 bytes. A short MAT3 has
// columns of 6 bytes padded to 8, growing from 18 to 24. A short MAT2 already has 4-byte columns
// and must come out unpadded.
TEST(ToolGltf2Export, MatrixColumnsStartAtMultiplesOfFour) {
  std::string dir = ScratchDir();
  struct Case {
    const char* accessor;
    std::string bytes;     // after the triangle's positions
    std::string expected;  // as exported, with padding
    // Largest value for each component over all elements, without the padding: matrices 1 2 3 4
    // and 5 6 7 8 give 5 6 7 8.
    json max;
  } cases[] = {
      {R"("componentType": 5121, "count": 2, "type": "MAT2")",
       Bytes<unsigned char>({1, 2, 3, 4, 5, 6, 7, 8}),
       Bytes<unsigned char>({1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0, 7, 8, 0, 0}), json{5, 6, 7, 8}},
      {R"("componentType": 5122, "count": 1, "type": "MAT3")",
       Bytes<short>({1, 2, 3, 4, 5, 6, 7, 8, -9}),
       Bytes<short>({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, -9, 0}), json{1, 2, 3, 4, 5, 6, 7, 8, -9}},
      {R"("componentType": 5122, "count": 1, "type": "MAT2")", Bytes<short>({1, 2, 3, 4}),
       Bytes<short>({1, 2, 3, 4}), json{1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accessor);
    WriteBytes(dir + "/m.gltf", Triangle(c.bytes, "",
                                         R"(, "m": {"bufferView": "v", "byteOffset": 36, )" +
                                             std::string(c.accessor) + "}"));
    ASSERT_EQ(0, RunTool({"model", "import", dir + "/m.gltf", "-o", dir + "/m"}).status);
    ToolResult out = RunTool({"model", "export", dir + "/m", "-o", dir + "/m2.gltf"});
    ASSERT_EQ(0, out.status) << out.err;
    json doc = json::parse(ReadBytes(dir + "/m2.gltf"));
    EXPECT_EQ(c.expected, AccessorBytes(doc, 1, c.expected.size()));
    EXPECT_EQ(c.max, doc["accessors"][1]["max"]);
    // Padding aligns the columns only relative to the accessor's start, so the view has to start
    // at a multiple of four as well.
    EXPECT_EQ(
        0,
        doc["bufferViews"][doc["accessors"][1]["bufferView"].get<int>()]["byteOffset"].get<int>() %
            4);
  }
}

// glTF 2.0 gives an accessor one use; float indices that are also a vertex
// attribute stay floats there and the primitive gets unsigned copies.
TEST(ToolGltf2Export, IndicesThatAreAlsoAnAttributeAreCopied) {
  // Accessor "i" serves as the indices and as attribute _W. Its floats 2, 0, 1 must stay as
  // accessor 1 for _W, while a byte copy of them is added as accessor 2.
  std::string dir = ScratchDir();
  WriteBytes(dir + "/b.gltf", Triangle(Bytes<float>({2, 0, 1}),
                                       R"("componentType": 5126, "count": 3, "type": "SCALAR")", "",
                                       R"("POSITION": "p", "_W": "i")"));
  ASSERT_EQ(0, RunTool({"model", "import", dir + "/b.gltf", "-o", dir + "/b"}).status);
  ToolResult out = RunTool({"model", "export", dir + "/b", "-o", dir + "/b2.gltf"});
  ASSERT_EQ(0, out.status) << out.err;
  EXPECT_NE(std::string::npos, out.err.find("used both as indices and as vertex attributes"))
      << out.err;
  json doc = json::parse(ReadBytes(dir + "/b2.gltf"));
  const json& primitive = doc["meshes"][0]["primitives"][0];
  ASSERT_EQ(3u, doc["accessors"].size());
  EXPECT_EQ((json{{"POSITION", 0}, {"_W", 1}}), primitive["attributes"]);
  EXPECT_EQ(2, primitive["indices"]);
  EXPECT_EQ(5126, doc["accessors"][1]["componentType"]);
  EXPECT_EQ("i#indices", doc["accessors"][2]["name"]);
  EXPECT_EQ(Bytes<unsigned char>({2, 0, 1}), AccessorBytes(doc, 2, 3));
  json views = doc["bufferViews"];
  // In glTF, target 34962 marks a view of vertex attributes and 34963 a view of indices. A view
  // has one target, so the original and its copy cannot share a view.
  EXPECT_EQ(34962, views[doc["accessors"][1]["bufferView"].get<int>()]["target"]);
  EXPECT_EQ(34963, views[doc["accessors"][2]["bufferView"].get<int>()]["target"]);
}

}  // namespace
}  // namespace tool_test
