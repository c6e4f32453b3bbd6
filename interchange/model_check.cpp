/*
 * Walks a loaded geometry model and collects a message for each reference that leads nowhere, each
 * accessor that overruns its view and each fault in the node tree. CheckModel runs the passes one
 * after another, and they append to one shared list, so a fault found early does not hide later
 * ones. The hierarchy pass also fills the map of parents that the scene root pass reads, so it has
 * to come first. The model is only read, and an empty list means that no check objected.
 */
#include "interchange/model_check.h"

#include <map>

#include "interchange/gltf_tables.h"

namespace tarnwick_interchange {

namespace {

using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFAccessors;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFNode;
using TarnwickLib::CglTFNodes;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CglTFPrimitiveAttributes;
using TarnwickLib::CHCGeoModel;

// A null id is quoted as an empty name, because building a std::string from a null pointer is
// undefined.
std::string Quote(const char* id) { return std::string("\"") + (id != nullptr ? id : "") + "\""; }

// Each test relies on the ones before it: the view must exist before its length is read, and the
// element size must be known before the end is worked out. The early returns keep it to one
// message per accessor.
void CheckAccessor(const CHCGeoModel& model, const CglTFAccessor& a,
                   std::vector<std::string>* problems) {
  std::string name = "accessor " + Quote(a.Name());
  const CglTFBufferView* view = model.constBufferViews()->GetBufferView(a.BufferView());
  if (view == nullptr) {
    problems->push_back(name + " names bufferView " + Quote(a.BufferView()) +
                        ", which does not exist");
    return;
  }
  long long element = ElementBytes(a);
  // Zero stands for a component type or type that has no known size. Going on with it would make
  // the accessor seem to need no bytes, and so fit in nearly any view.
  if (element == 0) {
    problems->push_back(name + " has an unknown componentType " +
                        std::to_string(a.DataComponentType()) + " or type " +
                        std::to_string(a.DataType()));
    return;
  }
  // A negative offset or count could pull the computed end below the view's length and pass the
  // test that follows.
  if (a.ByteOffset() < 0 || a.DataCount() < 0) {
    problems->push_back(name + " has a negative byteOffset or count");
    return;
  }
  // The end is exclusive and relative to the view, not to the buffer. With 12-byte elements,
  // offset 24 and count 10 give 24 + 120 = 144, so a view of 144 bytes passes and one of 143 is
  // reported.
  long long end = a.ByteOffset() + element * a.DataCount();
  if (end > view->ByteLen()) {
    problems->push_back(name + " needs bytes " + std::to_string(a.ByteOffset()) + " to " +
                        std::to_string(end) + " of bufferView " + Quote(view->Name()) +
                        ", which has " + std::to_string(view->ByteLen()));
  }
}

// The getters for the attribute lists share this signature, so one loop can serve them through a
// pointer to member.
typedef void (CglTFPrimitiveAttributes::*GetEntry)(int, const char**, const char**) const;

void CheckAttributes(const CHCGeoModel& model, const CglTFPrimitiveAttributes& set,
                     const std::string& where, std::vector<std::string>* problems) {
  struct List {
    int count;
    GetEntry get;
  };
  // Attributes outside these three lists are not looked at. A further list needs its count and its
  // getter added here as a pair.
  const List lists[] = {
      {set.PositionAccessorCount(), &CglTFPrimitiveAttributes::GetPositionAccessor},
      {set.NormalAccessorCount(), &CglTFPrimitiveAttributes::GetNormalAccessor},
      {set.TexcoordAccessorCount(), &CglTFPrimitiveAttributes::GetTexcoordAccessor}};
  for (const List& list : lists) {
    for (int i = 0; i < list.count; ++i) {
      // Both start as null so that an entry the getter leaves unset is still printable through
      // Quote.
      const char* id = nullptr;
      const char* name = nullptr;
      (set.*list.get)(i, &id, &name);
      if (model.constAccessors()->GetAccessor(id) == nullptr) {
        problems->push_back(where + " attribute " + Quote(name) + " names accessor " + Quote(id) +
                            ", which does not exist");
      }
    }
  }
}

void CheckMeshes(const CHCGeoModel& model, std::vector<std::string>* problems) {
  for (int m = 0; m < model.constMeshes()->Count(); ++m) {
    const CglTFMesh* mesh = model.constMeshes()->Item(m);
    for (int p = 0; p < mesh->Count(); ++p) {
      const CglTFPrimitive* primitive = mesh->Item(p);
      std::string where = "mesh " + Quote(mesh->Name()) + " primitive " + std::to_string(p);
      const char* indices = primitive->Indices();
      // Indices are optional: null or an empty id means a primitive drawn without them, which is
      // no fault.
      if (indices != nullptr && *indices != '\0' &&
          model.constAccessors()->GetAccessor(indices) == nullptr) {
        problems->push_back(where + " indices name accessor " + Quote(indices) +
                            ", which does not exist");
      }
      if (primitive->Attributes() != nullptr)
        CheckAttributes(model, *primitive->Attributes(), where, problems);
    }
  }
}

// Each node may have one parent at most, and following parents must never
// lead back to the node itself.
void CheckHierarchy(const CglTFNodes& nodes, std::map<const CglTFNode*, int>* parents,
                    std::vector<std::string>* problems) {
  // Holds one parent per node, the last one seen. A node with several parents has already been
  // reported by the count, so the walk upwards needs to follow only one of them.
  std::map<const CglTFNode*, const CglTFNode*> parentOf;
  for (int n = 0; n < nodes.Count(); ++n) {
    const CglTFNode* node = nodes.Item(n);
    for (int c = 0; c < node->ChildrenCount(); ++c) {
      const CglTFNode* child = nodes.GetNode(node->GetChildren(c));
      if (child == nullptr) {
        problems->push_back("node " + Quote(node->Name()) + " names child " +
                            Quote(node->GetChildren(c)) + ", which does not exist");
        continue;
      }
      // Comparing with exactly 2 reports the node once, however many more parents turn up.
      if (++(*parents)[child] == 2)
        problems->push_back("node " + Quote(child->Name()) + " has more than one parent");
      parentOf[child] = node;
    }
  }
  for (int n = 0; n < nodes.Count(); ++n) {
    const CglTFNode* start = nodes.Item(n);
    const CglTFNode* at = start;
    // The bound ends the walk when it enters a loop that does not contain the start. If A and B
    // are each other's parent and C hangs below A, the walk from C goes A, B, A and so on without
    // meeting C; A and B are reported from their own walks.
    for (int steps = 0; steps <= nodes.Count(); ++steps) {
      auto up = parentOf.find(at);
      if (up == parentOf.end()) break;
      at = up->second;
      if (at == start) {
        problems->push_back("node " + Quote(start->Name()) + " is its own ancestor");
        break;
      }
    }
  }
}

}  // namespace

std::vector<std::string> CheckModel(const CHCGeoModel& model) {
  std::vector<std::string> problems;
  const CglTFAccessors& accessors = *model.constAccessors();
  for (int i = 0; i < accessors.Count(); ++i) CheckAccessor(model, *accessors.Item(i), &problems);
  CheckMeshes(model, &problems);
  const CglTFNodes& nodes = *model.constNodes();
  for (int n = 0; n < nodes.Count(); ++n) {
    const CglTFNode* node = nodes.Item(n);
    for (int m = 0; m < node->MeshCount(); ++m) {
      if (model.constMeshes()->GetMesh(node->GetMesh(m)) == nullptr) {
        problems.push_back("node " + Quote(node->Name()) + " names mesh " +
                           Quote(node->GetMesh(m)) + ", which does not exist");
      }
    }
  }
  // Has an entry only for nodes that some node names as a child, so being present in it is enough
  // to disqualify a scene root below.
  std::map<const CglTFNode*, int> parents;
  CheckHierarchy(nodes, &parents, &problems);
  for (int s = 0; s < model.constScene()->Count(); ++s) {
    const char* id = model.constScene()->Item(s);
    const CglTFNode* node = nodes.GetNode(id);
    if (node == nullptr) {
      problems.push_back("scene node " + Quote(id) + " does not exist");
    } else if (parents.count(node) != 0) {
      problems.push_back("scene node " + Quote(id) + " is a child of another node");
    }
  }
  return problems;
}

}  // namespace tarnwick_interchange
