// Conversions of broken and unusual text, through the public conversion
// functions. Each platform converts with its own services (iconv, the Win32
// code-page functions); these cases pin down that both give the same bytes.
// Only the count of wide units for a character beyond U+FFFF differs, by the
// nature of wchar_t (UTF-32 on Linux, UTF-16 on Windows).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/string_helpers.h"
#include "tarnwick/core.h"

namespace U = TarnwickLib::HCStringUtils;

namespace {

const wchar_t kFffd = 0xFFFD;

std::wstring ToWide(const char* text, bool utf8) {
  const int n = utf8 ? U::UTF82Unicode(text, nullptr, 0) : U::Ansi2Unicode(text, nullptr, 0);
  if (n <= 0) return L"<failed>";
  std::vector<wchar_t> out(static_cast<std::size_t>(n));
  const int got =
      utf8 ? U::UTF82Unicode(text, out.data(), n) : U::Ansi2Unicode(text, out.data(), n);
  if (got != n) return L"<short>";
  return std::wstring(out.data());
}

std::string FromWide(const std::wstring& text, bool utf8) {
  const wchar_t* in = text.c_str();
  const int n = utf8 ? U::Unicode2UTF8(in, nullptr, 0) : U::Unicode2Ansi(in, nullptr, 0);
  if (n <= 0) return "<failed>";
  std::vector<char> out(static_cast<std::size_t>(n));
  const int got = utf8 ? U::Unicode2UTF8(in, out.data(), n) : U::Unicode2Ansi(in, out.data(), n);
  if (got != n) return "<short>";
  return std::string(out.data());
}

// The wide form of one character beyond U+FFFF in the platform's encoding.
std::wstring Supplementary(unsigned cp) {
  if (sizeof(wchar_t) == 4) return std::wstring(1, static_cast<wchar_t>(cp));
  cp -= 0x10000;
  return {static_cast<wchar_t>(0xD800 + (cp >> 10)), static_cast<wchar_t>(0xDC00 + (cp & 0x3FF))};
}

struct DecodeCase {
  const char* name;
  const char* in;
  bool utf8;
  std::wstring want;
};

TEST(Conversion, InvalidInputBecomesOneReplacementPerByte) {
  const DecodeCase cases[] = {
      {"GBK lead before a space", "\x81 a", false, {kFffd, L' ', L'a'}},
      {"GBK lead at the end", "a\x81", false, {L'a', kFffd}},
      {"GBK pair", "\xd6\xd0", false, L"\u4e2d"},
      {"UTF-8 truncated", "\xc3", true, {kFffd}},
      {"UTF-8 overlong", "\xc0\xaf!", true, {kFffd, kFffd, L'!'}},
      {"UTF-8 surrogate", "\xed\xa0\x80", true, {kFffd, kFffd, kFffd}},
      {"UTF-8 beyond U+10FFFF", "\xf4\x90\x80\x80", true, {kFffd, kFffd, kFffd, kFffd}},
      {"UTF-8 stray continuation", "a\x80z", true, {L'a', kFffd, L'z'}},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(ToWide(c.in, c.utf8), c.want) << c.name;
}

TEST(Conversion, CharactersBeyondTheBasicPlane) {
  const std::wstring grin = Supplementary(0x1F600);
  EXPECT_EQ(ToWide("\xf0\x9f\x98\x80", true), grin);
  EXPECT_EQ(U::UTF82Unicode("\xf0\x9f\x98\x80", nullptr, 0), sizeof(wchar_t) == 2 ? 3 : 2)
      << "sizes count wchar_t units of the platform's wide encoding";
  EXPECT_EQ(FromWide(grin, true), "\xf0\x9f\x98\x80");
  // GBK lacks it: one default character for the whole character.
  EXPECT_EQ(FromWide(grin + L"a", false), "?a");
}

TEST(Conversion, LoneSurrogatesAreReplaced) {
  const std::wstring lone{static_cast<wchar_t>(0xD800), L'x', static_cast<wchar_t>(0xDC00)};
  EXPECT_EQ(FromWide(lone, true),
            "\xef\xbf\xbd"
            "x"
            "\xef\xbf\xbd");
  EXPECT_EQ(FromWide(lone, false), "?x?");
}

TEST(Conversion, WideValuesBeyondUnicodeAreReplaced) {
  if (sizeof(wchar_t) == 2) GTEST_SKIP() << "a 16-bit wchar_t cannot hold a value beyond U+FFFF";
  const std::wstring beyond{static_cast<wchar_t>(0x110000), L'a'};
  EXPECT_EQ(FromWide(beyond, true),
            "\xef\xbf\xbd"
            "a");
  EXPECT_EQ(FromWide(beyond, false), "?a");
}

TEST(Conversion, NoLookAlikeCharacters) {
  // Characters GBK lacks become '?', never a similar-looking character.
  EXPECT_EQ(FromWide(L"\u0101\u2460\u0e01", false), "\xa8\xa1\xa2\xd9?");
  EXPECT_EQ(FromWide(L"\u00c0\u0110\u01e6", false), "???");
}

TEST(Conversion, Utf8AnsiPage) {
  tarnwick_test::CodePageScope utf8(65001);
  EXPECT_EQ(ToWide("\xe4\xb8\xad\xff", false), (std::wstring{L'\u4e2d', kFffd}));
  const std::wstring lone{static_cast<wchar_t>(0xDFFF), L'a'};
  EXPECT_EQ(FromWide(lone, false), "?a");  // the ANSI target takes '?', not U+FFFD
}

}  // namespace
