// Strings: the bytes WriteString writes, the bytes ReadString accepts (8-bit
// and UTF-16LE text), and damaged strings.
#include <climits>

#include "package/package_fixture.h"

namespace TarnwickLib {
namespace testing_package {
namespace {

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// flag | n (little-endian) | body
Bytes StringBytes(std::uint8_t flag, int n, const Bytes& body) {
  const std::uint32_t u = static_cast<std::uint32_t>(n);
  return Concat({flag, static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                 static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)},
                body);
}

struct WrittenString {
  const char* name;
  std::string text;
  Bytes bytes;
};
void PrintTo(const WrittenString& c, std::ostream* os) { *os << c.name; }

class WriteStringTest : public PackageFileTest,
                        public ::testing::WithParamInterface<WrittenString> {};

TEST_P(WriteStringTest, WritesReversedTextAndReadsItBack) {
  const WrittenString& c = GetParam();
  Stream stream = OpenStream(true);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->WriteString(CString(c.text.data(), static_cast<int>(c.text.size()))));
  EXPECT_EQ(FileBytes(), c.bytes);
  stream->SeekToBegin();
  CString back("unchanged");
  EXPECT_TRUE(stream->ReadString(back));
  EXPECT_EQ(std::string(back), c.text.substr(0, c.text.find('\0')));
  char past = 0;
  EXPECT_FALSE(stream->ReadValue9(&past));  // the string was read whole
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WriteStringTest,
    ::testing::Values(
        WrittenString{"Ascii", "abc", StringBytes(0, 4, {'c', 'b', 'a', 0})},
        WrittenString{"Empty", "", StringBytes(0, 1, {0})},
        // Two double-byte characters keep their bytes in order.
        WrittenString{"Gbk", "\xD6\xD0\xCE\xC4", StringBytes(0, 5, {0xCE, 0xC4, 0xD6, 0xD0, 0})},
        WrittenString{"Mixed", "a\xD6\xD0z", StringBytes(0, 5, {'z', 0xD6, 0xD0, 'a', 0})},
        // Only the part before a NUL inside the text is reversed; it reads
        // back as that part.
        WrittenString{"InnerNul", std::string("ab\0cd", 5),
                      StringBytes(0, 6, {'b', 'a', 0, 'c', 'd', 0})}),
    [](const ::testing::TestParamInfo<WrittenString>& info) {
      return std::string(info.param.name);
    });

struct StoredString {
  const char* name;
  Bytes bytes;
  std::string text;  // what ReadString gives, in GBK
};
void PrintTo(const StoredString& c, std::ostream* os) { *os << c.name; }

class ReadStringTest : public PackageFileTest,
                       public ::testing::WithParamInterface<StoredString> {};

TEST_P(ReadStringTest, ReadsStoredText) {
  const StoredString& c = GetParam();
  WriteFileBytes(Concat(c.bytes, {'#'}));
  Stream stream = OpenStream(false);
  ASSERT_TRUE(stream);
  CString text("unchanged");
  ASSERT_TRUE(stream->ReadString(text));
  EXPECT_EQ(std::string(text, static_cast<std::size_t>(text.GetLength())), c.text);
  char next = 0;
  EXPECT_TRUE(stream->ReadValue9(&next));  // the whole n bytes were consumed
  EXPECT_EQ(next, '#');
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ReadStringTest,
    ::testing::Values(
        StoredString{"Narrow", StringBytes(0, 4, {'c', 'b', 'a', 0}), "abc"},
        StoredString{"NarrowWithoutNul", StringBytes(0, 3, {'c', 'b', 'a'}), "abc"},
        StoredString{"NarrowInnerNul", StringBytes(0, 5, {'c', 0, 'b', 'a', 0}), "c"},
        // U+4E2D U+6587 reversed, then the NUL unit: GBK D6D0 CEC4.
        StoredString{"Utf16Gbk", StringBytes(1, 6, {0x87, 0x65, 0x2D, 0x4E, 0, 0}),
                     "\xD6\xD0\xCE\xC4"},
        StoredString{"Utf16AnyNonZeroFlag", StringBytes(0x80, 6, {'b', 0, 'a', 0, 0, 0}), "ab"},
        StoredString{"Utf16WithoutNul", StringBytes(1, 4, {'b', 0, 'a', 0}), "ab"},
        StoredString{"Utf16StopsAtNulUnit", StringBytes(1, 6, {'b', 0, 0, 0, 'a', 0}), "b"},
        StoredString{"Utf16OddByteIgnored", StringBytes(1, 3, {'a', 0, 'x'}), "a"},
        StoredString{"Utf16OnlyNul", StringBytes(1, 2, {0, 0}), ""},
        StoredString{"Utf16SingleByte", StringBytes(1, 1, {'x'}), ""},
        // U+0E01 (Thai) is not in GBK.
        StoredString{"Utf16LackingCharacter", StringBytes(1, 6, {'a', 0, 0x01, 0x0E, 0, 0}), "?a"},
        // U+1F600 after 'x', reversed unit by unit: its surrogates come low
        // first; the character is one (GBK-less) character, not two.
        StoredString{"Utf16ReversedSurrogatePair",
                     StringBytes(1, 8, {0x00, 0xDE, 0x3D, 0xD8, 'x', 0, 0, 0}), "x?"},
        StoredString{"Utf16SurrogatePairInOrder",
                     StringBytes(1, 8, {0x3D, 0xD8, 0x00, 0xDE, 'x', 0, 0, 0}), "x?"}),
    [](const ::testing::TestParamInfo<StoredString>& info) {
      return std::string(info.param.name);
    });

struct CorruptLength {
  const char* name;
  int n;
};
void PrintTo(const CorruptLength& c, std::ostream* os) { *os << c.name; }

class CorruptLengthTest : public PackageFileTest,
                          public ::testing::WithParamInterface<CorruptLength> {};

// n below 1 or beyond the 3 bytes left: nothing is allocated or read, and
// the position stays just past n.
TEST_P(CorruptLengthTest, FailsBeforeReadingTheText) {
  WriteFileBytes(StringBytes(0, GetParam().n, {'x', 'y', 0}));
  Stream stream = OpenStream(false);
  ASSERT_TRUE(stream);
  CString text("unchanged");
  EXPECT_FALSE(stream->ReadString(text));
  EXPECT_EQ(std::string(text), "unchanged");
  char after[3] = {};
  EXPECT_TRUE(stream->ReadData(after, 3));
  EXPECT_EQ(std::string(after, 2), "xy");
}

INSTANTIATE_TEST_SUITE_P(Lengths, CorruptLengthTest,
                         ::testing::Values(CorruptLength{"Zero", 0}, CorruptLength{"MinusOne", -1},
                                           CorruptLength{"Min", INT_MIN},
                                           CorruptLength{"OneTooMany", 4},
                                           CorruptLength{"Max", INT_MAX}),
                         [](const ::testing::TestParamInfo<CorruptLength>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(PackageFileTest, ReadStringOfATruncatedStringFails) {
  const Bytes whole = StringBytes(0, 4, {'c', 'b', 'a', 0});
  for (std::size_t k = 0; k < whole.size(); ++k) {
    SCOPED_TRACE("cut at byte " + std::to_string(k));
    WriteFileBytes(whole);
    TruncateAt(k);
    Stream stream = OpenStream(false);
    ASSERT_TRUE(stream);
    CString text("unchanged");
    EXPECT_FALSE(stream->ReadString(text));
    EXPECT_EQ(std::string(text), "unchanged");
  }
}

TEST_F(PackageFileTest, ReadStringOfFlippedBytes) {
  struct Flip {
    std::size_t k;
    bool reads;
    std::string text;
  };
  const Flip flips[] = {
      {4, false, ""},  // n's top byte: negative
      {1, false, ""},  // n = 0xFB, beyond the file
      {8, true,
       "\xFF"
       "abc"},  // the NUL: the text runs to the end of n
  };
  for (const Flip& f : flips) {
    SCOPED_TRACE("flip byte " + std::to_string(f.k));
    WriteFileBytes(StringBytes(0, 4, {'c', 'b', 'a', 0}));
    FlipByte(f.k);
    Stream stream = OpenStream(false);
    ASSERT_TRUE(stream);
    CString text("unchanged");
    ASSERT_EQ(stream->ReadString(text), f.reads);
    if (f.reads) {
      EXPECT_EQ(std::string(text), f.text);
    }
  }
}

// Any single damaged byte of a wide or narrow string reads without harm
// (the sanitizer build checks the memory accesses).
TEST_F(PackageFileTest, ReadStringSurvivesEveryFlippedByte) {
  const Bytes strings[] = {StringBytes(0, 5, {0xCE, 0xC4, 0xD6, 0xD0, 0}),
                           StringBytes(1, 6, {0x87, 0x65, 0x2D, 0x4E, 0, 0})};
  for (const Bytes& whole : strings) {
    for (std::size_t k = 0; k < whole.size(); ++k) {
      for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
        WriteFileBytes(whole);
        FlipByte(k, mask);
        Stream stream = OpenStream(false);
        ASSERT_TRUE(stream);
        CString text;
        if (stream->ReadString(text)) {
          EXPECT_LE(text.GetLength(), 8);
        }
      }
    }
  }
}

// With UTF-8 as the code page, a character is its whole UTF-8 sequence.
TEST_F(PackageFileTest, StringsInTheUtf8CodePage) {
  const int saved = GetAnsiCodePage();
  ASSERT_TRUE(SetAnsiCodePage(65001));
  Stream stream = OpenStream(true);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(
      stream->WriteString("\xE4\xB8\xAD"
                          "a"));  // U+4E2D 'a'
  // A UTF-16LE string as another writer stores it.
  stream->WriteData("\x01\x06\0\0\0\x87\x65\x2D\x4E\0\0", 11);
  EXPECT_EQ(FileBytes(), Concat(StringBytes(0, 5, {'a', 0xE4, 0xB8, 0xAD, 0}),
                                StringBytes(1, 6, {0x87, 0x65, 0x2D, 0x4E, 0, 0})));
  stream->SeekToBegin();
  CString first, second;
  EXPECT_TRUE(stream->ReadString(first));
  EXPECT_TRUE(stream->ReadString(second));
  SetAnsiCodePage(saved);
  EXPECT_EQ(std::string(first),
            "\xE4\xB8\xAD"
            "a");
  EXPECT_EQ(std::string(second), "\xE4\xB8\xAD\xE6\x96\x87");  // U+4E2D U+6587
}

}  // namespace
}  // namespace testing_package
}  // namespace TarnwickLib
