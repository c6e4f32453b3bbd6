// `tiles upgrade`: a legacy tileset made from the demo model as glTF 1.0 in
// b3dm tiles, its tree and content carried over, and the content paths and
// kinds it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tarnwick/geodesy.h"
#include "tools/tile_reader.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

// Emits the low byte first by shifting, so the result is the same on a big-endian host. Le32(28)
// gives the bytes 1C 00 00 00. The shift binds tighter than the mask, so each step picks one whole
// byte.
std::string Le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  return s;
}

// A b3dm tile of the current 28-byte header around `glb`, with `batch`
// features described by the batch table `batchTable` and its body.
std::string B3dm(const std::string& glb, int batch = 0, std::string batchTable = "",
                 const std::string& batchBinary = "") {
  // Both JSON tables are padded with spaces, which a JSON parser ignores, until the part that
  // follows starts on an 8-byte boundary of the tile. For batch 0 the text has 18 characters, 28 +
  // 18 = 46, so two spaces bring it to 48 and the stored table length is 20.
  std::string table = "{\"BATCH_LENGTH\":" + std::to_string(batch) + "}";
  while ((28 + table.size()) % 8 != 0) table.push_back(' ');
  // An empty batch table stays empty, so its length field is 0 instead of counting padding. The
  // binary body gets no padding here: a caller must pass a multiple of 8 bytes to keep `glb`
  // aligned.
  while (!batchTable.empty() && (28 + table.size() + batchTable.size()) % 8 != 0)
    batchTable.push_back(' ');
  // Magic, version, total length and four section lengths are seven 4-byte fields, the 28 used in
  // the sums above. The lengths must be taken after padding, since a reader finds each section by
  // adding up those before it.
  std::string out = "b3dm" + Le32(1) +
                    Le32(static_cast<std::uint32_t>(28 + table.size() + batchTable.size() +
                                                    batchBinary.size() + glb.size())) +
                    Le32(static_cast<std::uint32_t>(table.size())) + Le32(0) +
                    Le32(static_cast<std::uint32_t>(batchTable.size())) +
                    Le32(static_cast<std::uint32_t>(batchBinary.size()));
  return out + table + batchTable + batchBinary + glb;
}

// A binary glTF 1.0 triangle whose corners carry the batch ids 0, 1, 1.
std::string BatchedTriangle() {
  // The body is 36 bytes of positions, 8 of ids and 6 of indices, 50 in all. The byte offsets 0,
  // 36 and 44 in the JSON below are written by hand from these sizes and must change with them.
  std::string body;
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The fourth id is padding that no accessor counts. It rounds the ids up to 8 bytes, so the
  // vertex view ends at 44, a multiple of 4, where the indices begin.
  const std::uint16_t ids[4] = {0, 1, 1, 0}, indices[3] = {0, 1, 2};
  body.append(reinterpret_cast<const char*>(positions), sizeof positions);
  body.append(reinterpret_cast<const char*>(ids), sizeof ids);
  body.append(reinterpret_cast<const char*>(indices), sizeof indices);
  // glTF 1.0 keys its buffers, views, accessors, meshes and nodes by name and refers to them by
  // those strings, where 2.0 uses arrays and indices. The upgraded files are therefore read below
  // with numeric indices.
  Json gltf = {
      {"asset", {{"version", "1.0"}}},
      {"extensionsUsed", {"KHR_binary_glTF"}},
      {"buffers",
       {{"binary_glTF",
         {{"byteLength", body.size()}, {"type", "arraybuffer"}, {"uri", "data:,"}}}}},
      {"bufferViews",
       {{"vertices",
         {{"buffer", "binary_glTF"}, {"byteOffset", 0}, {"byteLength", 44}, {"target", 34962}}},
        {"indices",
         {{"buffer", "binary_glTF"}, {"byteOffset", 44}, {"byteLength", 6}, {"target", 34963}}}}},
      {"accessors",
       {{"position",
         {{"bufferView", "vertices"},
          {"byteOffset", 0},
          {"componentType", 5126},
          {"count", 3},
          {"type", "VEC3"},
          {"min", {0, 0, 0}},
          {"max", {1, 1, 0}}}},
        {"batch",
         {{"bufferView", "vertices"},
          {"byteOffset", 36},
          {"componentType", 5123},
          {"count", 3},
          {"type", "SCALAR"}}},
        {"index",
         {{"bufferView", "indices"},
          {"byteOffset", 0},
          {"componentType", 5123},
          {"count", 3},
          {"type", "SCALAR"}}}}},
      {"meshes",
       {{"m",
         {{"primitives",
           {{{"attributes", {{"POSITION", "position"}, {"BATCHID", "batch"}}},
             {"indices", "index"},
             {"mode", 4}}}}}}}},
      {"nodes", {{"n", {{"meshes", {"m"}}}}}},
      {"scene", "s"},
      {"scenes", {{"s", {{"nodes", {"n"}}}}}}};
  std::string content = gltf.dump();
  while (content.size() % 4 != 0) content.push_back(' ');
  // The 1.0 header is 20 bytes: magic, version, total length, JSON length and a JSON format of 0.
  // Unlike 2.0 there are no chunk headers, so the body simply starts at 20 plus the padded JSON
  // length.
  return "glTF" + Le32(1) + Le32(static_cast<std::uint32_t>(20 + content.size() + body.size())) +
         Le32(static_cast<std::uint32_t>(content.size())) + Le32(0) + content + body;
}

