// Hostile input to the import: every case is refused with a message (never
// a crash, an unbounded allocation or a read outside the asset's folder), or
// imports into a model the export takes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "interchange/base64.h"
#include "interchange/error.h"
#include "interchange/files.h"
#include "interchange/framing.h"
#include "interchange/gltf_export.h"
#include "interchange/gltf_import.h"
#include "interchange/json_depth.h"
#include "interchange/stored_model.h"

namespace tarnwick_interchange {
namespace {

using Json = nlohmann::ordered_json;

std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (float f : values) out.append(reinterpret_cast<const char*>(&f), sizeof f);
  return out;
}

std::string Bits(std::initializer_list<std::uint32_t> values) {
  std::string out;
  for (std::uint32_t v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
  return out;
}

// One triangle in glTF 2.0, its buffer a data URI.
Json Triangle() {
  Json doc = Json::parse(R"({
    "asset": {"version": "2.0"},
    "buffers": [{"byteLength": 36}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [0, 0, 0], "max": [1, 1, 0]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
    "nodes": [{"mesh": 0}],
    "scenes": [{"nodes": [0]}],
    "scene": 0})");
  doc["buffers"][0]["uri"] =
      MakeDataUri(Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}), "application/octet-stream");
  return doc;
}

std::string TriangleGlb() { return WriteGlb(2, Triangle().dump(), ""); }

std::string Instanced(const std::string& featureJson, const std::string& featureBinary) {
  TileParts parts;
  parts.magic = "i3dm";
  parts.featureTableJson = featureJson;
  parts.featureTableBinary = featureBinary;
  parts.content = TriangleGlb();
  return WriteTile(parts);
}

std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '[') + inner +
         std::string(static_cast<std::size_t>(depth), ']');
}

// The message of the import's refusal, or "" when it imported.
std::string Refusal(const std::string& bytes, const std::string& name,
                    const std::string& baseDir = "") {
  try {
    ImportAssetBytes(bytes, name, baseDir, ImportOptions());
    return "";
  } catch (const Error& e) {
    return e.what();
  }
}

struct Case {
  const char* what;
  std::string bytes;
  const char* message;  // a part of the refusal; "" when the input imports
};

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string message = Refusal(c.bytes, "hostile");
    if (*c.message == '\0') {
      EXPECT_EQ("", message) << c.what;
    } else {
      EXPECT_NE(std::string::npos, message.find(c.message)) << c.what << ": " << message;
      EXPECT_EQ(0u, message.find("hostile: ")) << c.what << ": " << message;
    }
  }
}

// Copying, comparing or writing a JSON value recurses once per level: such
// text once ended the process on a stack overflow.
TEST(HostileJson, NestingBeyondTheBoundIsRefusedWhereverItStands) {
  const int kDeep = 200000;
  Json atBound = Triangle();
  atBound["extras"] = Json::parse(Nested(500, "1"));
  std::string deepTable =
      R"({"INSTANCES_LENGTH":1,"POSITION":[0,0,0],"x":)" + Nested(kDeep, "") + "}";
  TileParts batched;
  batched.magic = "b3dm";
  batched.batchTableJson = R"({"deep":)" + Nested(kDeep, "") + "}";
  batched.content = TriangleGlb();
  ExpectAll({
      {"asset version", R"({"asset":{"version":)" + Nested(kDeep, "") + "}}",
       "the glTF JSON nests deeper than 512 levels"},
      {"a count",
       R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + Nested(kDeep, "") + "}]}",
       "nests deeper"},
      {"extras left out", R"({"asset":{"version":"2.0"},"extras":)" + Nested(kDeep, "") + "}",
       "nests deeper"},
      {"500 levels are read", atBound.dump(), ""},
      {"feature table", Instanced(deepTable, ""), "feature table: the table nests deeper"},
      // A batch table that is not read as JSON is kept beside as its text.
      {"batch table", WriteTile(batched), ""},
  });
}

