#include "gltf/members.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace TarnwickLib {
namespace gltf {

const CMyJsonValue* Member(const CMyJsonObj* json, const char* key) {
  CMyJsonValue* value = nullptr;
  if (json == nullptr || !json->Value(key, value)) return nullptr;
  return value;
}

const CMyJsonObj* AsObject(const CMyJsonValue* value) {
  return value != nullptr && value->IsObj() ? value->ValueObj() : nullptr;
}

const CMyJsonObj* ObjectMember(const CMyJsonObj* json, const char* key) {
  return AsObject(Member(json, key));
}

const CMyJsonValue* ArrayMember(const CMyJsonObj* json, const char* key) {
  const CMyJsonValue* value = Member(json, key);
  return value != nullptr && value->IsArr() ? value : nullptr;
}

bool NumberMember(const CMyJsonObj* json, const char* key, double* number) {
  const CMyJsonValue* value = Member(json, key);
  if (value == nullptr || !value->IsNumber()) return false;
  *number = value->ValueNumber();
  return true;
}

const char* StringMember(const CMyJsonObj* json, const char* key) {
  const CMyJsonValue* value = Member(json, key);
  return value != nullptr && value->IsStr() ? value->ValueStr() : nullptr;
}

std::int32_t ToInt32(double number) {
  if (std::isnan(number)) return 0;
  // Both bounds are exact doubles; every value strictly between them
  // truncates to a 32-bit integer.
  if (number <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (number >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<std::int32_t>(number);
}

float ToFloat(double number) {
  // A double beyond the float range cannot be converted with a cast. Values
  // from FLT_MAX up to the midpoint between FLT_MAX and 2^128 round down to
  // FLT_MAX; from that midpoint (2^128 - 2^103) on they round to infinity.
  const double kOverflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::isnan(number)) return static_cast<float>(number);
  if (number >= kOverflow) return HUGE_VALF;
  if (number <= -kOverflow) return -HUGE_VALF;
  if (number > FLT_MAX) return FLT_MAX;
  if (number < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(number);
}

void AddNumbers(CMyJsonObj* json, const char* key, const double* numbers, int count) {
  std::vector<CMyJsonValue*> items(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) items[i] = new CMyJsonValue(numbers[i]);
  json->AddItem(key, items.data(), count);
}

void AddStrings(CMyJsonObj* json, const char* key, const std::vector<const char*>& texts) {
  std::vector<CMyJsonValue*> items(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) items[i] = new CMyJsonValue(texts[i]);
  json->AddItem(key, items.data(), static_cast<int>(items.size()));
}

}  // namespace gltf
}  // namespace TarnwickLib
