// The private records behind the JSON handles, and the one door through
// which the reader, the writer and the tree walks reach them.
#ifndef TARNWICK_JSON_RECORD_H_
#define TARNWICK_JSON_RECORD_H_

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

// All members exist at once; the kind says which one is meaningful.
// Invariant: an object value's object is never null; items is empty unless
// the kind is array.
// The small members come first so that they share one word: a tree holds one
// record per value, and handle and record together (56 bytes on 64-bit
// systems) fit the heap's 64-byte blocks.
struct CMyJsonValueRecord {
  int kind = kJsonEmpty;
  bool flag = false;
  // The record lives in its handle's block (json::NewValue) rather than in a
  // block of its own.
  bool inHandleBlock = false;
  CHCString string;
  double number = 0.0;
  json::GrowArray<CMyJsonValue*> items;
  CMyJsonObj* object = nullptr;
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
  static CMyJsonValue* NewValue();
  static CMyJsonObj* NewObject();
};

namespace json {
inline CMyJsonValueRecord* Rec(const CMyJsonValue* v) { return CMyJsonAccess::Rec(v); }
inline CMyJsonObjRecord* Rec(const CMyJsonObj* o) { return CMyJsonAccess::Rec(o); }

// A new empty value or object whose record shares the handle's heap block:
// one allocation instead of two. Both are freed with delete like any other.
inline CMyJsonValue* NewValue() { return CMyJsonAccess::NewValue(); }
inline CMyJsonObj* NewObject() { return CMyJsonAccess::NewObject(); }
// New values of one kind.
CMyJsonValue* NewNumber(double number);
CMyJsonValue* NewBool(bool flag);
CMyJsonValue* NewObjectValue(CMyJsonObj* object);  // takes over object (not null)
}  // namespace json

}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_RECORD_H_