// The bounded parse gives what the library's own parse gives, member order
// and a member named twice included, and fails where it fails, with its
// message.
TEST(HostileJson, TheBoundedParseReadsAsTheLibraryDoes) {
  const char* const texts[] = {
      R"({"b": 1, "a": [true, null, -2, 3.5e2, "\u00e9"], "c": {"z": {}, "y": []}})",
      R"({"a": 1, "b": 2, "a": {"x": 3}})",  // first place, last value
      R"([1, {"k": [2, {"k": 3}]}])",
      R"("text")",
      "18446744073709551615",
      R"({"a": 1,})",
      R"({"a": 1} x)",
      R"({"a": 1e999})",
      "",
  };
  for (const char* text : texts) {
    std::string t = text;
    std::string expected, got;
    try {
      expected = Json::parse(t).dump();
    } catch (const Json::exception& e) {
      expected = e.what();
    }
    bool tooDeep = true;
    try {
      got = ParseDepthBounded(t.begin(), t.end(), true, &tooDeep).dump();
    } catch (const Json::exception& e) {
      got = e.what();
    }
    EXPECT_EQ(expected, got) << text;
    EXPECT_FALSE(tooDeep) << text;
    Json quiet = ParseDepthBounded(t.begin(), t.end(), false, &tooDeep);
    EXPECT_EQ(Json::parse(t, nullptr, false).is_discarded(), quiet.is_discarded()) << text;
  }
}

// INSTANCES_LENGTH x 3 wrapped around 64 bits to 2: two numbers passed for
// the positions of 6e18 instances, and the placement read past them.
TEST(HostileTables, CountsThatOverflowAndValuesThatPlaceNothingAreRefused) {
  const std::string kWraps = "6148914691236517206";  // x 3 = 2^64 + 2
  std::string nan = Bits({0x7FC00000u, 0, 0});
  std::string inf = Bits({0, 0x7F800000u, 0});
  ExpectAll({
      {"count wraps, array",
       Instanced(R"({"INSTANCES_LENGTH":)" + kWraps + R"(,"POSITION":[1,2]})", ""),
       "POSITION: 6148914691236517206 elements are more than any table holds"},
      {"count wraps, binary",
       Instanced(R"({"INSTANCES_LENGTH":)" + kWraps + R"(,"POSITION":{"byteOffset":0}})",
                 Floats({0, 0, 0, 1, 1, 1})),
       "elements are more than any table holds"},
      {"count past the body",
       Instanced(R"({"INSTANCES_LENGTH":4294967295,"POSITION":{"byteOffset":0}})",
                 Floats({0, 0, 0})),
       "run past the binary body"},
      {"NaN position", Instanced(R"({"INSTANCES_LENGTH":1,"POSITION":{"byteOffset":0}})", nan),
       "instanced tile: POSITION: value 0 is not a finite number"},
      {"infinite scale",
       Instanced(R"({"INSTANCES_LENGTH":1,"POSITION":[0,0,0],"SCALE":{"byteOffset":4}})", inf),
       "SCALE: value 0 is not a finite number"},
      {"infinite centre",
       Instanced(R"({"INSTANCES_LENGTH":1,"POSITION":[0,0,0],"RTC_CENTER":{"byteOffset":0}})", inf),
       "feature table: RTC_CENTER: value 1 is not a finite number"},
      {"NaN up",
       Instanced(R"({"INSTANCES_LENGTH":1,"POSITION":[0,0,0],)"
                 R"("NORMAL_UP":{"byteOffset":0},"NORMAL_RIGHT":[1,0,0]})",
                 nan),
       "NORMAL_UP: value 0 is not a finite number"},
      // East has no direction where x = y = 0: the frame came out NaN and
      // the stored form wrote it as a matrix of zeros.
      {"east-north-up at a pole",
       Instanced(R"({"INSTANCES_LENGTH":2,"POSITION":[0,0,6356752,0,0,0],"EAST_NORTH_UP":true})",
                 ""),
       "instanced tile: instance 0 has no finite placement"},
      {"east-north-up beside the axis",
       Instanced(R"({"INSTANCES_LENGTH":1,"POSITION":[1,0,6356752],"EAST_NORTH_UP":true})", ""),
       ""},
      {"finite values place",
       Instanced(R"({"INSTANCES_LENGTH":1,"POSITION":{"byteOffset":0}})", Floats({1, 2, 3})), ""},
  });
}

std::string U32(std::uint32_t v) { return Bits({v}); }

