// Small read helpers over the library's JSON tree, and the reading of a text
// file with the library's reader.
#ifndef TARNWICK_TOOLS_JSON_UTIL_H_
#define TARNWICK_TOOLS_JSON_UTIL_H_

#include <string>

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

// Loads `text` (read from `path`) into `json`. On failure returns false and
// sets `error` to "FILE[:LINE]: message", the reader's message with the line
// its excerpt points to when that can be told. A NUL byte would end the text
// for the reader and leave the rest unread, so it fails here too.
bool LoadJsonText(const std::string& path, const std::string& text, TarnwickLib::CMyJsonObj* json,
                  std::string* error);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_JSON_UTIL_H_
