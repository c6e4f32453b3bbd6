// The geometry model: five containers and their stored form.
//
// Stored form written by SaveToJson, members appended in this order:
//   "accessors"   (accessor.cpp)
//   "bufferViews" (buffer_view.cpp)
//   "meshes"      (mesh.cpp)
//   "nodes"       (node.cpp)
//   "scenes"      (scene.cpp)
//   "buffers":    {"binary_glTF": {"byteLength": n, "type": "arraybuffer",
//                                  "uri": "data:,"}}
// and the packed buffer of n bytes:
//   offset 0                     bytes of view 0 (byteLength_0 bytes)
//   offset byteLength_0          bytes of view 1
//   ...                          every view at its byteOffset, back to back,
//                                no header, padding or alignment.
// LoadFromJson reads the containers in the order accessors, meshes, nodes,
// scene, buffer views; "buffers" is not read.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "gltf/model_links.h"
#include "gltf/trace.h"
#include "platform/platform.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace TarnwickLib {

namespace gltf {
std::atomic<bool> g_traceLoads{true};
}  // namespace gltf

namespace {

// The failure messages; the last two characters are GBK (CA A7 B0 DC),
// meaning "failed".
const char kAccessorsFailed[] = "Load Accessors\xca\xa7\xb0\xdc";
const char kMeshesFailed[] = "Load Meshes\xca\xa7\xb0\xdc";
const char kNodesFailed[] = "Load Nodes\xca\xa7\xb0\xdc";
const char kSceneFailed[] = "Load Scene\xca\xa7\xb0\xdc";
const char kBufferViewsFailed[] = "Load BufferViews\xca\xa7\xb0\xdc";

// "dbg:" followed by up to `count` of the `len` bytes at `data` in upper-case
// hexadecimal without padding, each after `separator` (the first after a
// space). Only bytes that exist are shown.
void AppendBytes(std::string& text, const void* data, int len, int count, char separator) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  int shown = data == nullptr || len <= 0 ? 0 : (len < count ? len : count);
  char hex[8];
  for (int i = 0; i < shown; ++i) {
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(bytes[i]));
    text += i == 0 ? ' ' : separator;
    text += hex;
  }
}

void TraceInput(const void* data, int len) {
  std::string text = "dbg:";
  AppendBytes(text, data, len, 5, ' ');
  platform::DebugOutput(text.c_str());
}

void TraceFirstView(const CglTFBufferViews& views) {
  std::string text = "dbg:";
  if (views.Count() > 0) {
    const CglTFBufferView* view = views.Item(0);
    text += ' ';
    text += view->Name();
    AppendBytes(text, view->Data(), view->ByteLen(), 3, ',');
  }
  platform::DebugOutput(text.c_str());
}

// True when every view starts where the one before it ends and the total
// fits a 32-bit length: then each view's bytes land inside the packed buffer.
bool PackingIsSound(const CglTFBufferViews& views) {
  std::int64_t end = 0;
  for (int i = 0; i < views.Count(); ++i) {
    const CglTFBufferView* view = views.Item(i);
    if (view->ByteLen() < 0 || view->ByteOffset() != end) return false;
    end += view->ByteLen();
    if (end > INT32_MAX) return false;
  }
  return end == views.BufferLen();
}

}  // namespace

// Before the accessors or the buffer views go, the entries of the model that
// point at them become the ids they name (gltf/model_links.h).
struct CHCGeoModel::Record final : gltf::DropListener {
  // Destroyed in reverse order: scene, nodes, meshes, bufferViews, accessors.
  CglTFAccessors accessors;
  CglTFBufferViews bufferViews;
  CglTFMeshes meshes;
  CglTFNodes nodes;
  CglScene scene;

  Record() {
    internal::ModelLinks::Listen(accessors, this);
    internal::ModelLinks::Listen(bufferViews, this);
  }

  // The attribute entries of every primitive.
  void BeforeDrop(const CglTFAccessors& dropped) override {
    std::unordered_set<const CglTFAccessor*> items;
    for (int i = 0; i < dropped.Count(); ++i) items.insert(dropped.Item(i));
    for (int i = 0; i < meshes.Count(); ++i) {
      const CglTFMesh* mesh = meshes.Item(i);
      for (int j = 0; j < mesh->Count(); ++j) {
        CglTFPrimitiveAttributes* attributes = mesh->Item(j)->Attributes();
        if (attributes != nullptr) internal::ModelLinks::NameAccessorsById(*attributes, items);
      }
    }
  }
  // The view of every accessor.
  void BeforeDrop(const CglTFBufferViews& dropped) override {
    internal::ModelLinks::NameViewsById(accessors, dropped);
  }
};

CHCGeoModel::CHCGeoModel() : m_pRecord(new Record) {}
CHCGeoModel::~CHCGeoModel() { delete m_pRecord; }