// Header lengths whose sum passes 2^32, counts of 4 billion inner tiles, a
// length below a header's own: each is refused before anything is copied.
TEST(HostileFraming, LengthsThatLieAreRefused) {
  TileParts parts;
  parts.magic = "b3dm";
  parts.content = TriangleGlb();
  const std::string b3dm = WriteTile(parts);
  std::string wraps = b3dm;  // the four table lengths add up to 2^32 + 28
  for (std::size_t at = 12; at < 28; at += 4) wraps.replace(at, 4, U32(0x40000000u));
  wraps.replace(12, 4, U32(0x40000000u + 28));
  std::string empty = "cmpt" + U32(1) + U32(16 + 12) + U32(1) + "b3dm" + U32(1) + U32(0);
  std::string self = "cmpt" + U32(1) + U32(16 + 16) + U32(1) + "cmpt" + U32(1) + U32(16) + U32(1);
  const std::string glb = TriangleGlb();
  std::string legacy = "i3dm" + U32(1) + U32(static_cast<std::uint32_t>(28 + glb.size() + 18)) +
                       U32(0) + U32(static_cast<std::uint32_t>(glb.size())) + U32(1) +
                       U32(0xFFFFFFFFu) + glb + std::string(18, '\0');
  ExpectAll({
      {"table lengths wrap", wraps, "no binary glTF model where the tile header places it"},
      {"four billion tiles",
       "cmpt" + U32(1) + U32(16 + 2 * 12) + U32(0xFFFFFFFFu) + std::string(24, '\0'),
       "inner tile 0 of the composite tile gives 0 bytes"},
      {"inner length 0", empty, "gives 0 bytes"},
      {"an inner composite cut short", self, "cut off"},
      {"2016 instances short", legacy, "18 bytes of instances for 4294967295 instances"},
      {"tile length past the file", b3dm.substr(0, b3dm.size() - 1), "the file has"},
  });
}

// A node under two parents or under itself imported with exit 0 and then
// made every export fail: the import refuses it with the export's reason.
TEST(HostileNodes, HierarchiesTheExportRefusesAreRefusedOnImport) {
  struct Nodes {
    const char* what;
    const char* nodes;
    const char* scene;
    const char* message;
  } cases[] = {
      {"own child", R"([{"mesh": 0, "children": [0]}])", "[]",
       "node \"node_0\" is its own ancestor"},
      // The tail below the cycle is not its own ancestor: two problems.
      {"cycle with a tail", R"([{"mesh": 0, "children": [1]}, {"children": [0, 2]}, {}])", "[]",
       "node \"node_0\" is its own ancestor (and 1 more)"},
      {"child twice", R"([{"mesh": 0}, {"children": [0, 0]}])", "[1]",
       "node \"node_0\" has more than one parent"},
      {"root is a child", R"([{"mesh": 0}, {"children": [0]}])", "[0, 1]",
       "scene node \"node_0\" is a child of another node"},
      {"a long chain", nullptr, "[0]", ""},
  };
  for (const Nodes& c : cases) {
    Json doc = Triangle();
    if (c.nodes != nullptr) {
      doc["nodes"] = Json::parse(c.nodes);
    } else {
      doc["nodes"] = Json::array();
      for (int i = 0; i < 2000; ++i) doc["nodes"].push_back({{"children", {i + 1}}});
      doc["nodes"].push_back({{"mesh", 0}});
    }
    doc["scenes"][0]["nodes"] = Json::parse(c.scene);
    std::string message = Refusal(doc.dump(), "nodes.gltf");
    if (*c.message == '\0') {
      EXPECT_EQ("", message) << c.what;
    } else {
      EXPECT_NE(std::string::npos, message.find(c.message)) << c.what << ": " << message;
    }
  }
}

