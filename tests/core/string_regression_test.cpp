// Regression tests: each guards a fault found in the string and conversion
// layer (reads past a precision, aliasing, lost locks, conversions after the
// thread's conversion cache is gone).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>

#include "core/string_helpers.h"
#include "tarnwick/core.h"

using tarnwick_test::Refs;
using TarnwickLib::CHCString;

namespace {

std::string Str(const CHCString& s) { return std::string(s, static_cast<size_t>(s.GetLength())); }

// F1: "%.Ns" with an array that has no NUL within N bytes is valid printf
// input; the estimate must not read past the precision.
TEST(FormatRegression, PrecisionBoundsNarrowStringRead) {
  std::unique_ptr<char[]> raw(new char[3]);
  std::memcpy(raw.get(), "abc", 3);  // no terminator
  CHCString s;
  s.Format("%.3s", raw.get());
  EXPECT_EQ(Str(s), "abc");
}

TEST(FormatRegression, PrecisionBoundsWideStringRead) {
  std::unique_ptr<wchar_t[]> raw(new wchar_t[2]);
  raw[0] = L'a';
  raw[1] = L'b';  // no terminator
  CHCString s;
  s.Format("%.2S", raw.get());
  EXPECT_EQ(Str(s), "ab");
}

// F2: Replace whose `old` text lies in the string itself (s.Replace(s, ...)).
// The search text is read after the buffer was moved/released.
TEST(ReplaceRegression, OldTextInsideOwnHeapBuffer) {
  CHCString s('a', 600);
  const std::string longer(700, 'b');
  // old == the whole text: one occurrence, the buffer grows past 600 and the
  // old heap buffer (which `old` points into) is freed before the search.
  EXPECT_EQ(s.Replace(static_cast<const char*>(s), longer.c_str()), 1);
  EXPECT_EQ(Str(s), longer);
}

TEST(ReplaceRegression, OldTextInsideOwnBufferInPlace) {
  CHCString s("xyxy");
  const char* tail = static_cast<const char*>(s) + 2;  // "xy"
  EXPECT_EQ(s.Replace(tail, "Q"), 2);  // in place the first replacement rewrites `old`
  EXPECT_EQ(Str(s), "QQ");
}

// F3: FormatV gets its buffer through GetBuffer: a private buffer that is big
// enough is kept (its capacity and a lock stay).
TEST(FormatRegression, KeepsLockedBuffer) {
  CHCString s("abc");
  char* locked = s.LockBuffer();
  s.Format("%d", 5);
  EXPECT_EQ(static_cast<const char*>(s), locked);
  EXPECT_EQ(Refs(s), -1);
  EXPECT_EQ(Str(s), "5");
  s.UnlockBuffer();
}

TEST(FormatRegression, KeepsLargePrivateBuffer) {
  CHCString s('x', 1000);
  s.Format("%d", 7);
  EXPECT_EQ(Str(s), "7");
  EXPECT_EQ(s.GetAllocLength(), 1000);
}

// F4: vsprintf writes the NUL of "%c" with 0; the length is that of the text
// up to it.
TEST(FormatRegression, NulCharacterEndsTheText) {
  CHCString s;
  s.Format("a%cb", 0);
  EXPECT_EQ(Str(s), "a");
}

// F5: the counted wide constructor keeps the bytes produced (NULs included).
TEST(WideRegression, CountedFormKeepsEmbeddedNul) {
  const wchar_t text[] = {L'a', 0, L'b'};
  CHCString s(text, 3);
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(Str(s), std::string("a\0b", 3));
}

}  // namespace

namespace {

// F8: a conversion made by a thread-local destructor that runs after the
// conversion layer's per-thread descriptor cache was destroyed (a host's
// thread-local or, at exit, static object whose destructor builds a string
// from wide text). The cache's destructor closes its descriptors but a later
// call still uses them.
// The object keeps no state of its own: with emulated thread-local storage
// (MinGW-w64) its storage may be freed before its destructor runs.
std::atomic<int> g_lateLength{-1};
struct ConvertsOnDestruction {
  ~ConvertsOnDestruction() {
    CHCString s(L"late");
    g_lateLength = s.GetLength();
  }
  void Touch() {}
};

TEST(ConvertRegression, ConversionFromThreadLocalDestructor) {
  std::thread([] {
    thread_local ConvertsOnDestruction late;  // built before the cache...
    late.Touch();
    CHCString warm(L"warm");  // ...which this first conversion builds
    (void)warm;
  }).join();
  EXPECT_EQ(g_lateLength.load(), 4);
}

// F9: the far-pointer prefix F is skipped before every conversion: "%Ff" is
// not C99 %F followed by a literal 'f'.
TEST(FormatRegression, FarPrefixBeforeFloatConversions) {
  CHCString s;
  s.Format("%Ff|%Fe", 1.5, 2.0);
  EXPECT_EQ(Str(s), "1.500000|2.000000e+00");
}

}  // namespace
