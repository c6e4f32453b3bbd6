// Helpers of the geometry-model tests: JSON text in and out, a structural
// comparison of two trees, base64 and tile decoding for the corpus, and a
// debug-output sink that records the traces.
#ifndef TARNWICK_TESTS_GLTF_GLTF_TEST_UTIL_H_
#define TARNWICK_TESTS_GLTF_GLTF_TEST_UTIL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnwick/core.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace gltf_test {

using Json = std::unique_ptr<TarnwickLib::CMyJsonObj>;
using Bytes = std::vector<unsigned char>;

// Parses `text`; a parse failure is a test failure (and an empty object).
Json Parse(const std::string& text);
// The compact text of `json`.
std::string Text(const TarnwickLib::CMyJsonObj& json);
// "" when the trees hold the same keys in the same order and values of the
// same kinds, with numbers equal bit for bit; otherwise the path of the first
// difference.
std::string TreeDiff(const TarnwickLib::CMyJsonObj& a, const TarnwickLib::CMyJsonObj& b);

// The result of a model's SaveToJson, owning the packed buffer.
struct Saved {
  Json json;
  Bytes buffer;
  bool ok = false;
};
Saved Save(const TarnwickLib::CHCGeoModel& model);

// The text of one container's Save into an empty object, e.g.
// SavedText(views) == {"bufferViews":{...}}.
template <class Container>
std::string SavedText(const Container& container) {
  TarnwickLib::CMyJsonObj json;
  container.Save(&json);
  return Text(json);
}

// Records every line sent to the debug-output sink while it lives.
class TraceRecorder {
 public:
  TraceRecorder();
  ~TraceRecorder();
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  static void Sink(const char* text, void* context);
  std::vector<std::string> lines_;
};

// ---- Corpus ----------------------------------------------------------------

// The directory of the shared corpus, or "" when it is absent.
std::string CorpusDir(const char* sub);
bool ReadFile(const std::string& path, Bytes* bytes);
// Strict base64 (RFC 4648, padded); false on any other character.
bool DecodeBase64(const std::string& text, Bytes* bytes);

// The binary glTF 1.0 inside a 2016 b3dm or i3dm tile: its JSON content and
// its body. Returns "" on success, else what is wrong with the tile.
std::string ExtractBinaryGltf(const Bytes& tile, std::string* json, Bytes* body);

}  // namespace gltf_test

#endif  // TARNWICK_TESTS_GLTF_GLTF_TEST_UTIL_H_
