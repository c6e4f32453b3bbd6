// CMyJsonObj: an ordered list of members. See tarnwick/json.h.
#include <cstring>
#include <new>

#include "core/mbcs.h"
#include "core/string_access.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/tree.h"
#include "json/writer.h"

namespace TarnwickLib {

using json::Rec;

namespace {

const char* const kEmptyText = "";

const char* OrEmpty(const char* text) { return text != nullptr ? text : kEmptyText; }

// True when `key` holds exactly the `length` bytes at `segment`.
bool KeyEquals(const CHCString& key, const char* segment, std::size_t length) {
  return static_cast<std::size_t>(key.GetLength()) == length &&
         std::memcmp(static_cast<const char*>(key), segment, length) == 0;
}

// The first member of `object` whose key is the `length` bytes at `segment`,
// or -1.
int FindMember(const CMyJsonObjRecord* object, const char* segment, std::size_t length) {
  for (int i = 0; i < object->members.Count(); ++i) {
    if (KeyEquals(object->members[i].key, segment, length)) return i;
  }
  return -1;
}

// The first backslash of `path` that is a character of its own (never the
// trail byte of a double-byte character), or the terminating NUL.
const char* FindSeparator(const char* path) {
  while (*path != '\0' && *path != '\\') path += mbcs::CharLength(path);
  return path;
}

}  // namespace

void* CMyJsonObj::operator new(std::size_t size) { return ::operator new(size); }
void* CMyJsonObj::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void CMyJsonObj::operator delete(void* block) noexcept { json::FreeHandle(block); }
void CMyJsonObj::operator delete(void* block, const std::nothrow_t&) noexcept {
  ::operator delete(block);
}

CMyJsonObj::CMyJsonObj() : m_pRecord(new CMyJsonObjRecord) {}

CMyJsonObj::CMyJsonObj(const CMyJsonObj& src) : m_pRecord(new CMyJsonObjRecord) {
  try {
    json::DeepCopy(&src, this);
  } catch (...) {
    json::ReleaseMembers(m_pRecord);
    delete m_pRecord;
    throw;
  }
}

CMyJsonObj::~CMyJsonObj() {
  json::ReleaseMembers(m_pRecord);
  json::DropRecord(this, m_pRecord);
}

CMyJsonObj& CMyJsonObj::operator=(const CMyJsonObj& src) {
  // Copy first, so that src may live inside this object.
  CMyJsonObj copy(src);
  CHCStringAccess::Swap(m_pRecord->errorMessage, Rec(&copy)->errorMessage);
  m_pRecord->members.Swap(Rec(&copy)->members);
  return *this;
}

void CMyJsonObj::AddItem(const char* key, CMyJsonValue* value) {
  if (value == nullptr) value = json::NewValue();
  CHCString name;
  try {
    name = OrEmpty(key);
  } catch (...) {
    delete value;
    throw;
  }
  json::AppendMember(m_pRecord, name, value);
}

void CMyJsonObj::AddItem(const char* key) { AddItem(key, json::NewValue()); }

void CMyJsonObj::AddItem(const char* key, const char* text) {
  CMyJsonValue* value = json::NewValue();
  try {
    Rec(value)->kind = kJsonString;
    Rec(value)->string = text;  // a null text gives the empty string
  } catch (...) {
    delete value;
    throw;
  }
  AddItem(key, value);
}

void CMyJsonObj::AddItem(const char* key, double number) {
  AddItem(key, json::NewNumber(number));
}

void CMyJsonObj::AddItem(const char* key, int number) { AddItem(key, json::NewNumber(number)); }

void CMyJsonObj::AddItem(const char* key, bool flag) { AddItem(key, json::NewBool(flag)); }

void CMyJsonObj::AddItem(const char* key, CMyJsonValue* const* items, int count) {
  // As the array constructor, in a value of the library's own; every value
  // handed over is destroyed should an allocation fail.
  if (items == nullptr || count < 0) count = 0;
  CMyJsonValue* value = nullptr;
  int taken = 0;
  try {
    value = json::NewValue();
    CMyJsonValueRecord* array = Rec(value);
    array->kind = kJsonArray;
    array->items.Reserve(count);
    for (; taken < count; ++taken) {
      // Within the room reserved, so only the empty value for a null entry
      // can fail (and then items[taken] is null).
      array->items.Push(items[taken] != nullptr ? items[taken] : json::NewValue());
    }
  } catch (...) {
    for (int i = taken; i < count; ++i) delete items[i];
    delete value;
    throw;
  }
  AddItem(key, value);
}

void CMyJsonObj::AddItem(const char* key, CMyJsonObj* obj) {
  AddItem(key, json::NewObjectValue(obj != nullptr ? obj : json::NewObject()));
}

void CMyJsonObj::DelItem(const char* key) {
  key = OrEmpty(key);
  int i = FindMember(m_pRecord, key, std::strlen(key));
  if (i < 0) return;
  CMyJsonValue* value = m_pRecord->members[i].value;
  m_pRecord->members.RemoveAt(i);
  delete value;
}

int CMyJsonObj::ValueCount() const { return m_pRecord->members.Count(); }

void CMyJsonObj::Item(int index, CHCString& key, CMyJsonValue*& value) const {
  const CMyJsonMember& member = m_pRecord->members[index];
  key = member.key;
  value = member.value;
}

bool CMyJsonObj::Value(const char* path, CMyJsonValue*& value) const {
  path = OrEmpty(path);
  const CMyJsonObjRecord* current = m_pRecord;
  for (;;) {
    const char* separator = FindSeparator(path);
    int i = FindMember(current, path, static_cast<std::size_t>(separator - path));
    if (i < 0) return false;
    CMyJsonValue* found = current->members[i].value;
    if (*separator == '\0') {
      value = found;
      return true;
    }
    if (!found->IsObj()) return false;
    current = Rec(found->ValueObj());
    path = separator + 1;
  }
}

CMyJsonObj* CMyJsonObj::Clone() const {
  CMyJsonObj* copy = json::NewObject();
  try {
    json::DeepCopy(this, copy);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

CHCString CMyJsonObj::GetErrMsg() const { return m_pRecord->errorMessage; }

bool CMyJsonObj::Load(const char* text) {
  // Read into a fresh object first: the text may belong to a value that this
  // object is about to destroy.
  CMyJsonObj parsed;
  CHCString message;
  bool ok = json::ReadObjectText(text, &parsed, &message);
  json::ReleaseMembers(m_pRecord);
  m_pRecord->errorMessage = message;  // empty on success
  if (ok) m_pRecord->members.Swap(Rec(&parsed)->members);
  return ok;
}

CHCString CMyJsonObj::CreateJson(bool formatted) const {
  return json::WriteObjectText(m_pRecord, formatted);
}

}  // namespace TarnwickLib
