// Small read helpers over the library's JSON tree.
#ifndef TARNWICK_TOOLS_JSON_UTIL_H_
#define TARNWICK_TOOLS_JSON_UTIL_H_

#include <string>

#include "interchange/stored_model.h"
#include "tarnwick/json.h"

namespace tarnwick_tool {

// The member `key` of `json` when it has the asked kind; null otherwise.
TarnwickLib::CMyJsonValue* Member(const TarnwickLib::CMyJsonObj* json, const char* key);
TarnwickLib::CMyJsonObj* ObjectMember(const TarnwickLib::CMyJsonObj* json, const char* key);
// True and `out` set when `key` is a string.
bool StringMember(const TarnwickLib::CMyJsonObj* json, const char* key, std::string* out);
// True and `out` set when `key` is a whole number in [0, 2^31-1].
bool CountMember(const TarnwickLib::CMyJsonObj* json, const char* key, long long* out);

// The key of member `index`.
std::string KeyAt(const TarnwickLib::CMyJsonObj* json, int index);
TarnwickLib::CMyJsonValue* ValueAt(const TarnwickLib::CMyJsonObj* json, int index);

// The library's reader on a file's text (see interchange/stored_model.h).
using tarnwick_interchange::LoadDialectText;

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_JSON_UTIL_H_
