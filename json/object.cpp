// CMyJsonObj: an ordered list of members. See tarnwick/json.h.
#include <cstring>
#include <memory>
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

const char* OrEmpty(const char* text) { return text != nullptr ? text : json::kNoText; }

// True when `key` holds exactly the `length` bytes at `segment`, which hold
// no NUL.
bool KeyEquals(const char* key, const char* segment, std::size_t length) {
  return std::strncmp(key, segment, length) == 0 && key[length] == '\0';
}

// The first member of `object` whose key is the `length` bytes at `segment`,
// or -1.
int FindMember(const CMyJsonObjRecord* object, const char* segment, std::size_t length) {
  for (int i = 0; i < object->count; ++i) {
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

// The object's extra record, made on first use.
CMyJsonObjExtra* Extra(CMyJsonObj* object) {
  CMyJsonObjRecord* rec = Rec(object);
  if (rec->extra == nullptr) {
    json::HoldIfInArena(object);
    rec->extra = new CMyJsonObjExtra;
  }
  return rec->extra;
}

// Destroys the members of `object` and the arena they lie in, leaving it
// with an empty owned list.
void Empty(CMyJsonObj* object) noexcept {
  CMyJsonObjRecord* rec = Rec(object);
  json::ReleaseMembers(rec);
  if (rec->extra != nullptr) {
    delete rec->extra->arena;
    rec->extra->arena = nullptr;
  }
  if ((rec->owns & json::kOwnsMembers) == 0) {
    rec->members = nullptr;
  }
  rec->owns = static_cast<unsigned char>((rec->owns & ~json::kSharedKeys) | json::kOwnsMembers |
                                         json::kOwnsKeys);
}

// Gives `object`, which has no members, the member list of `from`, a
// fresh object that owns the arena the list lies in; `from` is left empty.
void TakeTree(CMyJsonObj* object, CMyJsonObj* from) noexcept {
  CMyJsonObjRecord* to = Rec(object);
  CMyJsonObjRecord* rec = Rec(from);
  if ((to->owns & json::kOwnsMembers) != 0) json::FreeMemberList(to->members);
  to->members = rec->members;
  to->count = rec->count;
  const unsigned char listBits = json::kOwnsMembers | json::kKeysAreBuffers;
  to->owns = static_cast<unsigned char>((to->owns & ~listBits) | (rec->owns & listBits));
  to->extra->arena = rec->extra != nullptr ? rec->extra->arena : nullptr;
  if (rec->extra != nullptr) rec->extra->arena = nullptr;
  rec->members = nullptr;
  rec->count = 0;
  rec->owns = static_cast<unsigned char>((rec->owns & ~json::kSharedKeys) | json::kOwnsMembers |
                                         json::kOwnsKeys);
}

// A deep copy of src into `into`, an object without members, in an arena
// that `into` then owns.
void CopyIntoArena(const CMyJsonObj* src, CMyJsonObj* into) {
  Extra(into)->arena = new json::Arena;
  json::DeepCopy(src, into, Rec(into)->extra->arena);
}

}  // namespace

void* CMyJsonObj::operator new(std::size_t size) { return ::operator new(size); }
void* CMyJsonObj::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void CMyJsonObj::operator delete(void* block) noexcept { ::operator delete(block); }
void CMyJsonObj::operator delete(void* block, const std::nothrow_t&) noexcept {
  ::operator delete(block);
}

CMyJsonObj::CMyJsonObj() : m_pRecord(new CMyJsonObjRecord) {}

CMyJsonObj::CMyJsonObj(const CMyJsonObj& src) : m_pRecord(new CMyJsonObjRecord) {
  try {
    CopyIntoArena(&src, this);
  } catch (...) {
    json::ReleaseMembers(m_pRecord);
    json::DropRecord(m_pRecord);
    throw;
  }
}

CMyJsonObj::~CMyJsonObj() {
  json::ReleaseMembers(m_pRecord);
  json::DropRecord(m_pRecord);
}

CMyJsonObj& CMyJsonObj::operator=(const CMyJsonObj& src) {
  // Copy first, so that src may live inside this object.
  std::unique_ptr<CMyJsonObj> copy(json::NewObject());
  CopyIntoArena(&src, copy.get());
  CHCString message = Rec(copy.get())->extra->errorMessage;
  CMyJsonObjExtra* extra = Extra(this);
  Empty(this);
  TakeTree(this, copy.get());
  CHCStringAccess::Swap(extra->errorMessage, message);
  return *this;
}

void CMyJsonObj::AddItem(const char* key, CMyJsonValue* value) {
  if (value == nullptr) value = json::NewValue();
  json::AppendMember(this, OrEmpty(key), value);
}

void CMyJsonObj::AddItem(const char* key) { AddItem(key, json::NewValue()); }

void CMyJsonObj::AddItem(const char* key, const char* text) {
  CMyJsonValue* value = json::NewValue();
  try {
    Rec(value)->kind = kJsonString;
    json::SetText(Rec(value), text);  // a null text gives the empty string
  } catch (...) {
    delete value;
    throw;
  }
  AddItem(key, value);
}

void CMyJsonObj::AddItem(const char* key, double number) { AddItem(key, json::NewNumber(number)); }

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
    array->items = nullptr;
    if (count > 0) {
      array->items = new CMyJsonValue*[static_cast<std::size_t>(count)];
      array->owns = json::kOwnsItems;
    }
    for (; taken < count; ++taken) {
      // Only the empty value for a null entry can fail (and then
      // items[taken] is null).
      array->items[taken] = items[taken] != nullptr ? items[taken] : json::NewValue();
      array->count = taken + 1;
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
  CMyJsonMember* members = m_pRecord->members;
  CMyJsonValue* value = members[i].value;
  if ((m_pRecord->owns & json::kOwnsKeys) != 0) json::ReleaseText(members[i].key);
  for (int j = i + 1; j < m_pRecord->count; ++j) members[j - 1] = members[j];
  --m_pRecord->count;
  // A value in an arena gives up what it owns on the heap; its own memory
  // goes with the arena.
  json::Destroy(value);
}

int CMyJsonObj::ValueCount() const { return m_pRecord->count; }

void CMyJsonObj::Item(int index, CHCString& key, CMyJsonValue*& value) const {
  // The key copy shares the member's buffer, which a loaded object's keys
  // get on the first Item.
  json::PromoteKeys(this);
  const CMyJsonMember& member = m_pRecord->members[index];
  if (member.key[0] != '\0') {
    CHCStringAccess::AssignShared(key, member.key);
  } else {
    key = CHCString();
  }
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
    CopyIntoArena(this, copy);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

CHCString CMyJsonObj::GetErrMsg() const {
  return m_pRecord->extra != nullptr ? m_pRecord->extra->errorMessage : CHCString();
}

bool CMyJsonObj::Load(const char* text) {
  // Read into a fresh object first: the text may belong to a value that this
  // object is about to destroy.
  std::unique_ptr<CMyJsonObj> parsed(json::NewObject());
  json::Arena* arena = Extra(parsed.get())->arena = new json::Arena;
  CHCString message;
  const bool ok = json::ReadObjectText(text, arena, parsed.get(), &message);
  CMyJsonObjExtra* extra = Extra(this);
  Empty(this);
  CHCStringAccess::Swap(extra->errorMessage, message);  // empty on success
  if (ok) TakeTree(this, parsed.get());
  return ok;
}

CHCString CMyJsonObj::CreateJson(bool formatted) const {
  return json::WriteObjectText(m_pRecord, formatted);
}

}  // namespace TarnwickLib
