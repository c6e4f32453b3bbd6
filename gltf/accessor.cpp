// Accessors and their container.
//
// JSON: "accessors" is an object with one member per accessor, in container
// order; key = the accessor's id, value = {"bufferView": id, "byteOffset",
// "componentType", "count" (numbers), "type": "SCALAR".."MAT4"} and "min",
// "max" (arrays of the type's component count) when set.
//
// min and max hold one element in the component's value type: int8, uint8,
// int16, uint16 or float for the five known component codes, double for any
// other code (only a load creates those). Their size always matches the
// type and component code they were made with, so saving reads exactly the
// bytes that were stored.
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "core/mbcs.h"
#include "gltf/members.h"
#include "gltf/model_links.h"
#include "gltf/names.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace TarnwickLib {

namespace {

const char* const kTypeNames[] = {"SCALAR", "VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};
const int kTypeCount = 7;

// Components per element as the type table gives them (9 for MAT3, 16 for
// MAT4); 0 outside the table.
int ElementCount(int type) {
  static const int kCounts[] = {1, 2, 3, 4, 4, 9, 16};
  return type >= 0 && type < kTypeCount ? kCounts[type] : 0;
}

// Components counted when a caller gives min and max: matrices of 9 and 16
// components are not kept.
int GivenCount(int type) { return type >= 0 && type <= 4 ? ElementCount(type) : 0; }

// Bytes of one component of the five known codes; 0 for any other.
int ComponentBytes(int componentType) {
  switch (componentType) {
    case CglTFAccessor::eByte:
    case CglTFAccessor::eUnsignedByte:
      return 1;
    case CglTFAccessor::eShort:
    case CglTFAccessor::eUnsignedShort:
      return 2;
    case CglTFAccessor::eFloat:
      return 4;
    default:
      return 0;
  }
}

// Bytes of one stored min/max value: a double for the unknown codes.
int ValueBytes(int componentType) {
  int bytes = ComponentBytes(componentType);
  return bytes != 0 ? bytes : 8;
}

unsigned char* CopyElement(const void* element, int size) {
  if (element == nullptr || size == 0) return nullptr;
  unsigned char* copy = new unsigned char[size];
  std::memcpy(copy, element, size);
  return copy;
}

void StoreValue(unsigned char* at, int componentType, double number) {
  std::int32_t whole = gltf::ToInt32(number);
  switch (componentType) {
    case CglTFAccessor::eByte:
    case CglTFAccessor::eUnsignedByte: {
      unsigned char low = static_cast<unsigned char>(static_cast<std::uint32_t>(whole) & 0xFFu);
      std::memcpy(at, &low, 1);
      break;
    }
    case CglTFAccessor::eShort:
    case CglTFAccessor::eUnsignedShort: {
      std::uint16_t low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(whole) & 0xFFFFu);
      std::memcpy(at, &low, 2);
      break;
    }
    case CglTFAccessor::eFloat: {
      float f = gltf::ToFloat(number);
      std::memcpy(at, &f, 4);
      break;
    }
    default:
      std::memcpy(at, &number, 8);
  }
}

double ReadValue(const unsigned char* at, int componentType) {
  switch (componentType) {
    case CglTFAccessor::eByte: {
      std::int8_t v;
      std::memcpy(&v, at, 1);
      return v;
    }
    case CglTFAccessor::eUnsignedByte:
      return *at;
    case CglTFAccessor::eShort: {
      std::int16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case CglTFAccessor::eUnsignedShort: {
      std::uint16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case CglTFAccessor::eFloat: {
      float v;
      std::memcpy(&v, at, 4);
      return v;
    }
    default: {
      double v;
      std::memcpy(&v, at, 8);
      return v;
    }
  }
}

// A loaded "min" or "max": null unless it is an array of exactly `count`
// elements. Elements that are not numbers give 0.
unsigned char* LoadElement(const CMyJsonObj* json, const char* key, int componentType, int count) {
  const CMyJsonValue* array = gltf::ArrayMember(json, key);
  if (array == nullptr || count == 0 || array->ValueArrLength() != count) return nullptr;
  int bytes = ValueBytes(componentType);
  unsigned char* element = new unsigned char[static_cast<std::size_t>(count) * bytes];
  for (int i = 0; i < count; ++i) {
    const CMyJsonValue* item = array->ValueArrItem(i);
    StoreValue(element + i * bytes, componentType, item->IsNumber() ? item->ValueNumber() : 0.0);
  }
  return element;
}

void SaveElement(CMyJsonObj* json, const char* key, const unsigned char* element, int componentType,
                 int count) {
  std::vector<double> numbers(count);
  int bytes = ValueBytes(componentType);
  for (int i = 0; i < count; ++i) numbers[i] = ReadValue(element + i * bytes, componentType);
  gltf::AddNumbers(json, key, numbers.data(), count);
}

}  // namespace

struct CglTFAccessor::Record {
  gltf::ItemName name;
  CHCString bufferView;
  const CglTFBufferView* view = nullptr;
  int byteOffset = 0;
  EComponentType componentType = static_cast<EComponentType>(0);
  int count = 0;
  EType type = static_cast<EType>(0);
  unsigned char* min = nullptr;
  unsigned char* max = nullptr;

  ~Record() { FreeMinMax(); }
  void FreeMinMax() {
    delete[] min;
    delete[] max;
    min = max = nullptr;
  }

  // Copies of min and max are taken before the old ones go, so that an
  // accessor's own minValue()/maxValue() may be passed back in.
  void Apply(int offset, EComponentType component, int elements, EType kind, const void* newMin,
             const void* newMax) {
    byteOffset = offset;
    componentType = component;
    count = elements;
    type = kind;
    int size = GivenCount(kind) * ComponentBytes(component);
    unsigned char* minCopy = CopyElement(newMin, size);
    unsigned char* maxCopy = CopyElement(newMax, size);
    FreeMinMax();
    min = minCopy;
    max = maxCopy;
  }
};

CglTFAccessor::CglTFAccessor() : m_pRecord(new Record) {}

CglTFAccessor::CglTFAccessor(const char* bufferView, int byteOffset, EComponentType componentType,
                             int count, EType type, const void* min, const void* max)
    : m_pRecord(new Record) {
  Set(bufferView, byteOffset, componentType, count, type, min, max);
}

CglTFAccessor::CglTFAccessor(const CglTFBufferView* view, int byteOffset,
                             EComponentType componentType, int count, EType type, const void* min,
                             const void* max)
    : m_pRecord(new Record) {
  Set(view, byteOffset, componentType, count, type, min, max);
}

CglTFAccessor::CglTFAccessor(const CglTFAccessor& other) : m_pRecord(new Record) { *this = other; }

CglTFAccessor::~CglTFAccessor() { delete m_pRecord; }

void CglTFAccessor::Set(const char* bufferView, int byteOffset, EComponentType componentType,
                        int count, EType type, const void* min, const void* max) {
  m_pRecord->bufferView = bufferView;
  m_pRecord->Apply(byteOffset, componentType, count, type, min, max);
}

void CglTFAccessor::Set(const CglTFBufferView* view, int byteOffset, EComponentType componentType,
                        int count, EType type, const void* min, const void* max) {
  m_pRecord->view = view;
  m_pRecord->Apply(byteOffset, componentType, count, type, min, max);
}

const CglTFAccessor& CglTFAccessor::operator=(const CglTFAccessor& other) {
  if (this == &other) return *this;
  const Record& src = *other.m_pRecord;
  m_pRecord->name.Set(src.name.c_str());
  m_pRecord->bufferView = src.bufferView;
  m_pRecord->view = src.view;
  m_pRecord->Apply(src.byteOffset, src.componentType, src.count, src.type, src.min, src.max);
  return *this;
}

void CglTFAccessor::SetName(const char* name) { m_pRecord->name.Set(name); }
const char* CglTFAccessor::Name() const { return m_pRecord->name.c_str(); }

const char* CglTFAccessor::BufferView() const {
  return m_pRecord->view != nullptr ? m_pRecord->view->Name()
                                    : static_cast<const char*>(m_pRecord->bufferView);
}

int CglTFAccessor::ByteOffset() const { return m_pRecord->byteOffset; }
CglTFAccessor::EComponentType CglTFAccessor::DataComponentType() const {
  return m_pRecord->componentType;
}
int CglTFAccessor::DataCount() const { return m_pRecord->count; }
CglTFAccessor::EType CglTFAccessor::DataType() const { return m_pRecord->type; }
const void* CglTFAccessor::minValue() const { return m_pRecord->min; }
const void* CglTFAccessor::maxValue() const { return m_pRecord->max; }

bool CglTFAccessor::Load(const CMyJsonObj* json) {
  Record& r = *m_pRecord;
  r.name.Set(nullptr);
  r.bufferView.Empty();
  r.view = nullptr;
  r.FreeMinMax();
  r.byteOffset = 0;
  r.componentType = static_cast<EComponentType>(0);
  r.count = 0;
  r.type = static_cast<EType>(0);

  const CMyJsonValue* view = gltf::Member(json, "bufferView");
  if (view == nullptr) return false;
  r.bufferView = view->IsStr() ? view->ValueStr() : "";
  // A present but non-number member is rejected rather than read as an
  // unspecified number.
  double number = 0;
  if (!gltf::NumberMember(json, "byteOffset", &number)) return false;
  r.byteOffset = gltf::ToInt32(number);
  if (!gltf::NumberMember(json, "componentType", &number)) return false;
  r.componentType = static_cast<EComponentType>(gltf::ToInt32(number));
  if (!gltf::NumberMember(json, "count", &number)) return false;
  r.count = gltf::ToInt32(number);

  const CMyJsonValue* type = gltf::Member(json, "type");
  if (type == nullptr || !type->IsStr()) return false;
  int code = 0;
  while (code < kTypeCount && mbcs::CompareNoCase(type->ValueStr(), kTypeNames[code]) != 0) {
    ++code;
  }
  if (code == kTypeCount) return false;
  r.type = static_cast<EType>(code);

  r.min = LoadElement(json, "min", r.componentType, ElementCount(code));
  r.max = LoadElement(json, "max", r.componentType, ElementCount(code));
  return true;
}

CMyJsonObj* CglTFAccessor::Save() const {
  const Record& r = *m_pRecord;
  CMyJsonObj* json = new CMyJsonObj;
  json->AddItem("bufferView", BufferView());
  json->AddItem("byteOffset", r.byteOffset);
  json->AddItem("componentType", static_cast<int>(r.componentType));
  json->AddItem("count", r.count);
  // A type outside the table has no string: it is written as "", which a
  // load rejects, rather than as some other type.
  int type = r.type;
  json->AddItem("type", type >= 0 && type < kTypeCount ? kTypeNames[type] : "");
  int count = ElementCount(type);
  if (r.min != nullptr) SaveElement(json, "min", r.min, r.componentType, count);
  if (r.max != nullptr) SaveElement(json, "max", r.max, r.componentType, count);
  return json;
}

struct CglTFAccessors::Record {
  gltf::OwnedItems<CglTFAccessor> accessors{"ar_"};
  // The model holding the container, told before the accessors go.
  gltf::DropListener* listener = nullptr;

  void DropAll(const CglTFAccessors& self) {
    if (listener != nullptr) listener->BeforeDrop(self);
    accessors.Clear();
  }
};

void internal::ModelLinks::Listen(CglTFAccessors& accessors, gltf::DropListener* listener) {
  accessors.m_pRecord->listener = listener;
}

void internal::ModelLinks::NameViewsById(const CglTFAccessors& accessors,
                                         const CglTFBufferViews& views) {
  std::unordered_set<const CglTFBufferView*> dropped;
  for (int i = 0; i < views.Count(); ++i) dropped.insert(views.Item(i));
  for (CglTFAccessor* accessor : accessors.m_pRecord->accessors) {
    CglTFAccessor::Record& r = *accessor->m_pRecord;
    if (r.view != nullptr && dropped.count(r.view) != 0) {
      r.bufferView = r.view->Name();
      r.view = nullptr;
    }
  }
}

CglTFAccessors::CglTFAccessors() : m_pRecord(new Record) {}
CglTFAccessors::~CglTFAccessors() { delete m_pRecord; }

CglTFAccessors& CglTFAccessors::operator=(const CglTFAccessors& other) {
  if (this == &other) return *this;
  m_pRecord->DropAll(*this);
  for (const CglTFAccessor* accessor : other.m_pRecord->accessors) {
    CglTFAccessor* copy = new CglTFAccessor(*accessor);
    m_pRecord->accessors.AddCopy(copy, copy->m_pRecord->name);
  }
  return *this;
}

const char* CglTFAccessors::AddAccessor(CglTFAccessor* accessor) {
  m_pRecord->accessors.Add(accessor, accessor->m_pRecord->name);
  return accessor->Name();
}

CglTFAccessor* CglTFAccessors::Item(int index) const { return m_pRecord->accessors[index]; }
CglTFAccessor* CglTFAccessors::GetAccessor(const char* name) const {
  return m_pRecord->accessors.Find(name);
}
int CglTFAccessors::Count() const { return m_pRecord->accessors.Count(); }

bool CglTFAccessors::Load(const CMyJsonObj* json) {
  m_pRecord->DropAll(*this);
  const CMyJsonObj* members = gltf::ObjectMember(json, "accessors");
  if (members == nullptr) return false;
  return gltf::EachMember(members, [&](const char* key, const CMyJsonValue* value) {
    CglTFAccessor* accessor = new CglTFAccessor;
    // A member that is not an object has none of the required keys.
    if (!accessor->Load(gltf::AsObject(value))) {
      delete accessor;
      return false;
    }
    accessor->SetName(key);
    AddAccessor(accessor);
    return true;
  });
}

void CglTFAccessors::Save(CMyJsonObj* json) const {
  gltf::AddObjectOfItems(json, "accessors", m_pRecord->accessors,
                         [](const CglTFAccessor* accessor) { return accessor->Save(); });
}

}  // namespace TarnwickLib
