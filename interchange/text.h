// Text between the UTF-8 of interchange files and the process's ANSI code
// page, in which the library keeps its names (the code page the library was
// given with SetAnsiCodePage: UTF-8 by default, or GBK). The conversions are
// the library's own.
#ifndef TARNWICK_INTERCHANGE_TEXT_H_
#define TARNWICK_INTERCHANGE_TEXT_H_

#include <string>

namespace tarnwick_interchange {

// UTF-8 `text` in the process's code page. False when it is not valid UTF-8
// or holds a character the code page cannot write; `out` is then unspecified.
bool Utf8ToCodePage(const std::string& text, std::string* out);
// Text in the process's code page as UTF-8. Text that is not valid in the
// code page is taken as GBK (the library's own messages), then as Latin-1,
// so the result is always valid UTF-8.
std::string CodePageToUtf8(const std::string& text);
// True when `text` is valid UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& text);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_TEXT_H_
