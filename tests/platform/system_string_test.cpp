// System strings: what a host relies on whichever allocator is behind them.
#include <gtest/gtest.h>

#include "tarnwick/core.h"

namespace {

using TarnwickLib::TwSysAllocStringLen;
using TarnwickLib::TwSysFreeString;
using TarnwickLib::TwSysReAllocStringLen;
using TarnwickLib::TwSysStringLen;

TEST(SystemString, LengthPrefixTerminatorAndZeroFill) {
  // The literal holds a, b, NUL, c, d, so the length must come from the argument 5. A copy that
  // stopped at the first NUL would lose the c checked at index 3.
  wchar_t* s = TwSysAllocStringLen(L"ab\0cd", 5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TwSysStringLen(s), 5u);  // inner NULs count
  EXPECT_EQ(s[3], L'c');
  EXPECT_EQ(s[5], L'\0');
  const unsigned bytes = reinterpret_cast<const unsigned*>(s)[-1];
  EXPECT_EQ(bytes, 5 * sizeof(wchar_t)) << "a 32-bit byte length sits before the text";

  // The string's address is passed because a resize may move the block and has to update s.
  ASSERT_TRUE(TwSysReAllocStringLen(&s, nullptr, 3));
  EXPECT_EQ(TwSysStringLen(s), 3u);
  EXPECT_EQ(std::wstring(s, 4), std::wstring(4, L'\0')) << "no text gives zeros";

  // The source overlaps the block being resized, so its two characters must be read before the old
  // block is released or overwritten.
  ASSERT_TRUE(TwSysReAllocStringLen(&s, s + 1, 2));  // text from inside the old string
  EXPECT_EQ(TwSysStringLen(s), 2u);
  TwSysFreeString(s);
  TwSysFreeString(nullptr);
  EXPECT_EQ(TwSysStringLen(nullptr), 0u);
}

TEST(SystemString, ImpossibleSizesFail) {
  // At 2 or 4 bytes a character this size does not fit the 32-bit byte length.
  EXPECT_EQ(TwSysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
  wchar_t* s = TwSysAllocStringLen(L"keep", 4);
  EXPECT_FALSE(TwSysReAllocStringLen(&s, nullptr, 0xFFFFFFFFu));
  // A failed resize leaves both pointer and text untouched, so the caller still owns s and frees
  // it below.
  EXPECT_EQ(std::wstring(s), L"keep");
  EXPECT_FALSE(TwSysReAllocStringLen(nullptr, L"x", 1));
  TwSysFreeString(s);
}

}  // namespace
