// The writer's numbers must be exactly the C library's "%.15f" with trailing
// zeros and then a trailing point removed. The writer has a formatter of its
// own; these tests compare it with snprintf over many values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(TARNWICK_NUMBER_PORTABLE)
#include "json/number_format.h"
#else
#include "tarnwick/json.h"
#endif

namespace TarnwickLib {
namespace {

// What the C library writes, trimmed as the writer trims.
std::string Reference(double v) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.15f", v);
  std::string s(buf);
  while (!s.empty() && s.back() == '0') s.pop_back();
  while (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

#if defined(TARNWICK_NUMBER_PORTABLE)
// The formatter's text for v; this build has the formatter compiled in.
std::string Written(double v) {
  char out[json::kNumberTextSize];
  return std::string(out, static_cast<std::size_t>(json::FormatNumber(v, out)));
}
#else
// The text the writer gives for v.
std::string Written(double v) {
  CMyJsonObj o;
  o.AddItem("", v);
  CHCString s = o.CreateJson(false);
  std::string text(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
  // {"":NUMBER}
  return text.substr(4, text.size() - 5);
}
#endif

double FromBits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Compares many values and reports the first few that differ.
void ExpectAllMatch(const std::vector<double>& values) {
  int failures = 0;
  for (double v : values) {
    std::string expected = Reference(v);
    std::string got = Written(v);
    if (got != expected) {
      ADD_FAILURE() << "value " << std::hexfloat << v << ": wrote " << got << ", C library "
                    << expected;
      if (++failures == 10) return;
    }
  }
}

TEST(JsonNumber, Examples) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1, "1"},
      {10, "10"},
      {0, "0"},
      {0.1, "0.1"},
      {123.5, "123.5"},
      {-2.5, "-2.5"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {1e20, "100000000000000000000"},
      {1.5e-10, "0.00000000015"},
      {1e-16, "0"},
      {-1e-16, "-0"},
      {-0.0, "-0"},
      {0.9999999999999999, "1"},
      {1.0 / 65536, "0.000015258789062"},  // an exact tie: the even digit
      {3.0 / 65536, "0.000045776367188"},  // an exact tie: up to the even digit
      {2251799813685249.5, "2251799813685249.5"},
      {18446744073709551616.0, "18446744073709551616"},  // 2^64
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.value), c.text) << std::hexfloat << c.value;
}

TEST(JsonNumber, IntegersHalvesAndThirds) {
  std::vector<double> values;
  for (int i = -3000; i <= 3000; ++i) {
    values.push_back(i);
    values.push_back(i + 0.5);
    values.push_back(i / 3.0);
    values.push_back(i / 7.0);
    values.push_back(i * 0.1);
    values.push_back(i * 0.001);
  }
  for (int e = 0; e <= 1023; ++e) {
    values.push_back(std::ldexp(1.0, e));
    values.push_back(-std::ldexp(1.0, e) * 3);
    values.push_back(std::nextafter(std::ldexp(1.0, e), 0.0));
  }
  values.push_back(std::numeric_limits<double>::max());
  values.push_back(-std::numeric_limits<double>::max());
  ExpectAllMatch(values);
}

// The digits are written in groups of eight: values at the edges of the
// groups, of the integer part's lengths and of the decimals' two halves.
TEST(JsonNumber, DigitGroupEdges) {
  std::vector<double> values;
  for (int k = 0; k <= 22; ++k) {
    const double p = std::pow(10.0, k);
    for (double v :
         {p, p - 1, p + 1, p - 0.5, p + 0.25, std::nextafter(p, 0.0), std::nextafter(p, 1e300)}) {
      values.push_back(v);
      values.push_back(-v);
    }
    const double place = std::pow(10.0, -k);  // one unit of the k-th decimal
    for (double v : {place, 1 + place, 9 * place, 0.12345678 + place, 0.1234567 + place}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  // k / 2^16 for odd k is a tie at the 16th decimal; the bits below the
  // 15th place lie ever lower in the product as k falls.
  for (int k = 1; k < 64; k += 2) values.push_back(k / 65536.0);
  values.push_back(9007199254740992.0);         // 2^53
  values.push_back(9007199254740994.0);         // 2^53 + 2
  values.push_back(std::ldexp(1.0, 53) - 0.5);  // the last half below 2^53
  values.push_back(18446744073709549568.0);     // the largest double below 2^64
  values.push_back(0.000000015);                // a lone digit in the second half
  values.push_back(0.1000000000000005);         // the 16th place a 5
  ExpectAllMatch(values);
}

TEST(JsonNumber, TinyMagnitudesAndSubnormals) {
  std::vector<double> values;
  for (int e = -1074; e < 0; ++e) {
    values.push_back(std::ldexp(1.0, e));
    values.push_back(-std::ldexp(1.0, e));
    values.push_back(std::ldexp(1.0, e) * 1.75);
  }
  for (int p = -20; p <= 0; ++p) {
    double v = std::pow(10.0, p);
    values.push_back(v);
    values.push_back(std::nextafter(v, 0.0));
    values.push_back(std::nextafter(v, 1.0));
    values.push_back(v * 0.5);  // near the rounding point of the 15th place
    values.push_back(std::nextafter(v * 0.5, 0.0));
    values.push_back(std::nextafter(v * 0.5, 1.0));
  }
  values.push_back(std::numeric_limits<double>::denorm_min());
  values.push_back(std::numeric_limits<double>::min());
  ExpectAllMatch(values);
}

// Values whose 16th decimal is a 5, exactly or within a few units of the last
// binary place: the cases where a formatter that multiplies in floating
// point rounds the wrong way.
TEST(JsonNumber, NearRoundingBoundaries) {
  std::vector<double> values;
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    // k / 2^16 with k odd is an exact tie at the 16th decimal.
    std::uint64_t k = (rng() % 100000000) * 2 + 1;
    double tie = std::ldexp(static_cast<double>(k), -16);
    values.push_back(tie);
    values.push_back(-tie);
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(std::nextafter(tie, 1e300));
    // n + 0.5e-15 written in decimal, correctly rounded to binary.
    double near = (static_cast<double>(rng() % 100000) +
                   (static_cast<double>(rng() % 1000000000000000ULL) + 0.5) * 1e-15);
    values.push_back(near);
    values.push_back(std::nextafter(near, 0.0));
    values.push_back(std::nextafter(near, 1e300));
  }
  ExpectAllMatch(values);
}

TEST(JsonNumber, RandomBitPatterns) {
  std::vector<double> values;
  std::mt19937_64 rng(67890);
  for (int i = 0; i < 100000; ++i) {
    double v = FromBits(rng());
    if (std::isnan(v)) continue;  // the C library's spelling of NaN varies
    values.push_back(v);
  }
  // Magnitudes where the 15 decimals matter.
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 100000; ++i) {
    int e = static_cast<int>(rng() % 120) - 60;
    values.push_back(std::ldexp(unit(rng), e));
  }
  ExpectAllMatch(values);
}

}  // namespace
}  // namespace TarnwickLib
