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
// The two small members come first so that they share one word: a tree
// holds one record per value, and 56 bytes take a smaller heap block than 64.
struct CMyJsonValueRecord {
  int kind = kJsonEmpty;
  bool flag = false;
  CHCString string;
  double number = 0.0;
  json::GrowArray<CMyJsonValue*> items;
  CMyJsonObj* object = nullptr;
  // Link of the destroy walk's work list (see json/tree.cpp); null otherwise.
  CMyJsonValue* nextPending = nullptr;
};

// Invariant: keys and values have the same count; no value is null.
struct CMyJsonObjRecord {
  CHCString errorMessage;
  json::GrowArray<CHCString> keys;
  json::GrowArray<CMyJsonValue*> values;
};

struct CMyJsonAccess {
  static CMyJsonValueRecord* Rec(const CMyJsonValue* v) { return v->m_pRecord; }
  static CMyJsonObjRecord* Rec(const CMyJsonObj* o) { return o->m_pRecord; }
  static void SwapRecords(CMyJsonObj* a, CMyJsonObj* b) {
    CMyJsonObjRecord* r = a->m_pRecord;
    a->m_pRecord = b->m_pRecord;
    b->m_pRecord = r;
  }
};

namespace json {
inline CMyJsonValueRecord* Rec(const CMyJsonValue* v) { return CMyJsonAccess::Rec(v); }
inline CMyJsonObjRecord* Rec(const CMyJsonObj* o) { return CMyJsonAccess::Rec(o); }
}  // namespace json

}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_RECORD_H_
