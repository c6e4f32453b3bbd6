/*
 * Looks up members of a JSON object by key or index, with Member as the base of the lookups by
 * key. A null object has no members for them, so calls can be nested without a test between, and
 * the typed forms leave `out` untouched when they return false.
 */
#include "json_util.h"

#include <cmath>

#include "common.h"

namespace tarnwick_tool {

using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

CMyJsonValue* Member(const CMyJsonObj* json, const char* key) {
  // Linear scan; with duplicate keys the first one wins.
  for (int i = 0; json != nullptr && i < json->ValueCount(); ++i) {
    CHCString k;
    CMyJsonValue* v = nullptr;
    json->Item(i, k, v);
    if (std::string(static_cast<const char*>(k)) == key) return v;
  }
  return nullptr;
}

CMyJsonObj* ObjectMember(const CMyJsonObj* json, const char* key) {
  CMyJsonValue* v = Member(json, key);
  return v != nullptr && v->IsObj() ? v->ValueObj() : nullptr;
}

bool StringMember(const CMyJsonObj* json, const char* key, std::string* out) {
  CMyJsonValue* v = Member(json, key);
  if (v == nullptr || !v->IsStr()) return false;
  *out = v->ValueStr();
  return true;
}

bool CountMember(const CMyJsonObj* json, const char* key, long long* out) {
  CMyJsonValue* v = Member(json, key);
  if (v == nullptr || !v->IsNumber()) return false;
  double d = v->ValueNumber();
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. 3.5 is
  // refused by the floor test.
  if (!(d >= 0 && d <= 2147483647.0) || std::floor(d) != d) return false;
  *out = static_cast<long long>(d);
  return true;
}

// `json` must not be null here, unlike in the lookups by key.
std::string KeyAt(const CMyJsonObj* json, int index) {
  CHCString k;
  CMyJsonValue* v = nullptr;
  json->Item(index, k, v);
  return std::string(static_cast<const char*>(k), static_cast<std::size_t>(k.GetLength()));
}

CMyJsonValue* ValueAt(const CMyJsonObj* json, int index) {
  CHCString k;
  CMyJsonValue* v = nullptr;
  json->Item(index, k, v);
  return v;
}

}  // namespace tarnwick_tool