// An i3dm tile of the current 32-byte header around `glb`, with instances
// at the geocentric `positions`, each turned east-north-up.
std::string I3dm(const std::string& glb, const std::vector<Vec3>& positions,
                 std::string batchTable = "") {
  // Positions are narrowed to 32-bit floats, so a caller that compares results closely must choose
  // coordinates a float can hold. Each takes 12 bytes: two instances fill 24 and need no padding,
  // while one is padded from 12 to 16.
  std::string binary;
  for (const Vec3& p : positions) {
    for (double c : p) {
      float f = static_cast<float>(c);
      binary.append(reinterpret_cast<const char*>(&f), sizeof f);
    }
  }
  while (binary.size() % 8 != 0) binary.push_back('\0');
  // POSITION points at offset 0 of the binary part, which holds nothing else. With EAST_NORTH_UP
  // set the tile stores no rotations, and a reader derives each one from the instance's position.
  std::string json = "{\"INSTANCES_LENGTH\":" + std::to_string(positions.size()) +
                     ",\"POSITION\":{\"byteOffset\":0},\"EAST_NORTH_UP\":true}";
  while ((32 + json.size()) % 8 != 0) json.push_back(' ');
  while (!batchTable.empty() && batchTable.size() % 8 != 0) batchTable.push_back(' ');
  // After the four section lengths comes a batch table body length of 0, then a glTF format of 1,
  // which says the model is embedded in the tile and not named by a URI. That extra field makes
  // this header 32 bytes, not 28.
  return "i3dm" + Le32(1) +
         Le32(static_cast<std::uint32_t>(32 + json.size() + binary.size() + batchTable.size() +
                                         glb.size())) +
         Le32(static_cast<std::uint32_t>(json.size())) +
         Le32(static_cast<std::uint32_t>(binary.size())) +
         Le32(static_cast<std::uint32_t>(batchTable.size())) + Le32(0) + Le32(1) + json + binary +
         batchTable + glb;
}

// The binary glTF 1.0 `glb` with a CESIUM_RTC centre added to its JSON.
std::string WithRtc(const std::string& glb, const Vec3& centre) {
  // The JSON length sits at offset 12 and the JSON at offset 20. This old length is also needed
  // further down to find the body, because the rewritten JSON is longer.
  std::uint32_t contentLength = U32(glb, 12);
  Json json = Json::parse(glb.substr(20, contentLength));
  json["extensionsUsed"].push_back("CESIUM_RTC");
  json["extensions"]["CESIUM_RTC"]["center"] = centre;
  std::string content = json.dump();
  while (content.size() % 4 != 0) content.push_back(' ');
  // The body is copied unchanged. Offsets in the JSON count from the start of the body, so they
  // stay valid although the body moves within the file; only the two header lengths are computed
  // anew.
  std::string body = glb.substr(20 + contentLength);
  return "glTF" + Le32(1) + Le32(static_cast<std::uint32_t>(20 + content.size() + body.size())) +
         Le32(static_cast<std::uint32_t>(content.size())) + Le32(0) + content + body;
}

