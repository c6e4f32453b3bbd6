// Nodes and their container.
//
// JSON: "nodes" is an object with one member per node, in container order;
// key = the node's id, value = {"children": [ids], "meshes": [ids]} followed,
// when set, by "matrix" (16 numbers), "scale" (3), "translation" (3) and
// "rotation" (4), each written value by value in memory order. The values
// are neither checked nor combined.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gltf/members.h"
#include "gltf/names.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace TarnwickLib {

namespace {

// Keeps a node's child links, mesh ids and optional transforms, and moves them between memory and
// JSON. A child is either an id text or a pointer to another node; a pointer wins and is turned
// into a name only when read, so a later rename shows up in GetChildren and Save. A container owns
// its nodes and their name index, while child pointers own nothing. Loaded children are stored as
// ids. Copying a container redirects child pointers to the copied nodes, whereas copying a single
// node leaves them as they are.
struct ChildEntry {
  CHCString id;
  const CglTFNode* node = nullptr;
};

// Replaces the matrix by a copy of the 16 values at `from`, or removes it
// when `from` is null. Storage, once allocated, is reused.
void SetMatrixValues(std::unique_ptr<double[]>& matrix, const double* from) {
  if (from == nullptr) {
    matrix.reset();
    return;
  }
  // Because the storage is kept, passing a node's own Matrix() back in just copies each value onto
  // itself.
  if (!matrix) matrix.reset(new double[16]);
  for (int i = 0; i < 16; ++i) matrix[i] = from[i];
}

// The same for a vector value.
template <class Vec>
void SetVector(std::unique_ptr<Vec>& vec, const Vec* from) {
  if (from == nullptr) {
    vec.reset();
    return;
  }
  if (!vec) vec.reset(new Vec);
  *vec = *from;
}

// Reads an array member of exactly `count` elements into `values`
// (elements that are not numbers give 0); false for anything else.
bool LoadValues(const CMyJsonObj* json, const char* key, double* values, int count) {
  const CMyJsonValue* array = gltf::ArrayMember(json, key);
  // The length must match exactly: a "matrix" of 15 or 17 elements is refused before `values` is
  // touched.
  if (array == nullptr || array->ValueArrLength() != count) return false;
  for (int i = 0; i < count; ++i) {
    const CMyJsonValue* item = array->ValueArrItem(i);
    values[i] = item->IsNumber() ? item->ValueNumber() : 0.0;
  }
  return true;
}

template <class Vec>
void LoadVector(std::unique_ptr<Vec>& vec, const CMyJsonObj* json, const char* key) {
  Vec values;
  // The element count comes from the vector type itself: 3 for scale and translation, 4 for
  // rotation.
  const int count = static_cast<int>(sizeof values.v / sizeof values.v[0]);
  // On failure `vec` keeps what it held; CglTFNode::Load therefore resets the record first.
  if (LoadValues(json, key, values.v, count)) vec.reset(new Vec(values));
}

template <class Vec>
void SaveVector(CMyJsonObj* json, const char* key, const std::unique_ptr<Vec>& vec) {
  if (vec) gltf::AddNumbers(json, key, vec->v, static_cast<int>(sizeof vec->v / sizeof vec->v[0]));
}

}  // namespace

// A null pointer means "not set" for the four transforms, and Save then omits the member. ItemName
// cannot be copied, so neither can a Record; assignment goes field by field.
struct CglTFNode::Record {
  gltf::ItemName name;
  std::vector<CHCString> meshes;
  std::vector<ChildEntry> children;
  std::unique_ptr<double[]> matrix;
  std::unique_ptr<CHCVec3Base<double> > translation;
  std::unique_ptr<CHCVec4d> rotation;
  std::unique_ptr<CHCVec3Base<double> > scale;

  void Reset() {
    name.Set(nullptr);
    meshes.clear();
    children.clear();
    matrix.reset();
    translation.reset();
    rotation.reset();
    scale.reset();
  }
};

CglTFNode::CglTFNode() : m_pRecord(new Record) {}
CglTFNode::~CglTFNode() { delete m_pRecord; }

