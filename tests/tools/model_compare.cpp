/*
 * Loads a stored model back and decides whether two models are equal for a test. CompareModels
 * goes through accessors, meshes, nodes and scene roots in that order and returns at the first
 * mismatch, so its text describes one difference only. Accessors, meshes and nodes are paired by
 * name, primitives and scene roots by index. Elements, Attributes and Node each flatten one item
 * into a string, possibly with raw bytes in it, and comparing two such strings settles the item.
 */
#include "tools/model_compare.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "interchange/gltf_tables.h"
#include "tarnwick/json.h"
#include "tools/tool_runner.h"

namespace tool_test {

using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFNode;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CglTFPrimitiveAttributes;
using TarnwickLib::CHCGeoModel;
using TarnwickLib::CHCObjPtr;
using TarnwickLib::CMyJsonObj;

namespace {

// The accessor's elements, packed.
std::string Elements(const CHCGeoModel& model, const CglTFAccessor& a) {
  const CglTFBufferView* view = model.constBufferViews()->GetBufferView(a.BufferView());
  if (view == nullptr) return "<no view>";
  // Widening the count before the multiplication keeps the size from overflowing int. Three
  // elements of 12 bytes give 36, which must fit between the accessor's offset and the view's end
  // before the bytes are copied.
  long long size = static_cast<long long>(a.DataCount()) * tarnwick_interchange::ElementBytes(a);
  if (a.ByteOffset() + size > view->ByteLen()) return "<outside its view>";
  return std::string(static_cast<const char*>(view->Data()) + a.ByteOffset(),
                     static_cast<std::size_t>(size));
}

// The attributes as sorted "semantic=accessor" entries. The export renames a
// standard semantic whose data has a non-standard form with a leading
// underscore, and the model files such a name with the positions, so the list
// an entry sits in and that underscore are not compared.
std::string Attributes(const CglTFPrimitiveAttributes* set) {
  if (set == nullptr) return "";
  // A pointer to member lets one loop serve the three lists, each paired with its own count.
  typedef void (CglTFPrimitiveAttributes::*GetEntry)(int, const char**, const char**) const;
  const std::pair<int, GetEntry> lists[] = {
      {set->PositionAccessorCount(), &CglTFPrimitiveAttributes::GetPositionAccessor},
      {set->NormalAccessorCount(), &CglTFPrimitiveAttributes::GetNormalAccessor},
      {set->TexcoordAccessorCount(), &CglTFPrimitiveAttributes::GetTexcoordAccessor}};
  std::vector<std::string> entries;
  for (const auto& list : lists) {
    for (int i = 0; i < list.first; ++i) {
      const char* id = nullptr;
      const char* name = nullptr;
      (set->*list.second)(i, &id, &name);
      std::string semantic = name;
      // One underscore goes, not all: _NORMAL becomes NORMAL and __X becomes _X.
      if (!semantic.empty() && semantic[0] == '_') semantic.erase(0, 1);
      entries.push_back(semantic + "=" + id);
    }
  }
  // Sorting removes the order in which the lists were walked, so NORMAL=n;POSITION=p; comes out
  // the same for either filing.
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const std::string& e : entries) out += e + ";";
  return out;
}

// A matrix, translation, rotation or scale adds to the text only when present, so a node without a
// translation differs from one with a zero translation. Numbers go in as raw bytes and must match
// bit for bit. Children count in their stored order.
std::string Node(const CglTFNode& n) {
  std::string out = "meshes:";
  for (int i = 0; i < n.MeshCount(); ++i) out += std::string(n.GetMesh(i)) + ",";
  out += " children:";
  for (int i = 0; i < n.ChildrenCount(); ++i) out += std::string(n.GetChildren(i)) + ",";
  if (n.Matrix() != nullptr)
    out += " matrix:" + std::string(reinterpret_cast<const char*>(n.Matrix()), 128);
  if (n.Translation() != nullptr)
    out += " t:" + std::string(reinterpret_cast<const char*>(n.Translation()), 24);
  if (n.Rotation() != nullptr)
    out += " r:" + std::string(reinterpret_cast<const char*>(n.Rotation()), 32);
  if (n.Scale() != nullptr)
    out += " s:" + std::string(reinterpret_cast<const char*>(n.Scale()), 24);
  return out;
}

}  // namespace

