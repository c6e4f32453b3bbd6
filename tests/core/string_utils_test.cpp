/*
 * Checks the buffer conversions between ANSI, UTF-8 and wide text, and the string round trips
 * built on longer input. Returned sizes include the terminator, and the code page in effect
 * decides what ANSI means, so a CodePageScope must exist before the calls that depend on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/string_helpers.h"
#include "tarnwick/core.h"

namespace U = TarnwickLib::HCStringUtils;

namespace {

TEST(StringUtils, SizeQueryAndFill) {
  EXPECT_EQ(U::Ansi2Unicode("abc", nullptr, 0), 4);
  wchar_t buf[8];
  EXPECT_EQ(U::Ansi2Unicode("abc", buf, 4), 4);
  EXPECT_EQ(std::wstring(buf), L"abc");
  // A short buffer gives 0, as does size 0 with a real buffer; only a null buffer asks for the
  // size.
  EXPECT_EQ(U::Ansi2Unicode("abc", buf, 3), 0);
  EXPECT_EQ(U::Ansi2Unicode("abc", buf, 0), 0);
  EXPECT_EQ(U::Ansi2Unicode(nullptr, nullptr, 0), 0);
}

TEST(StringUtils, EveryDirection) {
  char out[16];
  wchar_t wide[16];
  EXPECT_EQ(U::Unicode2UTF8(L"\u00e9", nullptr, 0), 3);
  EXPECT_EQ(U::Unicode2UTF8(L"\u00e9", out, 3), 3);
  EXPECT_EQ(std::memcmp(out, "\xc3\xa9", 3), 0);
  EXPECT_EQ(U::UTF82Unicode("\xe4\xb8\xad", wide, 16), 2);
  EXPECT_EQ(wide[0], L'\u4e2d');
  EXPECT_EQ(U::Unicode2Ansi(L"\u4e2da", out, 16), 4);
  // The literal is split because the hex escape would otherwise take the 'a' as another digit.
  EXPECT_STREQ(out,
               "\xd6\xd0"
               "a");
  EXPECT_EQ(U::Unicode2Ansi(L"\u0e01", out, 16), 2);
  EXPECT_STREQ(out, "?");
  EXPECT_EQ(U::Ansi2Unicode("\xd6\xd0", wide, 16), 2);
  EXPECT_EQ(wide[0], L'\u4e2d');
  EXPECT_EQ(U::Unicode2Ansi(L"x", out, 0), 0);
  EXPECT_EQ(U::UTF82Unicode("x", wide, 0), 0);
}

TEST(StringUtils, AnsiIsUtf8WhenSelected) {
  tarnwick_test::CodePageScope utf8(65001);
  char out[16];
  EXPECT_EQ(U::Unicode2Ansi(L"\u00e9", out, 16), 3);
  EXPECT_STREQ(out, "\xc3\xa9");
}

}  // namespace

namespace {

// Long texts are converted piece by piece: characters that straddle a piece
// boundary, and bad bytes anywhere, must come out as in one piece.
TEST(StringUtils, LongTextsConvertAcrossPieceBoundaries) {
  using TarnwickLib::CHCString;
  // Different leads shift the two-byte characters, so a piece boundary can fall inside one.
  for (int lead : {0, 1, 2, 3}) {
    std::string gbk(lead, 'x');
    for (int i = 0; i < 700; ++i) gbk += "\xd6\xd0";  // 中
    CHCString s(gbk.c_str());
    wchar_t* w = s.AllocSysString();
    EXPECT_EQ(TarnwickLib::TwSysStringLen(w), static_cast<unsigned>(lead + 700)) << "lead " << lead;
    CHCString back(w);
    TarnwickLib::TwSysFreeString(w);
    EXPECT_EQ(std::string(back), gbk) << "lead " << lead;
  }
  std::string bad;
  for (int i = 0; i < 400; ++i) bad += "a\xff";
  CHCString s(bad.c_str());
  wchar_t* w = s.AllocSysString();
  CHCString back(w);
  TarnwickLib::TwSysFreeString(w);
  std::string expected;
  for (int i = 0; i < 400; ++i) expected += "a?";
  EXPECT_EQ(std::string(back), expected);
  // Declared after the GBK checks so that they run before the switch.
  tarnwick_test::CodePageScope utf8(65001);
  std::string text(1, 'x');
  // Three-byte and four-byte characters alternate, giving 2101 bytes with the leading 'x'.
  for (int i = 0; i < 300; ++i) text += "\xe4\xb8\xad\xf0\x9f\x98\x80";  // 中 and an emoji
  wchar_t* w8 = CHCString(text.c_str()).AllocSysString();
  EXPECT_EQ(std::string(CHCString(w8)), text);
  TarnwickLib::TwSysFreeString(w8);
}

}  // namespace
