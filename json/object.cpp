// CMyJsonObj: an ordered list of members. See tarnwick/json.h.
#include <cstring>

#include "json/reader.h"
#include "json/record.h"
#include "json/tree.h"
#include "json/writer.h"
#include "platform/platform.h"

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
  for (int i = 0; i < object->keys.Count(); ++i) {
    if (KeyEquals(object->keys[i], segment, length)) return i;
  }
  return -1;
}

// The first backslash of `path` that is a character of its own (never the
// trail byte of a double-byte character), or the terminating NUL.
const char* FindSeparator(const char* path) {
  while (*path != '\0' && *path != '\\') path += platform::CharLength(path);
  return path;
}

}  // namespace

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
  delete m_pRecord;
}

CMyJsonObj& CMyJsonObj::operator=(const CMyJsonObj& src) {
  // Copy first, so that src may live inside this object.
  CMyJsonObj copy(src);
  CMyJsonAccess::SwapRecords(this, &copy);
  return *this;
}

void CMyJsonObj::AddItem(const char* key, CMyJsonValue* value) {
  if (value == nullptr) value = new CMyJsonValue();
  json::AppendMember(m_pRecord, CHCString(OrEmpty(key)), value);
}

void CMyJsonObj::AddItem(const char* key) { AddItem(key, new CMyJsonValue()); }

void CMyJsonObj::AddItem(const char* key, const char* text) {
  AddItem(key, new CMyJsonValue(text));
}

void CMyJsonObj::AddItem(const char* key, double number) {
  AddItem(key, new CMyJsonValue(number));
}

void CMyJsonObj::AddItem(const char* key, int number) { AddItem(key, new CMyJsonValue(number)); }

void CMyJsonObj::AddItem(const char* key, bool flag) { AddItem(key, new CMyJsonValue(flag)); }

void CMyJsonObj::AddItem(const char* key, CMyJsonValue* const* items, int count) {
  AddItem(key, new CMyJsonValue(items, count));
}

void CMyJsonObj::AddItem(const char* key, CMyJsonObj* obj) { AddItem(key, new CMyJsonValue(obj)); }

void CMyJsonObj::DelItem(const char* key) {
  key = OrEmpty(key);
  int i = FindMember(m_pRecord, key, std::strlen(key));
  if (i < 0) return;
  CMyJsonValue* value = m_pRecord->values[i];
  m_pRecord->values.RemoveAt(i);
  m_pRecord->keys.RemoveAt(i);
  delete value;
}

int CMyJsonObj::ValueCount() const { return m_pRecord->values.Count(); }

void CMyJsonObj::Item(int index, CHCString& key, CMyJsonValue*& value) const {
  key = m_pRecord->keys[index];
  value = m_pRecord->values[index];
}

bool CMyJsonObj::Value(const char* path, CMyJsonValue*& value) const {
  path = OrEmpty(path);
  const CMyJsonObjRecord* current = m_pRecord;
  for (;;) {
    const char* separator = FindSeparator(path);
    int i = FindMember(current, path, static_cast<std::size_t>(separator - path));
    if (i < 0) return false;
    CMyJsonValue* found = current->values[i];
    if (*separator == '\0') {
      value = found;
      return true;
    }
    if (!found->IsObj()) return false;
    current = Rec(found->ValueObj());
    path = separator + 1;
  }
}

CMyJsonObj* CMyJsonObj::Clone() const { return new CMyJsonObj(*this); }

CHCString CMyJsonObj::GetErrMsg() const { return m_pRecord->errorMessage; }

bool CMyJsonObj::Load(const char* text) {
  // Read into a fresh object first: the text may belong to a value that this
  // object is about to destroy.
  CMyJsonObj parsed;
  CHCString message;
  bool ok = json::ReadObjectText(text, &parsed, &message);
  json::ReleaseMembers(m_pRecord);
  m_pRecord->errorMessage = message;  // empty on success
  if (ok) {
    m_pRecord->keys.Swap(Rec(&parsed)->keys);
    m_pRecord->values.Swap(Rec(&parsed)->values);
  }
  return ok;
}

CHCString CMyJsonObj::CreateJson(bool formatted) const {
  return json::WriteObjectText(m_pRecord, formatted);
}

}  // namespace TarnwickLib
