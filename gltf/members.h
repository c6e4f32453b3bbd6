// Reading members of a scene description and writing arrays into one.
//
// Numbers. A JSON number is a double; the model's 32-bit fields take it
// truncated toward zero. Values beyond the 32-bit range saturate to
// INT_MIN/INT_MAX and NaN becomes 0, so no conversion is undefined and an
// offset of 1e300 simply fails the bounds check that follows.
#ifndef TARNWICK_GLTF_MEMBERS_H_
#define TARNWICK_GLTF_MEMBERS_H_

#include <cstdint>
#include <vector>

#include "tarnwick/core.h"
#include "tarnwick/json.h"

namespace TarnwickLib {
namespace gltf {

// The value of member `key` of `json` (the first one with that key); null
// when `json` is null or has no such member.
const CMyJsonValue* Member(const CMyJsonObj* json, const char* key);
// The member's object when the member is an object; null otherwise.
const CMyJsonObj* ObjectMember(const CMyJsonObj* json, const char* key);
// The member when it is an array; null otherwise.
const CMyJsonValue* ArrayMember(const CMyJsonObj* json, const char* key);
// The member's number when it is a number.
bool NumberMember(const CMyJsonObj* json, const char* key, double* number);
// The member's characters when it is a string; null otherwise.
const char* StringMember(const CMyJsonObj* json, const char* key);
// The object of an object value; null for any other kind.
const CMyJsonObj* AsObject(const CMyJsonValue* value);

// Calls visit(key, value) for each member of `members` in order, until one
// call returns false; returns false then, else true.
template <class Visit>
bool EachMember(const CMyJsonObj* members, Visit visit) {
  for (int i = 0; i < members->ValueCount(); ++i) {
    CHCString key;
    CMyJsonValue* value = nullptr;
    members->Item(i, key, value);
    if (!visit(static_cast<const char*>(key), static_cast<const CMyJsonValue*>(value))) {
      return false;
    }
  }
  return true;
}

// Appends `key`: an object with one member per item, key = the item's
// Name(), value = save(item), a new object.
template <class Items, class SaveItem>
void AddObjectOfItems(CMyJsonObj* json, const char* key, const Items& items, SaveItem save) {
  CMyJsonObj* members = new CMyJsonObj;
  for (const auto* item : items) members->AddItem(item->Name(), save(item));
  json->AddItem(key, members);
}

// Truncation toward zero, saturating; NaN gives 0.
std::int32_t ToInt32(double number);
// Rounding to the nearest float; beyond the float range gives the largest
// float or an infinity as IEEE rounding does.
float ToFloat(double number);

// Appends `key`: an array of `count` numbers.
void AddNumbers(CMyJsonObj* json, const char* key, const double* numbers, int count);
// Appends `key`: an array of strings.
void AddStrings(CMyJsonObj* json, const char* key, const std::vector<const char*>& texts);

}  // namespace gltf
}  // namespace TarnwickLib

#endif  // TARNWICK_GLTF_MEMBERS_H_
