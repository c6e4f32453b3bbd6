/*
 * Builds the benchmark inputs from fixed seeds and index arithmetic, so they repeat from run to
 * run. The scene and the two point sets are each made on first use and kept in function-local
 * statics, and callers share them by reference. The scene is one JSON string appended piece by
 * piece, with a single Random supplying its numbers, so the order of the draws is part of the
 * result. The two text functions use no generator and return a new string per call.
 */
#include "bench/inputs.h"

#include <cstdio>

namespace bench {
namespace {

void AppendNumber(std::string& out, double v) {
  char buf[32];
  // The widest value passed in is -1000.000000, 12 characters, so n stays below the buffer size
  // and is the exact text length.
  int n = std::snprintf(buf, sizeof buf, "%.6f", v);
  out.append(buf, static_cast<std::size_t>(n));
}

void AppendArray(std::string& out, Random& r, int count, double lo, double hi) {
  out += '[';
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    AppendNumber(out, r.Uniform(lo, hi));
  }
  out += ']';
}

std::string BuildScene() {
  // One generator runs through the whole scene: adding, removing or moving a draw changes every
  // random number after it.
  Random r(20240601);
  const int kAccessors = 31000;
  const int kViews = 4000;
  const int kMeshes = 8000;
  const int kNodes = 10500;
  std::string s;
  // Room for the whole text up front, sparing repeated regrowth while appending.
  s.reserve(11 << 20);
  s += "{\"accessors\":{";
  for (int i = 0; i < kAccessors; ++i) {
    if (i) s += ',';
    // Indices 2, 5, 8 and so on become scalars, the others three-component vectors; the min and
    // max arrays get the same number of entries.
    const int components = (i % 3 == 2) ? 1 : 3;
    s += "\"ar_" + std::to_string(i) + "\":{\"bufferView\":\"bv_" + std::to_string(i % kViews) +
         "\",\"byteOffset\":" + std::to_string((i * 48) % 65536) +
         ",\"componentType\":" + (components == 1 ? "5123" : "5126") +
         ",\"count\":" + std::to_string(1 + r.Next() % 5000) + ",\"type\":\"" +
         (components == 1 ? "SCALAR" : "VEC3") + "\",\"min\":";
    AppendArray(s, r, components, -1000.0, 0.0);
    s += ",\"max\":";
    AppendArray(s, r, components, 0.0, 1000.0);
    s += '}';
  }
  s += "},\"bufferViews\":{";
  for (int i = 0; i < kViews; ++i) {
    if (i) s += ',';
    // Views start 131072 bytes apart and are at most 101023 long, so they never overlap. The int
    // product would overflow from i = 16384.
    s += "\"bv_" + std::to_string(i) + "\":{\"buffer\":\"binary_glTF\",\"byteLength\":" +
         std::to_string(1024 + r.Next() % 100000) +
         ",\"byteOffset\":" + std::to_string(i * 131072) +
         ",\"target\":" + (i % 2 ? "34963" : "34962") + '}';
  }
  s += "},\"meshes\":{";
  for (int i = 0; i < kMeshes; ++i) {
    if (i) s += ',';
    s += "\"mesh_" + std::to_string(i) + "\":{\"name\":\"block_" + std::to_string(i % 97) +
         "\",\"primitives\":[";
    const int prims = 1 + i % 2;
    for (int p = 0; p < prims; ++p) {
      // Mesh 1 gets ar_3, ar_4, ar_5 for its first primitive and ar_4, ar_5, ar_6 for its second.
      // The highest index reached is 24000, so each name exists among the 31000 accessors.
      const int a = (i * 3 + p) % kAccessors;
      if (p) s += ',';
      s += "{\"attributes\":{\"POSITION\":\"ar_" + std::to_string(a) + "\",\"NORMAL\":\"ar_" +
           std::to_string((a + 1) % kAccessors) + "\"},\"indices\":\"ar_" +
           std::to_string((a + 2) % kAccessors) + "\",\"material\":\"mat_" +
           std::to_string(i % 31) + "\",\"mode\":4}";
    }
    s += "]}";
  }
  s += "},\"nodes\":{";
  for (int i = 0; i < kNodes; ++i) {
    if (i) s += ',';
    s += "\"node_" + std::to_string(i) + "\":{\"children\":[";
    // Every eighth node is the parent of the next seven: node_0 lists node_1 to node_7. The bound
    // on i + c cuts the last group short, where node_10496 lists only three.
    if (i % 8 == 0) {
      for (int c = 1; c < 8 && i + c < kNodes; ++c) {
        if (c > 1) s += ',';
        s += "\"node_" + std::to_string(i + c) + '"';
      }
    }
    s += "],\"matrix\":";
    AppendArray(s, r, 16, -1.0, 1.0);
    s += ",\"meshes\":[\"mesh_" + std::to_string(i % kMeshes) + "\"],\"name\":\"n" +
         std::to_string(i) + "\"}";
  }
  s += "},\"scene\":\"defaultScene\",\"scenes\":{\"defaultScene\":{\"nodes\":[\"node_0\"]}}";
  // Deeply nested small objects: 200 chains, each 60 levels deep.
  s += ",\"extras\":{\"nested\":[";
  for (int c = 0; c < 200; ++c) {
    if (c) s += ',';
    // Each level opens an object whose "v" holds the next one; the innermost is true, and 60
    // closing braces follow.
    for (int d = 0; d < 60; ++d) s += "{\"k\":" + std::to_string(d) + ",\"v\":";
    s += "true";
    for (int d = 0; d < 60; ++d) s += '}';
  }
  // Long strings: 100 of 4 KB.
  s += "],\"text\":[";
  for (int i = 0; i < 100; ++i) {
    if (i) s += ',';
    s += '"' + AsciiText(4096) + '"';
  }
  s += "]}}";
  return s;
}

// Draws longitude, latitude and height in this order for each of 4096 points, so a seed fixes the
// whole set.
std::vector<LonLatH> BuildPoints(std::uint64_t seed, double lonLo, double lonHi) {
  Random r(seed);
  std::vector<LonLatH> points(4096);
  for (LonLatH& p : points) {
    p.lon = r.Uniform(lonLo, lonHi);
    p.lat = r.Uniform(18.0, 54.0);
    p.h = r.Uniform(-100.0, 5000.0);
  }
  return points;
}

}  // namespace

