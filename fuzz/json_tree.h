// Comparison of two JSON trees, for the JSON and model harnesses.
#ifndef TARNWICK_FUZZ_JSON_TREE_H_
#define TARNWICK_FUZZ_JSON_TREE_H_

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "tarnwick/json.h"

namespace fuzz_json {

using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

// How numbers must agree.
enum class Numbers {
  kExact,    // the same double, bit for bit (NaN included)
  kWritten,  // as a number reads back after the writer's 15 decimals:
             // within half a unit of the 15th place plus the reader's
             // rounding; a value that is not finite reads back as 0
};

inline bool SameNumber(double expected, double actual, Numbers numbers) {
  if (numbers == Numbers::kExact) return std::memcmp(&expected, &actual, sizeof expected) == 0;
  if (!std::isfinite(expected)) return actual == 0;
  const double tolerance = 0.5e-15 + 4 * 2.220446049250313e-16 * std::fabs(expected);
  return std::fabs(expected - actual) <= tolerance;
}

bool SameObj(const CMyJsonObj& expected, const CMyJsonObj& actual, Numbers numbers);

inline bool SameValue(const CMyJsonValue& e, const CMyJsonValue& a, Numbers numbers) {
  if (e.IsEmpty() != a.IsEmpty() || e.IsStr() != a.IsStr() || e.IsNumber() != a.IsNumber() ||
      e.IsArr() != a.IsArr() || e.IsBool() != a.IsBool() || e.IsObj() != a.IsObj()) {
    return false;
  }
  if (e.IsStr()) return std::strcmp(e.ValueStr(), a.ValueStr()) == 0;
  if (e.IsNumber()) return SameNumber(e.ValueNumber(), a.ValueNumber(), numbers);
  if (e.IsBool()) return e.ValueBool() == a.ValueBool();
  if (e.IsObj()) return SameObj(*e.ValueObj(), *a.ValueObj(), numbers);
  if (e.IsArr()) {
    if (e.ValueArrLength() != a.ValueArrLength()) return false;
    for (int i = 0; i < e.ValueArrLength(); ++i) {
      if (!SameValue(*e.ValueArrItem(i), *a.ValueArrItem(i), numbers)) return false;
    }
  }
  return true;
}

inline bool SameObj(const CMyJsonObj& expected, const CMyJsonObj& actual, Numbers numbers) {
  if (expected.ValueCount() != actual.ValueCount()) return false;
  for (int i = 0; i < expected.ValueCount(); ++i) {
    CHCString ek, ak;
    CMyJsonValue* ev = nullptr;
    CMyJsonValue* av = nullptr;
    expected.Item(i, ek, ev);
    actual.Item(i, ak, av);
    if (ek.GetLength() != ak.GetLength() || std::strcmp(ek, ak) != 0) return false;
    if (!SameValue(*ev, *av, numbers)) return false;
  }
  return true;
}

}  // namespace fuzz_json

#endif  // TARNWICK_FUZZ_JSON_TREE_H_
