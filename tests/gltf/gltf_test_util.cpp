/*
 * Turns JSON text and models into values the tests can compare, and reads corpus files. Parse and
 * Text convert between text and trees, Save runs a model's SaveToJson and takes over the buffer,
 * and TreeDiff walks two trees in step through ObjDiff and ValueDiff, which call each other. For
 * the corpus, a file is read into bytes, and ExtractBinaryGltf cuts the JSON and the body out of a
 * tile. TraceRecorder ties the library's debug-output sink to its own lifetime.
 */
#include "gltf/gltf_test_util.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "gtest/gtest.h"

using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

namespace gltf_test {

Json Parse(const std::string& text) {
  Json json(new CMyJsonObj);
  // A non-fatal check: the caller gets a usable, non-null object even when the text does not
  // parse.
  EXPECT_TRUE(json->Load(text.c_str())) << json->GetErrMsg() << "\n" << text.substr(0, 200);
  return json;
}

std::string Text(const CMyJsonObj& json) { return std::string(json.CreateJson(false)); }

namespace {

// Declared ahead because objects contain values and values contain objects.
std::string ValueDiff(const CMyJsonValue& a, const CMyJsonValue& b, const std::string& path);

std::string ObjDiff(const CMyJsonObj& a, const CMyJsonObj& b, const std::string& path) {
  // Equal counts are established first, so the loop below can index both objects with one i.
  if (a.ValueCount() != b.ValueCount()) {
    return path + ": " + std::to_string(a.ValueCount()) + " vs " + std::to_string(b.ValueCount()) +
           " members";
  }
  for (int i = 0; i < a.ValueCount(); ++i) {
    CHCString ka, kb;
    CMyJsonValue* va = nullptr;
    CMyJsonValue* vb = nullptr;
    a.Item(i, ka, va);
    b.Item(i, kb, vb);
    std::string at = path + "/" + static_cast<const char*>(ka);
    // Members are paired by position, so the same keys in another order count as a difference.
    if (ka != kb) return at + ": key vs " + static_cast<const char*>(kb);
    std::string diff = ValueDiff(*va, *vb, at);
    if (!diff.empty()) return diff;
  }
  return "";
}

// Maps a value to a number for the switch below; 0 stands for whatever matches none of the tests,
// and two such values compare as equal.
int Kind(const CMyJsonValue& v) {
  return v.IsStr() ? 1 : v.IsNumber() ? 2 : v.IsArr() ? 3 : v.IsBool() ? 4 : v.IsObj() ? 5 : 0;
}

std::string ValueDiff(const CMyJsonValue& a, const CMyJsonValue& b, const std::string& path) {
  if (Kind(a) != Kind(b)) return path + ": kinds differ";
  switch (Kind(a)) {
    case 1:
      return std::strcmp(a.ValueStr(), b.ValueStr()) == 0 ? "" : path + ": strings differ";
    case 2: {
      double x = a.ValueNumber(), y = b.ValueNumber();
      // Compares bits, not values: 0.0 and -0.0 differ, while a NaN equals an identical NaN. The
      // message prints six decimals, so two numbers that differ further down look alike in it.
      return std::memcmp(&x, &y, sizeof x) == 0
                 ? ""
                 : path + ": " + std::to_string(x) + " vs " + std::to_string(y);
    }
    case 3:
      if (a.ValueArrLength() != b.ValueArrLength()) return path + ": array lengths differ";
      for (int i = 0; i < a.ValueArrLength(); ++i) {
        std::string diff =
            ValueDiff(*a.ValueArrItem(i), *b.ValueArrItem(i), path + "[" + std::to_string(i) + "]");
        if (!diff.empty()) return diff;
      }
      return "";
    case 4:
      return a.ValueBool() == b.ValueBool() ? "" : path + ": booleans differ";
    case 5:
      return ObjDiff(*a.ValueObj(), *b.ValueObj(), path);
    default:
      return "";
  }
}

}  // namespace

std::string TreeDiff(const CMyJsonObj& a, const CMyJsonObj& b) { return ObjDiff(a, b, ""); }

Saved Save(const TarnwickLib::CHCGeoModel& model) {
  Saved saved;
  saved.json.reset(new CMyJsonObj);
  void* data = nullptr;
  // Neither start value is a plausible result, and a null `data` afterwards leaves the buffer
  // empty.
  int len = -1;
  saved.ok = model.SaveToJson(saved.json.get(), data, len);
  if (data != nullptr) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    saved.buffer.assign(bytes, bytes + (len > 0 ? len : 0));
    // SaveToJson hands the array over to its caller, so it is copied into the vector and then
    // freed here.
    delete[] static_cast<unsigned char*>(data);
  }
  return saved;
}