// Twelve numbers: a centre at the origin, then the three half-axis vectors, here along x, y and z.
// Tests give tiles different sizes so that a volume can be told from its neighbours'.
Json Box(double half) { return {{"box", {0, 0, 0, half, 0, 0, 0, half, 0, 0, 0, half}}}; }

// The east-north-up frame at the geocentric point p, placed there.
Mat4 EnuAt(const Vec3& p) {
  // The library fills m by row and column, while Mat4 is stored column by column as in glTF. The
  // loop transposes the storage, which puts the translation in t[12] to t[14].
  double m[4][4];
  TarnwickLib::CGeoCoordinateSystem::EastNorthUpToFixedFrame(
      p[0], p[1], p[2], true, m, TarnwickLib::CGeoCoordinateSystem::WGS84);
  Mat4 t;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) t[c * 4 + r] = m[r][c];
  return t;
}

// GoogleTest builds a new fixture for each test, so each one gets its own run of SetUp and its own
// input tiles. Tests add their tileset on top of these and write to an `out` folder beside `in`.
class TilesUpgrade : public ::testing::Test {
 protected:
  // The order matters: the demo model must exist before it can be exported, and the folders before
  // the tiles are written into them. A failed ASSERT here also keeps the test body from running.
  void SetUp() override {
    dir_ = ScratchDir();
    ASSERT_EQ(0, RunTool({"demo", dir_ + "/demo"}).status);
    // Legacy tiles hold glTF 1.0.
    ASSERT_EQ(0, RunTool({"model", "export", dir_ + "/demo/demo", "-o", dir_ + "/demo/v1.glb",
                          "--gltf-version", "1"})
                     .status);
    glb_ = ReadBytes(dir_ + "/demo/v1.glb");
    in_ = dir_ + "/in";
    ASSERT_EQ(0, mkdir(in_.c_str(), 0777));
    ASSERT_EQ(0, mkdir((in_ + "/sub").c_str(), 0777));
    WriteBytes(in_ + "/a.b3dm", B3dm(glb_));
    WriteBytes(in_ + "/rtc.b3dm", B3dm(WithRtc(glb_, centre_)));
    WriteBytes(in_ + "/sub/b.b3dm", B3dm(glb_));
  }

  // A legacy tileset at in/NAME whose root has `content` and `children`.
  void WriteTileset(const std::string& name, const Json& content, const Json& children,
                    const std::string& version = "1.0") {
    // The lower-case refine value is deliberate input: the upgraded tree is expected to have it in
    // capitals. The transform is stored by columns, a scale of 2 and then a move by (10, 20, 30).
    Json root = {{"boundingVolume", Box(50)},
                 {"geometricError", 100},
                 {"refine", "replace"},
                 {"transform", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1}}};
    // A null leaves the key out altogether, so a test can pass nullptr for a tile without
    // children.
    if (!content.is_null()) root["content"] = content;
    if (!children.is_null()) root["children"] = children;
    Json tileset = {{"asset", {{"version", version}, {"tilesetVersion", "7"}}},
                    {"properties", {{"Height", {{"minimum", 1}, {"maximum", 9}}}}},
                    {"geometricError", 500},
                    {"root", root}};
    WriteBytes(in_ + "/" + name, tileset.dump());
  }

  std::string dir_, glb_, in_;
  // The fractions are exact in binary, so the centre survives the trip through JSON text and
  // single precision without rounding.
  const Vec3 centre_{1000.5, -2000.25, 3000.125};
};

