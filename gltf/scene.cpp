// The scene: the root node ids, read and written as
//   "scenes": {"defaultScene": {"nodes": [ids]}}
// Other members of "scenes" are ignored; no top-level "scene" member is read
// or written. The ids are not checked against the nodes.
#include "gltf/members.h"
#include "gltf/names.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace TarnwickLib {

struct CglScene::Record {
  std::vector<CHCString> nodes;
};

CglScene::CglScene() : m_pRecord(new Record) {}
CglScene::~CglScene() { delete m_pRecord; }

CglScene& CglScene::operator=(const CglScene& other) {
  if (this != &other) m_pRecord->nodes = other.m_pRecord->nodes;
  return *this;
}

void CglScene::AddNode(const char* nodeId) { gltf::Append(m_pRecord->nodes, CHCString(nodeId)); }
const char* CglScene::Item(int index) const { return m_pRecord->nodes[index]; }
int CglScene::Count() const { return static_cast<int>(m_pRecord->nodes.size()); }

bool CglScene::Load(const CMyJsonObj* json) {
  m_pRecord->nodes.clear();
  const CMyJsonObj* scenes = gltf::ObjectMember(json, "scenes");
  const CMyJsonObj* scene = gltf::ObjectMember(scenes, "defaultScene");
  const CMyJsonValue* nodes = gltf::ArrayMember(scene, "nodes");
  if (nodes == nullptr) return false;
  for (int i = 0; i < nodes->ValueArrLength(); ++i) {
    const CMyJsonValue* id = nodes->ValueArrItem(i);
    if (!id->IsStr()) return false;
    AddNode(id->ValueStr());
  }
  return true;
}

void CglScene::Save(CMyJsonObj* json) const {
  std::vector<const char*> ids;
  for (const CHCString& id : m_pRecord->nodes) ids.push_back(id);
  CMyJsonObj* scene = new CMyJsonObj;
  gltf::AddStrings(scene, "nodes", ids);
  CMyJsonObj* scenes = new CMyJsonObj;
  scenes->AddItem("defaultScene", scene);
  json->AddItem("scenes", scenes);
}

}  // namespace TarnwickLib
