// Multibyte behaviour in GBK (the default code page) and UTF-8. GBK trail
// bytes overlap ASCII: 0x5C is the backslash and 0x41..0x5A, 0x61..0x7A are
// letters, so every operation must step by characters, not bytes.
#include <gtest/gtest.h>

#include <string>

#include "core/string_helpers.h"
#include "tarnwick/core.h"

using tarnwick_test::CodePageScope;
using TarnwickLib::CHCString;

namespace {

std::string Str(const CHCString& s) { return std::string(s, static_cast<size_t>(s.GetLength())); }

// GBK characters whose trail byte is an ASCII character.
const char kBackslashTrail[] = "\x95\x5c";  // trail 0x5C '\'
const char kUpperTrail[] = "\x81\x41";      // trail 0x41 'A'
const char kLowerTrail[] = "\x81\x61";      // trail 0x61 'a'

TEST(GbkString, TrailBytesAreNeverSingleCharacters) {
  CHCString s = CHCString(kBackslashTrail) + "\\";
  EXPECT_EQ(s.Find('\\'), 2);
  EXPECT_EQ(s.ReverseFind('\\'), 2);
  CHCString t = CHCString(kUpperTrail) + "A";
  EXPECT_EQ(t.Find('A'), 2);
  EXPECT_EQ(t.Find("A"), 2);
  EXPECT_EQ(t.FindOneOf("A"), 2);
  EXPECT_EQ(CHCString(kUpperTrail).Find('A'), -1);
}

TEST(GbkString, CaseChangesSkipTrailBytes) {
  CHCString s = CHCString(kLowerTrail) + "ab";
  s.MakeUpper();
  EXPECT_EQ(Str(s), std::string(kLowerTrail) + "AB");
  CHCString u = CHCString(kUpperTrail) + "AB";
  u.MakeLower();
  EXPECT_EQ(Str(u), std::string(kUpperTrail) + "ab");
  EXPECT_EQ(CHCString(kLowerTrail).CompareNoCase(kUpperTrail), 1);
  EXPECT_EQ((CHCString(kLowerTrail) + "x").CompareNoCase((std::string(kLowerTrail) + "X").c_str()),
            0);
}

TEST(GbkString, ReverseKeepsCharactersWhole) {
  CHCString s = "a" + CHCString("\xd6\xd0") + "b" + kBackslashTrail;
  s.MakeReverse();
  EXPECT_EQ(Str(s), std::string(kBackslashTrail) +
                        "b\xd6\xd0"
                        "a");
}

TEST(GbkString, TrimAndRemoveAndSpan) {
  CHCString s = CHCString("  ") + kUpperTrail + "  ";
  s.Trim();
  EXPECT_EQ(Str(s), kUpperTrail);
  CHCString r = CHCString(kUpperTrail) + "A";
  EXPECT_EQ(r.Remove('A'), 1);
  EXPECT_EQ(Str(r), kUpperTrail);
  CHCString t = CHCString("A") + kUpperTrail;
  t.TrimRight('A');
  EXPECT_EQ(Str(t), std::string("A") + kUpperTrail);
  t.TrimLeft(kUpperTrail);  // a set of one double-byte character
  EXPECT_EQ(Str(t), std::string("A") + kUpperTrail);
  CHCString set = CHCString(kUpperTrail) + kUpperTrail + "x";
  EXPECT_EQ(Str(set.SpanIncluding(kUpperTrail)), std::string(kUpperTrail) + kUpperTrail);
  EXPECT_EQ(set.SpanExcluding("A").GetLength(), 5);
}

TEST(GbkString, ReplaceMatchesOnlyAtCharacterBoundaries) {
  CHCString s = CHCString(kBackslashTrail) + "\\";
  EXPECT_EQ(s.Replace("\\", "/"), 1);
  EXPECT_EQ(Str(s), std::string(kBackslashTrail) + "/");
}

TEST(Utf8String, SequencesAreCharacters) {
  CodePageScope utf8(65001);
  EXPECT_EQ(TarnwickLib::GetAnsiCodePage(), 65001);
  CHCString s("a\xc3\xa9\xe4\xb8\xad");  // a é 中
  s.MakeReverse();
  EXPECT_EQ(Str(s),
            "\xe4\xb8\xad\xc3\xa9"
            "a");
  s.MakeUpper();
  EXPECT_EQ(Str(s),
            "\xe4\xb8\xad\xc3\xa9"
            "A");
  EXPECT_EQ(Str(CHCString(L"\u00e9\u4e2d")), "\xc3\xa9\xe4\xb8\xad");
  // An invalid byte is a character of its own.
  CHCString bad(
      "\xc3"
      "A");
  EXPECT_EQ(bad.Find('A'), 1);
}

TEST(CodePage, OnlyKnownPagesAreAccepted) {
  EXPECT_FALSE(TarnwickLib::SetAnsiCodePage(1252));
  EXPECT_EQ(TarnwickLib::GetAnsiCodePage(), 936);
}

}  // namespace
