// Numbers read and write the same under every C library locale: a host that
// calls setlocale(LC_ALL, "") in a comma-decimal environment must read back
// exactly what the writer wrote, and the writer's bytes must not change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "json/comma_locale.h"
#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

using tarnwick_test::CommaLocale;

std::string Compact(const CMyJsonObj& o, bool formatted = false) {
  CHCString s = o.CreateJson(formatted);
  return std::string(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Number tokens of every path of the reader: short decimals, digits beyond
// 2^53, exponents, magnitudes out of range both ways, subnormals, a sign,
// forms without digits on one side of the point, tokens longer than 64 bytes
// and tokens with a tail that is not part of the number.
const char* const kTokens[] = {
    "-2178544.417326599825174",
    "1.5e3",
    "0.1",
    "-2.5",
    "12345678901234567890.5",
    "-1.5E-3",
    "+2.5e1",
    "7.e2",
    ".5e1",
    "-0e5",
    "1e400",
    "-1e400",
    "1e-400",
    "-1e-400",
    "4e-320",
    "2.4703282292062328e-324",
    "1.7976931348623157e308",
    "1.7976931348623159e308",
    "0.000000000000000000000000000000000000000000000000000000000000000000000000001e-250",
    "100000000000000000000000000000000000000000000000000000000000000000000000.5",
    "1000000000000000000000000000000000000000000000000000000000000000000000000e240",
    "3.25e",
    "6.5e+x",
    "42abc",
};

// Exponents too long for the C library of every system: one run-time reads
// "-0.0001e-99999999999999999999" as -inf, so these rows hold the correctly
// rounded values themselves.
struct FixedNumber {
  const char* token;
  double value;
};
const FixedNumber kLongExponents[] = {
    {"1e99999999999999999999", HUGE_VAL},
    {"-0.0001e-99999999999999999999", -0.0},
    {"-1e+00000000000000000000000000001", -10.0},
};

TEST(JsonLocale, NumbersReadAsTheCLocaleReadsThem) {
  // The C locale's atof of each token, taken before the locale changes.
  std::vector<std::string> tokens(std::begin(kTokens), std::end(kTokens));
  std::vector<double> expected;
  for (const char* token : kTokens) expected.push_back(std::atof(token));
  for (const FixedNumber& n : kLongExponents) {
    tokens.push_back(n.token);
    expected.push_back(n.value);
  }

  CommaLocale comma;
  if (!comma.Entered()) GTEST_SKIP() << comma.Problem();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(tokens[i]);
    for (const char* shape : {"{\"x\":%}", "{\"x\":[%]}"}) {
      std::string text = shape;
      text.replace(text.find('%'), 1, tokens[i]);
      CMyJsonObj o;
      ASSERT_TRUE(o.Load(text.c_str())) << text;
      CMyJsonValue* v = nullptr;
      ASSERT_TRUE(o.Value("x", v));
      if (v->IsArr()) v = v->ValueArrItem(0);
      double got = v->ValueNumber();
      EXPECT_TRUE(SameBits(got, expected[i]))
          << text << " reads " << got << ", the C locale reads " << expected[i];
    }
  }
}

TEST(JsonLocale, WrittenTextIsTheSameBytesAndReadsBack) {
  const double values[] = {-2178544.417326599825174, 1500, 0.1, -0.0, 1e20, 1.5e-10, -12.75};
  CMyJsonObj o;
  for (double v : values) o.AddItem("n", v);
  const std::string compact = Compact(o);
  const std::string formatted = Compact(o, true);
  ASSERT_EQ(compact,
            "{\"n\":-2178544.417326599825174,\n\"n\":1500,\n\"n\":0.1,\n\"n\":-0,\n"
            "\"n\":100000000000000000000,\n\"n\":0.00000000015,\n\"n\":-12.75}");
  // What the text reads back as in the C locale.
  CMyJsonObj cRead;
  ASSERT_TRUE(cRead.Load(compact.c_str()));

  CommaLocale comma;
  if (!comma.Entered()) GTEST_SKIP() << comma.Problem();
  EXPECT_EQ(Compact(o), compact);
  EXPECT_EQ(Compact(o, true), formatted);
  CMyJsonObj again;
  ASSERT_TRUE(again.Load(compact.c_str()));
  ASSERT_EQ(again.ValueCount(), cRead.ValueCount());
  for (int i = 0; i < again.ValueCount(); ++i) {
    CHCString key;
    CMyJsonValue* got = nullptr;
    CMyJsonValue* want = nullptr;
    again.Item(i, key, got);
    cRead.Item(i, key, want);
    EXPECT_TRUE(SameBits(got->ValueNumber(), want->ValueNumber()))
        << "member " << i << ": " << got->ValueNumber() << " instead of " << want->ValueNumber();
  }
  EXPECT_EQ(Compact(again), compact);
}

}  // namespace
}  // namespace TarnwickLib
