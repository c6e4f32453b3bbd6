// How an export lays the model's bytes out again. The library's packed
// buffer has no padding, while glTF asks that every accessor start, both in
// its view and in the buffer, at a multiple of its component size, and that
// vertex attributes step in multiples of 4 bytes.
//
// The accessors of one view that are used alike (as indices, as vertex
// attributes, or not at all) share one new view over the bytes they use,
// placed at a multiple of 4 in the buffer; in glTF 2.0 vertex attributes
// share a view only with attributes of the same element size, which is the
// view's byteStride. An accessor whose offset in its view is itself
// misaligned gets a view of its own, and a vertex attribute whose elements
// are not a multiple of 4 bytes long is spread out with padding after each
// element.
#ifndef TARNWICK_INTERCHANGE_EXPORT_LAYOUT_H_
#define TARNWICK_INTERCHANGE_EXPORT_LAYOUT_H_

#include <map>
#include <string>
#include <vector>

#include "interchange/export_fixes.h"
#include "tarnwick/gltf.h"

namespace tarnwick_interchange {

enum AccessorUse { kUnused = 0, kIndices = 1, kAttribute = 2 };

// One view of the exported buffer.
struct OutView {
  std::string name;
  const TarnwickLib::CglTFBufferView* source = nullptr;
  const std::string* bytes = nullptr;  // a rewritten accessor's, instead of the source's
  long long lo = 0, hi = 0;            // the bytes of the source view it holds
  long long offset = 0;                // where they go in the exported buffer
  long long length = 0;                // how many bytes they take there
  int use = kUnused;
  // Padded vertex attributes: each element is followed by padding up to
  // `stride` bytes (0: packed).
  long long stride = 0;
  long long elementBytes = 0;  // of every vertex attribute in the view
  int count = 0;
};

struct OutAccessor {
  const TarnwickLib::CglTFAccessor* accessor = nullptr;
  int view = 0;                // index into the views
  long long offset = 0;        // byteOffset in that view
  int componentType = 0;       // as written
  long long elementBytes = 0;  // as written
  long long columnBytes = 0;   // matrices with padded columns: one column and its padding
  bool indexCopy = false;      // the copy of an accessor that primitives use as indices
};

// Every attribute of a primitive as (semantic, accessor id), named as the
// model saves them: an entry's own name, else POSITION / NORMAL for the
// only unnamed entry of its list, else POSITION_n, NORMAL_n, TEXCOORD_n.
std::vector<std::pair<std::string, std::string>> AttributesOf(
    const TarnwickLib::CglTFPrimitiveAttributes* set);

struct Layout {
  std::vector<OutView> views;
  // In the model's order, without those left out; then the index copies.
  std::vector<OutAccessor> accessors;
  std::string body;  // the exported buffer, a multiple of 4 bytes
};

// Lays out `model` for glTF `version` 1 or 2, with `fixes` (nullable)
// applied: accessors left out take no bytes, rewritten ones a view of
// their own.
Layout LayOut(const TarnwickLib::CHCGeoModel& model, int version, const ExportFixes* fixes);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_EXPORT_LAYOUT_H_
