/*
 * Works out what has to change for a model to be written as valid glTF 2.0, without altering the
 * model. One pass over the accessors finds empty ones and non-finite floats, a pass over the
 * primitives decides what is dropped and which accessors serve as indices or attributes, and later
 * passes build replacement bytes for indices and matrices. The outcome is an ExportFixes keyed by
 * pointers into the model, so the model must outlive it, plus readable notes. Problems with no
 * faithful repair throw Error instead.
 */
#include "interchange/export_fixes.h"

#include <algorithm>
#include <cmath>

#include "interchange/error.h"
#include "interchange/export_layout.h"
#include "interchange/gltf_tables.h"
#include "interchange/text.h"

namespace tarnwick_interchange {

namespace {

using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CHCGeoModel;

std::string Quote(const char* id) { return "\"" + CodePageToUtf8(id != nullptr ? id : "") + "\""; }

// The largest value each unsigned index type may hold: one below its
// primitive restart value.
struct IndexType {
  int componentType;
  double largest;
};
// Ordered from narrowest to widest, because Rewrite takes the first type that fits.
const IndexType kIndexTypes[] = {
    {kUnsignedByte, 254}, {kUnsignedShort, 65534}, {kUnsignedInt, 4294967294.0}};

// The values of an index accessor; throws for values that are not whole
// and non-negative. CheckModel has found its bytes inside its view.
std::vector<double> IndexValues(const CHCGeoModel& model, const CglTFAccessor& a) {
  std::string what = "accessor " + Quote(a.Name());
  if (a.DataType() != CglTFAccessor::eScalar) {
    throw Error(what + " is used as indices but its elements are " + TypeName(a.DataType()) +
                ", not SCALAR");
  }
  const CglTFBufferView* view = model.constBufferViews()->GetBufferView(a.BufferView());
  // Elements are read back to back from the accessor's offset, with no stride between them.
  const unsigned char* data = static_cast<const unsigned char*>(view->Data()) + a.ByteOffset();
  int bytes = ComponentBytes(a.DataComponentType());
  std::vector<double> values(static_cast<std::size_t>(a.DataCount()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    double v = ReadComponent(data + i * static_cast<std::size_t>(bytes), a.DataComponentType());
    // Written as !(v >= 0) so that NaN fails too. Infinity needs its own test because floor leaves
    // it unchanged and it would pass as whole.
    if (!(v >= 0) || std::floor(v) != v || std::isinf(v)) {
      throw Error(what + " is used as indices but index " + std::to_string(i) + " is " +
                  (std::isnan(v) ? std::string("NaN") : std::to_string(v)) +
                  ": glTF 2.0 indices are whole and non-negative");
    }
    values[i] = v;
  }
  return values;
}

// `values` as indices of the smallest type that holds `largest` below its
// restart value, or (`largest` < 0) of the accessor's own type.
AccessorRewrite Rewrite(const CglTFAccessor& a, const std::vector<double>& values, double largest) {
  // componentType starts at 0, meaning not chosen yet, and the loop fills it only while it is 0. A
  // largest value of 254 gives unsigned byte, but 255 is that type's restart value and moves on to
  // unsigned short. A negative `largest` sets the type up front, so the loop changes nothing.
  AccessorRewrite out;
  if (largest < 0) out.componentType = a.DataComponentType();  // a copy as it is
  for (const IndexType& type : kIndexTypes) {
    if (out.componentType == 0 && largest <= type.largest) out.componentType = type.componentType;
  }
  if (out.componentType == 0) {
    throw Error("accessor " + Quote(a.Name()) + " is used as indices but holds " +
                std::to_string(static_cast<unsigned long long>(largest)) +
                ", more than glTF 2.0 indices can (4294967294)");
  }
  int bytes = ComponentBytes(out.componentType);
  out.elementBytes = bytes;
  out.bytes.assign(values.size() * static_cast<std::size_t>(bytes), '\0');
  unsigned char* p = reinterpret_cast<unsigned char*>(&out.bytes[0]);
  for (std::size_t i = 0; i < values.size(); ++i) {
    WriteComponent(values[i], out.componentType, p + i * static_cast<std::size_t>(bytes));
  }
  return out;
}

// A matrix whose columns do not fill multiples of 4 bytes gets a copy with
// padding after each column.
bool PadColumns(const CHCGeoModel& model, const CglTFAccessor& a, ExportFixes* fixes) {
  // These matrices are square, so `rows` is also the column count. Other element types get 0 and
  // are left alone; a 4-row column fills a multiple of 4 bytes with any component size.
  int rows = a.DataType() == CglTFAccessor::eMat2   ? 2
             : a.DataType() == CglTFAccessor::eMat3 ? 3
                                                    : 0;
  int bytes = ComponentBytes(a.DataComponentType());
  // A 3x3 matrix of bytes has 3-byte columns, padded to 4, so an element grows from 9 to 12 bytes.
  // With 2-byte components a column goes from 6 to 8 and the element to 24. Float columns are
  // already multiples of 4 and return here.
  long long column = static_cast<long long>(rows) * bytes;
  if (rows == 0 || column % 4 == 0) return false;
  AccessorRewrite out;
  out.componentType = a.DataComponentType();
  out.columnBytes = (column + 3) / 4 * 4;
  out.elementBytes = out.columnBytes * rows;
  const CglTFBufferView* view = model.constBufferViews()->GetBufferView(a.BufferView());
  const char* data = static_cast<const char*>(view->Data()) + a.ByteOffset();
  out.bytes.reserve(static_cast<std::size_t>(out.elementBytes * a.DataCount()));
  for (long long e = 0; e < a.DataCount(); ++e) {
    for (int c = 0; c < rows; ++c) {
      // The source is tightly packed, so column c of element e starts at (e * rows + c) * column;
      // only the output carries padding.
      out.bytes.append(data + (e * rows + c) * column, static_cast<std::size_t>(column));
      out.bytes.append(static_cast<std::size_t>(out.columnBytes - column), '\0');
    }
  }
  fixes->rewritten[&a] = std::move(out);
  return true;
}

// glTF 2.0 floats are finite: a NaN or an infinity has no meaning a reader
// must keep, and no other value stands in for it.
void CheckFinite(const CHCGeoModel& model, const CglTFAccessor& a) {
  // Integer components cannot hold a NaN or an infinity, so only floats are scanned.
  if (static_cast<int>(a.DataComponentType()) != kFloat) return;
  const CglTFBufferView* view = model.constBufferViews()->GetBufferView(a.BufferView());
  const unsigned char* data = static_cast<const unsigned char*>(view->Data()) + a.ByteOffset();
  long long components = ComponentsOf(a.DataType());
  // `i` counts single components across all elements; for 3-component elements, i = 7 is reported
  // as element 2.
  for (long long i = 0; i < components * a.DataCount(); ++i) {
    double v = ReadComponent(data + 4 * i, kFloat);
    if (!std::isfinite(v)) {
      throw Error("accessor " + Quote(a.Name()) + " element " + std::to_string(i / components) +
                  " holds " + (std::isnan(v) ? "NaN" : "an infinity") +
                  ", which glTF 2.0 does not allow");
    }
  }
}

// True only for an accessor that exists and has no elements; an unknown id gives false.
bool Empty(const CHCGeoModel& model, const std::string& id) {
  const CglTFAccessor* a = model.constAccessors()->GetAccessor(id.c_str());
  return a != nullptr && a->DataCount() == 0;
}

}  // namespace

// The order of the passes matters: the primitives must all be seen before indices are handled,
// since whether an accessor is also an attribute, and the fewest vertices it must index, are known
// only then. Matrix padding comes last and skips accessors already left out or rewritten.
ExportFixes FixesForVersion2(const CHCGeoModel& model, std::vector<std::string>* notes) {
  ExportFixes fixes;
  for (int i = 0; i < model.constAccessors()->Count(); ++i) {
    const CglTFAccessor* a = model.constAccessors()->Item(i);
    if (a->DataCount() == 0) fixes.leftOut.insert(a);
    CheckFinite(model, *a);
  }
  std::map<std::string, int> dropped;  // attribute semantic -> primitives
  int primitivesLeftOut = 0;
  // Each index accessor, with the fewest vertices of the primitives using it.
  std::map<const CglTFAccessor*, long long> indexAccessors;
  std::set<const CglTFAccessor*> attributeAccessors;
  for (int m = 0; m < model.constMeshes()->Count(); ++m) {
    const CglTFMesh* mesh = model.constMeshes()->Item(m);
    for (int p = 0; p < mesh->Count(); ++p) {
      const CglTFPrimitive* primitive = mesh->Item(p);
      // A primitive is identified by its mesh and its position in that mesh, so these keys hold
      // only while the mesh's primitives keep their order.
      auto key = std::make_pair(mesh, p);
      std::string indices = primitive->Indices();
      bool drawsNothing = !indices.empty() && Empty(model, indices);
      int kept = 0;
      // -1 means no attribute with elements has been seen, so the first one sets the count and the
      // later ones are compared with it.
      long long vertices = -1;  // the elements of each of its attributes
      for (const auto& attribute : AttributesOf(primitive->Attributes())) {
        if (!Empty(model, attribute.second)) {
          ++kept;
          long long n = model.constAccessors()->GetAccessor(attribute.second.c_str())->DataCount();
          if (vertices >= 0 && n != vertices) {
            throw Error("mesh " + Quote(mesh->Name()) + " primitive " + std::to_string(p) +
                        " has attributes of " + std::to_string(vertices) + " and of " +
                        std::to_string(n) + " elements (" + attribute.first +
                        "): glTF 2.0 asks the same count of all");
          }
          vertices = n;
        } else if (attribute.first == "POSITION") {
          // Without positions there is nothing to draw, so the whole primitive goes. An empty
          // attribute of another kind costs the primitive only that attribute.
          drawsNothing = true;
        } else {
          fixes.droppedAttributes[key].insert(attribute.first);
        }
        // Recorded even when the primitive is left out below, so such an accessor still counts as
        // an attribute when indices are handled.
        attributeAccessors.insert(model.constAccessors()->GetAccessor(attribute.second.c_str()));
      }
      // Leaving out the primitive makes its attribute drops moot, so they are erased and do not
      // appear in the notes. The `continue` also keeps its indices, which may be empty, out of
      // indexAccessors.
      if (drawsNothing || kept == 0) {
        fixes.leftOutPrimitives.insert(key);
        fixes.droppedAttributes.erase(key);
        ++primitivesLeftOut;
        continue;
      }
      // operator[] creates an empty set for a primitive that dropped nothing; the next line
      // removes it, so each remaining key has real drops.
      for (const std::string& semantic : fixes.droppedAttributes[key]) dropped[semantic]++;
      if (fixes.droppedAttributes[key].empty()) fixes.droppedAttributes.erase(key);
      if (!indices.empty()) {
        const CglTFAccessor* a = model.constAccessors()->GetAccessor(indices.c_str());
        indexAccessors[a] =
            std::min(indexAccessors.count(a) != 0 ? indexAccessors[a] : vertices, vertices);
      }
    }
  }
  int copies = 0;
  for (const auto& entry : indexAccessors) {
    const CglTFAccessor* a = entry.first;
    std::vector<double> values = IndexValues(model, *a);
    double largest = 0;
    for (double v : values) largest = std::max(largest, v);
    // Indices count from 0, so the largest must stay below the smallest vertex count among the
    // primitives sharing the accessor: with 100 and 80 vertices, index 79 passes and 80 throws.
    if (largest >= static_cast<double>(entry.second)) {
      throw Error("accessor " + Quote(a->Name()) + " is used as indices but holds " +
                  std::to_string(static_cast<unsigned long long>(largest)) +
                  ", past the last of the " + std::to_string(entry.second) +
                  " vertices of a primitive using it");
    }
    int type = a->DataComponentType();
    // An accessor fits when its type is one of the unsigned index types and its values stay below
    // that type's restart value. Signed and float types never fit, whatever they hold.
    bool fits = false;
    for (const IndexType& t : kIndexTypes)
      fits = fits || (type == t.componentType && largest <= t.largest);
    // glTF 2.0 gives an accessor one use: one that is also a vertex
    // attribute stays one, and the primitives get a copy as indices.
    if (attributeAccessors.count(a) != 0) {
      // -1 keeps the accessor's own type when it already fits; otherwise the copy takes the
      // narrowest type that does. The copy is stored per accessor, so primitives sharing the
      // indices share it too.
      AccessorRewrite copy = Rewrite(*a, values, fits ? -1 : largest);
      fixes.indexCopies[a] = std::move(copy);
      ++copies;
      continue;
    }
    if (fits) continue;
    AccessorRewrite rewrite = Rewrite(*a, values, largest);
    // An unsigned type gets here only because its largest value is the restart value, such as 255
    // in unsigned bytes, and the note gives that reason. For other types the component type itself
    // is the reason.
    bool unsignedType = type == kUnsignedByte || type == kUnsignedShort || type == kUnsignedInt;
    notes->push_back("indices " + Quote(a->Name()) + " of component type " + std::to_string(type) +
                     (unsignedType ? " holding its primitive restart value" : "") +
                     " exported as component type " + std::to_string(rewrite.componentType));
    fixes.rewritten[a] = std::move(rewrite);
  }
  if (copies > 0) {
    notes->push_back(std::to_string(copies) +
                     " accessor(s) used both as indices and as vertex attributes written twice, "
                     "the copy as indices (\"NAME#indices\"): glTF 2.0 gives an accessor one use");
  }
  int padded = 0;
  for (int i = 0; i < model.constAccessors()->Count(); ++i) {
    const CglTFAccessor* a = model.constAccessors()->Item(i);
    // The tests run left to right, so PadColumns, which stores its result in `fixes`, is called
    // only for accessors that are still written as they are.
    if (fixes.leftOut.count(a) == 0 && fixes.rewritten.count(a) == 0 &&
        PadColumns(model, *a, &fixes))
      ++padded;
  }
  if (padded > 0) {
    notes->push_back(std::to_string(padded) +
                     " matrix accessor(s) of 1- or 2-byte components written with each column "
                     "padded to 4 bytes, as glTF 2.0 asks");
  }
  if (!fixes.leftOut.empty()) {
    notes->push_back(std::to_string(fixes.leftOut.size()) +
                     " accessor(s) with no elements left out: glTF 2.0 asks for at least one");
  }
  if (primitivesLeftOut > 0) {
    notes->push_back(std::to_string(primitivesLeftOut) +
                     " primitive(s) whose indices, POSITION or attributes have no elements left "
                     "out: they draw nothing");
  }
  // `dropped` is an ordered map, so these notes come out sorted by attribute name, one per
  // attribute however many primitives lost it.
  for (const auto& entry : dropped) {
    notes->push_back("attribute " + entry.first + " with no elements dropped from " +
                     std::to_string(entry.second) + " primitive(s)");
  }
  return fixes;
}

}  // namespace tarnwick_interchange
