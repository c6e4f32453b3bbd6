// File names in the ANSI code page. Linux passes the bytes to the system as
// they are; Windows reads them in the ANSI code page, so a GBK or UTF-8 name
// becomes the same Unicode name on disk either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "core/string_helpers.h"
#include "tarnwick/package.h"

namespace {

namespace fs = std::filesystem;
using TarnwickLib::IPackageReadWrite;

struct NameCase {
  const char* what;
  int codePage;
  const char* name;  // "中文.pkg" in that code page
};

// Named for test output; the default would print the struct's raw bytes,
// padding included.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class FileNameTest : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tarnwick_names_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + GetParam().what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The one name in the directory, as the system holds it.
  fs::path OnlyEntry() const {
    fs::path found;
    int count = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
      found = e.path().filename();
      ++count;
    }
    return count == 1 ? found : fs::path();
  }

  fs::path dir_;
};

TEST_P(FileNameTest, NameReachesTheSystemInTheAnsiCodePage) {
  tarnwick_test::CodePageScope page(GetParam().codePage);
  const std::string path = dir_.string() + "/" + GetParam().name;
  TarnwickLib::ITarnwick* tools = TarnwickLib::_Tarnwick(nullptr);
  IPackageReadWrite* out = tools->Open(path.c_str(), true);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->WriteValue1(7));
  tools->Close(out);
  delete out;

  const fs::path entry = OnlyEntry();
  if (sizeof(wchar_t) == 2) {
    EXPECT_EQ(entry.wstring(), std::wstring(L"\u4e2d\u6587.pkg"));
  } else {
    EXPECT_EQ(entry.string(), GetParam().name);
  }

  IPackageReadWrite* in = tools->Open(path.c_str(), false);
  ASSERT_NE(in, nullptr) << "the same bytes open the same file";
  int v = 0;
  EXPECT_TRUE(in->ReadValue1(&v));
  EXPECT_EQ(v, 7);
  delete in;
}

INSTANTIATE_TEST_SUITE_P(CodePages, FileNameTest,
                         ::testing::Values(NameCase{"gbk", 936, "\xd6\xd0\xce\xc4.pkg"},
                                           NameCase{"utf8", 65001, "\xe4\xb8\xad\xe6\x96\x87.pkg"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
