#include "json/record.h"

#include <climits>
#include <cstring>

#include "core/string_access.h"

namespace TarnwickLib {
namespace json {

const char kNoText[] = "";

void* NewBlock(std::size_t bytes) { return ::operator new(bytes); }

CMyJsonMember* NewMemberList(std::size_t capacity) {
  if (capacity >= SIZE_MAX / sizeof(CMyJsonMember) - 1) throw std::bad_alloc();
  CMyJsonMember* block = new CMyJsonMember[capacity + 1];
  block[0].key = nullptr;
  block[0].value = reinterpret_cast<CMyJsonValue*>(capacity);
  return block + 1;
}

void FreeMemberList(CMyJsonMember* members) noexcept {
  if (members != nullptr) delete[](members - 1);
}

const char* NewText(const char* text, std::size_t length) {
  if (length == 0) return kNoText;
  if (length > static_cast<std::size_t>(INT_MAX - 16)) throw std::bad_alloc();
  CHCString copy(text, static_cast<int>(length));
  return CHCStringAccess::Detach(copy);
}

void ReleaseText(const char* text) noexcept {
  if (text != kNoText) CHCStringAccess::ReleaseData(text);
}

const char* ShareText(const char* text) {
  return text == kNoText ? kNoText : CHCStringAccess::ShareData(text);
}

void SetText(CMyJsonValueRecord* value, const char* text) {
  const char* copy = NewText(text, text != nullptr ? std::strlen(text) : 0);
  if ((value->owns & kOwnsText) != 0) ReleaseText(value->text);
  value->text = copy;
  value->owns = static_cast<unsigned char>(
      copy != kNoText ? (value->owns & ~kSharedText) | kOwnsText : value->owns & ~kTextIsBuffer);
}

const char* PromoteText(const CMyJsonValue* handle) {
  CMyJsonValueRecord* value = Rec(handle);
  if ((value->owns & kTextIsBuffer) != 0 || value->text[0] == '\0') return value->text;
  // A text that is no buffer is a loaded one, so the record lies in an arena.
  value->text = Arena::Of(handle)->KeepBuffer(value->text, false);
  value->owns = static_cast<unsigned char>(value->owns | kSharedText);
  return value->text;
}

void PromoteKeys(const CMyJsonObj* handle) {
  CMyJsonObjRecord* object = Rec(handle);
  if ((object->owns & kKeysAreBuffers) != 0) return;
  // Keys that are no buffers are loaded ones: the object lies in an arena or
  // is the root that owns one. Should a buffer fail, the keys done so far
  // stay buffers the arena keeps, which a second try finds by their bytes.
  Arena* arena = InArena(handle) ? Arena::Of(handle) : object->extra->arena;
  for (int i = 0; i < object->count; ++i) {
    CMyJsonMember& member = object->members[i];
    if (member.key[0] != '\0') member.key = arena->KeepBuffer(member.key, false);
  }
  object->owns = static_cast<unsigned char>(object->owns | kSharedKeys);
}

namespace {

// Frees or empties a record by where it lives, once its own memory is gone:
// a heap record is deleted, one inside its handle's block is destroyed in
// place, and one in an arena stays there, empty, for its arena's destructor.
template <class Record>
void LeaveHome(Record* record) noexcept {
  const unsigned char home = record->home;
  switch (home) {
    case kHomeHeap:
      delete record;
      break;
    case kHomeBlock:
      record->~Record();
      break;
    default: {
      const unsigned char held = static_cast<unsigned char>(record->owns & kHeld);
      *record = Record();
      record->home = kHomeArena;
      record->owns = held;
      break;
    }
  }
}

}  // namespace

void DropRecord(CMyJsonValueRecord* record) noexcept {
  if ((record->owns & kOwnsText) != 0) ReleaseText(record->text);
  LeaveHome(record);
}

void DropRecord(CMyJsonObjRecord* record) noexcept {
  if ((record->owns & kOwnsMembers) != 0) FreeMemberList(record->members);
  delete record->extra;
  LeaveHome(record);
}

}  // namespace json
}  // namespace TarnwickLib