CHCObjPtr<CHCGeoModel> CHCGeoModel::Create() { return CHCObjPtr<CHCGeoModel>(new CHCGeoModel); }

CglTFAccessors* CHCGeoModel::Accessors() { return &m_pRecord->accessors; }
const CglTFAccessors* CHCGeoModel::constAccessors() const { return &m_pRecord->accessors; }
CglTFBufferViews* CHCGeoModel::BufferViews() { return &m_pRecord->bufferViews; }
const CglTFBufferViews* CHCGeoModel::constBufferViews() const { return &m_pRecord->bufferViews; }
CglTFMeshes* CHCGeoModel::Meshes() const { return &m_pRecord->meshes; }
const CglTFMeshes* CHCGeoModel::constMeshes() const { return &m_pRecord->meshes; }
CglTFNodes* CHCGeoModel::Nodes() { return &m_pRecord->nodes; }
const CglTFNodes* CHCGeoModel::constNodes() const { return &m_pRecord->nodes; }
CglScene* CHCGeoModel::Scene() { return &m_pRecord->scene; }
const CglScene* CHCGeoModel::constScene() const { return &m_pRecord->scene; }

bool CHCGeoModel::LoadFromJson(CMyJsonObj* json, const void* data, int len) {
  const bool trace = gltf::g_traceLoads.load(std::memory_order_relaxed);
  if (trace) TraceInput(data, len);
  Record& r = *m_pRecord;
  const char* failed = nullptr;
  if (!r.accessors.Load(json)) {
    failed = kAccessorsFailed;
  } else if (!r.meshes.Load(json)) {
    failed = kMeshesFailed;
  } else if (!r.nodes.Load(json)) {
    failed = kNodesFailed;
  } else if (!r.scene.Load(json)) {
    failed = kSceneFailed;
  } else if (!r.bufferViews.Load(json, data, len)) {
    failed = kBufferViewsFailed;
  }
  if (failed != nullptr) {
    SetError(eLoadFailed, failed);
    return false;
  }
  if (trace) TraceFirstView(r.bufferViews);
  gltf::g_traceLoads.store(false, std::memory_order_relaxed);
  return true;
}

bool CHCGeoModel::SaveToJson(CMyJsonObj* json, void*& data, int& len) const {
  const Record& r = *m_pRecord;
  if (!PackingIsSound(r.bufferViews)) {
    data = nullptr;
    len = 0;
    return false;
  }
  r.accessors.Save(json);
  r.bufferViews.Save(json);
  r.meshes.Save(json);
  r.nodes.Save(json);
  r.scene.Save(json);
  len = r.bufferViews.BufferLen();
  CMyJsonObj* buffer = new CMyJsonObj;
  buffer->AddItem("byteLength", len);
  buffer->AddItem("type", "arraybuffer");
  buffer->AddItem("uri", "data:,");
  CMyJsonObj* buffers = new CMyJsonObj;
  buffers->AddItem("binary_glTF", buffer);
  json->AddItem("buffers", buffers);

  // The views tile the buffer (checked above), so every byte is written
  // once: a view's bytes, or zeros for a view built over null data.
  unsigned char* packed = new unsigned char[static_cast<std::size_t>(len)];
  for (int i = 0; i < r.bufferViews.Count(); ++i) {
    const CglTFBufferView* view = r.bufferViews.Item(i);
    if (view->ByteLen() <= 0) continue;
    if (view->Data() != nullptr) {
      std::memcpy(packed + view->ByteOffset(), view->Data(), view->ByteLen());
    } else {
      std::memset(packed + view->ByteOffset(), 0, view->ByteLen());
    }
  }
  data = packed;
  return true;
}

CHCObjPtr<CHCStringCollection> CHCGeoModel::UsedBlocks() const {
  const CglTFMeshes& meshes = m_pRecord->meshes;
  for (int i = 0; i < meshes.Count(); ++i) {
    if (meshes.Item(i)->BlockName() != nullptr) {
      return CHCObjPtr<CHCStringCollection>(new CHCStringCollection);
    }
  }
  return CHCObjPtr<CHCStringCollection>();
}

CHCObjPtr<CHCStringCollection> CHCGeoModel::UsedMaterials() const {
  const CglTFMeshes& meshes = m_pRecord->meshes;
  for (int i = 0; i < meshes.Count(); ++i) {
    const CglTFMesh* mesh = meshes.Item(i);
    for (int j = 0; j < mesh->Count(); ++j) {
      if (mesh->Item(j)->Material()[0] != '\0') {
        return CHCObjPtr<CHCStringCollection>(new CHCStringCollection);
      }
    }
  }
  return CHCObjPtr<CHCStringCollection>();
}

}  // namespace TarnwickLib
