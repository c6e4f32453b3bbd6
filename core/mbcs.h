// The multibyte text functions of the string class and the containers, for
// the process's ANSI code page (platform::AnsiCodePage): GBK (936), where a
// lead byte 0x81..0xFE followed by a trail byte 0x40..0x7E or 0x80..0xFE is
// one character, or UTF-8 (65001), where a well-formed sequence is one
// character. A byte that does not start a complete character of the code
// page counts as a one-byte character, so the walk never stops early and
// never passes a NUL. Only ASCII letters change case.
//
// They are the library's own and the same on every system: no run-time
// library's multibyte functions are used, so that text compares, searches
// and folds alike wherever the library runs and whatever the system's own
// code page and locale are.
#ifndef TARNWICK_CORE_MBCS_H_
#define TARNWICK_CORE_MBCS_H_

#include <cstddef>

namespace TarnwickLib {
namespace mbcs {

// Byte length (1 to 4) of the character that starts at p, looking at no more
// than `avail` bytes. A NUL is a one-byte character. REQUIRES: avail >= 1.
int CharLength(const char* p, std::size_t avail);
// The same for NUL-terminated text: never looks past the terminator.
int CharLength(const char* p);
// True when b can start (lead) or end (trail) a double-byte character of GBK.
bool IsGbkLead(unsigned char b);
bool IsGbkTrail(unsigned char b);

// Three-way comparisons of NUL-terminated text. Compare orders by byte values
// (which is the order of character codes in GBK and UTF-8). CompareNoCase folds
// ASCII letters that stand alone as characters, never a trail byte.
int Compare(const char* a, const char* b);
int CompareNoCase(const char* a, const char* b);
// Collation of the library's locale: the "C" order, the same as Compare.
int Collate(const char* a, const char* b);
int CollateNoCase(const char* a, const char* b);

// Character search in the `len` bytes at s (NULs inside count as characters).
// A multibyte character never matches a single byte. -1 when absent.
int FindChar(const char* s, int len, char ch);
int FindLastChar(const char* s, int len, char ch);
// First occurrence of NUL-terminated `sub` starting at a character boundary of
// the NUL-terminated text s; -1 when absent. An empty sub matches at 0.
int FindSubstring(const char* s, const char* sub);
// Length of the longest prefix of NUL-terminated s made of characters that are
// (SpanIncluding) or are not (SpanExcluding) characters of NUL-terminated set.
int SpanIncluding(const char* s, const char* set);
int SpanExcluding(const char* s, const char* set);
// True when the character at p (of length charLen) is one of set's characters.
bool CharInSet(const char* p, int charLen, const char* set);
// In-place case change of the `len` bytes at s, multibyte-aware.
void MakeUpper(char* s, int len);
void MakeLower(char* s, int len);
// Reverses the characters of the `len` bytes at s; a multibyte character keeps
// its bytes in order.
void Reverse(char* s, int len);
// The white-space test of the run-time library's "C" locale: ASCII space and
// \t \n \v \f \r, never a byte of a multibyte character.
bool IsSpace(const char* p, int charLen);

}  // namespace mbcs
}  // namespace TarnwickLib

#endif  // TARNWICK_CORE_MBCS_H_
