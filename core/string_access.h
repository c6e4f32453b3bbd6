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

  // Holders of a bare data pointer (the JSON records keep their texts so).
  // A buffer held this way is never locked and never the empty buffer.
  //
  // Takes s's buffer and its reference; s becomes empty.
  static char* Detach(CHCString& s) noexcept {
    char* data = s.m_pchData;
    s.Init();
    return data;
  }
  // Drops one reference to the buffer of `data`, freeing it at the last.
  static void ReleaseData(const char* data) noexcept {
    CHCString::Release(reinterpret_cast<CHCStringData*>(const_cast<char*>(data)) - 1);
  }
  // target = a string of the buffer at `data`, by the sharing rules (a
  // locked target gets a copy of the characters).
  static void AssignShared(CHCString& target, const char* data) {
    View view(data);
    target = view.string;
  }
  // One more reference to the buffer at `data`; returns data.
  static char* ShareData(const char* data) {
    View view(data);
    CHCString copy(view.string);
    return Detach(copy);
  }

 private:
  // A string object that lends the buffer at `data` without a reference.
  struct View {
    explicit View(const char* data) { string.m_pchData = const_cast<char*>(data); }
    ~View() { string.Init(); }
    CHCString string;
  };
};

}  // namespace TarnwickLib

#endif  // TARNWICK_CORE_STRING_ACCESS_H_
