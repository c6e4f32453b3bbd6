// JSON text as users' files contain it when they break: cut short at every
// byte, nested far past the depth limit, numbers out of range or in forms the
// dialect does not know. Each load gives the reader's own failure or a
// definite value, leaves no member behind on failure, and never asks for
// more memory than the text justifies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hardening/alloc_probe.h"
#include "tarnwick/json.h"

using tarnwick_hardening::AllocationBound;
using tarnwick_hardening::AllocProbe;
using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

namespace {

// A document with every kind of value, written as users' files write it.
const char kDocument[] =
    "{\n"
    "  \"name\": \"tile \\\"7\\\"\\tx\",\n"
    "  \"count\": 12, \"scale\": -0.125e1, \"flag\": true, \"off\": false,\n"
    "  \"list\": [1, 2.5, \"s\", [true, {}], {\"k\": null}],\n"
    "  \"nested\": {\"a\": {\"b\": [\"\xD6\xD0\xCE\xC4\"]}},\n"
    "  \"empty\": ,\n"
    "  \"last\": []\n"
    "}";

bool Prefixed(const CHCString& message, const char* prefix) {
  return std::string(message).compare(0, std::string(prefix).size(), prefix) == 0;
}

bool KnownFailure(const CHCString& message) {
  static const char* const kPrefixes[] = {
      "Can't find {",      "Can't find '}' : ", "Invalid key: ",      "Can't find ':' : ",
      "Invalid string : ", "Invalid number : ", "Nesting too deep : "};
  for (const char* prefix : kPrefixes) {
    if (Prefixed(message, prefix)) return true;
  }
  return false;
}

// Loads `text` into an object that held members before; on failure nothing
// of them may remain.
struct Loaded {
  bool ok;
  int members;
  CHCString message;
  std::size_t peak;
};

Loaded Load(CMyJsonObj& obj, const std::string& text) {
  obj.AddItem("stale", 1);
  AllocProbe probe;
  const bool ok = obj.Load(text.c_str());
  return {ok, obj.ValueCount(), obj.GetErrMsg(), probe.Peak()};
}

TEST(HostileJson, TruncatedAtEveryByte) {
  const std::string doc(kDocument);
  {
    CMyJsonObj whole;
    ASSERT_TRUE(whole.Load(doc.c_str())) << whole.GetErrMsg();
  }
  for (std::size_t k = 0; k < doc.size(); ++k) {
    CMyJsonObj obj;
    const Loaded r = Load(obj, doc.substr(0, k));
    EXPECT_FALSE(r.ok) << "cut at " << k;
    EXPECT_EQ(r.members, 0) << "cut at " << k;
    EXPECT_TRUE(KnownFailure(r.message)) << "cut at " << k << ": " << r.message;
    EXPECT_LE(std::string(r.message).size(), std::string("Nesting too deep : ").size() + 50);
    EXPECT_LE(r.peak, AllocationBound(k)) << "cut at " << k;
  }
}

std::string Nest(const std::string& open, int levels, const std::string& close) {
  std::string text = "{\"a\":";
  for (int i = 0; i < levels; ++i) text += open;
  for (int i = 0; i < levels; ++i) text += close;
  return text + "}";
}

TEST(HostileJson, NestingPastTheDepthLimit) {
  const int limit = CMyJsonObj::kMaxDepth;
  struct Row {
    const char* name;
    std::string text;
    bool ok;
  };
  const std::vector<Row> rows = {
      // The outermost object is level 1.
      {"arrays at the limit", Nest("[", limit - 1, "]"), true},
      {"arrays one past the limit", Nest("[", limit, "]"), false},
      {"objects one past the limit", Nest("{\"k\":", limit, "}"), false},
      {"arrays far past the limit", Nest("[", 200000, "]"), false},
      {"objects far past the limit", Nest("{\"k\":", 200000, "}"), false},
      {"unclosed arrays far past the limit", "{\"a\":" + std::string(200000, '['), false},
      {"mixed far past the limit", Nest("[{\"k\":", 100000, "}]"), false},
  };
  for (const Row& row : rows) {
    CMyJsonObj obj;
    const Loaded r = Load(obj, row.text);
    EXPECT_EQ(r.ok, row.ok) << row.name << ": " << r.message;
    EXPECT_LE(r.peak, AllocationBound(row.text.size())) << row.name;
    if (row.ok) continue;
    EXPECT_EQ(r.members, 0) << row.name;
    EXPECT_TRUE(Prefixed(r.message, "Nesting too deep : ")) << row.name << ": " << r.message;
  }
}

TEST(HostileJson, NumbersOutOfRangeOrForeign) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* token;
    double value;
  };
  // The longest leading decimal number: a magnitude beyond the double range
  // is infinite, below it 0; words, "nan", "inf" and hexadecimal are not
  // decimal numbers, so they read as 0, or as their leading digit.
  const Row rows[] = {
      {"1e400", inf}, {"-1e400", -inf},  {"1e-400", 0.0},
      {"nan", 0.0},   {"NaN", 0.0},      {"inf", 0.0},
      {"-inf", 0.0},  {"infinity", 0.0}, {"0x10", 0.0},
      {"0X1p4", 0.0}, {"1e", 1.0},       {"--1", 0.0},
      {"1.5.5", 1.5}, {"", 0.0},         {"9007199254740993", 9007199254740992.0},
  };
  for (const Row& row : rows) {
    const std::string text = std::string("{\"n\":") + row.token + "}";
    CMyJsonObj obj;
    ASSERT_TRUE(obj.Load(text.c_str())) << text << ": " << obj.GetErrMsg();
    CMyJsonValue* v = nullptr;
    ASSERT_TRUE(obj.Value("n", v)) << text;
    if (*row.token == '\0') {
      EXPECT_TRUE(v->IsEmpty()) << text;  // "n": followed by } is an empty value
      continue;
    }
    ASSERT_TRUE(v->IsNumber()) << text;
    EXPECT_EQ(v->ValueNumber(), row.value) << text;
    EXPECT_EQ(std::signbit(v->ValueNumber()), std::signbit(row.value)) << text;
    // What was loaded writes and loads again; infinities come back as 0.
    CMyJsonObj again;
    ASSERT_TRUE(again.Load(obj.CreateJson(false))) << text;
    ASSERT_TRUE(again.Value("n", v));
    EXPECT_EQ(v->ValueNumber(), std::isinf(row.value) ? 0.0 : row.value) << text;
  }
}

}  // namespace