// The three children cover a normal tile, one whose file does not exist and one that leads to
// another tileset. Version 0.0 is used with `url` keys, and both must come out in the 1.1 form.
TEST_F(TilesUpgrade, KeepsTheTreeAndCarriesEveryContent) {
  Json children = Json::array(
      {{{"boundingVolume", Box(5)}, {"geometricError", 0}, {"content", {{"url", "rtc.b3dm"}}}},
       {{"boundingVolume", Box(6)}, {"geometricError", 0}, {"content", {{"url", "missing.b3dm"}}}},
       {{"boundingVolume", Box(7)},
        {"geometricError", 10},
        {"viewerRequestVolume", Box(70)},
        {"content", {{"url", "sub/external.json"}}}}});
  WriteTileset("tileset.json", {{"url", "a.b3dm"}}, children, "0.0");
  // Paths in this file count from its own folder: `../a.b3dm` is the root's content again, and
  // `b.b3dm` lies in `sub`. They must stay relative to that folder after the upgrade.
  Json external = {{"asset", {{"version", "0.0"}}},
                   {"geometricError", 10},
                   {"root",
                    {{"boundingVolume", Box(7)},
                     {"geometricError", 5},
                     {"refine", "add"},
                     {"content", {{"url", "../a.b3dm"}}},
                     {"children",
                      {{{"boundingVolume", Box(3)},
                        {"geometricError", 0},
                        {"content", {{"url", "b.b3dm"}}}}}}}}};
  WriteBytes(in_ + "/sub/external.json", external.dump());

  std::string out = dir_ + "/out";
  ToolResult r = RunTool({"tiles", "upgrade", in_ + "/tileset.json", out});
  // Missing content is only reported: the run still succeeds and the message names the full path.
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find(in_ + "/missing.b3dm: the content file is missing"))
      << r.err;

  Json ts = Json::parse(ReadBytes(out + "/tileset.json"));
  EXPECT_EQ("1.1", ts["asset"]["version"]);
  EXPECT_EQ("7", ts["asset"]["tilesetVersion"]);
  EXPECT_EQ(9, ts["properties"]["Height"]["maximum"]);
  EXPECT_EQ(500, ts["geometricError"]);
  const Json& root = ts["root"];
  EXPECT_EQ("REPLACE", root["refine"]);
  EXPECT_EQ(Json({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1}), root["transform"]);
  EXPECT_EQ(Box(50), root["boundingVolume"]);
  EXPECT_EQ(Json({{"uri", "a.glb"}}), root["content"]);
  // The tile whose content is missing would hide its parent: it is gone.
  ASSERT_EQ(2u, root["children"].size());
  // With the missing tile dropped, the external tileset moves from index 2 to index 1, and the
  // order of the others is kept.
  EXPECT_EQ(Json({{"uri", "rtc.glb"}}), root["children"][0]["content"]);
  EXPECT_EQ(Box(70), root["children"][1]["viewerRequestVolume"]);
  EXPECT_EQ("sub/external.json", root["children"][1]["content"]["uri"]);

  Json sub = Json::parse(ReadBytes(out + "/sub/external.json"));
  EXPECT_EQ("1.1", sub["asset"]["version"]);
  EXPECT_EQ("ADD", sub["root"]["refine"]);
  EXPECT_EQ("../a.glb", sub["root"]["content"]["uri"]);
  EXPECT_EQ("b.glb", sub["root"]["children"][0]["content"]["uri"]);
  EXPECT_TRUE(Exists(out + "/sub/b.glb"));

  // The glTF 1.0 content was y-up already: the positions arrive as the
  // demo's node places them, and the RTC centre moves them by exactly it.
  std::vector<Vec3> plain = TilePositions(out, root);
  std::vector<Vec3> moved = TilePositions(out, root["children"][0]);
  ASSERT_EQ(81u, plain.size());
  ASSERT_EQ(plain.size(), moved.size());
  // The root's scale of 2 plays no part in these positions: x differs by 1000.5, not by 2001. The
  // comparison pairs vertices by index, so both files must keep the same vertex order.
  for (std::size_t i = 0; i < plain.size(); ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(plain[i][k] + centre_[k], moved[i][k], 1e-6) << i;
  }
  // ... and the first is where the stored model puts it, seen as y-up.
  Json stored = Json::parse(ReadBytes(dir_ + "/demo/demo.json"));
  Mat4 place;
  for (int i = 0; i < 16; ++i) place[i] = stored["nodes"]["terrain_enu"]["matrix"][i].get<double>();
  float first[3];
  // The first 12 bytes of the stored buffer are taken as the first vertex. The temporary string
  // lives until the end of the statement, long enough for the copy.
  std::memcpy(first, ReadBytes(dir_ + "/demo/demo.bin").data(), sizeof first);
  Vec3 ecef = Apply(place, Vec3{first[0], first[1], first[2]});
  // Turning y-up to z-up maps (x, y, z) to (x, -z, y), so (1, 2, 3) becomes (1, -3, 2).
  const Vec3 turned{ecef[0], -ecef[2], ecef[1]};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(turned[k], plain[0][k], 1e-6) << k;
  EXPECT_EQ(0, ReadBytes(out + "/a.glb").compare(0, 4, "glTF"));
  // The upgrade must not leave this file beside its output.
  EXPECT_FALSE(Exists(out + "/a.tarnwick-upgrade.json"));
}

