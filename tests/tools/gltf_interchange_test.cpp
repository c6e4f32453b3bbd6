// What crosses the interchange layer unchanged: names written with JSON
// escapes, names in the process's code page, a byte-order mark and a padded
// binary JSON chunk; glTF 2.0 read (names as ids, sparse made dense,
// integer attributes kept, the default scene) and written; what cannot be
// read is refused with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "interchange/base64.h"
#include "interchange/compressed_geometry.h"
#include "interchange/framing.h"
#include "tools/model_compare.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

using nlohmann::json;

// The cast is there because the encoder takes unsigned bytes, while the test data is built in
// strings of plain char.
std::string Base64(const std::string& bytes) {
  return tarnwick_interchange::EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            bytes.size());
}

// Values are joined without alignment padding and in the host's byte order. Callers add filler by
// hand where the next accessor needs an aligned offset.
template <typename T>
std::string Bytes(std::initializer_list<T> values) {
  std::string out;
  for (T v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
  return out;
}

// One triangle in glTF 1.0 whose ids are written with escapes: a CJK name
// as \u escapes, a solidus as "\/", a backslash, and a character outside
// the basic plane as a surrogate pair; its buffer's URI is escaped too.
std::string EscapedAsset() {
  // 36 bytes of positions and 6 of indices make the 42 written as byteLength below, and the
  // indices start at 36. The numbers in the JSON have to change together with this line.
  std::string buffer = Bytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Bytes<unsigned short>({0, 1, 2});
  // In a raw string the backslashes reach the JSON parser as they stand. The accessor is declared
  // as "a\/b" but the primitive asks for "a/b", so the reference resolves only if ids are compared
  // after decoding.
  return R"({"asset": {"version": "1.0"},
  "buffers": {"b": {"byteLength": 42, "uri": "data:application\/octet-stream;base64,)" +
         Base64(buffer) + R"("}},
  "bufferViews": {"v": {"buffer": "b", "byteOffset": 0, "byteLength": 42}},
  "accessors": {
    "\u9e2d\u5b50": {"bufferView": "v", "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
    "a\/b": {"bufferView": "v", "byteOffset": 36, "componentType": 5123, "count": 3, "type": "SCALAR"}},
  "meshes": {"x\\y": {"primitives": [{"attributes": {"POSITION": "\u9e2d\u5b50"}, "indices": "a/b"}]}},
  "nodes": {"\ud83d\ude00": {"meshes": ["x\\y"]}},
  "scenes": {"s": {"nodes": ["\ud83d\ude00"]}}, "scene": "s"})";
}

const char kDuck[] = "\xe9\xb8\xad\xe5\xad\x90";  // the two CJK characters in UTF-8
const char kDuckGbk[] = "\xd1\xbc\xd7\xd3";       // and in GBK
const char kSmile[] = "\xf0\x9f\x98\x80";

// Names must be stored as plain UTF-8 and then leave through both glTF versions as the same text.
// The exports may overwrite the input e.gltf, because they read the stored model.
TEST(ToolEscapes, EscapedNamesArriveDecodedAndLeaveAsTheSameText) {
  std::string dir = ScratchDir();
  WriteBytes(dir + "/e.gltf", EscapedAsset());
  ToolResult r = RunTool({"model", "import", dir + "/e.gltf", "-o", dir + "/e"});
  ASSERT_EQ(0, r.status) << r.err;
  std::string stored = ReadBytes(dir + "/e.json");
  EXPECT_NE(std::string::npos, stored.find(std::string("\"") + kDuck + "\"")) << stored;
  EXPECT_NE(std::string::npos, stored.find("\"a/b\"")) << stored;
  EXPECT_EQ(std::string::npos, stored.find("\\u")) << stored;
  for (const char* version : {"1", "2"}) {
    ToolResult e =
        RunTool({"model", "export", dir + "/e", "--gltf-version", version, "-o", dir + "/e.gltf"});
    ASSERT_EQ(0, e.status) << e.err;
    json out = json::parse(ReadBytes(dir + "/e.gltf"));
    std::vector<std::string> names;
    // glTF 1.0 keeps these items in objects keyed by id, so names are the keys; 2.0 keeps them in
    // arrays, with the name as a member of each item.
    if (out["asset"]["version"] == "1.0") {
      for (const char* kind : {"accessors", "meshes", "nodes"}) {
        for (auto it = out[kind].begin(); it != out[kind].end(); ++it) names.push_back(it.key());
      }
    } else {
      for (const char* kind : {"accessors", "meshes", "nodes"}) {
        for (const json& item : out[kind]) names.push_back(item["name"]);
      }
    }
    // The two formats may list items in different orders, so the names are sorted. std::string
    // compares chars as unsigned, which puts the UTF-8 names, starting with 0xE9 and 0xF0, after
    // the ASCII ones.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"a/b", "x\\y", kDuck, kSmile}), names) << version;
  }
}

