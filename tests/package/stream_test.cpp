// Raw blocks and typed values: their bytes in the file, the pairing of writes
// and reads, short reads, Truncate, and write failures.
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>

#include "package/package_fixture.h"

namespace TarnwickLib {
namespace testing_package {
namespace {

// Pins the bytes that typed and raw operations put into a file, what they take out again, and how
// each reports failure. Most tests write through a stream, compare with FileBytes, which reads the
// file through a separate handle, and call SeekToBegin before reading back. Running out of bytes
// makes a read return false. When the system refuses a write, a raw block returns false while a
// typed value throws FileError. The kTypedReads table feeds the width test, and ErrorNumberOf
// turns a thrown error into a number the failure tests can compare.
TEST_F(PackageFileTest, TypedWritesStoreLittleEndianBytesBackToBack) {
  Stream stream = OpenStream(true);
  ASSERT_TRUE(stream);
  // Four different bytes make the order visible: 0x04030201 must be stored as 01 02 03 04.
  EXPECT_TRUE(stream->WriteValue1(0x04030201));
  EXPECT_TRUE(stream->WriteValue2(1));
  EXPECT_TRUE(stream->WriteValue3(1.0f));
  EXPECT_TRUE(stream->WriteValue4(1.0));
  EXPECT_TRUE(stream->WriteValue5(-2));
  EXPECT_TRUE(stream->WriteValue7(0x80000000u));
  EXPECT_TRUE(stream->WriteValue8(0x0102030405060708LL));
  EXPECT_TRUE(stream->WriteValue9('\x9A'));
  // INT_MIN gives the same four bytes as 0x80000000u above, 00 00 00 80; only the type of the
  // matching read tells them apart.
  EXPECT_TRUE(stream->WriteValue10(INT_MIN));
  EXPECT_TRUE(stream->WriteData("raw", 3));
  const Bytes expected = {0x01, 0x02, 0x03, 0x04,                          // WriteValue1
                          0x01, 0x00, 0x00, 0x00,                          // WriteValue2: 4 bytes
                          0x00, 0x00, 0x80, 0x3F,                          // WriteValue3: 1.0f
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // WriteValue4: 1.0
                          0xFE, 0xFF, 0xFF, 0xFF,                          // WriteValue5
                          0x00, 0x00, 0x00, 0x80,                          // WriteValue7
                          0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // WriteValue8
                          0x9A,                                            // WriteValue9
                          0x00, 0x00, 0x00, 0x80,                          // WriteValue10
                          'r',  'a',  'w'};
  // The widths add up to 4+4+4+8+4+4+8+1+4+3 = 44 bytes, so padding between values would show
  // here.
  EXPECT_EQ(stream->GetLength(), expected.size());
  EXPECT_EQ(FileBytes(), expected);

  // Read back pair by pair; the second pair's 4 bytes need a 4-byte read.
  EXPECT_EQ(stream->SeekToBegin(), 0u);
  int i1 = 0, i2 = 0, i5 = 0, i10 = 0;
  float f3 = 0;
  double d4 = 0;
  unsigned int u7 = 0;
  long long l8 = 0;
  char c9 = 0;
  char raw[3] = {};
  EXPECT_TRUE(stream->ReadValue1(&i1));
  EXPECT_TRUE(stream->ReadValue1(&i2));
  EXPECT_TRUE(stream->ReadValue3(&f3));
  EXPECT_TRUE(stream->ReadValue4(&d4));
  EXPECT_TRUE(stream->ReadValue5(&i5));
  EXPECT_TRUE(stream->ReadValue7(&u7));
  EXPECT_TRUE(stream->ReadValue8(&l8));
  EXPECT_TRUE(stream->ReadValue9(&c9));
  EXPECT_TRUE(stream->ReadValue10(&i10));
  EXPECT_TRUE(stream->ReadData(raw, 3));
  EXPECT_EQ(i1, 0x04030201);
  EXPECT_EQ(i2, 1);
  EXPECT_EQ(f3, 1.0f);
  EXPECT_EQ(d4, 1.0);
  EXPECT_EQ(i5, -2);
  EXPECT_EQ(u7, 0x80000000u);
  EXPECT_EQ(l8, 0x0102030405060708LL);
  EXPECT_EQ(c9, '\x9A');
  EXPECT_EQ(i10, INT_MIN);
  EXPECT_EQ(std::memcmp(raw, "raw", 3), 0);
  std::uint8_t past = 0;
  // All 44 bytes are consumed, so even a one-byte read has to fail.
  EXPECT_FALSE(stream->ReadValue2(&past));
}

TEST_F(PackageFileTest, ReadValue2TakesOneByteOfAValueWrittenWithFour) {
  Stream stream = OpenStream(true);
  ASSERT_TRUE(stream);
  ASSERT_TRUE(stream->WriteValue2(1));
  EXPECT_EQ(FileBytes(), (Bytes{1, 0, 0, 0}));
  stream->SeekToBegin();
  std::uint8_t flag = 0;
  EXPECT_TRUE(stream->ReadValue2(&flag));
  EXPECT_EQ(flag, 1);
  // Preset to a nonzero pattern, so the zeros checked below can only have come from the file.
  std::uint8_t rest[3] = {0xAA, 0xAA, 0xAA};
  EXPECT_TRUE(stream->ReadData(rest, 3));  // the other 3 bytes are still there
  EXPECT_EQ(rest[0] | rest[1] | rest[2], 0);
}

// Hides the value type behind one signature, so reads of different widths can share a table and a
// loop.
struct TypedRead {
  const char* name;
  int width;
  // Reads into a variable preset to 0x5A bytes; true when the read returned
  // true, and *unchanged says whether the variable kept its preset.
  std::function<bool(IPackageReadWrite&, bool* unchanged)> read;
};

// The member function is a template argument, so the lambda captures nothing. The width comes from
// sizeof(T), which makes T state the bytes taken from the file: 1 for ReadValue2 although
// WriteValue2 stores 4.
template <class T, bool (IPackageReadWrite::*Read)(T*)>
TypedRead MakeRead(const char* name) {
  return TypedRead{name, static_cast<int>(sizeof(T)), [](IPackageReadWrite& s, bool* unchanged) {
                     T preset;
                     // Comparing bytes instead of values works alike for integers and floating
                     // point. The files under test hold 0x11 bytes, so a successful read is sure
                     // to differ from the 0x5A preset.
                     std::memset(&preset, 0x5A, sizeof preset);
                     T v = preset;
                     const bool ok = (s.*Read)(&v);
                     *unchanged = std::memcmp(&v, &preset, sizeof v) == 0;
                     return ok;
                   }};
}

// ReadString is left out because it has no fixed width.
const TypedRead kTypedReads[] = {
    MakeRead<int, &IPackageReadWrite::ReadValue1>("ReadValue1"),
    MakeRead<unsigned char, &IPackageReadWrite::ReadValue2>("ReadValue2"),
    MakeRead<float, &IPackageReadWrite::ReadValue3>("ReadValue3"),
    MakeRead<double, &IPackageReadWrite::ReadValue4>("ReadValue4"),
    MakeRead<int, &IPackageReadWrite::ReadValue5>("ReadValue5"),
    MakeRead<unsigned int, &IPackageReadWrite::ReadValue7>("ReadValue7"),
    MakeRead<long long, &IPackageReadWrite::ReadValue8>("ReadValue8"),
    MakeRead<char, &IPackageReadWrite::ReadValue9>("ReadValue9"),
    MakeRead<int, &IPackageReadWrite::ReadValue10>("ReadValue10"),
};

TEST_F(PackageFileTest, EveryTypedReadFailsWhenFewerBytesThanItsWidthAreLeft) {
  for (const TypedRead& r : kTypedReads) {
    // The upper bound is inclusive: for ReadValue4, 0 to 7 bytes must fail and 8 must succeed,
    // which proves that the failures come from the length alone.
    for (int left = 0; left <= r.width; ++left) {
      SCOPED_TRACE(std::string(r.name) + " with " + std::to_string(left) + " bytes left");
      WriteFileBytes(Bytes(static_cast<std::size_t>(left), 0x11));
      Stream stream = OpenStream(false);
      ASSERT_TRUE(stream);
      bool unchanged = false;
      const bool ok = r.read(*stream, &unchanged);
      EXPECT_EQ(ok, left == r.width);
      // Typed reads are all or nothing: a failed one leaves the caller's variable untouched,
      // unlike ReadData, which may deliver part of a block.
      EXPECT_EQ(unchanged, !ok);
    }
  }
}

TEST_F(PackageFileTest, RawBlockSizes) {
  WriteFileBytes({1, 2, 3, 4});
  Stream stream = OpenStream(false);
  ASSERT_TRUE(stream);
  std::uint8_t buf[8] = {};
  // An empty block succeeds, while a negative size or a null buffer is refused. None of the three
  // moves the position, since the next read still gets the first byte.
  EXPECT_TRUE(stream->ReadData(buf, 0));
  EXPECT_FALSE(stream->ReadData(buf, -1));
  EXPECT_FALSE(stream->ReadData(nullptr, 1));
  EXPECT_TRUE(stream->ReadData(buf, 1));
  EXPECT_FALSE(stream->ReadData(buf + 1, 5));  // 3 left: they arrive, the read fails
  EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{1, 2, 3, 4}));
  EXPECT_FALSE(stream->ReadData(buf, 1));  // at the end now

