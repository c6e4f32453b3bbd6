#include "json/record.h"

#include <cstring>

namespace TarnwickLib {
namespace json {

const char kNoText[] = "";

namespace {

// The handle in an arena whose destructor ran last on this thread. Plain
// data, valid for the whole life of the thread: nothing to flush at exit.
#if defined(__ELF__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local const void* t_destroyedInArena = nullptr;

void NoteDestroyed(const void* handle, unsigned char home) noexcept {
  t_destroyedInArena = home == kHomeArena ? handle : nullptr;
}

}  // namespace

void* NewBlock(std::size_t bytes) { return ::operator new(bytes); }

bool TakeDestroyedInArena(const void* handle) noexcept {
  if (handle == nullptr || t_destroyedInArena != handle) return false;
  t_destroyedInArena = nullptr;
  return true;
}

const char* CopyToHeap(const char* text, std::size_t length) {
  if (length == 0) return kNoText;
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

void SetText(CMyJsonValueRecord* value, const char* text) {
  const char* copy = CopyToHeap(text, text != nullptr ? std::strlen(text) : 0);
  if ((value->owns & kOwnsText) != 0) FreeHeapText(value->text);
  value->text = copy;
  value->owns = static_cast<unsigned char>(value->owns | kOwnsText);
}

void DropRecord(const CMyJsonValue* handle, CMyJsonValueRecord* record) noexcept {
  if ((record->owns & kOwnsText) != 0) FreeHeapText(record->text);
  const unsigned char home = record->home;
  switch (home) {
    case kHomeHeap:
      delete record;
      break;
    case kHomeBlock:
      record->~CMyJsonValueRecord();
      break;
    default: {
      // The record stays in its arena, empty, for its arena's destructor.
      const unsigned char held = static_cast<unsigned char>(record->owns & kHeld);
      *record = CMyJsonValueRecord();
      record->home = kHomeArena;
      record->owns = held;
      break;
    }
  }
  NoteDestroyed(handle, home);
}

void DropRecord(const CMyJsonObj* handle, CMyJsonObjRecord* record) noexcept {
  if ((record->owns & kOwnsMembers) != 0) delete[] record->members;
  delete record->extra;
  const unsigned char home = record->home;
  switch (home) {
    case kHomeHeap:
      delete record;
      break;
    case kHomeBlock:
      record->~CMyJsonObjRecord();
      break;
    default: {
      const unsigned char held = static_cast<unsigned char>(record->owns & kHeld);
      *record = CMyJsonObjRecord();
      record->home = kHomeArena;
      record->owns = held;
      break;
    }
  }
  NoteDestroyed(handle, home);
}

}  // namespace json
}  // namespace TarnwickLib
