// Primitives and their attribute sets.
//
// JSON of a primitive, in this order: "attributes" (object: attribute key ->
// accessor id), "indices" (string), "material" (string), "mode" (number).
// The attributes are written positions first (with every loaded key that is
// neither NORMAL... nor TEXCOORD..., such as COLOR_0), then normals, then
// texture coordinates. Entries without a name get generated keys: POSITION
// or NORMAL when they are the only unnamed entry of their list, else
// POSITION_k / NORMAL_k; texture coordinates always TEXCOORD_k (k counts the
// unnamed entries of the list from 0). Keys are not checked for duplicates.
#include <cstdio>
#include <cstring>

#include "gltf/members.h"
#include "gltf/model_links.h"
#include "gltf/names.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace TarnwickLib {

namespace {

struct AttributeEntry {
  CHCString accessorId;
  const CglTFAccessor* accessor = nullptr;
  CHCString name;

  const char* Id() const {
    return accessor != nullptr ? accessor->Name() : static_cast<const char*>(accessorId);
  }
};

typedef std::vector<AttributeEntry> AttributeList;

void AddEntry(AttributeList& list, const char* accessorId, const CglTFAccessor* accessor,
              const char* name) {
  AttributeEntry entry;
  entry.accessorId = accessorId;
  entry.accessor = accessor;
  entry.name = name;
  gltf::Append(list, entry);
}

void GetEntry(const AttributeList& list, int index, const char** accessorId, const char** name) {
  const AttributeEntry& entry = list[index];
  if (accessorId != nullptr) *accessorId = entry.Id();
  if (name != nullptr) *name = entry.name;
}

// `single` is the key of the only unnamed entry of a list (null when such an
// entry is numbered too); `numbered` is the format of the others.
void SaveList(CMyJsonObj* json, const AttributeList& list, const char* single,
              const char* numbered) {
  int unnamed = 0;
  for (const AttributeEntry& entry : list) unnamed += entry.name.IsEmpty() ? 1 : 0;
  int k = 0;
  char key[32];
  for (const AttributeEntry& entry : list) {
    if (!entry.name.IsEmpty()) {
      json->AddItem(entry.name, entry.Id());
      continue;
    }
    if (unnamed == 1 && single != nullptr) {
      json->AddItem(single, entry.Id());
    } else {
      std::snprintf(key, sizeof key, numbered, k);
      json->AddItem(key, entry.Id());
    }
    ++k;
  }
}

}  // namespace

struct CglTFPrimitiveAttributes::Record {
  AttributeList positions;
  AttributeList normals;
  AttributeList texcoords;
};

void internal::ModelLinks::NameAccessorsById(
    CglTFPrimitiveAttributes& attributes, const std::unordered_set<const CglTFAccessor*>& dropped) {
  CglTFPrimitiveAttributes::Record& r = *attributes.m_pRecord;
  for (AttributeList* list : {&r.positions, &r.normals, &r.texcoords}) {
    for (AttributeEntry& entry : *list) {
      if (entry.accessor != nullptr && dropped.count(entry.accessor) != 0) {
        entry.accessorId = entry.accessor->Name();
        entry.accessor = nullptr;
      }
    }
  }
}

CglTFPrimitiveAttributes::CglTFPrimitiveAttributes() : m_pRecord(new Record) {}
CglTFPrimitiveAttributes::~CglTFPrimitiveAttributes() { delete m_pRecord; }

void CglTFPrimitiveAttributes::AddPosition(const char* accessorId, const char* name) {
  AddEntry(m_pRecord->positions, accessorId, nullptr, name);
}
void CglTFPrimitiveAttributes::AddPosition(const CglTFAccessor* accessor, const char* name) {
  AddEntry(m_pRecord->positions, nullptr, accessor, name);
}
void CglTFPrimitiveAttributes::AddNormal(const char* accessorId, const char* name) {
  AddEntry(m_pRecord->normals, accessorId, nullptr, name);
}
void CglTFPrimitiveAttributes::AddNormal(const CglTFAccessor* accessor, const char* name) {
  AddEntry(m_pRecord->normals, nullptr, accessor, name);
}
void CglTFPrimitiveAttributes::AddTexcoord(const char* accessorId, const char* name) {
  AddEntry(m_pRecord->texcoords, accessorId, nullptr, name);
}
void CglTFPrimitiveAttributes::AddTexcoord(const CglTFAccessor* accessor, const char* name) {
  AddEntry(m_pRecord->texcoords, nullptr, accessor, name);
}

void CglTFPrimitiveAttributes::GetPositionAccessor(int index, const char** accessorId,
                                                   const char** name) const {
  GetEntry(m_pRecord->positions, index, accessorId, name);
}
void CglTFPrimitiveAttributes::GetNormalAccessor(int index, const char** accessorId,
                                                 const char** name) const {
  GetEntry(m_pRecord->normals, index, accessorId, name);
}
void CglTFPrimitiveAttributes::GetTexcoordAccessor(int index, const char** accessorId,
                                                   const char** name) const {
  GetEntry(m_pRecord->texcoords, index, accessorId, name);
}

