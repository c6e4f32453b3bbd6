// The private records behind the JSON handles, and the one door through
// which the reader, the writer and the tree walks reach them.
#ifndef TARNWICK_JSON_RECORD_H_
#define TARNWICK_JSON_RECORD_H_

#include <cstddef>
#include <new>

#include "json/cells.h"
#include "json/grow_array.h"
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

// The kind says which member is meaningful. The string stays whatever the
// kind (a value that was never a string has the empty string); the number of
// a number value and the object of an object value share their bytes, as no
// value is both, and are read only for their own kind.
// Invariant: an object value's object is never null (but while the value is
// being destroyed or changed); items is empty unless the kind is array.
// The small members come first so that they share one word: a tree holds one
// record per value, and handle and record together fill one 40-byte cell.
struct CMyJsonValueRecord {
  int kind = kJsonEmpty;
  bool flag = false;
  // The record lives in its handle's cell (json::NewValue) rather than in a
  // heap block of its own.
  bool inHandleBlock = false;
  CHCString string;
  union {
    double number = 0.0;
    CMyJsonObj* object;
  };
  json::GrowArray<CMyJsonValue*> items;
  // The object of an object value, else null.
  CMyJsonObj* Object() const { return kind == kJsonObject ? object : nullptr; }
};

struct CMyJsonMember {
  CHCString key;
  CMyJsonValue* value = nullptr;
};

// Invariant: no member's value is null.
struct CMyJsonObjRecord {
  CHCString errorMessage;
  json::GrowArray<CMyJsonMember> members;
  bool inHandleBlock = false;  // as for values
};

struct CMyJsonAccess {
  static CMyJsonValueRecord* Rec(const CMyJsonValue* v) { return v->m_pRecord; }
  static CMyJsonObjRecord* Rec(const CMyJsonObj* o) { return o->m_pRecord; }
  // A new handle whose new empty record shares its cell.
  template <class Handle, class Record>
  static Handle* NewInCell() {
    constexpr std::size_t offset =
        (sizeof(Handle) + alignof(Record) - 1) / alignof(Record) * alignof(Record);
    static_assert(offset + sizeof(Record) <= json::kCellBytes, "handle and record fit one cell");
    void* block = json::AllocCell();
    Record* record = new (static_cast<char*>(block) + offset) Record;
    record->inHandleBlock = true;
    return new (block) Handle(record);
  }
};

namespace json {
inline CMyJsonValueRecord* Rec(const CMyJsonValue* v) { return CMyJsonAccess::Rec(v); }
inline CMyJsonObjRecord* Rec(const CMyJsonObj* o) { return CMyJsonAccess::Rec(o); }

// A new empty value or object whose record shares the handle's cell (see
// json/cells.h): one allocation instead of two. Both are freed with delete
// like any other.
inline CMyJsonValue* NewValue() {
  return CMyJsonAccess::NewInCell<CMyJsonValue, CMyJsonValueRecord>();
}
inline CMyJsonObj* NewObject() { return CMyJsonAccess::NewInCell<CMyJsonObj, CMyJsonObjRecord>(); }

// For a handle's destructor: destroys its record, in the handle's cell or in
// a heap block of its own, and tells the class's operator delete, which runs
// next, which it was.
template <class Record>
void DropRecord(const void* handle, Record* record) noexcept {
  const bool inCell = record->inHandleBlock;
  if (inCell) {
    record->~Record();
  } else {
    delete record;
  }
  NoteDestroyed(handle, inCell);
}

// For a class's operator delete: frees a handle's cell or heap block.
inline void FreeHandle(void* block) noexcept {
  if (TakeDestroyed(block)) {
    FreeCell(block);
  } else {
    ::operator delete(block);
  }
}
// New values of one kind.
CMyJsonValue* NewNumber(double number);
CMyJsonValue* NewBool(bool flag);
CMyJsonValue* NewObjectValue(CMyJsonObj* object);  // takes over object (not null)
}  // namespace json

}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_RECORD_H_