  // Opening with create empties the file, so the final check shows that none of these three calls
  // wrote a byte. A null pointer is accepted only with size 0.
  Stream writer = OpenStream(true);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->WriteData(nullptr, 0));
  EXPECT_FALSE(writer->WriteData("abc", -1));
  EXPECT_FALSE(writer->WriteData(nullptr, 1));
  EXPECT_TRUE(FileBytes().empty());
}

TEST_F(PackageFileTest, TruncateEmptiesTheFileAndRewinds) {
  Stream stream = OpenStream(true);
  ASSERT_TRUE(stream);
  const Bytes hundred(100, 0x42);
  ASSERT_TRUE(stream->WriteData(hundred.data(), 100));
  ASSERT_EQ(stream->GetLength(), 100u);
  EXPECT_EQ(stream->Truncate(), 0u);
  EXPECT_EQ(stream->GetLength(), 0u);
  // Without the rewind this value would land at position 100 and leave a file of 104 bytes.
  EXPECT_TRUE(stream->WriteValue1(5));  // lands at position 0, no hole before it
  EXPECT_EQ(FileBytes(), (Bytes{5, 0, 0, 0}));
}

// Returns 0 when f finishes without throwing, so comparing with a nonzero number also catches a
// missing exception. Exceptions other than FileError pass through and fail the test.
template <class F>
int ErrorNumberOf(F f) {
  try {
    f();
  } catch (const FileError& e) {
    return e.ErrorNumber();
  }
  return 0;
}