CglTFNode& CglTFNode::operator=(const CglTFNode& other) {
  if (this == &other) return *this;
  Record& r = *m_pRecord;
  const Record& src = *other.m_pRecord;
  // The name is not checked for uniqueness here. A node already in a container can end up sharing
  // a name with another, and GetNode then returns the first of them.
  r.name.Set(src.name.c_str());
  r.meshes = src.meshes;
  // Child pointers are copied as they stand and still refer to the source's children;
  // CglTFNodes::operator= redirects them afterwards.
  r.children = src.children;
  SetMatrixValues(r.matrix, src.matrix.get());
  SetVector(r.translation, src.translation.get());
  SetVector(r.rotation, src.rotation.get());
  SetVector(r.scale, src.scale.get());
  return *this;
}

void CglTFNode::SetName(const char* name) { m_pRecord->name.Set(name); }
const char* CglTFNode::Name() const { return m_pRecord->name.c_str(); }

void CglTFNode::AddMesh(const char* meshId) {
  // A null id adds nothing, unlike AddChildren, where null still adds an entry whose id is empty.
  if (meshId != nullptr) gltf::Append(m_pRecord->meshes, CHCString(meshId));
}
int CglTFNode::MeshCount() const { return static_cast<int>(m_pRecord->meshes.size()); }
const char* CglTFNode::GetMesh(int index) const { return m_pRecord->meshes[index]; }

void CglTFNode::AddChildren(const char* nodeId) {
  ChildEntry entry;
  entry.id = nodeId;
  gltf::Append(m_pRecord->children, entry);
}

// The node is not owned and must stay alive for as long as this entry can be read or saved.
void CglTFNode::AddChildren(const CglTFNode* node) {
  ChildEntry entry;
  entry.node = node;
  gltf::Append(m_pRecord->children, entry);
}

int CglTFNode::ChildrenCount() const { return static_cast<int>(m_pRecord->children.size()); }

const char* CglTFNode::GetChildren(int index) const {
  const ChildEntry& entry = m_pRecord->children[index];
  return entry.node != nullptr ? entry.node->Name() : static_cast<const char*>(entry.id);
}

void CglTFNode::SetMatrix(const double* matrix) { SetMatrixValues(m_pRecord->matrix, matrix); }
// Null while no matrix is set. The pointer survives SetMatrix with new values, which reuses the
// storage, but not SetMatrix(null) or Load.
const double* CglTFNode::Matrix() const { return m_pRecord->matrix.get(); }
void CglTFNode::SetTranslation(const CHCVec3Base<double>* t) {
  SetVector(m_pRecord->translation, t);
}
void CglTFNode::SetRotation(const CHCVec4d* r) { SetVector(m_pRecord->rotation, r); }
void CglTFNode::SetScale(const CHCVec3Base<double>* s) { SetVector(m_pRecord->scale, s); }
const CHCVec3Base<double>* CglTFNode::Translation() const { return m_pRecord->translation.get(); }
const CHCVec4d* CglTFNode::Rotation() const { return m_pRecord->rotation.get(); }
const CHCVec3Base<double>* CglTFNode::Scale() const { return m_pRecord->scale.get(); }

// Replaces everything, the name included, and returns true even when members are absent or
// malformed; those are simply left unset.
bool CglTFNode::Load(const CMyJsonObj* json) {
  Record& r = *m_pRecord;
  r.Reset();
  if (const CMyJsonValue* children = gltf::ArrayMember(json, "children")) {
    for (int i = 0; i < children->ValueArrLength(); ++i) {
      const CMyJsonValue* item = children->ValueArrItem(i);
      // Elements that are not strings are dropped and the rest close up: ["a", 3, "b"] gives two
      // children.
      if (item->IsStr()) AddChildren(item->ValueStr());
    }
  }
  if (const CMyJsonValue* meshes = gltf::ArrayMember(json, "meshes")) {
    for (int i = 0; i < meshes->ValueArrLength(); ++i) {
      const CMyJsonValue* item = meshes->ValueArrItem(i);
      if (item->IsStr()) AddMesh(item->ValueStr());
    }
  }
  double matrix[16];
  if (LoadValues(json, "matrix", matrix, 16)) SetMatrixValues(r.matrix, matrix);
  LoadVector(r.scale, json, "scale");
  LoadVector(r.translation, json, "translation");
  LoadVector(r.rotation, json, "rotation");
  return true;
}

