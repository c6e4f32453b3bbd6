// Buffer views and their container.
//
// JSON: "bufferViews" is an object with one member per view, in container
// order; key = the view's id, value = {"buffer": "binary_glTF",
// "byteOffset": o, "byteLength": n} and "target": t when t is not 0.
//
// Invariants: a loaded view's bytes lie inside the buffer it was sliced from
// (byteOffset >= 0, byteLength >= 0, byteOffset + byteLength <= buffer size,
// checked in 64 bits); each view added to the container starts where the one
// before it ends, and BufferLen() is the sum of the lengths.
#include <cstdint>
#include <cstring>

#include "gltf/members.h"
#include "gltf/model_links.h"
#include "gltf/names.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace TarnwickLib {

namespace {
// The buffer a view names unless told otherwise. Every new view shares this
// one text instead of making a copy of its own.
const CHCString& DefaultBuffer() {
  static const CHCString name("binary_glTF");
  return name;
}
}  // namespace

struct CglTFBufferView::Record {
  gltf::ItemName name;
  void* data = nullptr;
  CHCString buffer = DefaultBuffer();
  int byteOffset = 0;
  int byteLength = 0;
  bool needDel = false;
  ETarget target = eTargetNone;

  void FreeData() {
    if (needDel && data != nullptr) delete[] static_cast<unsigned char*>(data);
    data = nullptr;
  }
};

CglTFBufferView::CglTFBufferView() : m_pRecord(new Record) {}

CglTFBufferView::CglTFBufferView(void* data, int byteLength, bool needDel, ETarget target)
    : m_pRecord(new Record) {
  m_pRecord->data = data;
  m_pRecord->byteLength = byteLength;
  m_pRecord->needDel = needDel;
  m_pRecord->target = target;
}

CglTFBufferView::~CglTFBufferView() {
  m_pRecord->FreeData();
  delete m_pRecord;
}

// The target keeps its byteOffset: that is its place in its container's
// packing, not a property of the bytes.
CglTFBufferView& CglTFBufferView::operator=(const CglTFBufferView& other) {
  if (this == &other) return *this;
  const Record& src = *other.m_pRecord;
  void* data = src.data;
  if (src.needDel && src.data != nullptr) {
    std::size_t size = src.byteLength > 0 ? static_cast<std::size_t>(src.byteLength) : 0;
    unsigned char* copy = new unsigned char[size];
    if (size > 0) std::memcpy(copy, src.data, size);
    data = copy;
  }
  m_pRecord->FreeData();
  m_pRecord->data = data;
  m_pRecord->needDel = src.needDel;
  m_pRecord->name.Set(src.name.c_str());
  m_pRecord->buffer = src.buffer;
  m_pRecord->byteLength = src.byteLength;
  m_pRecord->target = src.target;
  return *this;
}

void CglTFBufferView::SetName(const char* name) { m_pRecord->name.Set(name); }
const char* CglTFBufferView::Name() const { return m_pRecord->name.c_str(); }
void* CglTFBufferView::Data() const { return m_pRecord->data; }
int CglTFBufferView::ByteLen() const { return m_pRecord->byteLength; }
int CglTFBufferView::ByteOffset() const { return m_pRecord->byteOffset; }
bool CglTFBufferView::NeedDel() const { return m_pRecord->needDel; }
CglTFBufferView::ETarget CglTFBufferView::Target() const { return m_pRecord->target; }

bool CglTFBufferView::Load(const CMyJsonObj* json, const void* src, int srcLen) {
  Record& r = *m_pRecord;
  r.FreeData();
  double number = 0;
  if (!gltf::NumberMember(json, "byteOffset", &number)) return false;
  r.byteOffset = gltf::ToInt32(number);
  if (!gltf::NumberMember(json, "byteLength", &number)) return false;
  r.byteLength = gltf::ToInt32(number);
  if (gltf::NumberMember(json, "target", &number)) {
    r.target = static_cast<ETarget>(gltf::ToInt32(number));
  }
  if (src == nullptr) srcLen = 0;
  if (r.byteOffset < 0 || r.byteLength < 0 ||
      static_cast<std::int64_t>(r.byteOffset) + r.byteLength > srcLen) {
    return false;
  }
  unsigned char* bytes = new unsigned char[static_cast<std::size_t>(r.byteLength)];
  if (r.byteLength > 0) {
    std::memcpy(bytes, static_cast<const unsigned char*>(src) + r.byteOffset, r.byteLength);
  }
  r.data = bytes;
  r.needDel = true;
  return true;
}

