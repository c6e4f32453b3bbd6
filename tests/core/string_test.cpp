/*
 * Checks how CHCString behaves at its edges: when buffers are shared, how capacity grows, and what
 * searching, editing, trimming, locking and wide conversion return for odd arguments. Contents are
 * compared through Str; sharing is observed by comparing buffer addresses and by reading the count
 * with Refs, where -1 stands for a locked buffer. Statements inside a test build on one another,
 * so an expected value often depends on edits made several lines earlier. The expected bytes for
 * Chinese text are GBK, so those tests need that code page in effect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/string_helpers.h"
#include "tarnwick/core.h"

using tarnwick_test::Refs;
using TarnwickLib::CHCString;

namespace {

// The length comes from GetLength, not from a search for the terminator, so bytes after an
// embedded NUL take part in the comparison.
std::string Str(const CHCString& s) { return std::string(s, static_cast<size_t>(s.GetLength())); }

TEST(String, CopiesShareUntilWritten) {
  CHCString a("abc");
  CHCString b(a);
  EXPECT_EQ(static_cast<const char*>(a), static_cast<const char*>(b));
  EXPECT_EQ(Refs(a), 2);
  // b has to take a private copy before it writes; otherwise a would change too. The split leaves
  // each buffer with one owner.
  b.MakeUpper();
  EXPECT_EQ(Str(a), "abc");
  EXPECT_EQ(Str(b), "ABC");
  EXPECT_EQ(Refs(a), 1);
  EXPECT_EQ(Refs(b), 1);
  CHCString c;
  c = a;
  EXPECT_EQ(Refs(a), 2);
  c = a;  // already shared: nothing changes
  EXPECT_EQ(Refs(a), 2);
}

TEST(String, CapacityFollowsPoolClasses) {
  // Lengths up to 512 round up to 64, 128, 256 or 512, and longer ones get exactly what they ask
  // for: 65 gives 128, while 513 stays 513. The cases sit on both sides of each step.
  struct Case {
    int length, capacity;
  } cases[] = {{1, 64},    {10, 64},   {64, 64},   {65, 128},  {128, 128}, {129, 256},
               {256, 256}, {257, 512}, {512, 512}, {513, 513}, {600, 600}};
  for (const Case& c : cases) {
    CHCString s('x', c.length);
    EXPECT_EQ(s.GetLength(), c.length);
    EXPECT_EQ(s.GetAllocLength(), c.capacity) << "length " << c.length;
    EXPECT_EQ(s[c.length - 1], 'x');
  }
  CHCString empty;
  EXPECT_EQ(empty.GetAllocLength(), 0);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(CHCString('x', -3).GetLength(), 0);
}

TEST(String, ConstructorsAndAssignments) {
  EXPECT_EQ(Str(CHCString(static_cast<const char*>(nullptr))), "");
  const char raw[] = {'a', '\0', 'b'};
  // The count decides the length here; stopping at the NUL would give 1 instead of 3.
  CHCString withNul(raw, 3);
  EXPECT_EQ(withNul.GetLength(), 3);
  EXPECT_EQ(Str(withNul), std::string(raw, 3));
  CHCString s;
  s = 'q';
  EXPECT_EQ(Str(s), "q");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  s = reinterpret_cast<const unsigned char*>("uc");
  EXPECT_EQ(Str(s), "uc");
  // The source lies inside the buffer being assigned to, so it must still be readable when the
  // bytes are moved.
  s = static_cast<const char*>(s) + 1;  // assigning a piece of itself
  EXPECT_EQ(Str(s), "c");
}

TEST(String, MidLeftRight) {
  CHCString s("abcdef");
  // A range is clipped to the text: only four characters follow index 2. A start past the end
  // gives an empty string, and a negative start counts as 0.
  EXPECT_EQ(Str(s.Mid(2, 100)), "cdef");
  EXPECT_EQ(Str(s.Mid(7, 1)), "");
  EXPECT_EQ(Str(s.Mid(-3, 2)), "ab");
  EXPECT_EQ(Str(s.Mid(2)), "cdef");
  EXPECT_EQ(Str(s.Mid(0, 0x7fffffff)), "abcdef");
  EXPECT_EQ(Str(s.Left(-1)), "");
  EXPECT_EQ(Str(s.Left(2)), "ab");
  EXPECT_EQ(Str(CHCString("abc").Right(10)), "abc");
  EXPECT_EQ(Str(s.Right(2)), "ef");
  // The whole string is shared, not copied.
  CHCString whole = s.Mid(0, 6);
  EXPECT_EQ(static_cast<const char*>(whole), static_cast<const char*>(s));
}

TEST(String, SearchOperations) {
  CHCString abc("abc");
  EXPECT_EQ(abc.Find("c", 5), -1);
  EXPECT_EQ(abc.Find('c', 3), -1);
  EXPECT_EQ(abc.Find('c'), 2);
  EXPECT_EQ(abc.Find("bc"), 1);
  EXPECT_EQ(abc.Find("bc", 2), -1);
  // Empty search text matches at the start index, even when that index equals the length.
  EXPECT_EQ(abc.Find("", 3), 3);
  EXPECT_EQ(CHCString("abca").ReverseFind('a'), 3);
  EXPECT_EQ(CHCString().Find('a'), -1);
  EXPECT_EQ(abc.FindOneOf("xc"), 2);
  EXPECT_EQ(abc.FindOneOf("xyz"), -1);
  EXPECT_EQ(Str(CHCString("aabxa").SpanIncluding("ab")), "aab");
  EXPECT_EQ(Str(CHCString("xyab").SpanExcluding("ba")), "xy");
}

TEST(String, Comparisons) {
  CHCString a("abc"), b("abd");
  EXPECT_LT(a.Compare("abd"), 0);
  EXPECT_EQ(a.CompareNoCase("ABC"), 0);
  EXPECT_EQ(a.Collate("abc"), 0);
  EXPECT_LT(a.CollateNoCase("ABD"), 0);
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE("abc" == a);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a < b && b > a && a <= b && b >= a);
  EXPECT_TRUE("abd" > a && "abb" < a && "abc" <= a && "abc" >= a);
  EXPECT_TRUE(a > static_cast<const char*>(nullptr));
  // Byte values order high bytes after ASCII.
  EXPECT_LT(CHCString("z").Compare("\xb0\xa1"), 0);
}

TEST(String, Concatenation) {
  CHCString a("ab");
  EXPECT_EQ(Str(a + CHCString("cd")), "abcd");
  EXPECT_EQ(Str(a + "x"), "abx");
  EXPECT_EQ(Str("x" + a), "xab");
  EXPECT_EQ(Str(a + 'z'), "abz");
  EXPECT_EQ(Str('z' + a), "zab");
  EXPECT_EQ(Str(a + static_cast<const char*>(nullptr)), "ab");
  EXPECT_EQ((a + "cd").GetAllocLength(), 64);

  CHCString s("hi");
  const char* before = s;
  s += " there";
  EXPECT_EQ(static_cast<const char*>(s), before);  // in place while capacity lasts
  s += 'x';
  // Source and destination are one buffer, and the first byte appended overwrites the terminator
  // of the source. The length therefore has to be fixed beforehand: 9 characters become 18.
  s += s;  // appending itself
  EXPECT_EQ(Str(s), "hi therexhi therex");
  CHCString shared(s);
  // Spare capacity is not enough to append in place; a buffer with a second owner must be copied
  // first.
  shared += "!";
  EXPECT_EQ(Str(s), "hi therexhi therex");
  EXPECT_EQ(Str(shared), "hi therexhi therex!");
  // 64 characters fill the smallest capacity exactly, so one more moves the text to 128.
  CHCString big('a', 64);
  big += "b";
  EXPECT_EQ(big.GetAllocLength(), 128);
  before = big;
  big += "";
  big += static_cast<const char*>(nullptr);
  EXPECT_EQ(static_cast<const char*>(big), before);
}

TEST(String, Modifications) {
  CHCString s("abcdef");
  // Delete returns the length before the removal: 6 here, although four characters remain. A start
  // past the end removes nothing, and a negative start counts as 0, which is why Delete(-2, 1)
  // takes the 'a'.
  EXPECT_EQ(s.Delete(1, 2), 6);
  EXPECT_EQ(Str(s), "adef");
  EXPECT_EQ(s.Delete(3, 100), 4);
  EXPECT_EQ(Str(s), "ade");
  EXPECT_EQ(s.Delete(5, 1), 3);
  EXPECT_EQ(s.Delete(-2, 1), 3);
  EXPECT_EQ(Str(s), "de");

  CHCString ab("ab");
  // Insert, unlike Delete, returns the new length. An index past the end appends, a negative one
  // inserts at the front, and null text leaves the length as it is.
  EXPECT_EQ(ab.Insert(10, 'x'), 3);
  EXPECT_EQ(Str(ab), "abx");
  EXPECT_EQ(ab.Insert(-1, "yz"), 5);
  EXPECT_EQ(Str(ab), "yzabx");
  EXPECT_EQ(ab.Insert(2, static_cast<const char*>(nullptr)), 5);
  ab.SetAt(0, 'Y');
  EXPECT_EQ(Str(ab), "Yzabx");

  CHCString r("abcab");
  EXPECT_EQ(r.Replace("ab", "x"), 2);
  EXPECT_EQ(Str(r), "xcx");
  EXPECT_EQ(r.Replace('a', 'a'), 0);
  EXPECT_EQ(r.Replace('x', 'y'), 2);
  EXPECT_EQ(Str(r), "ycy");
  // Empty search text replaces nothing, whereas Find accepts it as a match.
  EXPECT_EQ(r.Replace("", "q"), 0);
  // A null replacement acts as empty text, so both 'y' characters are removed.
  EXPECT_EQ(r.Replace("y", static_cast<const char*>(nullptr)), 2);
  EXPECT_EQ(Str(r), "c");
  CHCString grow("aaa");
  // Three replacements of 100 characters make 300, which rounds up to a capacity of 512.
  EXPECT_EQ(grow.Replace("a", std::string(100, 'b').c_str()), 3);
  EXPECT_EQ(grow.GetLength(), 300);
  EXPECT_EQ(grow.GetAllocLength(), 512);

  CHCString h("hello");
  EXPECT_EQ(h.Remove('l'), 2);
  EXPECT_EQ(Str(h), "heo");
  h.MakeReverse();
  EXPECT_EQ(Str(h), "oeh");
}

TEST(String, ReplaceContinuesPastInnerNul) {
  const char raw[] = {'a', 'b', '\0', 'a', 'b'};
  CHCString s(raw, 5);
  // The search has to resume behind the NUL to reach the second "ab". Each replacement adds one
  // character, so 5 becomes 7.
  EXPECT_EQ(s.Replace("ab", "xyz"), 2);
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_EQ(std::string(s, 7), std::string("xyz\0xyz", 7));
}

TEST(String, Trimming) {
  struct Case {
    const char* in;
    // A plain function pointer is enough because the lambdas capture nothing. String arguments are
    // sets of characters, not sequences: "xy" strips all of "xyx" from "xyxab". A null or empty
    // set strips nothing.
    void (*op)(CHCString&);
    const char* out;
  } cases[] = {
      {"ab  ", [](CHCString& s) { s.TrimRight(); }, "ab"},
      {" \t\nab", [](CHCString& s) { s.TrimLeft(); }, "ab"},
      {"  a b  ", [](CHCString& s) { s.Trim(); }, "a b"},
      {"a  b", [](CHCString& s) { s.TrimRight(); }, "a  b"},
      {"xyxab", [](CHCString& s) { s.TrimLeft("xy"); }, "ab"},
      {"abyx", [](CHCString& s) { s.TrimRight("xy"); }, "ab"},
      {"xxab", [](CHCString& s) { s.TrimLeft('x'); }, "ab"},
      {"abxx", [](CHCString& s) { s.TrimRight('x'); }, "ab"},
      {"xab", [](CHCString& s) { s.TrimLeft(static_cast<const char*>(nullptr)); }, "xab"},
      {"xab", [](CHCString& s) { s.TrimLeft(""); }, "xab"},
      {"   ", [](CHCString& s) { s.TrimRight(); }, ""},
  };
  for (const Case& c : cases) {
    CHCString s(c.in);
    c.op(s);
    EXPECT_EQ(Str(s), c.out) << "input \"" << c.in << "\"";
  }
}

TEST(String, LockedBuffersAreNotShared) {
  CHCString s("locked");
  char* p = s.LockBuffer();
  EXPECT_EQ(Refs(s), -1);
  // The holder of p may write through it at any time, so a copy must get its own buffer while the
  // lock lasts. After UnlockBuffer the count is 1 and copies share again.
  CHCString copy(s);
  EXPECT_NE(static_cast<const char*>(copy), p);
  EXPECT_EQ(Str(copy), "locked");
  CHCString assigned;
  assigned = s;
  EXPECT_NE(static_cast<const char*>(assigned), p);
  // Assigning into a locked string copies into its own buffer.
  s = CHCString("new");
  EXPECT_EQ(static_cast<const char*>(s), p);
  EXPECT_EQ(Refs(s), -1);
  s.UnlockBuffer();
  EXPECT_EQ(Refs(s), 1);
  CHCString again(s);
  EXPECT_EQ(static_cast<const char*>(again), p);
}

TEST(String, EmptyKeepsALockedBuffer) {
  CHCString s("abcdef");
  char* p = s.LockBuffer();
  // Emptying must not release storage that p still points to, so only the length drops. The
  // unlocked string below gives its storage up and reports capacity 0.
  s.Empty();
  EXPECT_EQ(static_cast<const char*>(s), p);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetAllocLength(), 64);
  CHCString t("abc");
  t.Empty();
  EXPECT_EQ(t.GetAllocLength(), 0);
}

TEST(String, BufferAccess) {
  CHCString s("ab");
  char* p = s.GetBuffer(100);
  EXPECT_EQ(s.GetAllocLength(), 128);
  EXPECT_EQ(s.GetLength(), 2);
  std::strcpy(p, "hello");
  // Writing through the raw pointer does not update the stored length. Without an argument,
  // ReleaseBuffer measures up to the NUL; with one, it takes the given length.
  s.ReleaseBuffer();
  EXPECT_EQ(Str(s), "hello");
  s.ReleaseBuffer(3);
  EXPECT_EQ(Str(s), "hel");
  s.FreeExtra();
  EXPECT_EQ(s.GetAllocLength(), 64);
  // The pointer is fetched anew because FreeExtra has changed the capacity from 128 to 64, so p
  // may no longer be valid.
  char* q = s.GetBufferSetLength(5);
  std::memcpy(q, "world", 5);
  EXPECT_EQ(Str(s), "world");

  CHCString shared(s);
  char* own = s.GetBuffer(0);  // shared: a private copy first
  EXPECT_NE(own, static_cast<const char*>(shared));
  EXPECT_EQ(Refs(shared), 1);

  CHCString big('z', 700);
  big.ReleaseBuffer(10);
  big.FreeExtra();
  EXPECT_EQ(big.GetAllocLength(), 64);
  EXPECT_EQ(Str(big), std::string(10, 'z'));
}

TEST(String, AnsiCopyAndSystemStrings) {
  CHCString s("abc");
  char* copy = s.AllocANSIString();
  EXPECT_STREQ(copy, "abc");
  // The caller owns this copy and must free it with delete[]; system strings go to TwSysFreeString
  // instead.
  delete[] copy;
  wchar_t* bstr = s.AllocSysString();
  EXPECT_EQ(TarnwickLib::TwSysStringLen(bstr), 3u);
  EXPECT_EQ(std::wstring(bstr), L"abc");
  CHCString longer("\xd6\xd0\xce\xc4!");  // GBK "中文!"
  wchar_t* same = longer.SetSysString(&bstr);
  EXPECT_EQ(same, bstr);
  EXPECT_EQ(std::wstring(bstr), L"\u4e2d\u6587!");
  TarnwickLib::TwSysFreeString(bstr);
  TarnwickLib::TwSysFreeString(nullptr);
}

TEST(String, WideConstruction) {
  EXPECT_EQ(Str(CHCString(L"abc")), "abc");
  EXPECT_EQ(Str(CHCString(L"\u4e2d\u6587")), "\xd6\xd0\xce\xc4");
  EXPECT_EQ(Str(CHCString(L"\u0e01x")), "?x");  // GBK lacks it: the default character
  EXPECT_EQ(Str(CHCString(L"abcdef", 3)), "abc");
  EXPECT_TRUE(CHCString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
  EXPECT_TRUE(CHCString(L"").IsEmpty());
  CHCString s("x");
  s = L"\u6587";
  EXPECT_EQ(Str(s), "\xce\xc4");
  s = static_cast<const wchar_t*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(String, OemConversionsLeaveGbkAlone) {
  CHCString s("\xd6\xd0 a");
  s.CharToOemA();
  // Checking after each call keeps two conversions that undo one another from hiding a change.
  EXPECT_EQ(Str(s), "\xd6\xd0 a");
  s.OemToCharA();
  EXPECT_EQ(Str(s), "\xd6\xd0 a");
}

}  // namespace