// The caller owns the returned object. The node's name is not in it, since it serves as the key in
// the container's "nodes" object.
CMyJsonObj* CglTFNode::Save() const {
  const Record& r = *m_pRecord;
  CMyJsonObj* json = new CMyJsonObj;
  // Holds borrowed pointers to names and mesh strings, so nothing may be renamed or removed before
  // AddStrings has read them.
  std::vector<const char*> ids;
  for (int i = 0; i < ChildrenCount(); ++i) ids.push_back(GetChildren(i));
  gltf::AddStrings(json, "children", ids);
  ids.clear();
  for (const CHCString& mesh : r.meshes) ids.push_back(mesh);
  gltf::AddStrings(json, "meshes", ids);
  if (r.matrix) gltf::AddNumbers(json, "matrix", r.matrix.get(), 16);
  SaveVector(json, "scale", r.scale);
  SaveVector(json, "translation", r.translation);
  SaveVector(json, "rotation", r.rotation);
  return json;
}

struct CglTFNodes::Record {
  gltf::OwnedItems<CglTFNode> nodes{"node_"};
};

CglTFNodes::CglTFNodes() : m_pRecord(new Record) {}
CglTFNodes::~CglTFNodes() { delete m_pRecord; }

// Builds and relinks all copies before touching the current nodes, so an allocation failure up to
// that point leaves this container unchanged.
CglTFNodes& CglTFNodes::operator=(const CglTFNodes& other) {
  if (this == &other) return *this;
  std::vector<std::unique_ptr<CglTFNode> > copies;
  std::unordered_map<const CglTFNode*, const CglTFNode*> copyOf;
  for (const CglTFNode* src : other.m_pRecord->nodes) {
    copies.emplace_back(new CglTFNode);
    *copies.back() = *src;
    copyOf[src] = copies.back().get();
  }
  // A hierarchy built from node objects keeps its shape in the copy. A
  // child that is one of the nodes replaced here becomes the id it names
  // while that node is still alive.
  std::unordered_set<const CglTFNode*> replaced(m_pRecord->nodes.begin(), m_pRecord->nodes.end());
  // A second pass is needed because a child may come later in the list than its parent. If A
  // points to B, A's copy can be redirected only once B's copy exists.
  for (const std::unique_ptr<CglTFNode>& node : copies) {
    for (ChildEntry& child : node->m_pRecord->children) {
      // Children given by id have a null pointer, which is never a key, and pass through
      // unchanged. So does a pointer to a node in neither container.
      auto it = copyOf.find(child.node);
      if (it != copyOf.end()) {
        child.node = it->second;
      } else if (child.node != nullptr && replaced.count(child.node) != 0) {
        child.id = child.node->Name();
        child.node = nullptr;
      }
    }
  }
  m_pRecord->nodes.Clear();
  for (std::unique_ptr<CglTFNode>& node : copies) {
    m_pRecord->nodes.AddCopy(node.get(), node->m_pRecord->name);
    // The unique_ptr stays the owner until the list has stored the pointer.
    node.release();
  }
  return *this;
}

// Takes ownership: the node must come from new, must not be null and must not belong to another
// container. Its name may change here, so callers should use the returned one, which is valid
// until the next rename.
const char* CglTFNodes::AddNode(CglTFNode* node) {
  m_pRecord->nodes.Add(node, node->m_pRecord->name);
  return node->Name();
}

CglTFNode* CglTFNodes::Item(int index) const { return m_pRecord->nodes[index]; }
CglTFNode* CglTFNodes::GetNode(const char* name) const { return m_pRecord->nodes.Find(name); }
int CglTFNodes::Count() const { return m_pRecord->nodes.Count(); }

bool CglTFNodes::Load(const CMyJsonObj* json) {
  // Happens before the member is looked up, so a failed load leaves the container empty.
  m_pRecord->nodes.Clear();
  const CMyJsonObj* members = gltf::ObjectMember(json, "nodes");
  if (members == nullptr) return false;
  gltf::EachMember(members, [&](const char* key, const CMyJsonValue* value) {
    const CMyJsonObj* object = gltf::AsObject(value);
    if (object == nullptr) return true;  // skipped
    CglTFNode* node = new CglTFNode;
    node->Load(object);
    // Must follow Load, which clears the name, and precede AddNode, which checks it. With keys
    // "arm" and "ARM" the second node gets a generated "node_" id, because names are compared
    // without case.
    node->SetName(key);
    AddNode(node);
    return true;
  });
  return true;
}

void CglTFNodes::Save(CMyJsonObj* json) const {
  gltf::AddObjectOfItems(json, "nodes", m_pRecord->nodes,
                         [](const CglTFNode* node) { return node->Save(); });
}

}  // namespace TarnwickLib