// Under code page 936 a name without a GBK form must fail the import, with a message that still
// shows the name in UTF-8. With that name replaced, the CJK one must be stored as GBK bytes and
// exported as UTF-8 again.
TEST(ToolEscapes, NamesCrossIntoAndOutOfTheGbkCodePage) {
  std::string dir = ScratchDir();
  std::string asset = EscapedAsset();
  WriteBytes(dir + "/smile.gltf", asset);
  ToolResult refused =
      RunTool({"--code-page", "936", "model", "import", dir + "/smile.gltf", "-o", dir + "/s"});
  EXPECT_EQ(1, refused.status);
  EXPECT_NE(std::string::npos, refused.err.find(std::string("the name \"") + kSmile +
                                                "\" cannot be written in the process's code page"))
      << refused.err;
  std::string plain = asset;
  // The pattern is the escape as written in the file, 12 characters: two groups of a backslash, a
  // u and four digits. It occurs as the node's key and in the scene's list, and both must change
  // or the scene would name a node that does not exist.
  for (std::size_t at; (at = plain.find("\\ud83d\\ude00")) != std::string::npos;)
    plain.replace(at, 12, "n");
  WriteBytes(dir + "/g.gltf", plain);
  ToolResult r =
      RunTool({"--code-page", "936", "model", "import", dir + "/g.gltf", "-o", dir + "/g"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos,
            ReadBytes(dir + "/g.json").find(std::string("\"") + kDuckGbk + "\""));
  ToolResult e =
      RunTool({"--code-page", "936", "model", "export", dir + "/g", "-o", dir + "/g.gltf"});
  ASSERT_EQ(0, e.status) << e.err;
  // The parser takes only valid UTF-8, so GBK bytes left in the export would make it throw here
  // before the comparison.
  EXPECT_EQ(kDuck, json::parse(ReadBytes(dir + "/g.gltf"))["accessors"][0]["name"]);
}

// Neither a byte-order mark before the text nor NUL bytes after the JSON chunk may change what is
// imported. The plain import is the reference for both.
TEST(ToolEscapes, ByteOrderMarkAndNulPaddedBinaryJsonAreRead) {
  std::string dir = ScratchDir();
  WriteBytes(dir + "/plain.gltf", EscapedAsset());
  WriteBytes(dir + "/bom.gltf", "\xEF\xBB\xBF" + EscapedAsset());
  ASSERT_EQ(0, RunTool({"model", "import", dir + "/plain.gltf", "-o", dir + "/plain"}).status);
  ToolResult bom = RunTool({"model", "import", dir + "/bom.gltf", "-o", dir + "/bom"});
  ASSERT_EQ(0, bom.status) << bom.err;
  EXPECT_EQ(ReadBytes(dir + "/plain.json"), ReadBytes(dir + "/bom.json"));

  ASSERT_EQ(0, RunTool({"model", "export", dir + "/plain", "-o", dir + "/p.glb"}).status);
  tarnwick_interchange::GlbParts parts;
  std::string error;
  ASSERT_TRUE(tarnwick_interchange::ReadGlb(ReadBytes(dir + "/p.glb"), &parts, &error)) << error;
  // Adds 5 to 8 NUL bytes, so there is padding even when the JSON already ends on a multiple of
  // four, and the chunk's length is a multiple of four: 101 bytes become 108, and so do 100.
  std::string content = parts.json + std::string(8 - parts.json.size() % 4, '\0');
  // Put together by hand to control the padding. The header is the magic, version 2 and the total
  // length, 12 bytes; each chunk then has 8 bytes of length and type before its content. The two
  // long constants are the types, "JSON" and "BIN" with a closing NUL, read as little-endian
  // numbers.
  std::string glb =
      std::string("glTF") +
      Bytes<unsigned>({2, static_cast<unsigned>(12 + 8 + content.size() + 8 + parts.bin.size()),
                       static_cast<unsigned>(content.size()), 0x4E4F534A}) +
      content + Bytes<unsigned>({static_cast<unsigned>(parts.bin.size()), 0x004E4942}) + parts.bin;
  WriteBytes(dir + "/nul.glb", glb);
  ToolResult nul = RunTool({"model", "import", dir + "/nul.glb", "-o", dir + "/nul"});
  ASSERT_EQ(0, nul.status) << nul.err;
  // The file went out as glTF 2.0 and came back in, while the reference was imported from 1.0, so
  // the comparison covers that change of format too.
  EXPECT_EQ("", CompareModels(*LoadStored(dir + "/plain"), *LoadStored(dir + "/nul")));
}

// glTF 2.0: positions with one sparse substitution, normalized byte texture
// coordinates interleaved with padding (byteStride 4), unnamed indices, two
// nodes of one name, two scenes.
std::string Gltf2Asset() {
  // The fourth index, 0, is filler that the 6-byte view leaves out; it brings the sparse part to
  // offset 56. The sparse index is the single byte 2, and three filler bytes put its floats at 60.
  // In all 36 + 12 + 8 + 4 + 12 = 72 bytes, as byteLength says.
  std::string buffer =
      Bytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}) +                           // 0: positions
      Bytes<unsigned char>({0, 255, 9, 9, 255, 0, 9, 9, 128, 128, 9, 9}) +  // 36: uv
      Bytes<unsigned short>({0, 1, 2, 0}) +                                 // 48: indices
      Bytes<unsigned char>({2, 0, 0, 0}) + Bytes<float>({5, 6, 7});         // 56: sparse
  // The refusal test below finds fragments of this text and replaces them, so a change in spacing
  // or key order here has to be made there too. The views, the buffer and the third accessor have
  // no names on purpose: the expected messages and ids show what they are called instead.
  return R"({"asset": {"version": "2.0"}, "scene": 1,
  "buffers": [{"byteLength": 72, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer) + R"("}],
  "bufferViews": [{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 12, "byteStride": 4},
                  {"buffer": 0, "byteOffset": 48, "byteLength": 6}, {"buffer": 0, "byteOffset": 56, "byteLength": 1},
                  {"buffer": 0, "byteOffset": 60, "byteLength": 12}],
  "accessors": [
    {"name": "pos", "bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
     "sparse": {"count": 1, "indices": {"bufferView": 3, "componentType": 5121}, "values": {"bufferView": 4}}},
    {"name": "uv", "bufferView": 1, "componentType": 5121, "normalized": true, "count": 3, "type": "VEC2"},
    {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}],
  "materials": [{"name": "red"}],
  "meshes": [{"name": "tri", "primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2,
                                             "material": 0}]}],
  "nodes": [{"name": "dup", "mesh": 0}, {"name": "dup", "children": [0], "translation": [1, 2, 3]}],
  "scenes": [{"name": "first", "nodes": [0]}, {"name": "second", "nodes": [1]}]})";
}

