#include "json_util.h"

#include <cmath>

#include "common.h"

namespace tarnwick_tool {

namespace {

using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

// The reader's messages end in an excerpt of at most this many bytes of the
// text, taken where the fault lies.
const std::size_t kExcerptBytes = 50;

// Where in `text` the reader's message points: the line of its excerpt, or 0
// when that cannot be told. A short excerpt ran into the end of the text, so
// its place is fixed; a full one is placed only when it occurs exactly once.
int LineOfFault(const std::string& text, const std::string& message) {
  if (message == "Can't find {") {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    return LineOf(text, first == std::string::npos ? text.size() : first);
  }
  std::size_t colon = message.find(": ");
  if (colon == std::string::npos) return 0;
  std::string excerpt = message.substr(colon + 2);
  if (excerpt.size() < kExcerptBytes) {
    if (excerpt.size() > text.size()) return 0;
    std::size_t at = text.size() - excerpt.size();
    return text.compare(at, excerpt.size(), excerpt) == 0 ? LineOf(text, at) : 0;
  }
  std::size_t at = text.find(excerpt);
  if (at == std::string::npos || text.find(excerpt, at + 1) != std::string::npos) return 0;
  return LineOf(text, at);
}

}  // namespace

CMyJsonValue* Member(const CMyJsonObj* json, const char* key) {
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
  if (!(d >= 0 && d <= 2147483647.0) || std::floor(d) != d) return false;
  *out = static_cast<long long>(d);
  return true;
}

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

bool LoadJsonText(const std::string& path, const std::string& text, CMyJsonObj* json, std::string* error) {
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    *error = Where(path, LineOf(text, nul)) + "NUL byte in the text";
    return false;
  }
  if (json->Load(text.c_str())) return true;
  std::string message = static_cast<const char*>(json->GetErrMsg());
  if (message.empty()) message = "not a complete JSON object";
  *error = Where(path, LineOfFault(text, message)) + message;
  return false;
}

}  // namespace tarnwick_tool
