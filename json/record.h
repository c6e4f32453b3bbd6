// The private records behind the JSON handles, and the one door through
// which the reader, the writer and the tree walks reach them.
//
// A handle and its record live in one of three homes:
// - heap: the host made the handle with new; the record is a heap block of
//   its own;
// - block: the library made the value on the heap (AddItem with a scalar, a
//   value's Clone); handle and record share one heap block;
// - arena: Load or an object's Clone made it in the arena of the tree's
//   root (json/arena.h); delete destroys what it owns and frees nothing.
// Texts (keys and strings) are NUL-terminated: no text of a tree can hold a
// NUL, since every one comes from a NUL-terminated text. A text a record owns
// is the data pointer of a CHCString buffer holding one reference for it, so
// that the copies the interface hands out (Item's key, CopyFrom, Clone) share
// that buffer as any CHCString copies do; the texts a record does not own lie
// in an arena or are the one empty text. Loaded texts stay plain arena bytes
// until the first copy of them is made, which gives them a buffer that
// their arena keeps (PromoteText, PromoteKeys).
#ifndef TARNWICK_JSON_RECORD_H_
#define TARNWICK_JSON_RECORD_H_

#include <cstddef>
#include <new>

#include "json/arena.h"
#include "tarnwick/json.h"

namespace TarnwickLib {

// Kinds as stored: 0 empty, 1 string, 2 number, 3 array, 4 boolean, 5 object.
enum EJsonKind {
  kJsonEmpty = 0,
  kJsonString = 1,
  kJsonNumber = 2,
  kJsonArray = 3,
  kJsonBool = 4,
  kJsonObject = 5
};

namespace json {

enum EHome : unsigned char { kHomeHeap = 0, kHomeBlock = 1, kHomeArena = 2 };

// Bits of a record's `owns`.
enum : unsigned char {
  kOwnsText = 1,     // a value's text is a string buffer (one reference its own)
  kOwnsItems = 2,    // a value's item list is a heap block (new[]) of its own
  kOwnsMembers = 4,  // an object's member list is a heap block of its own
  kOwnsKeys = 8,     // every key of an object is a string buffer (likewise)
  kHeld = 16,        // an arena record its arena holds (Arena::Hold)
  // A value's text, or every key of an object, is a string buffer whose
  // reference the record's arena keeps (Arena::KeepBuffer): the record
  // shows it and releases nothing.
  kSharedText = 32,
  kSharedKeys = 64,
  // An array's items are plain numbers (`numbers`) in its arena, with no
  // value for any of them yet: a loaded or cloned array of numbers alone.
  // The values are made, all at once and in the same arena, the first time
  // one of them is asked for (Items).
  kPackedNumbers = 128,
};
constexpr unsigned char kTextIsBuffer = kOwnsText | kSharedText;
constexpr unsigned char kKeysAreBuffers = kOwnsKeys | kSharedKeys;

// The empty text of every value that has no text of its own.
extern const char kNoText[];

}  // namespace json

// The kind says which member of the union is meaningful. The text stays
// whatever the kind (a value that was never a string has the empty text).
// Invariant: an object value's object is never null (but while the value is
// being destroyed or changed); count is 0 unless the kind is array.
struct CMyJsonValueRecord {
  unsigned char kind = kJsonEmpty;
  bool flag = false;
  unsigned char home = json::kHomeHeap;
  unsigned char owns = 0;
  int count = 0;  // items of an array
  const char* text = json::kNoText;
  union {
    double number = 0.0;
    CMyJsonObj* object;
    CMyJsonValue** items;
    double* numbers;  // with kPackedNumbers
  };
  // The object of an object value, else null.
  CMyJsonObj* Object() const { return kind == kJsonObject ? object : nullptr; }
  int ItemCount() const { return kind == kJsonArray ? count : 0; }
  bool Packed() const { return (owns & json::kPackedNumbers) != 0; }
};

struct CMyJsonMember {
  const char* key;
  CMyJsonValue* value;
};

// What few objects need: the message of a failed Load, and the arena of a
// loaded or cloned object, which owns it.
struct CMyJsonObjExtra {
  CHCString errorMessage;
  json::Arena* arena = nullptr;
  ~CMyJsonObjExtra() { delete arena; }
};

// Invariant: no member's value is null. An owned member list (NewMemberList)
// knows its capacity; a list in an arena has exactly `count`.
struct CMyJsonObjRecord {
  CMyJsonMember* members = nullptr;
  CMyJsonObjExtra* extra = nullptr;
  int count = 0;
  unsigned char home = json::kHomeHeap;
  unsigned char owns = json::kOwnsMembers | json::kOwnsKeys;
  // True when the object owns an arena: its loaded members lie in it.
  bool OwnsArena() const { return extra != nullptr && extra->arena != nullptr; }
};

struct CMyJsonAccess {
  static CMyJsonValueRecord* Rec(const CMyJsonValue* v) { return v->m_pRecord; }
  static CMyJsonObjRecord* Rec(const CMyJsonObj* o) { return o->m_pRecord; }
  static void SetRec(CMyJsonObj* o, CMyJsonObjRecord* r) { o->m_pRecord = r; }
  // A new handle whose new empty record follows it in `block`.
  template <class Handle, class Record>
  static Handle* Place(void* block, unsigned char home) {
    Record* record = new (static_cast<char*>(block) + RecordOffset<Handle, Record>()) Record;
    record->home = home;
    return new (block) Handle(record);
  }
  template <class Handle, class Record>
  static constexpr std::size_t RecordOffset() {
    return (sizeof(Handle) + alignof(Record) - 1) / alignof(Record) * alignof(Record);
  }
};

namespace json {
inline CMyJsonValueRecord* Rec(const CMyJsonValue* v) { return CMyJsonAccess::Rec(v); }
inline CMyJsonObjRecord* Rec(const CMyJsonObj* o) { return CMyJsonAccess::Rec(o); }

constexpr std::size_t kValueBytes =
    CMyJsonAccess::RecordOffset<CMyJsonValue, CMyJsonValueRecord>() + sizeof(CMyJsonValueRecord);
constexpr std::size_t kObjectBytes =
    CMyJsonAccess::RecordOffset<CMyJsonObj, CMyJsonObjRecord>() + sizeof(CMyJsonObjRecord);
static_assert(kObjectBytes <= Arena::kMaxRecordBytes, "the arena finds itself from a record");

// An owned member list with room for `capacity` members, which it keeps in
// a slot before the first (so that an object's record, which most loaded
// objects have in an arena with an exact list, has no field for it).
// Throws std::bad_alloc.
CMyJsonMember* NewMemberList(std::size_t capacity);
// Frees an owned member list (or nothing, for null).
void FreeMemberList(CMyJsonMember* members) noexcept;
// The members an object's list has room for: an owned list's capacity, else
// its count.
inline std::size_t MemberCapacity(const CMyJsonObjRecord* object) {
  if ((object->owns & kOwnsMembers) == 0) return static_cast<std::size_t>(object->count);
  if (object->members == nullptr) return 0;
  return reinterpret_cast<std::size_t>(object->members[-1].value);
}

// A heap block for a handle and its record, freed by the class's operator
// delete (::operator new, out of line).
void* NewBlock(std::size_t bytes);

// A new empty value or object: in `arena`, or (null) in a heap block that
// holds handle and record.
inline CMyJsonValue* NewValue(Arena* arena = nullptr) {
  if (arena != nullptr) {
    return CMyJsonAccess::Place<CMyJsonValue, CMyJsonValueRecord>(arena->Take(kValueBytes),
                                                                  kHomeArena);
  }
  return CMyJsonAccess::Place<CMyJsonValue, CMyJsonValueRecord>(NewBlock(kValueBytes), kHomeBlock);
}
inline CMyJsonObj* NewObject(Arena* arena = nullptr) {
  if (arena != nullptr) {
    CMyJsonObj* object =
        CMyJsonAccess::Place<CMyJsonObj, CMyJsonObjRecord>(arena->Take(kObjectBytes), kHomeArena);
    Rec(object)->owns = 0;
    return object;
  }
  return CMyJsonAccess::Place<CMyJsonObj, CMyJsonObjRecord>(NewBlock(kObjectBytes), kHomeBlock);
}

inline bool InArena(const CMyJsonValue* v) { return Rec(v)->home == kHomeArena; }
inline bool InArena(const CMyJsonObj* o) { return Rec(o)->home == kHomeArena; }

// Before a record in an arena takes heap memory over: has its arena hold it.
template <class Handle>
void HoldIfInArena(Handle* handle) {
  auto* record = Rec(handle);
  if (record->home != kHomeArena || (record->owns & kHeld) != 0) return;
  Arena::Of(handle)->Hold(handle);
  record->owns |= kHeld;
}

// A new string buffer (one reference) holding the `length` bytes at text;
// the empty text for length 0.
const char* NewText(const char* text, std::size_t length);
// Drops the reference of an owned text (NewText, ShareText).
void ReleaseText(const char* text) noexcept;
// One more reference to an owned text.
const char* ShareText(const char* text);
// Gives a value the text (a new buffer), releasing the one it owned.
void SetText(CMyJsonValueRecord* value, const char* text);
// The value's text, given a string buffer first if it is a loaded one; the
// same for every key of an object. The buffer is the one the tree's arena
// keeps for that loaded text.
const char* PromoteText(const CMyJsonValue* value);
void PromoteKeys(const CMyJsonObj* object);

// For a handle's destructor, after its children are gone: frees what else
// the record owns and the record itself (or, in an arena, leaves it empty).
void DropRecord(CMyJsonValueRecord* record) noexcept;
void DropRecord(CMyJsonObjRecord* record) noexcept;

// Destroys a value or object of a tree: one in an arena by its destructor
// alone (its memory goes with the arena), any other with delete. Every
// value or object the library itself destroys goes through here, so a
// handle in an arena never reaches operator delete.
template <class Handle>
void Destroy(Handle* handle) noexcept {
  if (handle == nullptr) return;
  if (InArena(handle)) {
    handle->~Handle();
  } else {
    delete handle;
  }
}
// The item list of an array value, whose packed numbers (if any) become
// values in its arena first; a list of values stays as it is. Throws
// std::bad_alloc, leaving the numbers packed.
CMyJsonValue* const* Items(const CMyJsonValue* array);

// New values of one kind, in `arena` or (null) on the heap.
CMyJsonValue* NewNumber(double number, Arena* arena = nullptr);
CMyJsonValue* NewBool(bool flag, Arena* arena = nullptr);
// Takes over object (not null), also when it throws.
CMyJsonValue* NewObjectValue(CMyJsonObj* object, Arena* arena = nullptr);
}  // namespace json

}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_RECORD_H_
