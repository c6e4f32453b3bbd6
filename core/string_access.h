// Moves between the library's own string slots. A string is one pointer, so
// exchanging two strings needs no reference count change: the reader hands
// each key and text from its work stack to the tree this way.
#ifndef TARNWICK_CORE_STRING_ACCESS_H_
#define TARNWICK_CORE_STRING_ACCESS_H_

#include "tarnwick/core.h"

namespace TarnwickLib {

struct CHCStringAccess {
  static void Swap(CHCString& a, CHCString& b) noexcept {
    char* p = a.m_pchData;
    a.m_pchData = b.m_pchData;
    b.m_pchData = p;
  }
  // Drops the text of s and keeps `link` in its place, for a walk that
  // chains values about to be destroyed. s must get an empty text back
  // through TakeLink before anything else reads or destroys it.
  static void StoreLink(CHCString& s, void* link) noexcept {
    s.Release();
    s.m_pchData = static_cast<char*>(link);
  }
  static void* TakeLink(CHCString& s) noexcept {
    void* link = s.m_pchData;
    s.Init();
    return link;
  }
};

}  // namespace TarnwickLib

#endif  // TARNWICK_CORE_STRING_ACCESS_H_
