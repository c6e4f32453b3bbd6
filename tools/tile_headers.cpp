/*
 * Finds a glTF 1.0 model inside a tile's bytes and splits it into its JSON text and binary body,
 * handing back offsets into the caller's string, not copies. FindTileModel picks a header form by
 * trying the entries of a table in order. The range it gives is what SplitGlb takes, though a bare
 * binary glTF can go straight to SplitGlb with a range over the whole file. Both write a message
 * to `error` when they return false.
 */
#include "tile_headers.h"

#include <cstdint>
#include <cstring>

namespace tarnwick_tool {

namespace {

const std::size_t kGlbHeader = 20;

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool HasGlbMagic(const std::string& bytes, std::size_t at, std::size_t end) {
  // The order of the tests matters: end - at is unsigned and would wrap to a huge number if at
  // were past end.
  return at <= end && end - at >= kGlbHeader && bytes.compare(at, 4, "glTF") == 0;
}

// One header form: its size, where its table lengths are, where gltfFormat
// is (0: none) and where an explicit model length is (0: to the end).
struct Form {
  std::size_t headerSize;
  std::size_t lengthFields[4];
  int lengthFieldCount;
  std::size_t formatField;
  std::size_t modelLengthField;
};

const Form kBatchedForms[] = {
    {28, {12, 16, 20, 24}, 4, 0, 0},
    {24, {12, 16, 0, 0}, 2, 0, 0},
    {20, {16, 0, 0, 0}, 1, 0, 0},
};
const Form kInstancedForms[] = {
    {32, {12, 16, 20, 24}, 4, 28, 0},
    {28, {12, 0, 0, 0}, 1, 20, 16},
};

}  // namespace

bool FindTileModel(const std::string& bytes, const std::string& kind, ByteRange* model, std::string* error) {
  bool batched = kind == "b3dm";
  if (bytes.size() < 20 || bytes.compare(0, 4, kind) != 0) {
    *error = "not a ." + kind + " tile (no \"" + kind + "\" header)";
    return false;
  }
  std::size_t end = U32(bytes, 8);
  if (end > bytes.size()) {
    *error = "tile header gives " + std::to_string(end) + " bytes, the file has " + std::to_string(bytes.size());
    return false;
  }
  const Form* forms = batched ? kBatchedForms : kInstancedForms;
  int formCount = batched ? 3 : 2;
  for (int f = 0; f < formCount; ++f) {
    const Form& form = forms[f];
    // With end no larger than the file, this also keeps the reads of the length fields inside the
    // bytes.
    if (end < form.headerSize) continue;
    // Summed in 64 bits, since four 32-bit lengths can pass the 32-bit range.
    std::uint64_t at = form.headerSize;
    for (int i = 0; i < form.lengthFieldCount; ++i) at += U32(bytes, form.lengthFields[i]);
    // A 24-byte header with empty tables, tried as the 28-byte form, reads "glTF" at 24 as the
    // length 1179937895, which lands past the end of a smaller tile.
    if (at > end) continue;
    // gltfFormat 0: what follows the tables is the model's URI.
    if (form.formatField != 0 && U32(bytes, form.formatField) == 0) {
      *error = "the tile gives its model by URI, not embedded: import that model instead";
      return false;
    }
    if (!HasGlbMagic(bytes, static_cast<std::size_t>(at), end)) continue;
    model->offset = static_cast<std::size_t>(at);
    model->size = end - model->offset;
    // The stated length can only shorten the range; a larger one leaves it running to the tile's
    // end.
    if (form.modelLengthField != 0 && U32(bytes, form.modelLengthField) < model->size) {
      model->size = U32(bytes, form.modelLengthField);
    }
    return true;
  }
  *error = "no binary glTF model where the tile header places it";
  return false;
}

bool SplitGlb(const std::string& bytes, const ByteRange& model, GlbParts* parts, std::string* error) {
  if (model.size < kGlbHeader || bytes.compare(model.offset, 4, "glTF") != 0) {
    *error = "not a binary glTF file (no \"glTF\" header)";
    return false;
  }
  std::uint32_t version = U32(bytes, model.offset + 4);
  std::uint32_t length = U32(bytes, model.offset + 8);
  std::uint32_t contentLength = U32(bytes, model.offset + 12);
  std::uint32_t contentFormat = U32(bytes, model.offset + 16);
  if (version != 1) {
    *error = "binary glTF version " + std::to_string(version) + ": only glTF 1.0 (version 1) is read";
    return false;
  }
  // Ruling out a length under 20 first keeps length - kGlbHeader below from wrapping.
  if (length < kGlbHeader || length > model.size) {
    *error = "binary glTF length " + std::to_string(length) + " does not fit the " + std::to_string(model.size) +
             " bytes there are";
    return false;
  }
  if (contentLength > length - kGlbHeader) {
    *error = "binary glTF content length " + std::to_string(contentLength) + " runs past the file";
    return false;
  }
  if (contentFormat != 0) {
    *error = "binary glTF content format " + std::to_string(contentFormat) + " is not JSON (0)";
    return false;
  }
  parts->content.offset = model.offset + kGlbHeader;
  parts->content.size = contentLength;
  // For length 1000 and contentLength 300 the JSON starts at 20 and the body at 320, with 680
  // bytes.
  parts->body.offset = parts->content.offset + contentLength;
  parts->body.size = length - kGlbHeader - contentLength;
  return true;
}

}  // namespace tarnwick_tool