TEST_F(PackageFileTest, WritesToAReadOnlyStreamFail) {
  WriteFileBytes({1, 2, 3});
  Stream stream = OpenStream(false);
  ASSERT_TRUE(stream);
  EXPECT_FALSE(stream->WriteData("x", 1));
  EXPECT_EQ(ErrorNumberOf([&] { stream->WriteValue1(1); }), EBADF);
  EXPECT_EQ(ErrorNumberOf([&] { stream->WriteValue8(1); }), EBADF);
  EXPECT_EQ(ErrorNumberOf([&] { stream->WriteValue9(1); }), EBADF);
  EXPECT_EQ(ErrorNumberOf([&] { stream->WriteString("abc"); }), EBADF);
  // Only a nonzero error number is required here, not a particular one, unlike the writes above.
  EXPECT_NE(ErrorNumberOf([&] { stream->Truncate(); }), 0);
  EXPECT_EQ(FileBytes(), (Bytes{1, 2, 3}));
}

// After Close the stream holds no file: every typed operation throws EBADF
// with the failed operation's name, on every system, and raw blocks fail.
TEST_F(PackageFileTest, EveryOperationOfAClosedStreamFails) {
  Stream stream = OpenStream(true);
  ASSERT_TRUE(stream);
  ASSERT_TRUE(stream->WriteValue1(7));
  ASSERT_TRUE(Tools()->Close(stream.get()));
  int i = 0;
  double d = 0;
  CString text;
  // The operation column is the word the error text must start with; WriteValue1 and WriteString
  // share "write" because the text names the kind of access, not the method.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* operation;
  } cases[] = {
      {"WriteValue1", [&] { stream->WriteValue1(1); }, "write"},
      {"WriteString", [&] { stream->WriteString("abc"); }, "write"},
      {"ReadValue1", [&] { stream->ReadValue1(&i); }, "read"},
      {"ReadValue4", [&] { stream->ReadValue4(&d); }, "read"},
      {"ReadString", [&] { stream->ReadString(text); }, "read"},
      {"SeekToBegin", [&] { stream->SeekToBegin(); }, "seek"},
      {"GetLength", [&] { stream->GetLength(); }, "stat"},
      {"Truncate", [&] { stream->Truncate(); }, "truncate"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Does not end the test, so the remaining operations are still tried.
      ADD_FAILURE() << c.name << " on a closed stream returned";
    } catch (const FileError& e) {
      EXPECT_EQ(e.ErrorNumber(), EBADF) << c.name;
      // Calling rfind with position 0 can match only at the start, so this is a prefix test:
      // "seek: " must open the text.
      EXPECT_EQ(std::string(e.what()).rfind(std::string(c.operation) + ": ", 0), 0u)
          << c.name << ": " << e.what();
    }
  }
  char byte = 0;
  EXPECT_FALSE(stream->WriteData("x", 1));
  EXPECT_FALSE(stream->ReadData(&byte, 1));
  EXPECT_EQ(FileBytes(), (Bytes{7, 0, 0, 0}));
}

// A full disk, as the kernel's always-full device reports it.
TEST_F(PackageFileTest, WritesToAFullDeviceFail) {
  // This device opens normally but refuses each write with ENOSPC, so failure shows up in the
  // writes and not in Open.
  Stream stream(Tools()->Open("/dev/full", true));
  if (!stream) GTEST_SKIP() << "no always-full device on this system";
  EXPECT_FALSE(stream->WriteData("x", 1));
  EXPECT_EQ(ErrorNumberOf([&] { stream->WriteValue4(2.5); }), ENOSPC);
  // Even an empty string has a flag, a length and a NUL to store, so it cannot succeed on a full
  // device.
  EXPECT_EQ(ErrorNumberOf([&] { stream->WriteString(""); }), ENOSPC);
  try {
    stream->WriteValue1(1);
    ADD_FAILURE() << "a write to a full device returned";
  } catch (const std::exception& e) {  // also an ordinary standard exception
    EXPECT_NE(std::string(e.what()).find("write"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace testing_package
}  // namespace TarnwickLib
