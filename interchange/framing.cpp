/*
 * Packs and unpacks the length-prefixed containers around a model: binary glTF 1.0 and 2.0,
 * batched and instanced tiles, and composites of tiles. The readers compare the lengths in a
 * header with the bytes at hand before cutting out copies, and return false with a message when
 * they do not fit. ReadTile recognises older header layouts by testing whether a binary glTF
 * starts where each would place it. The writers pad the pieces and work out the lengths
 * themselves.
 */
#include "interchange/framing.h"

#include <cstring>

namespace tarnwick_interchange {

namespace {

// Five 4-byte words: magic, version, length, content length and content format. Version 2 has only
// the first three, and its chunks follow.
const std::size_t kGlb1Header = 20;
const std::size_t kGlb2Header = 12;
const std::uint32_t kChunkJson = 0x4E4F534A;  // "JSON"
const std::uint32_t kChunkBin = 0x004E4942;   // "BIN\0"

// Reads little-endian whatever the host's byte order or the alignment of `at`. It checks no
// bounds: the caller must know that four bytes are there.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Takes 64 bits so that size sums can be passed as they are, but writes only the low 32, so totals
// must stay below 4 GiB.
void PutU32(std::string* out, std::uint64_t value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string TrimPadding(std::string text) {
  std::size_t end = text.find_last_not_of(std::string(" \t\r\n\0", 5));
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

// `base` is where the string starts in the file, for when the end in the file must be aligned and
// not the string's own length.
void PadTo(std::string* s, std::size_t multiple, char fill, std::size_t base = 0) {
  while ((base + s->size()) % multiple != 0) s->push_back(fill);
}

bool Fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

bool ReadGlb1(const std::string& bytes, std::uint32_t length, GlbParts* parts, std::string* error) {
  if (length < kGlb1Header) return Fail(error, "binary glTF 1.0 shorter than its 20-byte header");
  std::uint32_t contentLength = U32(bytes, 12);
  std::uint32_t contentFormat = U32(bytes, 16);
  // The test above ensures that length is at least 20, so this subtraction cannot wrap.
  if (contentLength > length - kGlb1Header) {
    return Fail(error, "binary glTF content length " + std::to_string(contentLength) +
                           " runs past the file");
  }
  if (contentFormat != 0) {
    return Fail(error,
                "binary glTF content format " + std::to_string(contentFormat) + " is not JSON (0)");
  }
  parts->version = 1;
  parts->json = TrimPadding(bytes.substr(kGlb1Header, contentLength));
  // Everything after the JSON is the body. With length 100 and 60 bytes of content, it is the 20
  // bytes from byte 80 on.
  parts->bin = bytes.substr(kGlb1Header + contentLength, length - kGlb1Header - contentLength);
  parts->hasBin = !parts->bin.empty();
  return true;
}

bool ReadGlb2(const std::string& bytes, std::uint32_t length, GlbParts* parts, std::string* error) {
  // 64 bits wide, so adding a chunk's size cannot wrap.
  std::uint64_t at = kGlb2Header;
  bool first = true;
  parts->version = 2;
  while (at < length) {
    if (length - at < 8)
      return Fail(error, "binary glTF chunk header cut off at byte " + std::to_string(at));
    std::uint64_t size = U32(bytes, static_cast<std::size_t>(at));
    std::uint32_t type = U32(bytes, static_cast<std::size_t>(at + 4));
    // At least 8 bytes are left at this point, so the right side cannot go below zero.
    if (size > length - at - 8) {
      return Fail(error, "binary glTF chunk at byte " + std::to_string(at) + " of " +
                             std::to_string(size) + " bytes runs past the file");
    }
    std::string data =
        bytes.substr(static_cast<std::size_t>(at + 8), static_cast<std::size_t>(size));
    if (first && type != kChunkJson)
      return Fail(error, "the first chunk of the binary glTF is not JSON");
    if (first) {
      parts->json = TrimPadding(data);
    } else if (type == kChunkBin && !parts->hasBin) {
      parts->bin = data;
      parts->hasBin = true;
    }
    first = false;
    at += 8 + size;
  }
  if (first) return Fail(error, "binary glTF without a JSON chunk");
  return true;
}

// One header form of a batched or instanced tile: its size and where its
// fields are (offsets into the header, 0: the form has no such field).
struct Form {
  int headerSize;
  std::size_t featureJson, featureBinary, batchJson, batchBinary;
  std::size_t batchLength;  // 2016 b3dm: the batch length
  std::size_t formatField;  // i3dm: gltfFormat
  std::size_t modelLength;  // 2016 i3dm: the glTF's length
  std::size_t instances;    // 2016 i3dm: the number of instances after the glTF
};

// ReadTile takes the first row that fits, so the order matters. The form that WriteTile writes
// comes first.
const Form kBatchedForms[] = {
    {28, 12, 16, 20, 24, 0, 0, 0, 0},
    {24, 0, 0, 12, 16, 20, 0, 0, 0},
    {20, 0, 0, 16, 0, 12, 0, 0, 0},
};
const Form kInstancedForms[] = {
    {32, 12, 16, 20, 24, 0, 28, 0, 0},
    {28, 0, 0, 12, 0, 0, 20, 16, 24},
};

// Offset 0 holds the magic in every form, so it is free to mean "no such field"; the value is then
// 0, which reads as an empty section.
std::uint32_t Field(const std::string& bytes, std::size_t at) {
  return at == 0 ? 0 : U32(bytes, at);
}

}  // namespace

bool IsGlb(const std::string& bytes) {
  return bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
}

std::string MagicOf(const std::string& bytes) { return bytes.size() < 4 ? "" : bytes.substr(0, 4); }

bool ReadGlb(const std::string& bytes, GlbParts* parts, std::string* error) {
  *parts = GlbParts();
  if (bytes.size() < kGlb2Header || !IsGlb(bytes))
    return Fail(error, "not a binary glTF file (no \"glTF\" header)");
  std::uint32_t version = U32(bytes, 4);
  std::uint32_t length = U32(bytes, 8);
  // Bytes after the stated length are allowed and ignored, as a model cut from a tile may be
  // followed by the tile's padding.
  if (length < kGlb2Header || length > bytes.size()) {
    return Fail(error, "binary glTF length " + std::to_string(length) + " does not fit the " +
                           std::to_string(bytes.size()) + " bytes there are");
  }
  if (version == 1) return ReadGlb1(bytes, length, parts, error);
  if (version == 2) return ReadGlb2(bytes, length, parts, error);
  return Fail(
      error, "binary glTF version " + std::to_string(version) + ": only versions 1 and 2 are read");
}

std::string WriteGlb(int version, const std::string& json, const std::string& bin) {
  std::string content = json;
  // Both headers are multiples of 4 long, so padded JSON makes what follows it start at a multiple
  // of 4 as well.
  PadTo(&content, 4, ' ');
  std::string out = "glTF";
  PutU32(&out, static_cast<std::uint32_t>(version));
  if (version == 1) {
    PutU32(&out, kGlb1Header + content.size() + bin.size());
    PutU32(&out, content.size());
    PutU32(&out, 0);
    return out + content + bin;
  }
  std::string body = bin;
  PadTo(&body, 4, '\0');
  // An empty `bin` gets no chunk. JSON of 30 bytes and a body of 10 are padded to 32 and 12,
  // giving 12 + 8 + 32 + 8 + 12 = 72.
  std::size_t total = kGlb2Header + 8 + content.size() + (bin.empty() ? 0 : 8 + body.size());
  PutU32(&out, total);
  PutU32(&out, content.size());
  PutU32(&out, kChunkJson);
  out += content;
  if (!bin.empty()) {
    PutU32(&out, body.size());
    PutU32(&out, kChunkBin);
    out += body;
  }
  return out;
}

bool ReadTile(const std::string& bytes, TileParts* parts, std::string* error) {
  *parts = TileParts();
  std::string magic = MagicOf(bytes);
  // 20 bytes is the shortest header among the forms.
  if (bytes.size() < 20 || (magic != "b3dm" && magic != "i3dm")) {
    return Fail(error, "not a batched or instanced tile (no \"b3dm\" or \"i3dm\" header)");
  }
  std::uint64_t end = U32(bytes, 8);
  if (end > bytes.size()) {
    return Fail(error, "tile header gives " + std::to_string(end) + " bytes, the file has " +
                           std::to_string(bytes.size()));
  }
  bool batched = magic == "b3dm";
  const Form* forms = batched ? kBatchedForms : kInstancedForms;
  // Must match the number of rows in the two tables above.
  int formCount = batched ? 3 : 2;
  for (int f = 0; f < formCount; ++f) {
    const Form& form = forms[f];
    if (end < static_cast<std::uint64_t>(form.headerSize)) continue;
    std::uint64_t sizes[4] = {Field(bytes, form.featureJson), Field(bytes, form.featureBinary),
                              Field(bytes, form.batchJson), Field(bytes, form.batchBinary)};
    // Summed in 64 bits, as four 32-bit lengths could wrap and appear to fit.
    std::uint64_t at =
        static_cast<std::uint64_t>(form.headerSize) + sizes[0] + sizes[1] + sizes[2] + sizes[3];
    // A form that does not fit is no error yet, since the next may. Reading a 24-byte header as
    // the 28-byte form takes the first four bytes of the batch JSON as a length; '{"id' gives
    // about 1.7 billion, past the end of an ordinary tile.
    if (at > end) continue;
    std::uint64_t modelEnd = end;
    if (form.modelLength != 0) {
      modelEnd = at + Field(bytes, form.modelLength);
      if (modelEnd > end) continue;
    }
    std::string content =
        bytes.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(modelEnd - at));
    // Forms without this field always embed a binary glTF, which is format 1.
    int format = form.formatField == 0 ? 1 : static_cast<int>(U32(bytes, form.formatField));
    // The forms are told apart by the binary glTF their lengths point at.
    if (format != 0 && format != 1) continue;
    // Format 0 holds a URI, which has no magic to test, so there the lengths alone decide.
    if (format == 1 && !IsGlb(content)) continue;
    parts->magic = magic;
    parts->version = U32(bytes, 4);
    parts->headerBytes = form.headerSize;
    std::size_t p = static_cast<std::size_t>(form.headerSize);
    // Same order as `sizes`, which is also the order of the sections in the file.
    std::string* out[4] = {&parts->featureTableJson, &parts->featureTableBinary,
                           &parts->batchTableJson, &parts->batchTableBinary};
    for (int i = 0; i < 4; ++i) {
      *out[i] = bytes.substr(p, static_cast<std::size_t>(sizes[i]));
      p += static_cast<std::size_t>(sizes[i]);
    }
    parts->legacyBatchLength = Field(bytes, form.batchLength);
    parts->legacyInstanceCount = Field(bytes, form.instances);
    if (form.instances != 0) {
      // In this form the instances lie between the model's end and the tile's end.
      parts->legacyInstances = bytes.substr(static_cast<std::size_t>(modelEnd),
                                            static_cast<std::size_t>(end - modelEnd));
    }
    parts->gltfFormat = format;
    // Only the URI is trimmed; a binary glTF carries its own length, and its last bytes may be
    // data.
    if (format == 0) content = TrimPadding(content);
    parts->content = content;
    return true;
  }
  return Fail(error, "no binary glTF model where the tile header places it");
}

// Writes only the first form of each table, so the legacy fields of `parts` are not written.
std::string WriteTile(const TileParts& parts) {
  const std::size_t header = 28 + (parts.magic == "i3dm" ? 4 : 0);
  std::string featureJson = parts.featureTableJson, featureBinary = parts.featureTableBinary;
  std::string batchJson = parts.batchTableJson, batchBinary = parts.batchTableBinary;
  // The header is 28 bytes for b3dm, not a multiple of 8, so it counts in the padding: JSON of 30
  // bytes grows to 36 and ends at 64. The later sections then start at multiples of 8 and need no
  // base. An empty JSON still becomes 4 spaces in a b3dm.
  PadTo(&featureJson, 8, ' ', header);
  PadTo(&featureBinary, 8, '\0');
  if (!batchJson.empty()) PadTo(&batchJson, 8, ' ');
  PadTo(&batchBinary, 8, '\0');
  std::string content = parts.content;
  PadTo(&content, 8, parts.gltfFormat == 0 ? ' ' : '\0');
  std::string out = parts.magic;
  PutU32(&out, parts.version);
  PutU32(&out, header + featureJson.size() + featureBinary.size() + batchJson.size() +
                   batchBinary.size() + content.size());
  // The order of these fields must agree with the offsets in the first row of each form table.
  PutU32(&out, featureJson.size());
  PutU32(&out, featureBinary.size());
  PutU32(&out, batchJson.size());
  PutU32(&out, batchBinary.size());
  if (parts.magic == "i3dm") PutU32(&out, static_cast<std::uint32_t>(parts.gltfFormat));
  return out + featureJson + featureBinary + batchJson + batchBinary + content;
}

bool ReadComposite(const std::string& bytes, std::vector<std::string>* tiles, std::string* error) {
  tiles->clear();
  if (bytes.size() < 16 || MagicOf(bytes) != "cmpt")
    return Fail(error, "not a composite tile (no \"cmpt\" header)");
  std::uint64_t end = U32(bytes, 8);
  std::uint32_t count = U32(bytes, 12);
  if (end < 16 || end > bytes.size()) {
    return Fail(error, "composite tile header gives " + std::to_string(end) +
                           " bytes, the file has " + std::to_string(bytes.size()));
  }
  std::uint64_t at = 16;
  for (std::uint32_t i = 0; i < count; ++i) {
    // `at` never passes `end`, so the difference cannot wrap. 12 bytes are needed to reach the
    // inner tile's length, stored at its byte 8.
    if (end - at < 12)
      return Fail(error, "inner tile " + std::to_string(i) + " of the composite tile is cut off");
    std::uint64_t length = U32(bytes, static_cast<std::size_t>(at + 8));
    // The lower bound also makes each round move forward. On failure the tiles already read stay
    // in `tiles`.
    if (length < 12 || length > end - at) {
      return Fail(error, "inner tile " + std::to_string(i) + " of the composite tile gives " +
                             std::to_string(length) + " bytes, " + std::to_string(end - at) +
                             " are left");
    }
    tiles->push_back(bytes.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)));
    at += length;
  }
  return true;
}

std::string WriteComposite(const std::vector<std::string>& tiles) {
  std::string body;
  // Nothing is added between tiles. Those from WriteTile are multiples of 8 bytes long, so after
  // the 16-byte header each starts at a multiple of 8.
  for (const std::string& tile : tiles) body += tile;
  std::string out = "cmpt";
  PutU32(&out, 1);
  PutU32(&out, 16 + body.size());
  PutU32(&out, tiles.size());
  return out + body;
}

}  // namespace tarnwick_interchange
