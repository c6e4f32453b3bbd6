// The platform contract: everything the rest of the library may use of the
// operating system, and nothing more. One implementation per operating system
// lives beside this header (posix/ now, windows/ later); CMake picks one.
// Nothing outside platform/ includes an operating-system header or tests an
// operating-system macro.
//
// Text functions work on the process's ANSI code page (see
// TarnwickLib::SetAnsiCodePage in the public core header): GBK (936), where a
// lead byte 0x81..0xFE followed by a trail byte 0x40..0x7E or 0x80..0xFE is one
// character, or UTF-8 (65001), where a well-formed sequence is one character.
// A byte that does not start a complete character of the code page counts as a
// one-byte character, so the walk never stops early and never passes a NUL.
// Only ASCII letters change case.
#ifndef TARNWICK_PLATFORM_PLATFORM_H_
#define TARNWICK_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>

namespace TarnwickLib {
namespace platform {

// ---- Code page --------------------------------------------------------------

constexpr int kCodePageGbk = 936;
constexpr int kCodePageUtf8 = 65001;

// The current ANSI code page (936 until a host selects another).
int AnsiCodePage();
// Selects the code page; returns false (and keeps the old one) for a code page
// the layer does not support.
bool SetAnsiCodePage(int codePage);

// ---- Multibyte characters -----------------------------------------------------

// Byte length (1 to 4) of the character that starts at p, looking at no more
// than `avail` bytes. A NUL is a one-byte character. REQUIRES: avail >= 1.
int CharLength(const char* p, std::size_t avail);
// The same for NUL-terminated text: never looks past the terminator.
int CharLength(const char* p);
// True when b can start a double-byte character of GBK. Always false in UTF-8.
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
// The white-space test of the run-time library: ASCII space, \t \n \v \f \r.
bool IsSpace(const char* p, int charLen);

// ---- Conversions ----------------------------------------------------------------

enum class Encoding {
  kAnsi,     // the current ANSI code page
  kUtf8,
  kWide,     // wchar_t text in the platform's wide encoding
  kUtf16LE,  // UTF-16 little-endian bytes, as stored in files
};

// Converts inBytes bytes of `in`. Writes at most outBytes bytes into out (out
// may be null when outBytes is 0) and returns the byte count that the whole
// conversion produces, whether or not it fitted. A character the target lacks
// becomes '?'; input that is not valid in its encoding becomes '?' (U+FFFD when
// the target is Unicode) one byte or unit at a time.
std::size_t Convert(Encoding from, Encoding to, const void* in, std::size_t inBytes, void* out,
                    std::size_t outBytes);

// ANSI <-> OEM code page, in place. For 936 and 65001 both pages are the same.
void AnsiToOem(char* s, int len);
void OemToAnsi(char* s, int len);

// ---- Atomics ----------------------------------------------------------------------

// Interlocked operations on a 32-bit field; return the new value.
std::int32_t AtomicIncrement(std::int32_t* p);
std::int32_t AtomicDecrement(std::int32_t* p);
std::int32_t AtomicLoad(const std::int32_t* p);
void AtomicStore(std::int32_t* p, std::int32_t v);

// ---- Lock -------------------------------------------------------------------------

// A mutual-exclusion lock that serves one allocator (not recursive use).
class Lock {
 public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  void Enter();
  void Leave();

 private:
  alignas(8) unsigned char storage_[64];
};

class LockGuard {
 public:
  explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Enter(); }
  ~LockGuard() { lock_.Leave(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lock& lock_;
};

// ---- Debugger output --------------------------------------------------------------

// Sends one line of text to the installed debug-output sink (see
// TarnwickLib::SetDebugOutputSink in the public core header). The sink and
// its state are the same on every system (platform/debug_output.cpp).
void DebugOutput(const char* text);
// The system's own debugger output, the sink used until a host installs one:
// one implementation per operating system.
void SystemDebugOutput(const char* text, void* context);

}  // namespace platform
}  // namespace TarnwickLib

#endif  // TARNWICK_PLATFORM_PLATFORM_H_
