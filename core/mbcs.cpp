// Multibyte text functions for the current ANSI code page.
#include "core/mbcs.h"

#include <cstring>

#include "platform/platform.h"

namespace TarnwickLib {
namespace mbcs {

namespace {

inline bool IsUtf8Cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of a well-formed UTF-8 sequence at p (1 for anything else). Checks
// bytes one after another, so it never reads past a NUL or past `avail`.
int Utf8Length(const unsigned char* p, std::size_t avail) {
  const unsigned char b = p[0];
  if (b < 0xC2 || b > 0xF4) return 1;  // ASCII, stray continuation, overlong lead
  if (b < 0xE0) return (avail >= 2 && IsUtf8Cont(p[1])) ? 2 : 1;
  if (avail < 2) return 1;
  const unsigned char c = p[1];
  if (b < 0xF0) {
    // E0 needs A0..BF (no overlong), ED needs 80..9F (no surrogates).
    const bool ok = (b == 0xE0)   ? (c >= 0xA0 && c <= 0xBF)
                    : (b == 0xED) ? (c >= 0x80 && c <= 0x9F)
                                  : IsUtf8Cont(c);
    return (ok && avail >= 3 && IsUtf8Cont(p[2])) ? 3 : 1;
  }
  // F0 needs 90..BF (no overlong), F4 needs 80..8F (at most U+10FFFF).
  const bool ok = (b == 0xF0)   ? (c >= 0x90 && c <= 0xBF)
                  : (b == 0xF4) ? (c >= 0x80 && c <= 0x8F)
                                : IsUtf8Cont(c);
  return (ok && avail >= 4 && IsUtf8Cont(p[2]) && IsUtf8Cont(p[3])) ? 4 : 1;
}

inline bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline unsigned char FoldLower(unsigned char c) {
  return IsAsciiUpper(c) ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

bool IsGbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsGbkTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

int CharLength(const char* p, std::size_t avail) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  if (u[0] < 0x80) return 1;
  if (platform::AnsiCodePage() == platform::kCodePageUtf8) return Utf8Length(u, avail);
  return (IsGbkLead(u[0]) && avail >= 2 && IsGbkTrail(u[1])) ? 2 : 1;
}

// A valid trail byte or continuation is never NUL, so the checks above stop
// at the terminator by themselves.
int CharLength(const char* p) { return CharLength(p, static_cast<std::size_t>(-1)); }

int Compare(const char* a, const char* b) {
  const int r = std::strcmp(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareNoCase(const char* a, const char* b) {
  const unsigned char* ua = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* ub = reinterpret_cast<const unsigned char*>(b);
  std::size_t i = 0;
  for (;;) {
    // While all earlier bytes matched, both texts sit on the same character
    // boundary, so a letter is folded only where it stands alone.
    const int la = CharLength(a + i);
    const int lb = CharLength(b + i);
    unsigned char ca = la == 1 ? FoldLower(ua[i]) : ua[i];
    unsigned char cb = lb == 1 ? FoldLower(ub[i]) : ub[i];
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
    const int len = la > lb ? la : lb;
    for (int k = 1; k < len; ++k) {
      ca = ua[i + k];
      cb = ub[i + k];
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    i += len;
  }
}

int Collate(const char* a, const char* b) { return Compare(a, b); }
int CollateNoCase(const char* a, const char* b) { return CompareNoCase(a, b); }

int FindChar(const char* s, int len, char ch) {
  for (int i = 0; i < len;) {
    const int n = CharLength(s + i, static_cast<std::size_t>(len - i));
    if (n == 1 && s[i] == ch) return i;
    i += n;
  }
  return -1;
}

int FindLastChar(const char* s, int len, char ch) {
  int found = -1;
  for (int i = 0; i < len;) {
    const int n = CharLength(s + i, static_cast<std::size_t>(len - i));
    if (n == 1 && s[i] == ch) found = i;
    i += n;
  }
  return found;
}

int FindSubstring(const char* s, const char* sub) {
  const std::size_t subLen = std::strlen(sub);
  if (subLen == 0) return 0;
  for (int i = 0; s[i] != '\0'; i += CharLength(s + i)) {
    if (std::strncmp(s + i, sub, subLen) == 0) return i;
  }
  return -1;
}

bool CharInSet(const char* p, int charLen, const char* set) {
  for (int i = 0; set[i] != '\0';) {
    const int n = CharLength(set + i);
    if (n == charLen && std::memcmp(set + i, p, static_cast<std::size_t>(n)) == 0) return true;
    i += n;
  }
  return false;
}

namespace {
int Span(const char* s, const char* set, bool including) {
  int i = 0;
  while (s[i] != '\0') {
    const int n = CharLength(s + i);
    if (CharInSet(s + i, n, set) != including) break;
    i += n;
  }
  return i;
}

template <class Fold>
void FoldCase(char* s, int len, Fold fold) {
  for (int i = 0; i < len;) {
    const int n = CharLength(s + i, static_cast<std::size_t>(len - i));
    if (n == 1) s[i] = static_cast<char>(fold(static_cast<unsigned char>(s[i])));
    i += n;
  }
}

void ReverseBytes(char* first, char* last) {  // [first, last)
  while (first < last) {
    --last;
    const char t = *first;
    *first = *last;
    *last = t;
    ++first;
  }
}
}  // namespace

int SpanIncluding(const char* s, const char* set) { return Span(s, set, true); }
int SpanExcluding(const char* s, const char* set) { return Span(s, set, false); }

void MakeUpper(char* s, int len) {
  FoldCase(s, len, [](unsigned char c) { return IsAsciiLower(c) ? c - ('a' - 'A') : c; });
}

void MakeLower(char* s, int len) { FoldCase(s, len, FoldLower); }

void Reverse(char* s, int len) {
  // Reverse the bytes of each multibyte character first, then the whole
  // text: every character ends up with its bytes in their original order.
  for (int i = 0; i < len;) {
    const int n = CharLength(s + i, static_cast<std::size_t>(len - i));
    if (n > 1) ReverseBytes(s + i, s + i + n);
    i += n;
  }
  ReverseBytes(s, s + len);
}

bool IsSpace(const char* p, int charLen) {
  if (charLen != 1) return false;
  const unsigned char c = static_cast<unsigned char>(*p);
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace mbcs
}  // namespace TarnwickLib