// Returns the first `bytes` bytes of a stored accessor, or a marker in angle brackets that makes
// the caller's comparison fail. The bytes are read as one run, so this fits only accessors whose
// elements lie without gaps.
std::string Elements(const TarnwickLib::CHCGeoModel& model, const char* id, std::size_t bytes) {
  const TarnwickLib::CglTFAccessor* a = model.constAccessors()->GetAccessor(id);
  if (a == nullptr) return "<none>";
  const TarnwickLib::CglTFBufferView* v = model.constBufferViews()->GetBufferView(a->BufferView());
  // Computed in a signed 64-bit type, so that adding the unsigned size does not turn the offset
  // unsigned.
  if (v == nullptr || a->ByteOffset() + static_cast<long long>(bytes) > v->ByteLen())
    return "<outside>";
  return std::string(static_cast<const char*>(v->Data()) + a->ByteOffset(), bytes);
}

TEST(ToolGltf2, ImportKeepsWhatTheModelHoldsAndSaysWhatItDoesNot) {
  std::string dir = ScratchDir();
  WriteBytes(dir + "/a.gltf", Gltf2Asset());
  ToolResult r = RunTool({"model", "import", dir + "/a.gltf", "-o", dir + "/a"});
  ASSERT_EQ(0, r.status) << r.err;
  // These are notes on an import that succeeds: status 0 was already required above.
  for (const char* expected :
       {"the asset has 2 scenes: \"second\" (the default) is imported, left out: \"first\"",
        "left out: accessor flag \"normalized\"", "left out: materials\n"}) {
    EXPECT_NE(std::string::npos, r.err.find(expected)) << expected << "\n" << r.err;
  }
  auto model = LoadStored(dir + "/a");
  ASSERT_TRUE(model.get() != nullptr);
  // The sparse part replaces element 2, so the third position is 5, 6, 7 and no longer 0, 1, 0.
  EXPECT_EQ(Bytes<float>({0, 0, 0, 1, 0, 0, 5, 6, 7}), Elements(*model, "pos", 36));
  // The stride of 4 is gone: the filler 9s are dropped and the three pairs lie side by side in 6
  // bytes.
  EXPECT_EQ(Bytes<unsigned char>({0, 255, 255, 0, 128, 128}), Elements(*model, "uv", 6));
  EXPECT_EQ(5121,
            static_cast<int>(model->constAccessors()->GetAccessor("uv")->DataComponentType()));
  EXPECT_EQ(Bytes<unsigned short>({0, 1, 2}), Elements(*model, "accessor_2", 6));
  EXPECT_NE(nullptr, model->constMeshes()->GetMesh("tri"));
  // The primitive keeps the material's name although the materials themselves are left out.
  EXPECT_STREQ("red", model->constMeshes()->GetMesh("tri")->Item(0)->Material());
  ASSERT_EQ(1, model->constScene()->Count());
  // Both nodes are called "dup", which cannot serve as an id twice, so each is named by its index.
  // The scene's list holds just the root of the default scene; node_0, its child, is looked up
  // among the nodes.
  EXPECT_STREQ("node_1", model->constScene()->Item(0));
  EXPECT_NE(nullptr, model->constNodes()->GetNode("node_0"));

  // Out again as 2.0 and in again: the same model; the byte texture
  // coordinates go out as normalized, as glTF 2.0 allows them.
  ToolResult e = RunTool({"model", "export", dir + "/a", "-o", dir + "/a2.gltf"});
  ASSERT_EQ(0, e.status) << e.err;
  json out = json::parse(ReadBytes(dir + "/a2.gltf"));
  // The stored model has no such flag, as the import reported, so the exporter has to set it again
  // by itself.
  EXPECT_EQ(true, out["accessors"][1]["normalized"]);
  EXPECT_EQ("uv", out["accessors"][1]["name"]);
  // Taken from the substituted positions: without the sparse part the largest values would be 1,
  // 1, 0.
  EXPECT_EQ((json{5, 6, 7}), out["accessors"][0]["max"]);
  ASSERT_EQ(0, RunTool({"model", "import", dir + "/a2.gltf", "-o", dir + "/b"}).status);
  EXPECT_EQ("", CompareModels(*model, *LoadStored(dir + "/b")));
}

