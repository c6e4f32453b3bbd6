// Every container framing as bytes: what is written is what the format asks
// for byte by byte, what is read back is what was written, and broken
// headers are refused with a message.
#include "interchange/framing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tarnwick_interchange {
namespace {

// Builds the four bytes lowest first by shifting, so the expected files don't depend on the host's
// byte order: 40 gives 28 00 00 00 in hex.
std::string U32(std::uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i)
    out[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// The inverse of U32: starts at the highest byte, at + 3, and shifts each lower one in. The cast
// to unsigned char keeps bytes above 0x7F from being sign-extended. The caller must make sure that
// four bytes exist from `at` on.
std::uint32_t At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

TEST(Glb, Version2IsWrittenAsTheFormatAsks) {
  std::string glb = WriteGlb(2, "{}", "abcde");
  // The total of 40 is the 12-byte header, 8 + 4 for the JSON chunk and 8 + 8 for the BIN chunk.
  // Chunk lengths count their padding: blanks after JSON, NULs after binary. Strings holding NULs
  // are given explicit sizes, since a plain literal would end at the first one.
  std::string expected = "glTF" + U32(2) + U32(12 + 8 + 4 + 8 + 8) + U32(4) + "JSON" + "{}  " +
                         U32(8) + std::string("BIN\0", 4) + std::string("abcde\0\0\0", 8);
  EXPECT_EQ(expected, glb);
  GlbParts parts;
  std::string error;
  ASSERT_TRUE(ReadGlb(glb, &parts, &error)) << error;
  EXPECT_EQ(2, parts.version);
  EXPECT_EQ("{}", parts.json);
  EXPECT_EQ(std::string("abcde\0\0\0", 8),
            parts.bin);  // the chunk as stored; byteLength says what counts
  // Empty binary data leaves out the whole BIN chunk, not just its body, so the total is 12 + 8 +
  // 4 = 24.
  EXPECT_EQ("glTF" + U32(2) + U32(24) + U32(4) + "JSON" + "{}  ", WriteGlb(2, "{}", ""));
}

TEST(Glb, Version1IsWrittenAsTheFormatAsks) {
  std::string glb = WriteGlb(1, "{\"a\":1}", "xy");
  // Version 1 has one 20-byte header with the content length and format 0 for JSON. The 7 bytes of
  // JSON are padded to 8, but the 2 bytes of body are not, giving 30.
  EXPECT_EQ("glTF" + U32(1) + U32(20 + 8 + 2) + U32(8) + U32(0) + "{\"a\":1} " + "xy", glb);
}

TEST(Glb, JsonPaddedWithNulsOrBlanksAndUnknownChunksAreRead) {
  std::string json = std::string("{}\0\0", 4);
  // 24 is the 20-byte header plus 4 bytes of JSON; the body adds 3.
  std::string v1 = "glTF" + U32(1) + U32(24 + 3) + U32(4) + U32(0) + json + "bin";
  std::string v2 = "glTF" + U32(2) + U32(12 + 12 + 12 + 12) + U32(4) + "JSON" + json + U32(4) +
                   "XTRA" + "xxxx" + U32(4) + std::string("BIN\0", 4) + "body";
  GlbParts parts;
  std::string error;
  ASSERT_TRUE(ReadGlb(v1, &parts, &error)) << error;
  EXPECT_EQ("{}", parts.json);
  EXPECT_EQ("bin", parts.bin);
  // `parts` still holds the version 1 result, so this read must also replace the earlier "bin".
  ASSERT_TRUE(ReadGlb(v2, &parts, &error)) << error;
  EXPECT_EQ("{}", parts.json);
  EXPECT_EQ("body", parts.bin);
}

TEST(Glb, BrokenFilesAreRefused) {
  const std::string ok = WriteGlb(2, "{}", "abcd");
  std::string longer = ok;
  longer.replace(8, 4, U32(static_cast<std::uint32_t>(ok.size() + 1)));
  std::string chunkPast = ok;
  chunkPast.replace(24, 4, U32(100));  // the BIN chunk's length
  // The file's length of 20 is right for a header and one empty chunk, so only the chunk order can
  // be at fault.
  std::string binFirst = "glTF" + U32(2) + U32(20) + U32(0) + std::string("BIN\0", 4);
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"too short", "glTF" + U32(2), "not a binary glTF file"},
      {"no magic", "gltf" + ok.substr(4), "not a binary glTF file"},
      {"version 3", "glTF" + U32(3) + ok.substr(8), "binary glTF version 3: only versions 1 and 2"},
      {"length past the end", longer, "does not fit the"},
      {"chunk past the end", chunkPast, "runs past the file"},
      {"cut chunk header", ok.substr(0, 8) + U32(17) + ok.substr(12, 5), "chunk header cut off"},
      {"BIN before JSON", binFirst, "the first chunk of the binary glTF is not JSON"},
      {"1.0 content past the end", "glTF" + U32(1) + U32(24) + U32(5) + U32(0) + "{}  ",
       "content length 5 runs past"},
      {"1.0 content not JSON", "glTF" + U32(1) + U32(24) + U32(4) + U32(1) + "{}  ",
       "content format 1 is not JSON"},
  };
  // Messages are matched by a fragment. In the cut chunk header case, a total of 17 leaves 5 bytes
  // after the file header where a chunk header needs 8.
  for (const Case& c : cases) {
    GlbParts parts;
    std::string error;
    EXPECT_FALSE(ReadGlb(c.bytes, &parts, &error)) << c.name;
    EXPECT_NE(std::string::npos, error.find(c.message)) << c.name << ": " << error;
  }
}

