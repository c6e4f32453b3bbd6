// The binary containers a glTF 1.0 model comes in: the KHR_binary_glTF file
// and the 3D Tiles batched (.b3dm) and instanced (.i3dm) tiles around it.
//
// Binary glTF 1.0 (all numbers 32-bit little-endian):
//   "glTF" | version 1 | length (whole file) | contentLength | contentFormat 0
//   | content: JSON text, contentLength bytes | body: the buffer "binary_glTF"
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
//
// Instanced tile:
//   current  "i3dm" | version | byteLength | featureTableJSONByteLength |
//            featureTableBinaryByteLength | batchTableJSONByteLength |
//            batchTableBinaryByteLength | gltfFormat             (32 bytes)
//   2016     "i3dm" | version | byteLength | batchTableByteLength |
//            gltfByteLength | gltfFormat | instancesLength       (28 bytes)
// gltfFormat 1: the binary glTF follows the tables; 0: a URI does.
//
// The forms are told apart by their arithmetic: each is tried in the order
// above and taken when its lengths place a binary glTF magic inside the tile
// (in the older forms the later "length" fields are the start of JSON text or
// of the glTF magic and so add up to far beyond the file).
#ifndef TARNWICK_TOOLS_TILE_HEADERS_H_
#define TARNWICK_TOOLS_TILE_HEADERS_H_

#include <cstddef>
#include <string>

namespace tarnwick_tool {

// A byte range of a file.
struct ByteRange {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The binary glTF inside the tile `bytes` of kind "b3dm" or "i3dm". False
// with `error` set when the header is short or inconsistent, or the model is
// given by URI.
bool FindTileModel(const std::string& bytes, const std::string& kind, ByteRange* model, std::string* error);

// The parts of the binary glTF 1.0 at `model` inside `bytes`.
struct GlbParts {
  ByteRange content;  // the JSON text
  ByteRange body;     // the binary body
};
bool SplitGlb(const std::string& bytes, const ByteRange& model, GlbParts* parts, std::string* error);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_TILE_HEADERS_H_
