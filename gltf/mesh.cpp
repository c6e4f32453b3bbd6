// Meshes and their container.
//
// JSON: "meshes" is an object with one member per mesh, in container order;
// key = the mesh's id, value = {"primitives": [primitive objects]} for a mesh
// of primitives, or {"BLOCK": block name} for a mesh that refers to a
// geometry block kept outside the model.
//
// Invariant: a mesh whose block is set has no primitives.
#include "gltf/members.h"
#include "gltf/names.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace TarnwickLib {

// Owns the primitives through raw pointers. An empty block text stands for no block, which is what
// BlockName, AddPrimitive and Save test.
struct CglTFMesh::Record {
  gltf::ItemName name;
  CHCString block;
  std::vector<CglTFPrimitive*> primitives;

  void DestroyPrimitives() {
    for (CglTFPrimitive* primitive : primitives) delete primitive;
    primitives.clear();
  }
};

CglTFMesh::CglTFMesh() : m_pRecord(new Record) {}

CglTFMesh::CglTFMesh(const char* block) : m_pRecord(new Record) { m_pRecord->block = block; }

// Deleting the record frees only the pointer array, so the primitives have to go first.
CglTFMesh::~CglTFMesh() {
  m_pRecord->DestroyPrimitives();
  delete m_pRecord;
}

// The copies are complete before the old primitives are destroyed. The name goes through
// ItemName::Set, so a target already linked to a name index is counted there under its new name.
CglTFMesh& CglTFMesh::operator=(const CglTFMesh& other) {
  if (this == &other) return *this;
  std::vector<CglTFPrimitive*> copies;
  for (const CglTFPrimitive* src : other.m_pRecord->primitives) {
    CglTFPrimitive* copy = new CglTFPrimitive;
    *copy = *src;
    gltf::Append(copies, copy);
  }
  m_pRecord->DestroyPrimitives();
  m_pRecord->primitives.swap(copies);
  m_pRecord->name.Set(other.m_pRecord->name.c_str());
  m_pRecord->block = other.m_pRecord->block;
  return *this;
}

void CglTFMesh::SetName(const char* name) { m_pRecord->name.Set(name); }
const char* CglTFMesh::Name() const { return m_pRecord->name.c_str(); }

const char* CglTFMesh::BlockName() const {
  return m_pRecord->block.IsEmpty() ? nullptr : static_cast<const char*>(m_pRecord->block);
}

// The mesh takes ownership only when this returns true. A mesh with a block refuses the primitive,
// which then still belongs to the caller.
bool CglTFMesh::AddPrimitive(CglTFPrimitive* primitive) {
  if (!m_pRecord->block.IsEmpty()) return false;
  gltf::Append(m_pRecord->primitives, primitive);
  return true;
}

CglTFPrimitive* CglTFMesh::Item(int index) const { return m_pRecord->primitives[index]; }
int CglTFMesh::Count() const { return static_cast<int>(m_pRecord->primitives.size()); }

// Old content is dropped first, so a failed load does not bring it back, and primitives read
// before the failing one stay in the mesh. Null json gives false, since neither member is found.
bool CglTFMesh::Load(const CMyJsonObj* json) {
  Record& r = *m_pRecord;
  r.DestroyPrimitives();
  r.name.Set(nullptr);
  r.block.Empty();
  // "BLOCK" is looked up first and wins: when it is present "primitives" is not read, which keeps
  // the invariant.
  if (const CMyJsonValue* block = gltf::Member(json, "BLOCK")) {
    if (!block->IsStr()) return false;
    r.block = block->ValueStr();
    return true;
  }
  const CMyJsonValue* primitives = gltf::ArrayMember(json, "primitives");
  if (primitives == nullptr) return false;
  for (int i = 0; i < primitives->ValueArrLength(); ++i) {
    const CMyJsonObj* object = gltf::AsObject(primitives->ValueArrItem(i));
    // Skipped elements leave no gap: [object, 5, object] gives primitives 0 and 1.
    if (object == nullptr) continue;
    CglTFPrimitive* primitive = new CglTFPrimitive;
    if (!primitive->Load(object)) {
      delete primitive;
      return false;
    }
    gltf::Append(r.primitives, primitive);
  }
  return true;
}

CMyJsonObj* CglTFMesh::Save() const {
  const Record& r = *m_pRecord;
  CMyJsonObj* json = new CMyJsonObj;
  if (!r.block.IsEmpty()) {
    json->AddItem("BLOCK", static_cast<const char*>(r.block));
    return json;
  }
  // A mesh with neither block nor primitives still writes an empty array; Load would reject the
  // mesh if the member were absent.
  std::vector<CMyJsonValue*> items(r.primitives.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i] = new CMyJsonValue(r.primitives[i]->Save());
  }
  json->AddItem("primitives", items.data(), static_cast<int>(items.size()));
  return json;
}

struct CglTFMeshes::Record {
  gltf::OwnedItems<CglTFMesh> meshes{"mesh_"};
};

CglTFMeshes::CglTFMeshes() : m_pRecord(new Record) {}
CglTFMeshes::~CglTFMeshes() { delete m_pRecord; }

// Each mesh is copied with its name before AddCopy receives that name. Pointers to the target's
// earlier meshes are invalid afterwards.
CglTFMeshes& CglTFMeshes::operator=(const CglTFMeshes& other) {
  if (this == &other) return *this;
  m_pRecord->meshes.Clear();
  for (const CglTFMesh* src : other.m_pRecord->meshes) {
    CglTFMesh* mesh = new CglTFMesh;
    *mesh = *src;
    m_pRecord->meshes.AddCopy(mesh, mesh->m_pRecord->name);
  }
  return *this;
}

// The name is read after the add, because admission can replace an empty or taken name with a
// generated id (ItemName::Admit).
const char* CglTFMeshes::AddMesh(CglTFMesh* mesh) {
  m_pRecord->meshes.Add(mesh, mesh->m_pRecord->name);
  return mesh->Name();
}

CglTFMesh* CglTFMeshes::Item(int index) const { return m_pRecord->meshes[index]; }
CglTFMesh* CglTFMeshes::GetMesh(const char* name) const { return m_pRecord->meshes.Find(name); }
int CglTFMeshes::Count() const { return m_pRecord->meshes.Count(); }

// The container is emptied even when "meshes" is missing. On a failing member, the meshes added
// before it stay.
bool CglTFMeshes::Load(const CMyJsonObj* json) {
  m_pRecord->meshes.Clear();
  const CMyJsonObj* members = gltf::ObjectMember(json, "meshes");
  if (members == nullptr) return false;
  return gltf::EachMember(members, [&](const char* key, const CMyJsonValue* value) {
    CglTFMesh* mesh = new CglTFMesh;
    // A member that is not an object holds neither "BLOCK" nor "primitives".
    if (!mesh->Load(gltf::AsObject(value))) {
      delete mesh;
      return false;
    }
    // Mesh loading clears the name, so the key is set after it, and before AddMesh so that the
    // mesh is admitted under its key.
    mesh->SetName(key);
    AddMesh(mesh);
    return true;
  });
}

void CglTFMeshes::Save(CMyJsonObj* json) const {
  gltf::AddObjectOfItems(json, "meshes", m_pRecord->meshes,
                         [](const CglTFMesh* mesh) { return mesh->Save(); });
}

}  // namespace TarnwickLib