CMyJsonObj* CglTFBufferView::Save() const {
  const Record& r = *m_pRecord;
  CMyJsonObj* json = new CMyJsonObj;
  json->AddItem("buffer", static_cast<const char*>(r.buffer));
  json->AddItem("byteOffset", r.byteOffset);
  json->AddItem("byteLength", r.byteLength);
  if (r.target != eTargetNone) json->AddItem("target", static_cast<int>(r.target));
  return json;
}

struct CglTFBufferViews::Record {
  int bufferLen = 0;
  gltf::OwnedItems<CglTFBufferView> views{"bv_"};
  // The model holding the container, told before the views go.
  gltf::DropListener* listener = nullptr;
};

void internal::ModelLinks::Listen(CglTFBufferViews& views, gltf::DropListener* listener) {
  views.m_pRecord->listener = listener;
}

CglTFBufferViews::CglTFBufferViews() : m_pRecord(new Record) {}
CglTFBufferViews::~CglTFBufferViews() { delete m_pRecord; }

CglTFBufferViews& CglTFBufferViews::operator=(const CglTFBufferViews& other) {
  if (this == &other) return *this;
  if (m_pRecord->listener != nullptr) m_pRecord->listener->BeforeDrop(*this);
  m_pRecord->views.Clear();
  for (const CglTFBufferView* src : other.m_pRecord->views) {
    CglTFBufferView* view = new CglTFBufferView;
    *view = *src;
    view->m_pRecord->byteOffset = src->m_pRecord->byteOffset;
    m_pRecord->views.AddCopy(view, view->m_pRecord->name);
  }
  m_pRecord->bufferLen = other.m_pRecord->bufferLen;
  return *this;
}

const char* CglTFBufferViews::AddBufferView(CglTFBufferView* view) {
  Record& r = *m_pRecord;
  CglTFBufferView::Record& v = *view->m_pRecord;
  v.byteOffset = r.bufferLen;
  // Wraps instead of overflowing; SaveToJson refuses a buffer that wrapped.
  r.bufferLen = static_cast<int>(static_cast<std::uint32_t>(r.bufferLen) +
                                 static_cast<std::uint32_t>(v.byteLength));
  r.views.Add(view, v.name);
  return v.name.c_str();
}

CglTFBufferView* CglTFBufferViews::Item(int index) const { return m_pRecord->views[index]; }
CglTFBufferView* CglTFBufferViews::GetBufferView(const char* name) const {
  return m_pRecord->views.Find(name);
}
int CglTFBufferViews::Count() const { return m_pRecord->views.Count(); }
int CglTFBufferViews::BufferLen() const { return m_pRecord->bufferLen; }

bool CglTFBufferViews::Load(const CMyJsonObj* json, const void* data, int len) {
  const CMyJsonObj* members = gltf::ObjectMember(json, "bufferViews");
  if (members == nullptr) return false;
  return gltf::EachMember(members, [&](const char* key, const CMyJsonValue* value) {
    const CMyJsonObj* object = gltf::AsObject(value);
    if (object == nullptr) return true;  // skipped
    CglTFBufferView* view = new CglTFBufferView;
    if (!view->Load(object, data, len)) {
      delete view;
      return false;
    }
    view->SetName(key);
    AddBufferView(view);
    return true;
  });
}

void CglTFBufferViews::Save(CMyJsonObj* json) const {
  gltf::AddObjectOfItems(json, "bufferViews", m_pRecord->views,
                         [](const CglTFBufferView* view) { return view->Save(); });
}

}  // namespace TarnwickLib
