// Load's scanning of number tokens and strings: the fast paths (one pass
// over a plain decimal, strings a word at a time, short texts compared by
// words) give exactly what the byte-by-byte reading gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Message(const CMyJsonObj& o) {
  CHCString s = o.GetErrMsg();
  return std::string(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
}

// Loads `text` from a heap block of exactly its size, so that the address
// sanitizer sees any read past its NUL.
bool LoadExact(CMyJsonObj* o, const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return o->Load(copy.get());
}

// The numbers of the array "x" of a loaded text.
std::vector<double> Numbers(const std::string& text) {
  CMyJsonObj o;
  EXPECT_TRUE(LoadExact(&o, text)) << Message(o);
  CMyJsonValue* x = nullptr;
  std::vector<double> numbers;
  if (!o.Value("x", x) || !x->IsArr()) return numbers;
  for (int i = 0; i < x->ValueArrLength(); ++i)
    numbers.push_back(x->ValueArrItem(i)->ValueNumber());
  return numbers;
}

// Each token, as an array item before ']' and before a blank, and as a
// member's value before '}' and before ',', reads as strtod reads `readsAs`
// (the token itself when null) in the "C" locale.
TEST(JsonReaderScan, NumberTokens) {
  struct Case {
    const char* token;
    const char* readsAs;
  } cases[] = {
      {"9007199254740992", nullptr},   // 2^53
      {"9007199254740993", nullptr},   // 2^53 + 1: a tie, rounded to even
      {"-9007199254740995", nullptr},  // a tie rounded up
      {"900719925474099.3", nullptr},  // 2^53 + 1 with a point
      {"0.9007199254740993", nullptr},
      {"1234567890123456789", nullptr},        // 19 digits
      {"12345678901234567890", nullptr},       // 20 digits
      {"0.1234567890123456789", nullptr},      // 19 decimals
      {"0.0000000000000000000003", nullptr},   // 22 decimals
      {"0.00000000000000000000003", nullptr},  // 23 decimals
      {"1.00000000000000000000001", nullptr},
      {"1.0000000000000000000000000", nullptr},  // trailing zeros beyond 22 decimals
      {"123456.000000000000000", nullptr},       // 21 digits, 15 of them trailing zeros
      {"-2178544.417326599825174", nullptr},
      {"0.500000000000000", nullptr},
      {"4.35", nullptr},
      {"0.3", nullptr},
      {"00012.50", nullptr},
      {"-00.0012", nullptr},
      {"5.", nullptr},
      {"+.5", nullptr},
      {"-0", nullptr},
      {"-0.000000", nullptr},
      {"1e5", nullptr},
      {"1E-5", nullptr},
      {"2.2250738585072014e-308", nullptr},
      {"1e", "1"},
      {"1.5abc", "1.5"},
      {"12-3", "12"},
      {"1.2.3", "1.2"},
      {"\v5", "5"},
      {".", "0"},
      {"-", "0"},
      {"+", "0"},
      {"--1", "0"},
      {"+-1", "0"},
      {"0x1p3", "0"},
      {"nan", "0"},
  };
  for (const Case& c : cases) {
    const double expected = std::strtod(c.readsAs != nullptr ? c.readsAs : c.token, nullptr);
    const std::string t = c.token;
    const std::vector<double> got = Numbers("{\"x\":[" + t + "],\"y\":[" + t + " ]}");
    const std::vector<double> after = Numbers("{\"x\":[" + t + "\t,1]}");
    ASSERT_EQ(got.size(), 1u) << t;
    ASSERT_EQ(after.size(), 2u) << t;
    EXPECT_TRUE(SameBits(got[0], expected)) << t << " reads " << got[0] << ", not " << expected;
    EXPECT_TRUE(SameBits(after[0], expected)) << t;
    for (const std::string& text : {"{\"x\":" + t + "}", "{\"x\":" + t + ",\"y\":1}"}) {
      CMyJsonObj o;
      ASSERT_TRUE(LoadExact(&o, text)) << text;
      CMyJsonValue* v = nullptr;
      ASSERT_TRUE(o.Value("x", v));
      EXPECT_TRUE(SameBits(v->ValueNumber(), expected)) << text;
    }
  }
}

