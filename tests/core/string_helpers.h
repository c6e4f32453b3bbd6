// Test helpers that look at a string's buffer header.
#ifndef TARNWICK_TESTS_CORE_STRING_HELPERS_H_
#define TARNWICK_TESTS_CORE_STRING_HELPERS_H_

#include "tarnwick/core.h"

namespace tarnwick_test {

inline const TarnwickLib::CHCStringData* Header(const TarnwickLib::CHCString& s) {
  return reinterpret_cast<const TarnwickLib::CHCStringData*>(static_cast<const char*>(s)) - 1;
}
inline int Refs(const TarnwickLib::CHCString& s) { return Header(s)->nRefs; }

// Selects a code page for one test and restores GBK afterwards.
class CodePageScope {
 public:
  explicit CodePageScope(int cp) { TarnwickLib::SetAnsiCodePage(cp); }
  ~CodePageScope() { TarnwickLib::SetAnsiCodePage(936); }
};

}  // namespace tarnwick_test

#endif  // TARNWICK_TESTS_CORE_STRING_HELPERS_H_
