// The tools object: _Tarnwick, Open on missing, existing and unopenable
// paths, Close, and closing by the destructor.
#include <cerrno>
#include <filesystem>

#include "package/package_fixture.h"

namespace TarnwickLib {
namespace testing_package {
namespace {

// Follows a stream from the tools object through opening, closing and deletion. A table of path
// states drives Open in both modes, and the later tests hold one open stream and count the
// process's descriptors around each step. Stream is a unique_ptr, so a refused Open shows as a
// null pointer and an unclosed stream is deleted at the end of its scope. Close gets the raw
// pointer and leaves ownership with the Stream, so a test can go on using the object after its
// file is gone.
TEST(TarnwickEntryTest, EveryCallReturnsTheSameToolsObject) {
  ITarnwick* first = _Tarnwick(nullptr);
  int ignored = 0;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(_Tarnwick(&ignored), first);
}

// What stands at the target path before Open runs. For kMissing the scratch directory exists but
// the file does not; for kMissingParent the directory is absent too.
enum class Existing { kMissing, kFile, kDirectory, kMissingParent, kEmptyPath };

// The inputs are existing and create; the expected results are opens and length. A refused case
// returns before length is looked at, so its 0 there carries no meaning.
struct OpenCase {
  const char* name;
  Existing existing;
  bool create;
  bool opens;
  int length;  // of the file once opened
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OpenCase. Failures then show the case name instead of raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenTest : public PackageFileTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, OpensOrRefuses) {
  const OpenCase& c = GetParam();
  std::string target = path();
  switch (c.existing) {
    case Existing::kMissing:
      break;
    case Existing::kFile:
      // Three bytes tell the modes apart: opened for reading the length stays 3, opened with
      // create it drops to 0.
      WriteFileBytes({1, 2, 3});
      break;
    case Existing::kDirectory:
      target = PathIn("dir");
      std::filesystem::create_directory(target);
      break;
    case Existing::kMissingParent:
      target = PathIn("no-such-dir/package.bin");
      break;
    case Existing::kEmptyPath:
      target = "";
      break;
  }
  Stream stream(Tools()->Open(target.c_str(), c.create));
  // Checks acceptance and refusal alike, and as an ASSERT it stops before a null stream could be
  // dereferenced below.
  ASSERT_EQ(stream != nullptr, c.opens);
  if (!c.opens) {
    // A refused Open must leave the disk as it was: the directory is still there, and no file or
    // parent directory has appeared, even with create set.
    EXPECT_EQ(std::filesystem::exists(target), c.existing == Existing::kDirectory);
    return;
  }
  EXPECT_EQ(stream->GetLength(), static_cast<unsigned long long>(c.length));
  // FileBytes reads path() through its own handle. That works because the cases that open all keep
  // the default target.
  EXPECT_EQ(static_cast<int>(FileBytes().size()), c.length);
  if (c.length > 0) {  // positioned at 0: the first byte reads first
    std::uint8_t first = 0;
    EXPECT_TRUE(stream->ReadValue2(&first));
    EXPECT_EQ(first, 1);
  }
}

// Each of the five states appears once per mode. Only three rows open: a missing file with create,
// and an existing file in either mode.
INSTANTIATE_TEST_SUITE_P(
    Paths, OpenTest,
    ::testing::Values(OpenCase{"MissingForReading", Existing::kMissing, false, false, 0},
                      OpenCase{"MissingCreated", Existing::kMissing, true, true, 0},
                      OpenCase{"ExistingForReading", Existing::kFile, false, true, 3},
                      OpenCase{"ExistingEmptied", Existing::kFile, true, true, 0},
                      OpenCase{"DirectoryForReading", Existing::kDirectory, false, false, 0},
                      OpenCase{"DirectoryCreated", Existing::kDirectory, true, false, 0},
                      OpenCase{"MissingParentForReading", Existing::kMissingParent, false, false,
                               0},
                      OpenCase{"MissingParentCreated", Existing::kMissingParent, true, false, 0},
                      OpenCase{"EmptyPathForReading", Existing::kEmptyPath, false, false, 0},
                      OpenCase{"EmptyPathCreated", Existing::kEmptyPath, true, false, 0}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST_F(PackageFileTest, CloseOfNullIsFalse) { EXPECT_FALSE(Tools()->Close(nullptr)); }

// A stream the host made itself has no file of the library's to close.
TEST_F(PackageFileTest, CloseOfAForeignStreamIsFalse) {
  // A stack object that never came from Open, so Close has to recognise it as foreign and must not
  // delete it.
  struct Foreign : IPackageReadWrite {
    unsigned long long Truncate() override { return 0; }
    unsigned long long SeekToBegin() override { return 0; }
    unsigned long long GetLength() override { return 0; }
    bool WriteData(const void*, int) override { return false; }
    bool WriteValue1(int) override { return false; }
    bool WriteValue2(int) override { return false; }
    bool WriteValue3(float) override { return false; }
    bool WriteValue4(double) override { return false; }
    bool WriteValue5(int) override { return false; }
    bool WriteString(CString) override { return false; }
    bool WriteValue7(unsigned int) override { return false; }
    bool WriteValue8(long long) override { return false; }
    bool WriteValue9(char) override { return false; }
    bool WriteValue10(int) override { return false; }
    bool ReadData(void*, int) override { return false; }
    bool ReadValue1(int*) override { return false; }
    bool ReadValue2(unsigned char*) override { return false; }
    bool ReadValue3(float*) override { return false; }
    bool ReadValue4(double*) override { return false; }
    bool ReadValue5(int*) override { return false; }
    bool ReadString(CString&) override { return false; }
    bool ReadValue7(unsigned int*) override { return false; }
    bool ReadValue8(long long*) override { return false; }
    bool ReadValue9(char*) override { return false; }
    bool ReadValue10(int*) override { return false; }
  } foreign;
  EXPECT_FALSE(Tools()->Close(&foreign));
}

// The number of descriptors this process holds open, or -1 where the system
// does not list them. Windows has handles, not descriptors; under Wine the
// Unix /proc of the emulator shows up (as Z:\proc) and lists the emulator's
// own descriptors, which come and go with its internal work.
int OpenDescriptorCount() {
#ifdef _WIN32
  return -1;
#else
  // The error_code overload reports an unlistable directory without throwing; the resulting -1
  // makes the callers skip.
  std::error_code error;
  std::filesystem::directory_iterator it("/proc/self/fd", error);
  if (error) return -1;
  int count = 0;
  // Where the iterator itself holds a descriptor, that one is counted too. It adds the same amount
  // to each call, so differences between two counts stay right.
  for (; it != std::filesystem::directory_iterator(); ++it) ++count;
  return count;
#endif
}

TEST_F(PackageFileTest, CloseReleasesTheFileAndKeepsTheStream) {
  // Taken before the stream opens, so descriptors the test process already holds cancel out.
  const int before = OpenDescriptorCount();
  if (before < 0) GTEST_SKIP() << "the system does not list open descriptors";
  Stream stream = OpenStream(true);
  ASSERT_TRUE(stream);
  ASSERT_TRUE(stream->WriteValue1(7));
  EXPECT_EQ(OpenDescriptorCount(), before + 1);
  EXPECT_TRUE(Tools()->Close(stream.get()));
  EXPECT_EQ(OpenDescriptorCount(), before);
  EXPECT_EQ(FileBytes(), (Bytes{7, 0, 0, 0}));

  // The closed stream fails like a file that refuses every operation.
  char byte = 0;
  EXPECT_FALSE(stream->WriteData("x", 1));
  EXPECT_FALSE(stream->ReadData(&byte, 1));
  // Raw blocks report failure as false, but a typed write throws, so returning at all is the
  // failure here.
  try {
    stream->WriteValue9('x');
    ADD_FAILURE() << "a write to a closed stream returned";
  } catch (const FileError& e) {
    EXPECT_EQ(e.ErrorNumber(), EBADF);
  }
  EXPECT_TRUE(Tools()->Close(stream.get()));  // closing twice is harmless
}

TEST_F(PackageFileTest, DeletingAnOpenStreamClosesItsFile) {
  const int before = OpenDescriptorCount();
  if (before < 0) GTEST_SKIP() << "the system does not list open descriptors";
  Stream stream = OpenStream(true);
  ASSERT_TRUE(stream);
  ASSERT_TRUE(stream->WriteValue1(9));
  EXPECT_EQ(OpenDescriptorCount(), before + 1);
  // Deletes the stream without a Close before it; the count must still fall back and the written 9
  // must be in the file.
  stream.reset();
  EXPECT_EQ(OpenDescriptorCount(), before);
  EXPECT_EQ(FileBytes(), (Bytes{9, 0, 0, 0}));
}

}  // namespace
}  // namespace testing_package
}  // namespace TarnwickLib
