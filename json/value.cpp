// CMyJsonValue: one value of a JSON tree. See tarnwick/json.h.
#include <new>

#include "json/record.h"
#include "json/tree.h"

namespace TarnwickLib {

using json::Rec;

// Builds, reads, copies and destroys one value of the tree: a small handle whose record holds the
// kind, the content and the bits that tell what it owns. Constructors fill a new record and free
// it themselves when a later step throws, since no destructor runs then. Destruction and deep
// copies go through the walks of tree.h, so depth costs no stack. Reading an item may first expand
// a packed number array, and assignment builds a complete copy before it gives up the old content.
void* CMyJsonValue::operator new(std::size_t size) { return ::operator new(size); }
void* CMyJsonValue::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void CMyJsonValue::operator delete(void* block) noexcept { ::operator delete(block); }
// Runs when a constructor throws inside a nothrow new. That form covers just the handle's own
// block; allocating the record can still throw.
void CMyJsonValue::operator delete(void* block, const std::nothrow_t&) noexcept {
  ::operator delete(block);
}

namespace json {

CMyJsonValue* NewNumber(double number, Arena* arena) {
  CMyJsonValue* value = NewValue(arena);
  Rec(value)->kind = kJsonNumber;
  Rec(value)->number = number;
  return value;
}

CMyJsonValue* NewBool(bool flag, Arena* arena) {
  CMyJsonValue* value = NewValue(arena);
  Rec(value)->kind = kJsonBool;
  Rec(value)->flag = flag;
  return value;
}

// Expands a packed array on first use, so reading an item can write to the record of a const
// array. Three packed numbers become a list of three pointers to new values, and later calls
// return that same list.
CMyJsonValue* const* Items(const CMyJsonValue* array) {
  CMyJsonValueRecord* rec = Rec(array);
  if (!rec->Packed()) return rec->items;
  // Packed numbers lie only in arenas, and so does their array's value.
  Arena* arena = Arena::Of(array);
  const std::size_t count = static_cast<std::size_t>(rec->count);
  auto** items = static_cast<CMyJsonValue**>(arena->Take(count * sizeof(CMyJsonValue*)));
  for (std::size_t i = 0; i < count; ++i) items[i] = NewNumber(rec->numbers[i], arena);
  // Stored only once the list is complete: a throw in the loop leaves the array packed and
  // readable. kOwnsItems stays clear because the list is arena memory, which delete[] must not
  // touch.
  rec->items = items;
  rec->owns = static_cast<unsigned char>(rec->owns & ~kPackedNumbers);
  return items;
}

// Takes over object, which is deleted if no value can be made for it.
CMyJsonValue* NewObjectValue(CMyJsonObj* object, Arena* arena) {
  CMyJsonValue* value;
  try {
    value = NewValue(arena);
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
  try {
    json::SetText(m_pRecord, text);  // a null text gives the empty string
  } catch (...) {
    delete m_pRecord;
    throw;
  }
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

// Takes over the values but not the caller's list, whose pointers are copied. They must be
// distinct heap values, as each is deleted once. A null item becomes an empty value; a null list
// or negative count gives an empty array.
CMyJsonValue::CMyJsonValue(CMyJsonValue* const* items, int count) : m_pRecord(nullptr) {
  if (items == nullptr || count < 0) count = 0;
  int taken = 0;  // items[0..taken) are in the list
  try {
    m_pRecord = new CMyJsonValueRecord;
    m_pRecord->kind = kJsonArray;
    m_pRecord->items = nullptr;
    if (count > 0) {
      // One block of the exact size: an array's items never change but as a
      // whole.
      m_pRecord->items = new CMyJsonValue*[static_cast<std::size_t>(count)];
      m_pRecord->owns = json::kOwnsItems;
    }
    for (; taken < count; ++taken) {
      CMyJsonValue* item = items[taken];
      m_pRecord->items[taken] = item != nullptr ? item : json::NewValue();
      // The count rises with each stored item, so a cleanup never visits an unfilled slot.
      m_pRecord->count = taken + 1;
    }
  } catch (...) {
    // Every value handed over is ours: destroy the ones not yet in the list.
    for (int i = taken; i < count; ++i) delete items[i];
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

// A deep copy can fail halfway, so the children made so far and an owned text are released before
// the record.
CMyJsonValue::CMyJsonValue(const CMyJsonValue& src) : m_pRecord(new CMyJsonValueRecord) {
  try {
    json::DeepCopy(&src, this, nullptr);
  } catch (...) {
    json::ReleaseChildren(m_pRecord);
    if ((m_pRecord->owns & json::kOwnsText) != 0) json::ReleaseText(m_pRecord->text);
    delete m_pRecord;
    throw;
  }
}

CMyJsonValue::~CMyJsonValue() {
  // The walk detaches children before deleting them, so their own destructors find nothing here
  // and do not recurse.
  json::ReleaseChildren(m_pRecord);
  json::DropRecord(m_pRecord);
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

// Not tied to the kind: a string that CopyFrom turns into a number keeps its old text.
const char* CMyJsonValue::ValueStr() const { return m_pRecord->text; }
double CMyJsonValue::ValueNumber() const {
  return m_pRecord->kind == kJsonNumber ? m_pRecord->number : 0.0;
}
bool CMyJsonValue::ValueBool() const { return m_pRecord->flag; }
CMyJsonObj* CMyJsonValue::ValueObj() const { return m_pRecord->Object(); }

int CMyJsonValue::ValueArrLength() const { return m_pRecord->ItemCount(); }

// The index is not checked; it must lie from 0 to ValueArrLength() - 1. The item still belongs to
// the array.
CMyJsonValue* CMyJsonValue::ValueArrItem(int index) const { return json::Items(this)[index]; }

void CMyJsonValue::ValueArr(CMyJsonValue** /*items*/, int& count) const {
  count = ValueArrLength();
}

// The caller owns the copy, which is on the heap even when this value lies in an arena.
CMyJsonValue* CMyJsonValue::Clone() const {
  CMyJsonValue* copy = json::NewValue();
  try {
    json::DeepCopy(this, copy, nullptr);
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
  // Assigning an array its own first item works because the item is copied before ReleaseChildren
  // destroys it. If this copy throws, the value is unchanged.
  json::DeepCopy(src, &copy, nullptr);
  CMyJsonValueRecord* from = copy.m_pRecord;
  json::HoldIfInArena(this);  // the copy's content is on the heap

  json::ReleaseChildren(m_pRecord);
  m_pRecord->kind = from->kind;
  switch (from->kind) {
    case kJsonString:
      if ((m_pRecord->owns & json::kOwnsText) != 0) json::ReleaseText(m_pRecord->text);
      m_pRecord->text = from->text;
      m_pRecord->owns = static_cast<unsigned char>((m_pRecord->owns & ~json::kTextIsBuffer) |
                                                   (from->owns & json::kOwnsText));
      // Content moved out is detached from the local copy, or its destructor would release what
      // this value now holds.
      from->text = json::kNoText;
      from->owns = static_cast<unsigned char>(from->owns & ~json::kOwnsText);
      break;
    case kJsonNumber:
      m_pRecord->number = from->number;
      break;
    case kJsonBool:
      m_pRecord->flag = from->flag;
      break;
    case kJsonArray:
      m_pRecord->items = from->items;
      m_pRecord->count = from->count;
      // A copy made on the heap is never packed, so kOwnsItems is the one list bit to carry over.
      m_pRecord->owns =
          static_cast<unsigned char>(m_pRecord->owns | (from->owns & json::kOwnsItems));
      from->items = nullptr;
      from->count = 0;
      from->owns = static_cast<unsigned char>(from->owns & ~json::kOwnsItems);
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
