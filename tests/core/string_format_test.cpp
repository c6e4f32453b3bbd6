/*
 * Checks printf-style formatting into the library's string: the text produced, the buffer capacity
 * reserved from an estimate, and the Windows-style prefixes and wide arguments. The last test
 * compares common floating-point conversions with the C library's own output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tarnwick/core.h"

using TarnwickLib::CHCString;

namespace {

std::string Str(const CHCString& s) { return std::string(s, static_cast<size_t>(s.GetLength())); }

TEST(Format, ResultAndEstimatedCapacity) {
  CHCString s;
  s.Format("%d-%s", 7, "ab");
  EXPECT_EQ(Str(s), "7-ab");
  // The estimate adds up the parts: 32 for the integer, 1 for the dash and 2 for the text.
  EXPECT_GE(s.GetAllocLength(), 35);
  s.Format("%5.1s", "abc");
  EXPECT_EQ(Str(s), "    a");
  s.Format("%f", 1.5);
  EXPECT_EQ(Str(s), "1.500000");
  EXPECT_EQ(s.GetAllocLength(), 512);  // estimate max(128, 312) = 312
  s.Format("%.15f", 0.1);
  EXPECT_EQ(s.GetAllocLength(), 512);  // 312 + 15
  s.Format("%s", std::string(600, 'q').c_str());
  EXPECT_EQ(s.GetLength(), 600);
  // 600 is beyond the 512 seen above, and here the capacity equals the length exactly.
  EXPECT_EQ(s.GetAllocLength(), 600);
}

TEST(Format, TextLongerThanEstimateStillFits) {
  CHCString s;
  s.Format("%.400d", 5);  // estimate max(32, 400) is exact here
  EXPECT_EQ(s.GetLength(), 400);
  s.Format("%c", 'x');
  EXPECT_EQ(Str(s), "x");
  s.Format("%e", 1e300);
  EXPECT_EQ(Str(s), "1.000000e+300");
  s.Format("%.0f", 1e300);  // 301 digits: more than max(128, 312) leaves room for
  EXPECT_EQ(s.GetLength(), 301);
  s.Format("%G", 1e-300);
  EXPECT_EQ(Str(s), "1E-300");
}

TEST(Format, DialectPrefixesAndWideText) {
  CHCString s;
  // The first value needs more than 32 bits, so reading it at the wrong width would change the
  // digits and could shift the arguments after it.
  s.Format("%I64d|%lld|%ld|%hd|%zu", -(1LL << 40), 5LL, 6L, 7, static_cast<size_t>(8));
  EXPECT_EQ(Str(s), "-1099511627776|5|6|7|8");
  s.Format("%S|%ls|%hs|%C|%lc", L"\u4e2d", L"ab", "cd", static_cast<wint_t>(L'\u6587'),
           static_cast<wint_t>(L'e'));
  EXPECT_EQ(Str(s), "\xd6\xd0|ab|cd|\xce\xc4|e");
  s.Format("%s|%S", static_cast<const char*>(nullptr), static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(Str(s), "(null)|(null)");
  s.Format("%*d|%-*d|%.*f", 4, 1, 3, 2, 2, 1.0);
  EXPECT_EQ(Str(s), "   1|2  |1.00");
  // 2.25 is an exact tie in binary and rounds to the even digit, giving 2.2, which zeros then pad
  // to width 5.
  s.Format("%#x %05.1f %+d %%", 255, 2.25, 3);
  EXPECT_EQ(Str(s), "0xff 002.2 +3 %");
  s.Format("%Lf", 1.25L);
  EXPECT_EQ(Str(s), "1.250000");
}

TEST(Format, EdgeFormats) {
  CHCString s("keep");
  s.Format("");
  EXPECT_TRUE(s.IsEmpty());
  s.Format("abc%");  // a '%' at the end ends the scan
  EXPECT_EQ(Str(s), "abc");
  int count = 0;
  // %n prints nothing and stores the number of characters written so far.
  s.Format("abc%n!", &count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Str(s), "abc!");
  CHCString self("me");
  // Both arguments point into the string's own buffer, so Format must finish reading them before
  // it replaces the contents.
  self.Format("%s and %s", static_cast<const char*>(self), static_cast<const char*>(self));
  EXPECT_EQ(Str(self), "me and me");
}

TEST(Format, MatchesCLibraryForCommonConversions) {
  const double values[] = {0.0, -0.0, 1.0 / 3, 2.5, -1e-7, 123456789.125, 1e22};
  for (double v : values) {
    for (const char* f : {"%f", "%.3f", "%g", "%e", "%10.4f", "%.15f"}) {
      // Ample room: the longest case, 1e22 with 15 decimals, takes 23 + 1 + 15 = 39 characters.
      char expected[512];
      std::snprintf(expected, sizeof expected, f, v);
      CHCString s;
      s.Format(f, v);
      EXPECT_EQ(Str(s), expected) << f << " of " << v;
    }
  }
}

}  // namespace