TEST(Tile, WrittenTilesPadEveryPartToEightBytesAndReadBack) {
  TileParts parts;
  parts.magic = "i3dm";
  parts.featureTableJson = "{\"INSTANCES_LENGTH\":1}";
  parts.featureTableBinary = "abc";
  parts.batchTableJson = "{}";
  parts.content = WriteGlb(2, "{}", "");
  std::string tile = WriteTile(parts);
  EXPECT_EQ(0u, tile.size() % 8);
  EXPECT_EQ(tile.size(), At(tile, 8));
  std::uint32_t lengths[4] = {At(tile, 12), At(tile, 16), At(tile, 20), At(tile, 24)};
  // What must fall on an 8-byte boundary is the end of the JSON, so the header counts too: 32 + 24
  // here. From there on, each later part only needs a length that is itself a multiple of 8.
  EXPECT_EQ(0u, (32 + lengths[0]) % 8);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(0u, lengths[i] % 8) << i;
  EXPECT_EQ(1u, At(tile, 28));
  TileParts back;
  std::string error;
  ASSERT_TRUE(ReadTile(tile, &back, &error)) << error;
  EXPECT_EQ(32, back.headerBytes);
  EXPECT_EQ("{\"INSTANCES_LENGTH\":1}  ",
            back.featureTableJson);  // blanks to 8 bytes from the header
  EXPECT_EQ(std::string("abc\0\0\0\0\0", 8), back.featureTableBinary);
  // Only the model's own bytes are compared, so padding after them would not fail the test.
  EXPECT_EQ(0, back.content.compare(0, parts.content.size(), parts.content));

  // b3dm has no format word at byte 28, so its header is 4 bytes shorter than that of i3dm.
  parts.magic = "b3dm";
  tile = WriteTile(parts);
  ASSERT_TRUE(ReadTile(tile, &back, &error)) << error;
  EXPECT_EQ(28, back.headerBytes);
  EXPECT_EQ("b3dm", back.magic);
}

TEST(Tile, InstancedTileByUriKeepsTheUri) {
  TileParts parts;
  parts.magic = "i3dm";
  parts.featureTableJson = "{}";
  // Format 0 means the content is a URI instead of an embedded model. This one has 15 characters,
  // so padding to 8 bytes adds one blank.
  parts.gltfFormat = 0;
  parts.content = "models/tree.glb";
  TileParts back;
  std::string error;
  ASSERT_TRUE(ReadTile(WriteTile(parts), &back, &error)) << error;
  EXPECT_EQ(0, back.gltfFormat);
  EXPECT_EQ("models/tree.glb", back.content);  // the padding blanks removed
}

TEST(Tile, The2016InstancedHeaderGivesItsInstances) {
  std::string glb = WriteGlb(1, "{}", "");
  std::string instances(2 * 18, '\x01');
  std::string body = "{}" + glb + instances;
  // Seven words make the 28-byte header: magic, version, total, batch table length, model length,
  // format and instance count. There are no feature table lengths, and the instances follow the
  // model at 18 bytes each.
  std::string tile = "i3dm" + U32(1) + U32(static_cast<std::uint32_t>(28 + body.size())) + U32(2) +
                     U32(static_cast<std::uint32_t>(glb.size())) + U32(1) + U32(2) + body;
  TileParts parts;
  std::string error;
  ASSERT_TRUE(ReadTile(tile, &parts, &error)) << error;
  EXPECT_EQ(28, parts.headerBytes);
  EXPECT_EQ("{}", parts.batchTableJson);
  EXPECT_EQ(glb, parts.content);
  EXPECT_EQ(instances, parts.legacyInstances);
  EXPECT_EQ(2u, parts.legacyInstanceCount);
}

TEST(Composite, InnerTilesFollowTheirOwnLengths) {
  TileParts inner;
  inner.magic = "b3dm";
  inner.content = WriteGlb(2, "{}", "");
  std::string b3dm = WriteTile(inner);
  std::string cmpt = WriteComposite({b3dm, WriteComposite({b3dm})});
  // The count covers direct children only: the nested composite counts as one tile, and is handed
  // back whole below.
  EXPECT_EQ("cmpt" + U32(1) + U32(static_cast<std::uint32_t>(cmpt.size())) + U32(2),
            cmpt.substr(0, 16));
  std::vector<std::string> tiles;
  std::string error;
  ASSERT_TRUE(ReadComposite(cmpt, &tiles, &error)) << error;
  ASSERT_EQ(2u, tiles.size());
  EXPECT_EQ(b3dm, tiles[0]);
  EXPECT_EQ("cmpt", MagicOf(tiles[1]));

  std::string tooMany = cmpt;
  // Byte 12 holds the tile count. Claiming 3 when two are present makes the reader look for index
  // 2 where the file has ended.
  tooMany.replace(12, 4, U32(3));
  EXPECT_FALSE(ReadComposite(tooMany, &tiles, &error));
  EXPECT_NE(std::string::npos, error.find("inner tile 2 of the composite tile is cut off"))
      << error;
  std::string innerPast = cmpt;
  // The first inner tile starts after the 16-byte composite header, and its own length stands 8
  // bytes into it.
  innerPast.replace(16 + 8, 4, U32(100000));
  EXPECT_FALSE(ReadComposite(innerPast, &tiles, &error));
  EXPECT_NE(std::string::npos, error.find("inner tile 0 of the composite tile gives 100000 bytes"))
      << error;
}

}  // namespace
}  // namespace tarnwick_interchange