TEST_F(TilesUpgrade, ZUpContentIsTurned) {
  WriteTileset("tileset.json", {{"url", "a.b3dm"}}, nullptr);
  // WriteTileset has no argument for the up axis, so the file is read back, given the key and
  // written again.
  Json ts = Json::parse(ReadBytes(in_ + "/tileset.json"));
  ts["asset"]["gltfUpAxis"] = "Z";
  WriteBytes(in_ + "/tileset.json", ts.dump());
  std::string out = dir_ + "/out";
  ToolResult r = RunTool({"tiles", "upgrade", in_ + "/tileset.json", out});
  ASSERT_EQ(0, r.status) << r.err;
  Json upgraded = Json::parse(ReadBytes(out + "/tileset.json"));
  // The key goes from the tileset because the turn now lives in the content, as a named node at
  // the top of the scene.
  EXPECT_FALSE(upgraded["asset"].contains("gltfUpAxis"));
  Glb glb = SplitGlb(ReadBytes(out + "/a.glb"));
  const Json& top = glb.json["nodes"][glb.json["scenes"][0]["nodes"][0].get<int>()];
  EXPECT_EQ("z_up_to_y_up", top["name"]);
}

TEST_F(TilesUpgrade, BatchTablesBecomeFeatureMetadataOrStayBeside) {
  // The first three properties are JSON arrays with one value per feature, and the last two point
  // into the binary body. The expected bytes below follow from these values.
  const std::string table =
      "{\"name\":[\"a\",\"b\\u00e9\"],\"height\":[1.5,0.1],\"flag\":[false,true],"
      "\"code\":{\"byteOffset\":0,\"componentType\":\"UNSIGNED_SHORT\",\"type\":\"SCALAR\"},"
      "\"uv\":{\"byteOffset\":8,\"componentType\":\"FLOAT\",\"type\":\"VEC2\"}}";
  // Two codes are used and two zeros pad them to 8 bytes, which is why `uv` starts at byteOffset
  // 8. The body is then 8 + 16 = 24 bytes, so the model after it stays aligned.
  const std::uint16_t codes[4] = {7, 9, 0, 0};
  const float uv[4] = {0.5f, 1.5f, 2.5f, 3.5f};
  std::string body(reinterpret_cast<const char*>(codes), sizeof codes);
  body.append(reinterpret_cast<const char*>(uv), sizeof uv);
  WriteBytes(in_ + "/batched.b3dm", B3dm(BatchedTriangle(), 2, table, body));
  // Each feature's value is itself an array, which the upgrade does not turn into a property. This
  // tile takes the other path, checked at the end of the test.
  WriteBytes(in_ + "/nested.b3dm", B3dm(BatchedTriangle(), 2, "{\"tags\":[[1],[2]]}"));
  Json children = Json::array(
      {{{"boundingVolume", Box(5)}, {"geometricError", 0}, {"content", {{"uri", "nested.b3dm"}}}}});
  WriteTileset("tileset.json", {{"uri", "batched.b3dm"}}, children);
  std::string out = dir_ + "/out";
  ToolResult r = RunTool({"tiles", "upgrade", in_ + "/tileset.json", out});
  ASSERT_EQ(0, r.status) << r.err;

  Glb glb = SplitGlb(ReadBytes(out + "/batched.glb"));
  const Json& primitive = glb.json["meshes"][0]["primitives"][0];
  ASSERT_TRUE(primitive["attributes"].contains("_FEATURE_ID_0")) << primitive << r.err;
  EXPECT_FALSE(primitive["attributes"].contains("_BATCHID"));
  // The ids 0, 1, 1 name two distinct features, hence a featureCount of 2 for three corners. The
  // propertyTable index 0 links them to the table checked next.
  EXPECT_EQ(Json::parse(R"({"featureIds":[{"featureCount":2,"attribute":0,"propertyTable":0}]})"),
            primitive["extensions"]["EXT_mesh_features"]);
  const Json& metadata = glb.json["extensions"]["EXT_structural_metadata"];
  const Json& properties = metadata["propertyTables"][0]["properties"];
  EXPECT_EQ(2, metadata["propertyTables"][0]["count"]);
  // Takes a buffer view index and returns that view's bytes, checking on each call that the view
  // starts on an 8-byte boundary, as doubles need.
  auto bytes = [&glb](const Json& view) {
    const Json& v = glb.json["bufferViews"][view.get<int>()];
    EXPECT_EQ(0, v["byteOffset"].get<int>() % 8);
    return glb.bin.substr(v["byteOffset"].get<std::size_t>(), v["byteLength"].get<std::size_t>());
  };
  std::string heights = bytes(properties["height"]["values"]);
  ASSERT_EQ(16u, heights.size());
  double h[2];
  std::memcpy(h, heights.data(), sizeof h);
  EXPECT_EQ(1.5, h[0]);
  EXPECT_EQ(0.1, h[1]);  // kept as a double, not narrowed
  EXPECT_EQ("ab\xC3\xA9", bytes(properties["name"]["values"]));
  // Strings are stored end to end and cut by offsets, one more than there are strings. "a" is 1
  // byte and "bé" is 3 in UTF-8, so the offsets are 0, 1 and 4.
  EXPECT_EQ(Le32(0) + Le32(1) + Le32(4), bytes(properties["name"]["stringOffsets"]));
  // Booleans are packed as bits with the first feature in the lowest bit: false, true gives binary
  // 10, the single byte 2.
  EXPECT_EQ(std::string(1, '\x02'), bytes(properties["flag"]["values"]));
  // Binary-body properties keep their element type, as doubles.
  const Json& classes = metadata["schema"]["classes"]["batch"]["properties"];
  EXPECT_EQ(Json::parse(R"({"type":"VEC2","componentType":"FLOAT64"})"), classes["uv"]);
  double decoded[4];
  // Two features of two components as doubles make 32 bytes, twice the 16 of the source floats.
  ASSERT_EQ(sizeof decoded, bytes(properties["uv"]["values"]).size());
  std::memcpy(decoded, bytes(properties["uv"]["values"]).data(), sizeof decoded);
  EXPECT_EQ(std::vector<double>({0.5, 1.5, 2.5, 3.5}), std::vector<double>(decoded, decoded + 4));
  // Only the first two elements are overwritten, as `code` has one value per feature; the other
  // two still hold `uv` values.
  std::memcpy(decoded, bytes(properties["code"]["values"]).data(), 2 * sizeof(double));
  EXPECT_EQ(7.0, decoded[0]);
  EXPECT_EQ(9.0, decoded[1]);
  EXPECT_FALSE(Exists(out + "/batched.tables.json"));

  // A nested value has no property type here: the table stays beside.
  EXPECT_NE(std::string::npos, r.err.find("nested.b3dm: its tables are kept beside the content"))
      << r.err;
  EXPECT_TRUE(Exists(out + "/nested.tables.json"));
  // With the table kept outside, the model must carry no extensions object at all, not even an
  // empty one.
  EXPECT_FALSE(SplitGlb(ReadBytes(out + "/nested.glb")).json.contains("extensions"));
}

