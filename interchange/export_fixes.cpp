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
  const unsigned char* data = static_cast<const unsigned char*>(view->Data()) + a.ByteOffset();
  int bytes = ComponentBytes(a.DataComponentType());
  std::vector<double> values(static_cast<std::size_t>(a.DataCount()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    double v = ReadComponent(data + i * static_cast<std::size_t>(bytes), a.DataComponentType());
    if (!(v >= 0) || std::floor(v) != v || std::isinf(v)) {
      throw Error(what + " is used as indices but index " + std::to_string(i) + " is " +
                  (std::isnan(v) ? std::string("NaN") : std::to_string(v)) +
                  ": glTF 2.0 indices are whole and non-negative");
    }
    values[i] = v;
  }
  return values;
}

IndexRewrite Rewrite(const CglTFAccessor& a, const std::vector<double>& values, double largest) {
  IndexRewrite out;
  for (const IndexType& type : kIndexTypes) {
    if (largest <= type.largest) {
      out.componentType = type.componentType;
      break;
    }
  }
  if (out.componentType == 0) {
    throw Error("accessor " + Quote(a.Name()) + " is used as indices but holds " +
                std::to_string(static_cast<unsigned long long>(largest)) +
                ", more than glTF 2.0 indices can (4294967294)");
  }
  int bytes = ComponentBytes(out.componentType);
  out.bytes.assign(values.size() * static_cast<std::size_t>(bytes), '\0');
  unsigned char* p = reinterpret_cast<unsigned char*>(&out.bytes[0]);
  for (std::size_t i = 0; i < values.size(); ++i) {
    WriteComponent(values[i], out.componentType, p + i * static_cast<std::size_t>(bytes));
  }
  return out;
}

bool Empty(const CHCGeoModel& model, const std::string& id) {
  const CglTFAccessor* a = model.constAccessors()->GetAccessor(id.c_str());
  return a != nullptr && a->DataCount() == 0;
}

}  // namespace

ExportFixes FixesForVersion2(const CHCGeoModel& model, std::vector<std::string>* notes) {
  ExportFixes fixes;
  for (int i = 0; i < model.constAccessors()->Count(); ++i) {
    const CglTFAccessor* a = model.constAccessors()->Item(i);
    if (a->DataCount() == 0) fixes.leftOut.insert(a);
  }
  std::map<std::string, int> dropped;  // attribute semantic -> primitives
  int primitivesLeftOut = 0;
  // Each index accessor, with the fewest vertices of the primitives using it.
  std::map<const CglTFAccessor*, long long> indexAccessors;
  for (int m = 0; m < model.constMeshes()->Count(); ++m) {
    const CglTFMesh* mesh = model.constMeshes()->Item(m);
    for (int p = 0; p < mesh->Count(); ++p) {
      const CglTFPrimitive* primitive = mesh->Item(p);
      auto key = std::make_pair(mesh, p);
      std::string indices = primitive->Indices();
      bool drawsNothing = !indices.empty() && Empty(model, indices);
      int kept = 0;
      long long vertices = -1;  // the fewest elements of its attributes
      for (const auto& attribute : AttributesOf(primitive->Attributes())) {
        if (!Empty(model, attribute.second)) {
          ++kept;
          long long n = model.constAccessors()->GetAccessor(attribute.second.c_str())->DataCount();
          vertices = vertices < 0 ? n : std::min(vertices, n);
        } else if (attribute.first == "POSITION") {
          drawsNothing = true;
        } else {
          fixes.droppedAttributes[key].insert(attribute.first);
        }
      }
      if (drawsNothing || kept == 0) {
        fixes.leftOutPrimitives.insert(key);
        fixes.droppedAttributes.erase(key);
        ++primitivesLeftOut;
        continue;
      }
      for (const std::string& semantic : fixes.droppedAttributes[key]) dropped[semantic]++;
      if (fixes.droppedAttributes[key].empty()) fixes.droppedAttributes.erase(key);
      if (!indices.empty()) {
        const CglTFAccessor* a = model.constAccessors()->GetAccessor(indices.c_str());
        indexAccessors[a] =
            std::min(indexAccessors.count(a) != 0 ? indexAccessors[a] : vertices, vertices);
      }
    }
  }
  for (const auto& entry : indexAccessors) {
    const CglTFAccessor* a = entry.first;
    std::vector<double> values = IndexValues(model, *a);
    double largest = 0;
    for (double v : values) largest = std::max(largest, v);
    if (largest >= static_cast<double>(entry.second)) {
      throw Error("accessor " + Quote(a->Name()) + " is used as indices but holds " +
                  std::to_string(static_cast<unsigned long long>(largest)) +
                  ", past the last of the " + std::to_string(entry.second) +
                  " vertices of a primitive using it");
    }
    int type = a->DataComponentType();
    bool fits = false;
    for (const IndexType& t : kIndexTypes)
      fits = fits || (type == t.componentType && largest <= t.largest);
    if (fits) continue;
    IndexRewrite rewrite = Rewrite(*a, values, largest);
    bool unsignedType = type == kUnsignedByte || type == kUnsignedShort || type == kUnsignedInt;
    notes->push_back("indices " + Quote(a->Name()) + " of component type " + std::to_string(type) +
                     (unsignedType ? " holding its primitive restart value" : "") +
                     " exported as component type " + std::to_string(rewrite.componentType));
    fixes.indices[a] = std::move(rewrite);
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
  for (const auto& entry : dropped) {
    notes->push_back("attribute " + entry.first + " with no elements dropped from " +
                     std::to_string(entry.second) + " primitive(s)");
  }
  return fixes;
}

}  // namespace tarnwick_interchange