// The stored form escapes only '"' in values and nothing in member names:
// such ids imported with exit 0 into a stored form that did not load, or
// that loaded with a tab where the name had "\t".
TEST(HostileNodes, IdsTheStoredFormCannotKeepAreRefused) {
  struct Name {
    const char* name;
    bool kept;
  } cases[] = {
      {"a\\", false}, {"a\"b", false}, {"x\\ty", false}, {"x\\y", true}, {"a\\\\", true},
  };
  for (const Name& c : cases) {
    Json doc = Triangle();
    doc["nodes"][0]["name"] = c.name;
    std::string message = Refusal(doc.dump(), "names.gltf");
    if (c.kept) {
      EXPECT_EQ("", message) << c.name;
    } else {
      EXPECT_NE(std::string::npos, message.find("cannot be kept in the stored form"))
          << c.name << ": " << message;
    }
  }
}

// Zeros with no byte of the file behind them: each accessor alone is within
// its bound, together they once asked for 3 GiB.
TEST(HostileAccessors, AccessorsWithoutViewsShareOneBound) {
  Json doc = Triangle();
  for (int i = 0; i < 12; ++i) {
    doc["accessors"].push_back({{"componentType", 5126}, {"count", 16777216}, {"type", "VEC4"}});
  }
  EXPECT_NE(std::string::npos, Refusal(doc.dump(), "many.gltf").find("bytes of copies"));
}

// The asset folder holds a file and links; its parent a secret.
class HostileUris : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-hostile-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    asset_ = root_ + "/asset";
    ASSERT_EQ(0, mkdir(asset_.c_str(), 0700));
    std::string floats = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    WriteFile(asset_ + "/tri.bin", floats.data(), floats.size());
    std::string glb = TriangleGlb();
    WriteFile(root_ + "/secret.glb", glb.data(), glb.size());
    WriteFile(root_ + "/secret.bin", floats.data(), floats.size());
    ASSERT_EQ(0, symlink("..", (asset_ + "/up").c_str()));
    ASSERT_EQ(0, symlink("../secret.glb", (asset_ + "/model.glb").c_str()));
  }
  void TearDown() override {
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
  }

  std::string root_, asset_;
};

TEST_F(HostileUris, NothingOutsideTheFolderIsReadByAnyRoute) {
  struct UriCase {
    std::string uri;
    const char* message;
  } cases[] = {
      {"tri.bin", ""},
      {"./tri.bin", ""},
      {"up/secret.bin", "a symbolic link to"},  // a link to a folder outside
      {"up/asset/tri.bin", ""},                 // ... that leads back in
      {"%2e%2e%2fsecret.bin", "it leaves the asset's folder"},
      {"%2E%2E/secret.bin", "it leaves the asset's folder"},
      {"%2fetc%2fpasswd", "refused the absolute path"},
      {"//etc/passwd", "refused the absolute path"},
      {"FILE:///etc/passwd", "has the scheme \"FILE:\""},
      {"file:secret.bin", "has the scheme \"file:\""},
      {"C:\\secret.bin", "has the scheme \"C:\""},
      {"C:/secret.bin", "has the scheme \"C:\""},
      // A backslash is no separator here: a name that is not there.
      {"..\\secret.bin", "cannot open"},
      {"\\\\server\\share\\secret.bin", "cannot open"},
      {"tri.bin%00.png", "holds a NUL byte"},
      {"data:application/octet-stream;base64,AAAA*AAA", "not valid base64"},
  };
  for (const UriCase& c : cases) {
    Json doc = Triangle();
    doc["buffers"][0]["uri"] = c.uri;
    std::string message = Refusal(doc.dump(), asset_ + "/a.gltf", asset_);
    if (*c.message == '\0') {
      EXPECT_EQ("", message) << c.uri;
    } else {
      EXPECT_NE(std::string::npos, message.find(c.message)) << c.uri << ": " << message;
    }
  }
  // An instanced tile that names its model by URI follows the same rules.
  for (const char* uri : {"model.glb", "up/secret.glb", "../secret.glb", "%2e%2e/secret.glb"}) {
    TileParts parts;
    parts.magic = "i3dm";
    parts.featureTableJson = R"({"INSTANCES_LENGTH":1,"POSITION":[0,0,0]})";
    parts.gltfFormat = 0;
    parts.content = uri;
    std::string message = Refusal(WriteTile(parts), asset_ + "/a.i3dm", asset_);
    EXPECT_NE(std::string::npos, message.find("refused")) << uri << ": " << message;
  }
}

}  // namespace
}  // namespace tarnwick_interchange