TEST_F(TilesUpgrade, InstancesBecomeGpuInstancesWhereTheyStood) {
  // Geocentric positions that single precision holds exactly.
  const std::vector<Vec3> places = {{1215000, -4736000, 4081000}, {1215016, -4736000, 4081008}};
  // The largest coordinate lies between 2^22 and 2^23, where floats are 0.5 apart, so whole metres
  // are exact. The batch table has one height per instance, not per batch id of the model.
  WriteBytes(in_ + "/trees.i3dm", I3dm(BatchedTriangle(), places, "{\"height\":[3,4]}"));
  WriteTileset("tileset.json", {{"uri", "trees.i3dm"}}, nullptr);
  std::string out = dir_ + "/out";
  ToolResult r = RunTool({"tiles", "upgrade", in_ + "/tileset.json", out});
  ASSERT_EQ(0, r.status) << r.err;

  Glb glb = SplitGlb(ReadBytes(out + "/trees.glb"));
  ASSERT_EQ(2u, glb.json["nodes"].size()) << glb.json["nodes"];
  // The instancing extension is expected on the second of two nodes, and the feature ids for the
  // instances sit on that same node.
  const Json& instancing = glb.json["nodes"][1]["extensions"]["EXT_mesh_gpu_instancing"];
  ASSERT_TRUE(instancing.contains("attributes"));
  // The batch table describes the instances, one feature each.
  EXPECT_EQ(Json::parse(R"({"featureIds":[{"featureCount":2,"attribute":0,"propertyTable":0}]})"),
            glb.json["nodes"][1]["extensions"]["EXT_instance_features"]);
  const Json& ids = glb.json["accessors"][instancing["attributes"]["_FEATURE_ID_0"].get<int>()];
  const Json& idView = glb.json["bufferViews"][ids["bufferView"].get<int>()];
  // Instance ids are read as floats packed 4 bytes apart from the start of their view, and count
  // up in instance order: 0, then 1.
  float id[2];
  std::memcpy(id, glb.bin.data() + idView["byteOffset"].get<std::size_t>(), sizeof id);
  EXPECT_EQ(0.0f, id[0]);
  EXPECT_EQ(1.0f, id[1]);
  EXPECT_EQ(2, glb.json["extensions"]["EXT_structural_metadata"]["propertyTables"][0]["count"]);
  EXPECT_NE(glb.json["extensionsUsed"].end(),
            std::find(glb.json["extensionsUsed"].begin(), glb.json["extensionsUsed"].end(),
                      "EXT_mesh_gpu_instancing"));

  // Each corner of each instance lands where the legacy tile put it: the
  // y-up model turned up, oriented east-north-up and moved to its place.
  const Mat4 yUpToZUp{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
  const Vec3 corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::vector<Vec3> expected;
  for (const Vec3& p : places) {
    Mat4 frame = EnuAt(p);
    // In Mul(frame, yUpToZUp) the right-hand matrix acts first, so the model is turned before it
    // is oriented and moved. Swapping them would turn the geocentric position itself. The list
    // runs instance by instance, three corners each, and the result must come in that order.
    for (const Vec3& c : corners) expected.push_back(Apply(Mul(frame, yUpToZUp), c));
  }
  std::vector<Vec3> actual =
      TilePositions(out, Json::parse(ReadBytes(out + "/tileset.json"))["root"]);
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(expected[i][k], actual[i][k], 1e-4) << i << " " << k;
  }
}

