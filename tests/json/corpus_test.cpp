// Real documents written by other tools: glTF 1.0 files, the JSON scene
// descriptions inside the binary glTF of 3D tiles, and tileset files. Each
// must load, survive a write and a reload in both modes, and write the same
// bytes a second time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

// Runs each document of a shared corpus through the JSON library: the bytes are read from disk, a
// tile is first cut down to its embedded JSON, and the text is loaded, checked for a few known
// facts and passed to CheckRoundTrips. That helper writes and reloads the tree and compares the
// two recursively, allowing for the digits that writing drops. The corpus folder is fixed at build
// time by a macro, and the tests skip when it is not there.
const std::string kShared = TARNWICK_SHARED_DIR;

// Returns false only when the file cannot be opened; an empty file gives true and an empty string.
// Binary mode keeps the bytes as they are, which the offsets into tiles depend on.
bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Reads four bytes, lowest first, whatever the byte order of the host. It does not check the
// range, so the caller must know that at + 4 bytes exist.
std::uint32_t U32(const std::string& b, std::size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
  // The top byte is widened to unsigned before the shift, because a value of 128 or more shifted
  // by 24 would not fit a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The JSON of the binary glTF 1.0 inside a tile of the 2016 layouts:
//   b3dm: "b3dm", version, byteLength, batchLength, batchTableByteLength,
//         the batch table, the binary glTF (20-byte header);
//   i3dm: "i3dm", version, byteLength, batchTableByteLength, gltfByteLength,
//         gltfFormat, instancesLength, the batch table, the binary glTF
//         (28-byte header).
// Binary glTF: "glTF", version 1, length, contentLength, contentFormat 0,
// then contentLength bytes of JSON.
bool TileJson(const std::string& tile, std::string* json) {
  std::size_t glb;
  if (tile.compare(0, 4, "b3dm") == 0 && tile.size() >= 20) {
    // With a batch table of 100 bytes, the binary glTF of a b3dm starts at 120 and its JSON at
    // 140.
    glb = 20 + U32(tile, 16);
  } else if (tile.compare(0, 4, "i3dm") == 0 && tile.size() >= 28) {
    glb = 28 + U32(tile, 12);
  } else {
    return false;
  }
  // The size test comes first, so that the magic and the header fields are read only when the
  // whole 20-byte glTF header is present.
  if (glb + 20 > tile.size() || tile.compare(glb, 4, "glTF") != 0 || U32(tile, glb + 4) != 1 ||
      U32(tile, glb + 16) != 0) {
    return false;
  }
  std::size_t length = U32(tile, glb + 12);
  // The JSON length comes from the file, so it is checked here; assign would otherwise quietly
  // shorten the text at the end of the tile.
  if (glb + 20 + length > tile.size()) return false;
  json->assign(tile, glb + 20, length);
  return true;
}

// What a number becomes after one write and read: the "%.15f" text read
// back.
double AsWritten(double v) {
  // The largest double has 309 digits before the point; with sign, point, 15 decimals and the
  // final zero it still fits in 400.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.15f", v);
  return std::strtod(buf, nullptr);
}

void ExpectSameObject(const CMyJsonObj* a, const CMyJsonObj* b, const std::string& where);

// The order of arguments matters: a is the original and b the reloaded value, since only a's
// numbers are rounded through AsWritten. The kinds are asserted first, so the accessors below are
// called only when both sides agree on the kind. A failed ASSERT leaves just this call, and the
// comparison goes on with the next sibling.
void ExpectSameValue(const CMyJsonValue* a, const CMyJsonValue* b, const std::string& where) {
  ASSERT_EQ(a->IsEmpty(), b->IsEmpty()) << where;
  ASSERT_EQ(a->IsStr(), b->IsStr()) << where;
  ASSERT_EQ(a->IsNumber(), b->IsNumber()) << where;
  ASSERT_EQ(a->IsArr(), b->IsArr()) << where;
  ASSERT_EQ(a->IsBool(), b->IsBool()) << where;
  ASSERT_EQ(a->IsObj(), b->IsObj()) << where;
  if (a->IsStr()) {
    EXPECT_STREQ(a->ValueStr(), b->ValueStr()) << where;
  } else if (a->IsNumber()) {
    EXPECT_EQ(AsWritten(a->ValueNumber()), b->ValueNumber()) << where;
  } else if (a->IsBool()) {
    EXPECT_EQ(a->ValueBool(), b->ValueBool()) << where;
  } else if (a->IsObj()) {
    ExpectSameObject(a->ValueObj(), b->ValueObj(), where);
  }
  if (a->IsArr()) {
    // Equal lengths are required before the loop, which indexes both arrays by a's length.
    ASSERT_EQ(a->ValueArrLength(), b->ValueArrLength()) << where;
    for (int i = 0; i < a->ValueArrLength(); ++i) {
      ExpectSameValue(a->ValueArrItem(i), b->ValueArrItem(i),
                      where + "[" + std::to_string(i) + "]");
    }
  }
}

// Compares members by position, not by looking up names, so a changed order fails too, and members
// that share a name are compared one for one.
void ExpectSameObject(const CMyJsonObj* a, const CMyJsonObj* b, const std::string& where) {
  ASSERT_EQ(a->ValueCount(), b->ValueCount()) << where;
  for (int i = 0; i < a->ValueCount(); ++i) {
    CHCString ka, kb;
    CMyJsonValue* va = nullptr;
    CMyJsonValue* vb = nullptr;
    a->Item(i, ka, va);
    b->Item(i, kb, vb);
    ASSERT_EQ(ka, kb) << where;
    ExpectSameValue(va, vb, where + "\\" + static_cast<const char*>(ka));
  }
}

// Gives -1 for a path that is missing or not an object, which keeps that case apart from an empty
// object's 0.
int MemberCount(const CMyJsonObj& o, const char* path) {
  CMyJsonValue* v = nullptr;
  if (!o.Value(path, v) || !v->IsObj()) return -1;
  return v->ValueObj()->ValueCount();
}

// Its ASSERTs end only this function, so after a failure the calling test goes on to the next
// document.
void CheckRoundTrips(const std::string& name, const std::string& text) {
  SCOPED_TRACE(name);
  CMyJsonObj original;
  ASSERT_TRUE(original.Load(text.c_str())) << original.GetErrMsg();
  ASSERT_GT(original.ValueCount(), 0);
  for (bool formatted : {false, true}) {
    CHCString first = original.CreateJson(formatted);
    CMyJsonObj reloaded;
    ASSERT_TRUE(reloaded.Load(first)) << reloaded.GetErrMsg();
    ExpectSameObject(&original, &reloaded, name);
    // The written numbers are fixed points of the format: a second write is
    // the same bytes.
    CHCString second = reloaded.CreateJson(formatted);
    // The lengths must match before memcmp, which reads first's length from both buffers.
    ASSERT_EQ(first.GetLength(), second.GetLength());
    EXPECT_EQ(std::memcmp(static_cast<const char*>(first), static_cast<const char*>(second),
                          static_cast<std::size_t>(first.GetLength())),
              0);
  }
}

// A scene description and its container sizes (from the corpus README).
struct Scene {
  const char* path;
  int accessors, bufferViews, meshes, nodes;
};

const Scene kModels[] = {
    // below corpus/gltf1
    {"Box/Box.gltf", 3, 2, 1, 1},
    {"Box-materials-common/Box.gltf", 3, 2, 1, 1},
    {"Box-materials-common-ambient/Box.gltf", 3, 2, 1, 1},
    {"Box-quantized/Box.gltf", 3, 2, 1, 1},
    {"BoxAnimated/BoxAnimated.gltf", 10, 3, 2, 3},
    {"BoxAnimated-materials-common/BoxAnimated.gltf", 10, 3, 2, 3},
    {"BoxAnimated-quantized/BoxAnimated.gltf", 10, 3, 2, 3},
    {"BoxSemantics/BoxSemantics.gltf", 4, 2, 1, 4},
};

// Both b3dm and i3dm files are listed, so both header branches of TileJson are used.
const Scene kTiles[] = {
    // below corpus/tiles1
    {"TilesetWithDiscreteLOD/dragon_low.b3dm", 4, 4, 1, 1},
    {"TilesetWithDiscreteLOD/dragon_medium.b3dm", 4, 4, 1, 1},
    {"TilesetWithRequestVolume/building.b3dm", 4, 4, 1, 1},
    {"TilesetWithRequestVolume/city/ll.b3dm", 4, 4, 1, 2},
    {"TilesetWithRequestVolume/city/lr.b3dm", 4, 4, 1, 2},
    {"TilesetWithRequestVolume/city/parent.b3dm", 4, 4, 1, 2},
    {"TilesetWithRequestVolume/city/ul.b3dm", 4, 4, 1, 2},
    {"TilesetWithRequestVolume/city/ur.b3dm", 4, 4, 1, 2},
    {"TilesetWithTreeBillboards/tree.i3dm", 5, 7, 1, 2},
    {"TilesetWithTreeBillboards/tree_billboard.i3dm", 4, 5, 1, 2},
};

const char* const kTilesets[] = {
    "TilesetWithDiscreteLOD/tileset.json",    "TilesetWithExpiration/tileset.json",
    "TilesetWithRequestVolume/tileset.json",  "TilesetWithRequestVolume/city/tileset.json",
    "TilesetWithTreeBillboards/tileset.json",
};

// EXPECT reports all four counts even when one is wrong. A missing container counts as -1 and so
// never matches the tables.
void ExpectCounts(const CMyJsonObj& o, const Scene& m) {
  EXPECT_EQ(MemberCount(o, "accessors"), m.accessors);
  EXPECT_EQ(MemberCount(o, "bufferViews"), m.bufferViews);
  EXPECT_EQ(MemberCount(o, "meshes"), m.meshes);
  EXPECT_EQ(MemberCount(o, "nodes"), m.nodes);
}

TEST(JsonCorpus, Gltf1Models) {
  const std::string dir = kShared + "/corpus/gltf1/";
  std::string probe;
  // The README stands for the whole corpus: without it the test skips, but once it is found, a
  // missing model is a failure.
  if (!ReadFile(dir + "README.md", &probe)) GTEST_SKIP() << "shared corpus not found at " << dir;
  for (const Scene& m : kModels) {
    std::string text;
    ASSERT_TRUE(ReadFile(dir + m.path, &text)) << m.path;
    CMyJsonObj o;
    ASSERT_TRUE(o.Load(text.c_str())) << m.path << ": " << o.GetErrMsg();
    SCOPED_TRACE(m.path);
    ExpectCounts(o, m);
    CMyJsonValue* v = nullptr;
    // The C++ literal holds a single backslash, the separator of path lookups, so this finds
    // version inside asset.
    ASSERT_TRUE(o.Value("asset\\version", v));
    EXPECT_STREQ(v->ValueStr(), "1.0");
    CheckRoundTrips(m.path, text);
  }
}

TEST(JsonCorpus, ExponentFormIsRead) {
  const std::string path = kShared + "/corpus/gltf1/BoxAnimated/BoxAnimated.gltf";
  std::string text;
  if (!ReadFile(path, &text)) GTEST_SKIP() << "shared corpus not found at " << path;
  std::size_t at = text.find("-4.4896593387466766e-11");
  // Makes sure the file still holds an exponent number; otherwise the check below would prove
  // nothing about reading one.
  ASSERT_NE(at, std::string::npos);
  // The written form keeps 15 decimals of it.
  CMyJsonObj o;
  ASSERT_TRUE(o.Load(text.c_str()));
  CHCString written = o.CreateJson(false);
  // At 15 decimals the number has ten zeros and then 44897, rounded up from 448965.... Had the
  // exponent been ignored, the text would start with -4.48 instead.
  EXPECT_NE(std::string(written).find("-0.000000000044897"), std::string::npos);
}

TEST(JsonCorpus, TileScenes) {
  const std::string dir = kShared + "/corpus/tiles1/";
  std::string probe;
  if (!ReadFile(dir + "README.md", &probe)) GTEST_SKIP() << "shared corpus not found at " << dir;
  for (const Scene& t : kTiles) {
    std::string tile, json;
    ASSERT_TRUE(ReadFile(dir + t.path, &tile)) << t.path;
    // Load is given only the extracted JSON; the batch table and binary data around it are not
    // JSON text.
    ASSERT_TRUE(TileJson(tile, &json)) << t.path;
    CMyJsonObj o;
    ASSERT_TRUE(o.Load(json.c_str())) << t.path << ": " << o.GetErrMsg();
    SCOPED_TRACE(t.path);
    ExpectCounts(o, t);
    CheckRoundTrips(t.path, json);
  }
}

TEST(JsonCorpus, Tilesets) {
  const std::string dir = kShared + "/corpus/tiles1/";
  std::string probe;
  if (!ReadFile(dir + "README.md", &probe)) GTEST_SKIP() << "shared corpus not found at " << dir;
  for (const char* path : kTilesets) {
    std::string text;
    ASSERT_TRUE(ReadFile(dir + path, &text)) << path;
    CMyJsonObj o;
    ASSERT_TRUE(o.Load(text.c_str())) << path << ": " << o.GetErrMsg();
    CMyJsonValue* v = nullptr;
    // The && keeps v from being used when the lookup fails, and EXPECT lets the round trip below
    // run all the same.
    EXPECT_TRUE(o.Value("root\\geometricError", v) && v->IsNumber()) << path;
    CheckRoundTrips(path, text);
  }
}

}  // namespace
}  // namespace TarnwickLib
