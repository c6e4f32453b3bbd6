// Package files as they arrive when they break: cut short inside a string's
// length or inside its bytes, or holding a string length of 0, -1 or 2^31-1.
// ReadString fails on each and leaves the caller's string as it was, the
// values before the damage still read, and no read asks for more memory than
// the file holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hardening/alloc_probe.h"
#include "package/package_fixture.h"
#include "tarnwick/package.h"

using tarnwick_hardening::AllocationBound;
using tarnwick_hardening::AllocProbe;
using TarnwickLib::CString;

namespace {

using TarnwickLib::testing_package::Bytes;
using TarnwickLib::testing_package::Stream;

class HostilePackage : public TarnwickLib::testing_package::PackageFileTest {
 protected:
  Stream Open(bool create) { return OpenStream(create); }
};

Bytes Le32(std::uint32_t v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(HostilePackage, BrokenStringLengthsAndCuts) {
  struct Row {
    const char* name;
    Bytes file;
    bool ok;
    const char* text;  // when ok
  };
  const Bytes abc = {'c', 'b', 'a', 0};
  const std::vector<Row> rows = {
      {"well-formed", Concat({{0}, Le32(4), abc}), true, "abc"},
      {"empty file", {}, false, nullptr},
      {"flag only", {0}, false, nullptr},
      {"cut inside the length", {0, 4, 0}, false, nullptr},
      {"cut inside the bytes", Concat({{0}, Le32(4), {'c', 'b'}}), false, nullptr},
      {"cut before the NUL", Concat({{0}, Le32(4), {'c', 'b', 'a'}}), false, nullptr},
      {"length 0", Concat({{0}, Le32(0), abc}), false, nullptr},
      {"length -1", Concat({{0}, Le32(0xFFFFFFFFu), abc}), false, nullptr},
      {"length INT_MIN", Concat({{0}, Le32(0x80000000u), abc}), false, nullptr},
      {"length 2^31-1", Concat({{0}, Le32(0x7FFFFFFFu), abc}), false, nullptr},
      {"wide, length 2^31-1", Concat({{1}, Le32(0x7FFFFFFFu), abc}), false, nullptr},
      {"wide, length -1", Concat({{1}, Le32(0xFFFFFFFFu), abc}), false, nullptr},
      {"length one past the file", Concat({{0}, Le32(5), abc}), false, nullptr},
      {"no NUL inside the length", Concat({{0}, Le32(3), {'c', 'b', 'a'}}), true, "abc"},
      {"wide, odd length", Concat({{1}, Le32(3), {'a', 0, 0}}), true, "a"},
  };
  for (const Row& row : rows) {
    WriteFileBytes(row.file);
    Stream in = Open(false);
    ASSERT_TRUE(in) << row.name;
    CString text("kept");
    bool ok;
    std::size_t peak;
    {
      AllocProbe probe;
      ok = in->ReadString(text);
      peak = probe.Peak();
    }
    EXPECT_EQ(ok, row.ok) << row.name;
    EXPECT_STREQ(text, row.ok ? row.text : "kept") << row.name;
    EXPECT_LE(peak, AllocationBound(row.file.size())) << row.name;
    EXPECT_EQ(FileBytes(), row.file) << row.name;  // reading never changes the file
  }
}

// Every cut of a file of several values: the values wholly before the cut
// read back, the one the cut falls into fails, and nothing after it reads.
TEST_F(HostilePackage, TruncatedAtEveryByte) {
  {
    Stream out = Open(true);
    ASSERT_TRUE(out);
    out->WriteString("first");
    out->WriteValue1(-7);
    out->WriteString("");
    out->WriteValue4(2.5);
    out->WriteString("\xD6\xD0\xCE\xC4 text");
    out->WriteValue9('z');
  }
  const Bytes whole = FileBytes();
  // Where each value ends in the file.
  const std::size_t ends[] = {11, 15, 21, 29, 44, 45};
  ASSERT_EQ(whole.size(), ends[5]);
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    WriteFileBytes(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    Stream in = Open(false);
    ASSERT_TRUE(in);
    CString s("kept");
    int i = 0;
    double d = 0;
    char c = 0;
    AllocProbe probe;
    const bool read[] = {in->ReadString(s) && s == "first",
                         in->ReadValue1(&i) && i == -7,
                         in->ReadString(s) && s.IsEmpty(),
                         in->ReadValue4(&d) && d == 2.5,
                         in->ReadString(s) && s == "\xD6\xD0\xCE\xC4 text",
                         in->ReadValue9(&c) && c == 'z'};
    bool failedBefore = false;
    for (int v = 0; v < 6; ++v) {
      // A value reads exactly when the cut leaves all of it and every value
      // before it read.
      const bool expected = !failedBefore && cut >= ends[v];
      EXPECT_EQ(read[v], expected) << "cut at " << cut << ", value " << v;
      failedBefore = failedBefore || !read[v];
    }
    EXPECT_LE(probe.Peak(), AllocationBound(cut)) << "cut at " << cut;
  }
}

}  // namespace
