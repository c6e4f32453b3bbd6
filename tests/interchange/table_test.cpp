// Feature and batch table properties: JSON arrays and references into the
// binary body, checked against the body before anything is read.
#include <gtest/gtest.h>

#include <cstring>

#include "interchange/base64.h"
#include "interchange/feature_table.h"

namespace tarnwick_interchange {
namespace {

// Packs a table header and binary body by hand, parses them into one Table and reads properties
// back as doubles, then decodes data URIs to bytes in a second test. ParseTable has to succeed
// first, because the ReadProperty calls work on its result and reuse the same output vector and
// error string.
TEST(FeatureTable, PropertiesFromJsonAndFromTheBody) {
  float floats[] = {1.5f, -2, 3};
  unsigned short shorts[] = {7, 65535};
  std::string body(reinterpret_cast<const char*>(floats), sizeof floats);
  // The floats fill bytes 0 to 11, this padding 12 and 13, and the shorts 14 to 17, which gives Q
  // its byteOffset of 14 and the body its 18 bytes.
  body.append(2, '\0');
  body.append(reinterpret_cast<const char*>(shorts), sizeof shorts);
  Table table;
  std::string error;
  const std::string header =
      "\xEF\xBB\xBF{\"P\":{\"byteOffset\":0},\"Q\":{\"byteOffset\":14,\"componentType\":\"UNSIGNED_"
      "SHORT\"},"
      "\"A\":[1,2,3,4],\"C\":[1,\"x\"],\"D\":{\"byteOffset\":16},\"T\":{\"byteOffset\":0,"
      "\"componentType\":\"HALF\"}}";
  ASSERT_TRUE(ParseTable(header + "   " + std::string(2, '\0'), body, &table, &error)) << error;
  std::vector<double> v;
  ASSERT_TRUE(ReadProperty(table, "P", 1, 3, "FLOAT", &v, &error)) << error;
  EXPECT_EQ((std::vector<double>{1.5, -2, 3}), v);
  // Q's own componentType must win over the FLOAT passed here: two floats from byte 14 would end
  // at 22, past the body.
  ASSERT_TRUE(ReadProperty(table, "Q", 2, 1, "FLOAT", &v, &error)) << error;
  EXPECT_EQ((std::vector<double>{7, 65535}), v);
  ASSERT_TRUE(ReadProperty(table, "A", 2, 2, "FLOAT", &v, &error)) << error;
  EXPECT_EQ(4u, v.size());
  // An absent property also returns false, but with no message, so a caller can tell it from a
  // malformed one.
  EXPECT_FALSE(ReadProperty(table, "missing", 1, 1, "FLOAT", &v, &error));
  EXPECT_EQ("", error);
  struct Case {
    const char* name;
    std::size_t count;
    const char* message;
  } cases[] = {
      {"A", 3, "A holds 4 numbers, 6 expected"},
      {"C", 1, "C holds a value that is not a number"},
      {"D", 1, "D: bytes 16 to 24 run past the binary body of 18 bytes"},
      {"P", std::size_t(1) << 40, "run past the binary body"},  // no allocation for a hostile count
      {"T", 1, "T: unknown componentType HALF"},
  };
  // Each case asks for two components per element: A needs 3 * 2 = 6 numbers, and D needs 8 bytes
  // from offset 16.
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadProperty(table, c.name, c.count, 2, "FLOAT", &v, &error)) << c.name;
    EXPECT_NE(std::string::npos, error.find(c.message)) << c.name << ": " << error;
  }
  EXPECT_FALSE(ParseTable("[1]", "", &table, &error));
  ASSERT_TRUE(ParseTable("", "", &table, &error));
  EXPECT_TRUE(table.json.empty());
}

TEST(DataUri, Base64PlainAndPercentEncodedPayloads) {
  struct Case {
    const char* uri;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"data:application/octet-stream;base64,AAEC", true, std::string("\0\1\2", 3)},
      {"DATA:;base64,QUI%3D", true, "AB"},  // '=' percent-encoded
      {"data:,a%20b", true, "a b"},
      {"data:;base64,AAE", false, ""},
      {"data:;base64,AA*C", false, ""},
      {"data:no-comma", false, ""},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    EXPECT_EQ(c.ok, DecodeDataUri(c.uri, &bytes, &error)) << c.uri;
    if (c.ok) {
      EXPECT_EQ(c.bytes, bytes) << c.uri;
    }
  }
  std::string bytes, error;
  // The explicit length of 3 keeps the zero byte in the middle, which a plain C string would end
  // at.
  ASSERT_TRUE(DecodeDataUri(MakeDataUri(std::string("\xff\0x", 3)), &bytes, &error));
  EXPECT_EQ(std::string("\xff\0x", 3), bytes);
}

}  // namespace
}  // namespace tarnwick_interchange
