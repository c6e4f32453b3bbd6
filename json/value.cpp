// CMyJsonValue: one value of a JSON tree. See tarnwick/json.h.
#include <new>

#include "json/record.h"
#include "json/tree.h"

namespace TarnwickLib {

using json::Rec;

void* CMyJsonValue::operator new(std::size_t size) { return ::operator new(size); }
void* CMyJsonValue::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void CMyJsonValue::operator delete(void* block) noexcept { json::FreeHandle(block); }
void CMyJsonValue::operator delete(void* block, const std::nothrow_t&) noexcept {
  ::operator delete(block);
}

namespace json {

CMyJsonValue* NewNumber(double number) {
  CMyJsonValue* value = NewValue();
  Rec(value)->kind = kJsonNumber;
  Rec(value)->number = number;
  return value;
}

CMyJsonValue* NewBool(bool flag) {
  CMyJsonValue* value = NewValue();
  Rec(value)->kind = kJsonBool;
  Rec(value)->flag = flag;
  return value;
}

CMyJsonValue* NewObjectValue(CMyJsonObj* object) {
  CMyJsonValue* value;
  try {
    value = NewValue();
  } catch (...) {
    delete object;
    throw;
  }
  Rec(value)->kind = kJsonObject;
  Rec(value)->object = object;
  return value;
}

}  // namespace json

CMyJsonValue::CMyJsonValue() : m_pRecord(new CMyJsonValueRecord) {}

CMyJsonValue::CMyJsonValue(const char* text) : m_pRecord(new CMyJsonValueRecord) {
  m_pRecord->kind = kJsonString;
  m_pRecord->string = text;  // a null text gives the empty string
}

CMyJsonValue::CMyJsonValue(double number) : m_pRecord(new CMyJsonValueRecord) {
  m_pRecord->kind = kJsonNumber;
  m_pRecord->number = number;
}

CMyJsonValue::CMyJsonValue(int number) : m_pRecord(new CMyJsonValueRecord) {
  m_pRecord->kind = kJsonNumber;
  m_pRecord->number = number;
}

CMyJsonValue::CMyJsonValue(bool flag) : m_pRecord(new CMyJsonValueRecord) {
  m_pRecord->kind = kJsonBool;
  m_pRecord->flag = flag;
}

CMyJsonValue::CMyJsonValue(CMyJsonValue* const* items, int count) : m_pRecord(nullptr) {
  if (items == nullptr || count < 0) count = 0;
  int taken = -1;  // the item whose append is under way; -1 before the first
  try {
    m_pRecord = new CMyJsonValueRecord;
    m_pRecord->kind = kJsonArray;
    // One block of the exact size rather than the growth steps.
    m_pRecord->items.Reserve(count);
    for (taken = 0; taken < count; ++taken) {
      CMyJsonValue* item = items[taken];
      json::AppendItem(m_pRecord, item != nullptr ? item : json::NewValue());
    }
  } catch (...) {
    // Every value handed over is ours: destroy the ones not yet appended.
    for (int i = taken + 1; i < count; ++i) delete items[i];
    if (m_pRecord != nullptr) {
      json::ReleaseChildren(m_pRecord);
      delete m_pRecord;
    }
    throw;
  }
}

CMyJsonValue::CMyJsonValue(CMyJsonObj* obj) : m_pRecord(nullptr) {
  try {
    m_pRecord = new CMyJsonValueRecord;
    if (obj == nullptr) obj = json::NewObject();
  } catch (...) {
    delete m_pRecord;
    delete obj;  // taken over, or null
    throw;
  }
  m_pRecord->kind = kJsonObject;
  m_pRecord->object = obj;
}

CMyJsonValue::CMyJsonValue(const CMyJsonValue& src) : m_pRecord(new CMyJsonValueRecord) {
  try {
    json::DeepCopy(&src, this);
  } catch (...) {
    json::ReleaseChildren(m_pRecord);
    delete m_pRecord;
    throw;
  }
}

CMyJsonValue::~CMyJsonValue() {
  json::ReleaseChildren(m_pRecord);
  json::DropRecord(this, m_pRecord);
}

CMyJsonValue& CMyJsonValue::operator=(const CMyJsonValue& src) {
  CopyFrom(&src);
  return *this;
}

bool CMyJsonValue::IsEmpty() const { return m_pRecord->kind == kJsonEmpty; }
bool CMyJsonValue::IsStr() const { return m_pRecord->kind == kJsonString; }
bool CMyJsonValue::IsNumber() const { return m_pRecord->kind == kJsonNumber; }
bool CMyJsonValue::IsArr() const { return m_pRecord->kind == kJsonArray; }
bool CMyJsonValue::IsBool() const { return m_pRecord->kind == kJsonBool; }
bool CMyJsonValue::IsObj() const { return m_pRecord->kind == kJsonObject; }

const char* CMyJsonValue::ValueStr() const { return m_pRecord->string; }
double CMyJsonValue::ValueNumber() const {
  return m_pRecord->kind == kJsonNumber ? m_pRecord->number : 0.0;
}
bool CMyJsonValue::ValueBool() const { return m_pRecord->flag; }
CMyJsonObj* CMyJsonValue::ValueObj() const { return m_pRecord->Object(); }

int CMyJsonValue::ValueArrLength() const {
  return m_pRecord->kind == kJsonArray ? m_pRecord->items.Count() : 0;
}

CMyJsonValue* CMyJsonValue::ValueArrItem(int index) const { return m_pRecord->items[index]; }

void CMyJsonValue::ValueArr(CMyJsonValue** /*items*/, int& count) const {
  count = ValueArrLength();
}

CMyJsonValue* CMyJsonValue::Clone() const {
  CMyJsonValue* copy = json::NewValue();
  try {
    json::DeepCopy(this, copy);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

void CMyJsonValue::CopyFrom(const CMyJsonValue* src) {
  if (src == nullptr) return;
  // Copy first, so that src may live inside this value's own content.
  CMyJsonValue copy;
  json::DeepCopy(src, &copy);
  CMyJsonValueRecord* from = copy.m_pRecord;

  json::ReleaseChildren(m_pRecord);
  m_pRecord->kind = from->kind;
  switch (from->kind) {
    case kJsonString:
      m_pRecord->string = from->string;
      break;
    case kJsonNumber:
      m_pRecord->number = from->number;
      break;
    case kJsonBool:
      m_pRecord->flag = from->flag;
      break;
    case kJsonArray:
      m_pRecord->items.Swap(from->items);  // the copy leaves with the old, empty storage
      break;
    case kJsonObject:
      m_pRecord->object = from->object;
      from->object = nullptr;
      break;
    default:
      break;
  }
}

}  // namespace TarnwickLib