// Each case changes one fragment of the glTF 2.0 asset. For example, a count of 4 for "uv" with
// stride 4 and 2-byte elements needs 3 * 4 + 2 = 14 bytes, but the view has 12; the count of 3
// needed 10.
TEST(ToolGltf2, WhatCannotBeReadIsRefusedWithItsName) {
  std::string dir = ScratchDir();
  struct Case {
    const char* from;
    const char* to;
    // Empty means the changed asset must still import with status 0; any text means status 1 with
    // that text on standard error. For the two compression extensions the expectation depends on
    // which decoders are built in.
    const char* message;
  } cases[] = {
      {R"("asset": {"version": "2.0"})",
       R"("asset": {"version": "2.0"}, "extensionsRequired": ["KHR_draco_mesh_compression"])",
       tarnwick_interchange::CanDecodeDraco()
           ? ""  // asked for, but no primitive uses it
           : "compressed with KHR_draco_mesh_compression, which this build cannot decode"},
      {R"("asset": {"version": "2.0"})",
       R"("asset": {"version": "2.0"}, "extensionsUsed": ["EXT_meshopt_compression"])",
       tarnwick_interchange::CanDecodeMeshopt() ? "" : "compressed with EXT_meshopt_compression"},
      {R"("asset": {"version": "2.0"})", R"("asset": {"version": "2.1"})",
       ""},  // a minor version reads
      {R"("asset": {"version": "2.0"})", R"("asset": {"version": "2.0", "minVersion": "2.1"})",
       "the asset needs a glTF 2.1 reader"},
      {R"("count": 3, "type": "SCALAR")", R"("count": 3.0, "type": "SCALAR")",
       ""},  // a count written as a float
      {R"("count": 3, "type": "SCALAR")", R"("count": 2.5, "type": "SCALAR")",
       "count is not a count (2.5)"},
      {R"("componentType": 5121, "normalized": true, "count": 3)",
       R"("componentType": 5121, "count": 4)",
       "accessor \"uv\" needs bytes 0 to 14 of bufferView \"bufferView_1\", which has 12"},
      {R"("indices": {"bufferView": 3, "componentType": 5121})",
       R"("indices": {"bufferView": 9, "componentType": 5121})",
       "accessor \"pos\" sparse indices bufferView 9 does not exist"},
      {R"("scene": 1)", R"("scene": 2)", "the default scene 2 does not exist"},
      // Found by fuzzing: a number beyond the range of a double ended the
      // process with an exception from the JSON library.
      {R"("scene": 1)", R"("scene": 1e999)",
       "not valid JSON: [json.exception.out_of_range.406] number overflow"},
      {R"("materials": [{"name": "red"}])", R"("materials": [{"name": "red"}], "extensions": 7)",
       ""},
      {R"({"buffer": 0, "byteLength": 36})", R"({"buffer": 0, "byteLength": 73})",
       "bufferView \"bufferView_0\" needs bytes 0 to 73 of buffer \"buffer_0\", which has 72"},
  };
  std::string original = Gltf2Asset();
  for (const Case& c : cases) {
    std::string asset = original;
    // Finds the first occurrence only, so a fragment has to be long enough to pick out the
    // intended place.
    std::size_t at = asset.find(c.from);
    // Without this check a fragment that no longer matches would reach replace with an invalid
    // position.
    ASSERT_NE(std::string::npos, at) << c.from;
    asset.replace(at, std::strlen(c.from), c.to);
    WriteBytes(dir + "/c.gltf", asset);
    ToolResult r = RunTool({"model", "import", dir + "/c.gltf", "-o", dir + "/c"});
    // The output path is shared by all cases, so only this run's status and messages are checked,
    // not the stored files.
    EXPECT_EQ(*c.message == '\0' ? 0 : 1, r.status) << c.to << "\n" << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.message << "\n" << r.err;
  }
}