// Registers its own address as the sink's context, so the recorder has to stay where it is until
// the destructor resets the sink.
TraceRecorder::TraceRecorder() { TarnwickLib::SetDebugOutputSink(&TraceRecorder::Sink, this); }
TraceRecorder::~TraceRecorder() { TarnwickLib::SetDebugOutputSink(nullptr, nullptr); }

void TraceRecorder::Sink(const char* text, void* context) {
  // Copies the text into a string, so the line stays valid after the callback returns.
  static_cast<TraceRecorder*>(context)->lines_.push_back(text);
}

std::string CorpusDir(const char* sub) {
  // Each corpus folder describes itself in a README.md.
  std::string dir = std::string(TARNWICK_SHARED_DIR) + "/corpus/" + sub;
  return std::ifstream(dir + "/README.md").good() ? dir : "";
}

bool ReadFile(const std::string& path, Bytes* bytes) {
  std::ifstream in(path, std::ios::binary);
  // Leaves `bytes` as it was when the file cannot be opened; an empty file succeeds with no bytes.
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool DecodeBase64(const std::string& text, Bytes* bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return false;
  bytes->clear();
  for (std::size_t i = 0; i < text.size(); i += 4) {
    // Each group of 4 characters gives 24 bits, and each '=' takes one byte off the end. "TQ=="
    // has the digits 19 and 16, so value >> 16 is 77, the single byte 'M'.
    unsigned value = 0;
    int pad = 0;
    for (int j = 0; j < 4; ++j) {
      char c = text[i + j];
      // strchr also finds the terminating zero of kDigits, so a zero byte in the text has to be
      // excluded by hand.
      const char* at = c != '\0' ? std::strchr(kDigits, c) : nullptr;
      // Padding counts in the last two places of the last group; elsewhere '=' is not a digit and
      // falls through to the failure below.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++pad;
        value <<= 6;
        continue;
      }
      if (at == nullptr || pad != 0) return false;
      value = (value << 6) | static_cast<unsigned>(at - kDigits);
    }
    bytes->push_back(static_cast<unsigned char>(value >> 16));
    if (pad < 2) bytes->push_back(static_cast<unsigned char>(value >> 8));
    if (pad < 1) bytes->push_back(static_cast<unsigned char>(value));
  }
  return true;
}

namespace {

// Reads a little-endian number; the caller makes sure that 4 bytes exist at `at`. The top byte is
// widened first, as shifting a value of 128 or more by 24 would not fit an int.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace

std::string ExtractBinaryGltf(const Bytes& tile, std::string* json, Bytes* body) {
  // 28 bytes cover each header field read below, so those reads need no check of their own.
  if (tile.size() < 28) return "tile shorter than its header";
  std::string magic(tile.begin(), tile.begin() + 4);
  std::size_t start = 0;
  if (magic == "b3dm") {
    // 2016 layout: magic, version, byteLength, batchLength,
    // batchTableByteLength (20 bytes), then the batch table.
    start = 20 + static_cast<std::size_t>(U32(tile, 16));
  } else if (magic == "i3dm") {
    // magic, version, byteLength, batchTableByteLength, gltfByteLength,
    // gltfFormat (1: embedded), instancesLength (28 bytes), batch table.
    if (U32(tile, 20) != 1) return "i3dm does not embed its glTF";
    start = 28 + static_cast<std::size_t>(U32(tile, 12));
  } else {
    return "unknown tile magic " + magic;
  }
  // Binary glTF 1.0: "glTF", version 1, length, contentLength, contentFormat
  // 0 (JSON), then content and body.
  if (start + 20 > tile.size()) return "binary glTF header outside the tile";
  if (std::string(tile.begin() + start, tile.begin() + start + 4) != "glTF") return "no glTF magic";
  if (U32(tile, start + 4) != 1 || U32(tile, start + 16) != 0) return "not binary glTF 1.0 JSON";
  std::size_t length = U32(tile, start + 8);
  std::size_t content = U32(tile, start + 12);
  // `length` counts from the "glTF" magic and includes the 20-byte header. With a length of 150
  // and a content of 100 the body is the last 30 bytes.
  if (length < 20 + content || start + length > tile.size()) return "glTF lengths outside the tile";
  json->assign(tile.begin() + start + 20, tile.begin() + start + 20 + content);
  body->assign(tile.begin() + start + 20 + content, tile.begin() + start + length);
  return "";
}

}  // namespace gltf_test