TEST_F(TilesUpgrade, RefusesContentItCannotCarryOrMustNotRead) {
  // The name has a supported ending but the file stops after its four magic bytes, so the header
  // cannot be read.
  WriteBytes(in_ + "/trees.i3dm", "i3dm");
  struct Case {
    Json content;
    std::string message;
  };
  // `sub/../../a.b3dm` is relative, yet it steps into `sub`, back to `in` and then above it, so it
  // gets its own message. The last two cases give a uri that is a number and a content that is a
  // plain string.
  const Case cases[] = {
      {{{"url", "trees.i3dm"}}, "trees.i3dm"},
      {{{"uri", "/etc/hostname"}}, "only relative paths inside the tileset's folder"},
      {{{"uri", "http://127.0.0.1/a.b3dm"}}, "only relative paths inside the tileset's folder"},
      {{{"uri", "sub/../../a.b3dm"}}, "leaves the tileset's folder"},
      {{{"uri", "points.pnts"}}, "content of kind \"pnts\" is not upgraded"},
      {{{"uri", 5}}, "a tile's content has no uri"},
      {"a.b3dm", "a tile's content has no uri"},
  };
  for (const Case& c : cases) {
    // The file must exist, so that the refusal comes from its kind and not from its absence.
    WriteBytes(in_ + "/points.pnts", "pnts");
    WriteTileset("tileset.json", c.content, nullptr);
    ToolResult r = RunTool({"tiles", "upgrade", in_ + "/tileset.json", dir_ + "/out"});
    // EXPECT lets the remaining cases run after a failure, and the printed content tells which
    // case it was.
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.content << "\n" << r.err;
    EXPECT_EQ(1, r.status) << c.content;
  }
  // A missing tileset fails the run with status 1, unlike missing tile content, which is only
  // reported.
  ToolResult r = RunTool({"tiles", "upgrade", in_ + "/absent.json", dir_ + "/out"});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("absent.json")) << r.err;
  // This is valid JSON with an asset, so the run gets past parsing and fails on the absent root.
  WriteBytes(in_ + "/bare.json", "{\"asset\":{\"version\":\"1.0\"}}");
  r = RunTool({"tiles", "upgrade", in_ + "/bare.json", dir_ + "/out"});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("no root tile")) << r.err;
}

}  // namespace
}  // namespace tool_test