const std::string& SceneText() {
  static const std::string text = BuildScene();
  return text;
}

const std::vector<LonLatH>& ChinaPoints() {
  static const std::vector<LonLatH> points = BuildPoints(7, 73.0, 135.0);
  return points;
}

const std::vector<LonLatH>& ZonePoints() {
  static const std::vector<LonLatH> points =
      BuildPoints(11, kCentralMeridian - 3.0, kCentralMeridian + 3.0);
  return points;
}

std::string AsciiText(int length) {
  std::string s;
  // 7 and 26 share no factor, so all letters appear before the pattern repeats: a, h, o, v, c.
  // None needs escaping in JSON.
  for (int i = 0; i < length; ++i) s += static_cast<char>('a' + (i * 7) % 26);
  return s;
}

std::string GbkText(int length) {
  // Lead bytes 0xB0..0xF7, trail bytes 0xA1..0xFE: GB2312 hanzi.
  std::string s;
  // Writes whole two-byte characters only. The second one, i = 2, is 0xBA 0xB7.
  for (int i = 0; i + 1 < length; i += 2) {
    s += static_cast<char>(0xB0 + (i * 5) % 0x48);
    s += static_cast<char>(0xA1 + (i * 11) % 0x5E);
  }
  // An odd length leaves one byte over, filled with an ASCII letter: length 9 gives four
  // characters and an x.
  if (static_cast<int>(s.size()) < length) s += 'x';
  return s;
}

}  // namespace bench
