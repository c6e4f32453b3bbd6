// A scratch directory with one package file, and fault helpers that damage
// the file's bytes (truncate at byte k, flip byte k) so that a corruption case
// takes a few lines.
#ifndef TARNWICK_TESTS_PACKAGE_PACKAGE_FIXTURE_H_
#define TARNWICK_TESTS_PACKAGE_PACKAGE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tarnwick/package.h"

namespace TarnwickLib {
namespace testing_package {

typedef std::vector<std::uint8_t> Bytes;
typedef std::unique_ptr<IPackageReadWrite> Stream;

class PackageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() /
           ("tarnwick-package-" + std::to_string(random()) + std::to_string(random()));
    ASSERT_TRUE(std::filesystem::create_directory(dir_));
    path_ = (dir_ / "package.bin").string();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const std::string& path() const { return path_; }
  std::string PathIn(const char* name) const { return (dir_ / name).string(); }

  static ITarnwick* Tools() { return _Tarnwick(nullptr); }
  Stream OpenStream(bool create) { return Stream(Tools()->Open(path_.c_str(), create)); }

  void WriteFileBytes(const Bytes& bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  Bytes FileBytes() const {
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Cuts the file after its first k bytes.
  void TruncateAt(std::size_t k) { std::filesystem::resize_file(path_, k); }
  // XORs byte k of the file with mask.
  void FlipByte(std::size_t k, std::uint8_t mask = 0xFF) {
    Bytes bytes = FileBytes();
    ASSERT_LT(k, bytes.size());
    bytes[k] ^= mask;
    WriteFileBytes(bytes);
  }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

inline Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace testing_package
}  // namespace TarnwickLib

#endif  // TARNWICK_TESTS_PACKAGE_PACKAGE_FIXTURE_H_
