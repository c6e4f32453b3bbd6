// The binary containers glTF models and 3D Tiles content come in. All
// numbers are 32-bit little-endian on read and write.
//
// Binary glTF 1.0 (KHR_binary_glTF):
//   "glTF" | version 1 | length (whole file) | contentLength | contentFormat 0
//   | content: JSON text, contentLength bytes | body: the buffer "binary_glTF"
// Binary glTF 2.0:
//   "glTF" | version 2 | length | chunks, each: chunkLength | chunkType |
//   chunkLength bytes; the first is JSON ("JSON", padded with blanks), an
//   optional second is the binary buffer ("BIN\0", padded with zeros).
//   Chunks of other types are skipped.
//
// Batched tile, in the forms found in files:
//   current  "b3dm" | version | byteLength | featureTableJSONByteLength |
//            featureTableBinaryByteLength | batchTableJSONByteLength |
//            batchTableBinaryByteLength                         (28 bytes)
//   2016     "b3dm" | version | byteLength | batchTableJSONByteLength |
//            batchTableBinaryByteLength | batchLength          (24 bytes)
//   2016     "b3dm" | version | byteLength | batchLength |
//            batchTableByteLength                               (20 bytes)
// followed by the tables and then the binary glTF.
// Instanced tile:
//   current  "i3dm" | version | byteLength | featureTableJSONByteLength |
//            featureTableBinaryByteLength | batchTableJSONByteLength |
//            batchTableBinaryByteLength | gltfFormat             (32 bytes)
//   2016     "i3dm" | version | byteLength | batchTableByteLength |
//            gltfByteLength | gltfFormat | instancesLength       (28 bytes)
//            then the batch table (JSON), the glTF and the instances, each
//            longitude, latitude (64-bit floats, radians) and a batch id
//            (16-bit, or 32-bit when the bytes say so)
// gltfFormat 1: the binary glTF follows the tables; 0: a URI does (UTF-8,
// possibly padded with blanks or NULs).
// Composite tile:
//   "cmpt" | version 1 | byteLength | tilesLength | tiles, each a whole tile
//   whose own byteLength field says where the next starts.
//
// The forms are told apart by their arithmetic: each is tried in
// the order above and taken when its lengths place a binary glTF magic
// inside the tile (in the older forms the later "length" fields are the
// start of JSON text or of the glTF magic and so add up to far beyond the
// file).
#ifndef TARNWICK_INTERCHANGE_FRAMING_H_
#define TARNWICK_INTERCHANGE_FRAMING_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick_interchange {

// A binary glTF file taken apart.
struct GlbParts {
  int version = 0;   // 1 or 2
  std::string json;  // the JSON text, padding removed (trailing blanks and NULs)
  std::string bin;   // the binary body / BIN chunk (may be empty)
  bool hasBin = false;
};

// True when `bytes` start with the binary glTF magic.
bool IsGlb(const std::string& bytes);
// Splits binary glTF 1.0 or 2.0. False with `error` set for a short or
// inconsistent file or another version.
bool ReadGlb(const std::string& bytes, GlbParts* parts, std::string* error);
// A binary glTF of `version` 1 or 2 around `json` and `bin`: the JSON
// padded with blanks and (version 2) the BIN chunk with zeros to 4 bytes;
// no BIN chunk when `bin` is empty.
std::string WriteGlb(int version, const std::string& json, const std::string& bin);

// A batched (b3dm) or instanced (i3dm) tile taken apart.
struct TileParts {
  std::string magic;  // "b3dm" or "i3dm"
  std::uint32_t version = 1;
  int headerBytes = 0;  // 20, 24 or 28 (b3dm), 32 (i3dm)
  std::string featureTableJson, featureTableBinary;
  std::string batchTableJson, batchTableBinary;
  // The 2016 headers give the batch length in the header instead of the
  // feature table: it is kept here (0 otherwise).
  std::uint32_t legacyBatchLength = 0;
  // The 2016 instanced header: the instances after the glTF, and how many.
  std::string legacyInstances;
  std::uint32_t legacyInstanceCount = 0;
  int gltfFormat = 1;   // i3dm: 0 URI, 1 embedded; b3dm: always 1
  std::string content;  // the binary glTF, or (gltfFormat 0) the URI
};

// Splits the tile `bytes` of kind "b3dm" or "i3dm" (the magic is checked).
// False with `error` set when the header is short or inconsistent.
bool ReadTile(const std::string& bytes, TileParts* parts, std::string* error);
// The tile in the current header form, every part padded to 8 bytes (JSON
// with blanks, binary with zeros) as the format asks.
std::string WriteTile(const TileParts& parts);

// The inner tiles of a composite tile, in order (not taken apart further:
// each may be b3dm, i3dm, pnts or another cmpt). False with `error` set.
bool ReadComposite(const std::string& bytes, std::vector<std::string>* tiles, std::string* error);
std::string WriteComposite(const std::vector<std::string>& tiles);

// The four magic bytes of `bytes` as text ("" when shorter than 4).
std::string MagicOf(const std::string& bytes);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_FRAMING_H_