TEST(ToolGltf2, ExportNamesWhatReadersNeed) {
  // Covers what an exporter must declare or rename for other readers: the extension for 32-bit
  // indices in 1.0, the underscore on attributes of the application's own in 2.0, and
  // KHR_mesh_quantization for integer positions and normals.
  std::string dir = ScratchDir();
  // 32-bit indices and a batch id attribute.
  std::string buffer =
      Bytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}) + Bytes<unsigned>({0, 1, 2});
  // The offsets follow the buffer above: positions at 0, three float ids at 36, indices at 48, 60
  // bytes in all.
  WriteBytes(dir + "/u.gltf", R"({"asset": {"version": "1.0"},
    "buffers": {"b": {"byteLength": 60, "uri": "data:application/octet-stream;base64,)" +
                                  Base64(buffer) + R"("}},
    "bufferViews": {"v": {"buffer": "b", "byteOffset": 0, "byteLength": 60}},
    "accessors": {
      "p": {"bufferView": "v", "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
      "id": {"bufferView": "v", "byteOffset": 36, "componentType": 5126, "count": 3, "type": "SCALAR"},
      "i": {"bufferView": "v", "byteOffset": 48, "componentType": 5125, "count": 3, "type": "SCALAR"}},
    "meshes": {"m": {"primitives": [{"attributes": {"POSITION": "p", "BATCHID": "id"}, "indices": "i"}]}},
    "nodes": {"n": {"meshes": ["m"]}}, "scenes": {"s": {"nodes": ["n"]}}})");
  ASSERT_EQ(0, RunTool({"model", "import", dir + "/u.gltf", "-o", dir + "/u"}).status);
  ASSERT_EQ(0,
            RunTool({"model", "export", dir + "/u", "--gltf-version", "1", "-o", dir + "/u1.gltf"})
                .status);
  // The braces make an array of one string. WebGL 1, which glTF 1.0 builds on, has 32-bit indices
  // only through this extension.
  EXPECT_EQ(json{"OES_element_index_uint"},
            json::parse(ReadBytes(dir + "/u1.gltf"))["extensionsUsed"]);
  ToolResult v2 = RunTool({"model", "export", dir + "/u", "-o", dir + "/u2.gltf"});
  ASSERT_EQ(0, v2.status) << v2.err;
  json out = json::parse(ReadBytes(dir + "/u2.gltf"));
  EXPECT_TRUE(out["meshes"][0]["primitives"][0]["attributes"].contains("_BATCHID")) << out.dump();
  EXPECT_NE(std::string::npos, v2.err.find("exported as _BATCHID")) << v2.err;
  // The indices 0, 1, 2 would fit a smaller type, but an unsigned type that is already valid stays
  // as it is.
  EXPECT_EQ(5125, out["accessors"][2]["componentType"]);
  EXPECT_EQ((json{1, 1, 0}), out["accessors"][0]["max"]);

  // Integer positions and normals keep their names under
  // KHR_mesh_quantization, the normals normalized.
  std::string quantized = Bytes<unsigned short>({0, 0, 0, 100, 0, 0, 0, 100, 0}) +
                          std::string(2, '\0') +
                          Bytes<signed char>({0, 0, 127, 0, 0, 0, 127, 0, 0, 0, 127, 0});
  // Positions take 18 bytes, two filler bytes bring the normals to offset 20, and each normal is
  // three signed bytes with one filler, hence the stride of 4 and 32 bytes in all.
  WriteBytes(dir + "/q.gltf",
             R"({"asset": {"version": "2.0"}, "extensionsUsed": ["KHR_mesh_quantization"],
    "extensionsRequired": ["KHR_mesh_quantization"],
    "buffers": [{"byteLength": 32, "uri": "data:application/octet-stream;base64,)" +
                 Base64(quantized) + R"("}],
    "bufferViews": [{"buffer": 0, "byteLength": 18}, {"buffer": 0, "byteOffset": 20, "byteLength": 12, "byteStride": 4}],
    "accessors": [{"bufferView": 0, "componentType": 5123, "count": 3, "type": "VEC3", "min": [0, 0, 0],
                   "max": [100, 100, 0]},
                  {"bufferView": 1, "componentType": 5120, "normalized": true, "count": 3, "type": "VEC3"}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}}]}],
    "nodes": [{"mesh": 0, "scale": [0.01, 0.01, 0.01]}], "scenes": [{"nodes": [0]}]})");
  ToolResult q = RunTool({"model", "import", dir + "/q.gltf", "-o", dir + "/q"});
  ASSERT_EQ(0, q.status) << q.err;
  ASSERT_EQ(0, RunTool({"model", "export", dir + "/q", "-o", dir + "/q2.gltf"}).status);
  out = json::parse(ReadBytes(dir + "/q2.gltf"));
  // Listed as required and not just used, because a reader without the extension could not accept
  // these component types for positions and normals.
  EXPECT_EQ(json::array({"KHR_mesh_quantization"}), out["extensionsRequired"]);
  EXPECT_EQ((json{{"POSITION", 0}, {"NORMAL", 1}}),
            out["meshes"][0]["primitives"][0]["attributes"]);
  EXPECT_EQ(5123, out["accessors"][0]["componentType"]);
  // The positions are plain integers that the node's scale of 0.01 brings to size. Marked as
  // normalized, 100 would be read as 100 / 65535, about 0.0015.
  EXPECT_FALSE(out["accessors"][0].contains("normalized"));
  // A normalized signed byte of 127 reads as 1.0, so 0, 0, 127 is a unit normal; without the flag
  // it would have length 127.
  EXPECT_EQ(true, out["accessors"][1]["normalized"]);
  EXPECT_EQ((json{100, 100, 0}), out["accessors"][0]["max"]);
}

}  // namespace
}  // namespace tool_test
