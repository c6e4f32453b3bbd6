// Files an asset names: inside its folder they are read (percent-encoded,
// with spaces, with UTF-8 names, through links that stay inside); absolute
// paths, ".." out of the folder, links out of it and other schemes are
// refused with the URI named, unless files outside are allowed.
#include "interchange/uri.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "interchange/error.h"
#include "interchange/files.h"

namespace tarnwick_interchange {
namespace {

class UriTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-uri-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    asset_ = root_ + "/asset";
    ASSERT_EQ(0, mkdir(asset_.c_str(), 0700));
    ASSERT_EQ(0, mkdir((asset_ + "/sub").c_str(), 0700));
    Write(asset_ + "/a b.bin", "space");
    Write(asset_ + "/\xe6\x95\xb0\xe6\x8d\xae.bin", "utf8");
    Write(asset_ + "/sub/x.bin", "sub");
    Write(root_ + "/secret.bin", "secret");
    ASSERT_EQ(0, symlink((root_ + "/secret.bin").c_str(), (asset_ + "/out.bin").c_str()));
    ASSERT_EQ(0, symlink("sub/x.bin", (asset_ + "/in.bin").c_str()));
    ASSERT_EQ(0, mkfifo((asset_ + "/pipe.bin").c_str(), 0600));
  }
  void TearDown() override {
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
  }
  static void Write(const std::string& path, const std::string& bytes) {
    WriteFile(path, bytes.data(), bytes.size());
  }

  std::string root_, asset_;
};

TEST_F(UriTest, FilesInsideTheFolderAreRead) {
  struct Case {
    const char* uri;
    const char* bytes;
  } cases[] = {
      {"a%20b.bin", "space"},
      {"a b.bin", "space"},
      {"%E6%95%B0%E6%8D%AE.bin", "utf8"},
      {"\xe6\x95\xb0\xe6\x8d\xae.bin", "utf8"},
      {"sub/../sub/./x.bin", "sub"},
      {"in.bin", "sub"},  // a link that stays inside
      {"data:,inline", "inline"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bytes, ReadUri(asset_, c.uri, false, "asset.gltf: ", "buffer \"b\"")) << c.uri;
  }
}

TEST_F(UriTest, FilesOutsideAndOtherSchemesAreRefused) {
  std::string absolute = root_ + "/secret.bin";
  struct Case {
    std::string uri;
    std::string message;
  } cases[] = {
      {absolute, "refused the absolute path " + absolute},
      {"../secret.bin", "refused ../secret.bin: it leaves the asset's folder"},
      {"sub/../../secret.bin", "refused sub/../../secret.bin: it leaves"},
      {"%2E%2E/secret.bin", "it leaves the asset's folder"},
      {"out.bin", "refused out.bin: a symbolic link to " + absolute},
      {"file:///etc/passwd", "the URI file:///etc/passwd has the scheme \"file:\""},
      {"https://example.com/a.bin", "has the scheme \"https:\""},
      {"", "the URI is empty"},
      {"missing.bin", "missing.bin: cannot open"},
      // Would block the import for ever, or cannot be read at all.
      {"pipe.bin", "refused pipe.bin: not a regular file"},
      {"sub", "refused sub: not a regular file"},
      {"/dev/zero", "refused the absolute path /dev/zero"},
  };
  for (const Case& c : cases) {
    try {
      ReadUri(asset_, c.uri, false, "asset.gltf: ", "buffer \"b\"");
      ADD_FAILURE() << c.uri << " was read";
    } catch (const Error& e) {
      std::string message = e.what();
      EXPECT_EQ(0u, message.find("asset.gltf: buffer \"b\": ")) << message;
      EXPECT_NE(std::string::npos, message.find(c.message)) << c.uri << ": " << message;
    }
  }
  for (const std::string& uri : {absolute, std::string("../secret.bin"), std::string("out.bin")}) {
    EXPECT_EQ("secret", ReadUri(asset_, uri, true, "", "")) << uri;
  }
  // Letting files outside in does not let a device in.
  try {
    ReadUri(asset_, "/dev/zero", true, "", "");
    ADD_FAILURE() << "/dev/zero was read";
  } catch (const Error& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("not a regular file")) << e.what();
  }
}

TEST(PercentCoding, EncodesWhatAUriCannotHoldAndDecodesBack) {
  std::string name = "a b/\xe6\x95\xb0%.bin";
  EXPECT_EQ("a%20b/%E6%95%B0%25.bin", PercentEncode(name));
  EXPECT_EQ(name, PercentDecode(PercentEncode(name)));
  EXPECT_EQ("100%", PercentDecode("100%"));  // a lone '%' stays
  EXPECT_EQ("%zz", PercentDecode("%zz"));
}

}  // namespace
}  // namespace tarnwick_interchange
