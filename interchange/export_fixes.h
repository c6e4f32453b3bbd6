// What a glTF 2.0 export changes so that it never writes what glTF 2.0
// forbids, decided before the bytes are laid out (export_layout.h):
// - Accessors with no elements are left out (glTF 2.0 asks for count >= 1).
//   A primitive whose indices or POSITION have no elements draws nothing and
//   is left out; another attribute with no elements is dropped from its
//   primitive. Nothing that holds a byte is lost.
// - Indices must be unsigned bytes, shorts or ints and may not hold the
//   largest value of their type (the primitive restart value). Signed or
//   float indices, and unsigned ones holding that value, are written as the
//   smallest unsigned type that holds every value below its restart value;
//   indices that are not whole and non-negative, or that no unsigned int can
//   hold, are refused. An accessor used both as indices and as a vertex
//   attribute is written twice, once for each use.
// - Each column of a matrix must start at a multiple of 4 bytes: matrices
//   of 1- and 2-byte components whose columns are shorter (MAT2 of bytes,
//   MAT3 of bytes or shorts) get padding after each column.
// - Refused, as nothing in glTF 2.0 can stand for them: floats that are NaN
//   or infinite, and primitives whose attributes differ in count.
#ifndef TARNWICK_INTERCHANGE_EXPORT_FIXES_H_
#define TARNWICK_INTERCHANGE_EXPORT_FIXES_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tarnwick/gltf.h"

namespace tarnwick_interchange {

// An accessor written with other bytes: indices in another component type,
// or matrices with padded columns.
struct AccessorRewrite {
  int componentType = 0;
  std::string bytes;  // count elements of elementBytes each
  long long elementBytes = 0;
  long long columnBytes = 0;  // from one column's start to the next; 0: packed
};

struct ExportFixes {
  std::set<const TarnwickLib::CglTFAccessor*> leftOut;  // not written
  std::map<const TarnwickLib::CglTFAccessor*, AccessorRewrite> rewritten;
  // Accessors that are also vertex attributes: the indices of primitives
  // refer to a copy, written after the model's accessors.
  std::map<const TarnwickLib::CglTFAccessor*, AccessorRewrite> indexCopies;
  // Primitives left out, by mesh and index in the mesh.
  std::set<std::pair<const TarnwickLib::CglTFMesh*, int>> leftOutPrimitives;
  // Attributes dropped from a primitive: (mesh, primitive index) -> semantics.
  std::map<std::pair<const TarnwickLib::CglTFMesh*, int>, std::set<std::string>> droppedAttributes;
};

// The fixes a glTF 2.0 export of `model` needs; what they change is
// appended to `notes`. Throws Error for indices no glTF 2.0 type can hold.
// `notes` may repeat nothing: one line per kind of change.
ExportFixes FixesForVersion2(const TarnwickLib::CHCGeoModel& model,
                             std::vector<std::string>* notes);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_EXPORT_FIXES_H_