// Many decimals of the forms files hold ("%.6f", "%.15f", shortest digits)
// and digit strings of every length with the point anywhere.
TEST(JsonReaderScan, DecimalsReadAsStrtod) {
  std::mt19937_64 rng(2024);
  std::vector<std::string> tokens;
  char buf[400];
  for (int i = 0; i < 20000; ++i) {
    double v;
    const std::uint64_t bits = rng();
    std::memcpy(&v, &bits, sizeof v);
    const double scale[] = {1e-3, 1, 1e3, 1e7, 1e15};
    const double moderate =
        static_cast<double>(static_cast<std::int64_t>(rng() >> 11) - (1LL << 52)) /
        4503599627370496.0 * scale[i % 5];
    for (const char* format : {"%.6f", "%.15f", "%.17g"}) {
      std::snprintf(buf, sizeof buf, format, moderate);
      tokens.push_back(buf);
    }
    if (v == v && v - v == 0) {  // finite
      std::snprintf(buf, sizeof buf, "%.17g", v);
      tokens.push_back(buf);
    }
    const int digits = 1 + static_cast<int>(rng() % 24);
    std::string d;
    for (int k = 0; k < digits; ++k) d += static_cast<char>('0' + rng() % 10);
    d.insert(rng() % (d.size() + 1), ".");
    if (rng() % 2) d.insert(0, "-");
    tokens.push_back(d);
  }
  std::string text = "{\"x\":[";
  for (const std::string& t : tokens) text += t + ",";
  text += "]}";
  const std::vector<double> got = Numbers(text);
  ASSERT_EQ(got.size(), tokens.size());
  int failures = 0;
  for (std::size_t i = 0; i < tokens.size() && failures < 10; ++i) {
    const double expected = std::strtod(tokens[i].c_str(), nullptr);
    if (!SameBits(got[i], expected)) {
      ADD_FAILURE() << tokens[i] << " reads " << got[i] << ", strtod " << expected;
      ++failures;
    }
  }
}

// A string of every length up to 20 with a byte that stops the word-at-a-time
// scan at every position: read back exactly, and a text that ends inside
// the string fails without reading past its end.
TEST(JsonReaderScan, StringsWithAStopAtEveryPosition) {
  struct Stop {
    const char* written;  // in the text
    const char* read;     // in the loaded string
  } stops[] = {
      {"\\\"", "\""},           {"\\t", "\t"},    {"\\n", "\\n"},
      {"\xD5\x5C", "\xD5\x5C"},  // a GBK character with a trail byte 0x5C
      {"\xC4\xE3", "\xC4\xE3"}, {"\x80", "\x80"}, {"\x7F", "\x7F"},
  };
  for (const Stop& s : stops) {
    for (int length = 1; length <= 20; ++length) {
      for (int at = 0; at < length; ++at) {
        std::string written(static_cast<std::size_t>(length), 'a');
        std::string read = written;
        written.replace(static_cast<std::size_t>(at), 1, s.written);
        read.replace(static_cast<std::size_t>(at), 1, s.read);
        CMyJsonObj o;
        ASSERT_TRUE(LoadExact(&o, "{\"" + written + "\":\"" + written + "\"}")) << written;
        CHCString key;
        CMyJsonValue* v = nullptr;
        o.Item(0, key, v);
        EXPECT_EQ(std::string(static_cast<const char*>(key)), read) << written;
        EXPECT_EQ(std::string(v->ValueStr()), read) << written;

        const std::string open = "{\"a\":\"" + written;
        CMyJsonObj cut;
        EXPECT_FALSE(LoadExact(&cut, open));
        EXPECT_EQ(Message(cut), "Invalid string : " + open.substr(5, 50)) << written;
      }
    }
  }
}

// Short texts of one length that differ in a single byte, at any position,
// are never taken for one another (the table of texts read last compares
// them by words that cover every byte).
TEST(JsonReaderScan, ShortTextsDifferingInOneByteStayApart) {
  std::string text = "{";
  std::vector<std::string> keys;
  for (int length = 1; length <= 26; ++length) {
    const std::string base(static_cast<std::size_t>(length), 'k');
    for (int at = 0; at < length; ++at) {
      std::string other = base;
      other[static_cast<std::size_t>(at)] = 'K';
      for (const std::string& key : {base, other, base}) {
        keys.push_back(key);
        text += "\"" + key + "\":\"" + key + "\",";
      }
    }
  }
  text += "}";
  CMyJsonObj o;
  ASSERT_TRUE(LoadExact(&o, text));
  ASSERT_EQ(o.ValueCount(), static_cast<int>(keys.size()));
  for (int i = 0; i < o.ValueCount(); ++i) {
    CHCString key;
    CMyJsonValue* v = nullptr;
    o.Item(i, key, v);
    ASSERT_EQ(std::string(static_cast<const char*>(key)), keys[static_cast<std::size_t>(i)]);
    ASSERT_EQ(std::string(v->ValueStr()), keys[static_cast<std::size_t>(i)]);
  }
}

}  // namespace
}  // namespace TarnwickLib