int CglTFPrimitiveAttributes::PositionAccessorCount() const {
  return static_cast<int>(m_pRecord->positions.size());
}
int CglTFPrimitiveAttributes::NormalAccessorCount() const {
  return static_cast<int>(m_pRecord->normals.size());
}
int CglTFPrimitiveAttributes::TexcoordAccessorCount() const {
  return static_cast<int>(m_pRecord->texcoords.size());
}

const CglTFPrimitiveAttributes& CglTFPrimitiveAttributes::operator=(
    const CglTFPrimitiveAttributes& other) {
  if (this != &other) *m_pRecord = *other.m_pRecord;
  return *this;
}

bool CglTFPrimitiveAttributes::Load(const CMyJsonObj* json) {
  const CMyJsonObj* attributes = gltf::ObjectMember(json, "attributes");
  if (attributes == nullptr) return false;
  for (int i = 0; i < attributes->ValueCount(); ++i) {
    CHCString key;
    CMyJsonValue* value = nullptr;
    attributes->Item(i, key, value);
    if (!value->IsStr()) continue;
    CHCString upper = key;
    upper.MakeUpper();
    AttributeList* list = &m_pRecord->positions;
    if (std::strncmp(upper, "NORMAL", 6) == 0) {
      list = &m_pRecord->normals;
    } else if (std::strncmp(upper, "TEXCOORD", 8) == 0) {
      list = &m_pRecord->texcoords;
    }
    AddEntry(*list, value->ValueStr(), nullptr, key);
  }
  return true;
}

void CglTFPrimitiveAttributes::Save(CMyJsonObj* json) const {
  CMyJsonObj* attributes = new CMyJsonObj;
  SaveList(attributes, m_pRecord->positions, "POSITION", "POSITION_%d");
  SaveList(attributes, m_pRecord->normals, "NORMAL", "NORMAL_%d");
  SaveList(attributes, m_pRecord->texcoords, nullptr, "TEXCOORD_%d");
  json->AddItem("attributes", attributes);
}

struct CglTFPrimitive::Record {
  CHCString indices;
  CHCString material;
  EMode mode = eTriangles;
  CglTFPrimitiveAttributes* attributes = nullptr;
};

CglTFPrimitive::CglTFPrimitive() : m_pRecord(new Record) {}

CglTFPrimitive::~CglTFPrimitive() {
  delete m_pRecord->attributes;
  delete m_pRecord;
}

// An attribute set held by both sides is copied into in place (pointers to
// it stay valid); a set the source lacks is destroyed.
CglTFPrimitive& CglTFPrimitive::operator=(const CglTFPrimitive& other) {
  if (this == &other) return *this;
  Record& r = *m_pRecord;
  const Record& src = *other.m_pRecord;
  r.indices = src.indices;
  r.material = src.material;
  r.mode = src.mode;
  if (src.attributes == nullptr) {
    delete r.attributes;
    r.attributes = nullptr;
  } else {
    if (r.attributes == nullptr) r.attributes = new CglTFPrimitiveAttributes;
    *r.attributes = *src.attributes;
  }
  return *this;
}

void CglTFPrimitive::SetIndices(const char* id) { m_pRecord->indices = id; }
void CglTFPrimitive::SetMaterial(const char* id) { m_pRecord->material = id; }
void CglTFPrimitive::SetMode(EMode mode) { m_pRecord->mode = mode; }
void CglTFPrimitive::SetAttributes(CglTFPrimitiveAttributes* attributes) {
  m_pRecord->attributes = attributes;
}
const char* CglTFPrimitive::Indices() const { return m_pRecord->indices; }
const char* CglTFPrimitive::Material() const { return m_pRecord->material; }
CglTFPrimitive::EMode CglTFPrimitive::Mode() const { return m_pRecord->mode; }
CglTFPrimitiveAttributes* CglTFPrimitive::Attributes() const { return m_pRecord->attributes; }

bool CglTFPrimitive::Load(const CMyJsonObj* json) {
  Record& r = *m_pRecord;
  CglTFPrimitiveAttributes* attributes = new CglTFPrimitiveAttributes;
  if (!attributes->Load(json)) {
    delete attributes;
    return false;
  }
  // The mesh loads only new primitives, which hold no set yet; one held by a
  // caller's primitive stays the caller's, as with SetAttributes.
  r.attributes = attributes;
  const char* indices = gltf::StringMember(json, "indices");
  if (indices == nullptr) return false;
  r.indices = indices;
  const char* material = gltf::StringMember(json, "material");
  if (material == nullptr) return false;
  r.material = material;
  double mode = 0;
  if (gltf::NumberMember(json, "mode", &mode)) r.mode = static_cast<EMode>(gltf::ToInt32(mode));
  return true;
}

CMyJsonObj* CglTFPrimitive::Save() const {
  const Record& r = *m_pRecord;
  CMyJsonObj* json = new CMyJsonObj;
  if (r.attributes != nullptr) {
    r.attributes->Save(json);
  } else {
    // Without a set an empty object is written, so that the primitive loads.
    json->AddItem("attributes", new CMyJsonObj);
  }
  json->AddItem("indices", static_cast<const char*>(r.indices));
  json->AddItem("material", static_cast<const char*>(r.material));
  json->AddItem("mode", static_cast<int>(r.mode));
  return json;
}

}  // namespace TarnwickLib