CHCObjPtr<CHCGeoModel> LoadStored(const std::string& stem) {
  std::string text = ReadBytes(stem + ".json");
  std::string buffer = ReadBytes(stem + ".bin");
  CMyJsonObj json;
  if (!json.Load(text.c_str())) return CHCObjPtr<CHCGeoModel>();
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  // The binary goes with an explicit length because it may hold zero bytes, which would end a C
  // string early.
  if (!model->LoadFromJson(&json, buffer.data(), static_cast<int>(buffer.size())))
    return CHCObjPtr<CHCGeoModel>();
  return model;
}

std::string CompareModels(const CHCGeoModel& a, const CHCGeoModel& b) {
  // Only a's items are walked below, so the counts must match first or extra accessors in b would
  // go unnoticed. The mesh and node counts do the same job.
  if (a.constAccessors()->Count() != b.constAccessors()->Count()) return "accessor counts differ";
  for (int i = 0; i < a.constAccessors()->Count(); ++i) {
    const CglTFAccessor& x = *a.constAccessors()->Item(i);
    const CglTFAccessor* y = b.constAccessors()->GetAccessor(x.Name());
    std::string name = std::string("accessor ") + x.Name();
    if (y == nullptr) return name + " is missing";
    if (x.DataCount() != y->DataCount() || x.DataType() != y->DataType() ||
        x.DataComponentType() != y->DataComponentType()) {
      return name + ": count, type or component type differs";
    }
    if (Elements(a, x) != Elements(b, *y)) return name + ": elements differ";
  }
  if (a.constMeshes()->Count() != b.constMeshes()->Count()) return "mesh counts differ";
  for (int m = 0; m < a.constMeshes()->Count(); ++m) {
    const CglTFMesh& x = *a.constMeshes()->Item(m);
    const CglTFMesh* y = b.constMeshes()->GetMesh(x.Name());
    if (y == nullptr || x.Count() != y->Count())
      return std::string("mesh ") + x.Name() + " differs";
    // The count check above makes Item(p) valid on both sides.
    for (int p = 0; p < x.Count(); ++p) {
      const CglTFPrimitive& s = *x.Item(p);
      const CglTFPrimitive& t = *y->Item(p);
      // One side becomes a std::string so that characters are compared, not the addresses of two C
      // strings.
      if (std::string(s.Indices()) != t.Indices() || std::string(s.Material()) != t.Material() ||
          s.Mode() != t.Mode()) {
        return std::string("mesh ") + x.Name() + ": primitive " + std::to_string(p) + " differs";
      }
      std::string sa = Attributes(s.Attributes()), ta = Attributes(t.Attributes());
      if (sa != ta) return std::string("mesh ") + x.Name() + ": attributes " + sa + " vs " + ta;
    }
  }
  if (a.constNodes()->Count() != b.constNodes()->Count()) return "node counts differ";
  for (int n = 0; n < a.constNodes()->Count(); ++n) {
    const CglTFNode& x = *a.constNodes()->Item(n);
    const CglTFNode* y = b.constNodes()->GetNode(x.Name());
    if (y == nullptr || Node(x) != Node(*y)) return std::string("node ") + x.Name() + " differs";
  }
  if (a.constScene()->Count() != b.constScene()->Count()) return "scene root counts differ";
  for (int s = 0; s < a.constScene()->Count(); ++s) {
    if (std::string(a.constScene()->Item(s)) != b.constScene()->Item(s))
      return "scene roots differ";
  }
  return "";
}

}  // namespace tool_test
