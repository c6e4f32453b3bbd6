// CMyJsonObj::Load on the input bytes (up to the first NUL), then a
// differential check of the writer and the reader:
// - a failed Load leaves no member and one of the reader's messages, whose
//   excerpt is at most 50 bytes of the text;
// - a loaded tree is written in both modes, and each text must load again
//   into the same tree (numbers as the writer's 15 decimals give them back);
// - changes the host makes inside a loaded tree match the same changes on a
//   copy of its own.
//
// The dialect has texts that do not read back: a string ending with a
// backslash (the backslash escapes the closing quotation mark), a key holding
// a quotation mark (keys are written unescaped) and an empty last item of an
// array (written as nothing, so the item is gone). The check runs on a copy
// of the tree in which those three cannot occur: such a key has its quotation
// marks turned into apostrophes, such a string gets a '.' after the
// backslash, an empty array item becomes the number 0 (what an empty item
// that is not last reads back as). Everything else must survive unchanged.
//
// Two oracles check the number conversions on their own:
// - the input's first token, read as a member's value, must give exactly what
//   the C library's strtod gives for its longest leading decimal number (0
//   when there is none; hexadecimal, "inf" and "nan" are not decimal);
// - every number of the tree, and the input's first 8 bytes taken as a
//   double, must be written exactly as "%.15f" prints them with trailing
//   zeros and then a trailing point removed (inf, -inf, nan, -nan apart).
//
// Set TARNWICK_FUZZ_UTF8=1 to read and write with the UTF-8 code page.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "json_tree.h"

using fuzz_json::Numbers;
using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

namespace {

const char* const kMessages[] = {"Can't find '}' : ", "Invalid key: ",     "Can't find ':' : ",
                                 "Invalid string : ", "Invalid number : ", "Nesting too deep : "};

void CheckFailure(const CMyJsonObj& obj, const char* text) {
  CHECK(obj.ValueCount() == 0);
  const CHCString msg = obj.GetErrMsg();
  if (std::strcmp(msg, "Can't find {") == 0) return;
  for (const char* prefix : kMessages) {
    const std::size_t n = std::strlen(prefix);
    if (std::strncmp(msg, prefix, n) != 0) continue;
    const char* excerpt = static_cast<const char*>(msg) + n;
    CHECK(std::strlen(excerpt) <= 50);
    CHECK(std::strstr(text, excerpt) != nullptr);
    return;
  }
  std::fprintf(stderr, "unknown message: %s\n", static_cast<const char*>(msg));
  std::abort();
}

CHCString WritableKey(const CHCString& key) {
  CHCString k = key;
  k.Replace('"', '\'');
  return k;
}

CMyJsonValue* WritableValue(const CMyJsonValue& v, bool inArray);

CMyJsonObj* WritableObj(const CMyJsonObj& obj) {
  CMyJsonObj* out = new CMyJsonObj;
  for (int i = 0; i < obj.ValueCount(); ++i) {
    CHCString key;
    CMyJsonValue* value = nullptr;
    obj.Item(i, key, value);
    out->AddItem(WritableKey(key), WritableValue(*value, false));
  }
  return out;
}

CMyJsonValue* WritableValue(const CMyJsonValue& v, bool inArray) {
  if (v.IsStr()) {
    std::string s = v.ValueStr();
    if (!s.empty() && s.back() == '\\') s += '.';
    return new CMyJsonValue(s.c_str());
  }
  if (v.IsObj()) return new CMyJsonValue(WritableObj(*v.ValueObj()));
  if (v.IsArr()) {
    const int n = v.ValueArrLength();
    CMyJsonValue** items = new CMyJsonValue*[n > 0 ? n : 1];
    for (int i = 0; i < n; ++i) items[i] = WritableValue(*v.ValueArrItem(i), true);
    CMyJsonValue* arr = new CMyJsonValue(items, n);
    delete[] items;
    return arr;
  }
  if (v.IsEmpty() && inArray) return new CMyJsonValue(0.0);
  return v.Clone();
}

// The longest leading part of `s` that is a decimal floating-point number,
// after the white space that the C library's conversion skips (which
// includes \v and \f, not blanks of the dialect, so they stay in a token).
std::string DecimalPrefix(const std::string& s) {
  std::size_t i = 0, digits = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  auto digit = [&s](std::size_t k) {
    return k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]));
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (digit(i)) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  if (digits == 0) return std::string();
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (digit(j)) {
      while (digit(j)) ++j;
      i = j;
    }
  }
  return s.substr(0, i);
}

void CheckReadNumber(const std::string& input) {
  std::string token;
  for (char c : input) {
    if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ']' || c == '}' ||
        c == '\0')
      break;
    token += c;
    if (token.size() == 64) break;
  }
  if (token.empty() || token[0] == '"' || token[0] == '{' || token[0] == '[' ||
      token.compare(0, 4, "true") == 0 || token.compare(0, 5, "false") == 0) {
    return;
  }
  const std::string prefix = DecimalPrefix(token);
  const double expected = prefix.empty() ? 0.0 : std::strtod(prefix.c_str(), nullptr);
  CMyJsonObj obj;
  const std::string text = "{\"n\":" + token + "}";
  CHECK(obj.Load(text.c_str()));
  CHCString key;
  CMyJsonValue* v = nullptr;
  CHECK(obj.ValueCount() == 1);
  obj.Item(0, key, v);
  CHECK(v->IsNumber());
  const double actual = v->ValueNumber();
  if (std::memcmp(&actual, &expected, sizeof actual) != 0) {
    std::fprintf(stderr, "token %s: read %.17g, strtod gives %.17g\n", token.c_str(), actual,
                 expected);
    std::abort();
  }
}

void CheckWrittenNumber(double x) {
  std::string expected;
  if (std::isnan(x)) {
    expected = std::signbit(x) ? "-nan" : "nan";
  } else if (std::isinf(x)) {
    expected = x < 0 ? "-inf" : "inf";
  } else {
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.15f", x);
    expected = digits;
    while (!expected.empty() && expected.back() == '0') expected.pop_back();
    while (!expected.empty() && expected.back() == '.') expected.pop_back();
  }
  CMyJsonObj obj;
  obj.AddItem("n", x);
  const std::string written(obj.CreateJson(false));
  if (written != "{\"n\":" + expected + "}") {
    std::fprintf(stderr, "%.17g written as %s, expected %s\n", x, written.c_str(),
                 expected.c_str());
    std::abort();
  }
}

void CheckTreeNumbers(const CMyJsonValue& v, int* budget) {
  if (--*budget < 0) return;
  if (v.IsNumber()) CheckWrittenNumber(v.ValueNumber());
  if (v.IsArr()) {
    for (int i = 0; i < v.ValueArrLength(); ++i) CheckTreeNumbers(*v.ValueArrItem(i), budget);
  }
  if (v.IsObj()) {
    const CMyJsonObj& obj = *v.ValueObj();
    for (int i = 0; i < obj.ValueCount(); ++i) {
      CHCString key;
      CMyJsonValue* item = nullptr;
      obj.Item(i, key, item);
      CheckTreeNumbers(*item, budget);
    }
  }
}

// Copying a value from inside itself (an item of its own array, a member of
// its own object) must give a deep copy of that item, made before the old
// content goes; copying a value onto itself changes nothing.
void CheckCopyFromInside(CMyJsonObj& obj) {
  for (int i = 0; i < obj.ValueCount(); ++i) {
    CHCString key;
    CMyJsonValue* v = nullptr;
    obj.Item(i, key, v);
    if (!(v->IsArr() && v->ValueArrLength() > 0) &&
        !(v->IsObj() && v->ValueObj()->ValueCount() > 0)) {
      continue;
    }
    CMyJsonValue* expected = v->Clone();
    v->CopyFrom(v);  // the items are copies now: pointers lent before are gone
    CHECK(fuzz_json::SameValue(*expected, *v, Numbers::kExact));
    delete expected;
    CMyJsonValue* inner = nullptr;
    if (v->IsArr()) {
      inner = v->ValueArrItem(v->ValueArrLength() - 1);
    } else {
      CHCString innerKey;
      v->ValueObj()->Item(0, innerKey, inner);
    }
    expected = inner->Clone();
    v->CopyFrom(inner);
    CHECK(fuzz_json::SameValue(*expected, *v, Numbers::kExact));
    delete expected;
    return;
  }
}

// Removing a key removes its first member only.
void CheckDelItem(CMyJsonObj& obj) {
  if (obj.ValueCount() == 0) return;
  CHCString key;
  CMyJsonValue* v = nullptr;
  obj.Item(obj.ValueCount() - 1, key, v);
  const int count = obj.ValueCount();
  int first = 0;
  for (;; ++first) {
    CHCString k;
    obj.Item(first, k, v);
    if (k == key) break;
  }
  CMyJsonObj* expected = new CMyJsonObj;
  for (int i = 0; i < count; ++i) {
    CHCString k;
    obj.Item(i, k, v);
    if (i != first) expected->AddItem(k, v->Clone());
  }
  obj.DelItem(key);
  CHECK(obj.ValueCount() == count - 1);
  CHECK(fuzz_json::SameObj(*expected, obj, Numbers::kExact));
  delete expected;
}

// Lookups by path find the first member of each top-level key; a path made
// of the input's last bytes must not trip the lookup, found or not.
void CheckLookups(const CMyJsonObj& obj, const std::string& input) {
  CMyJsonValue* any = nullptr;
  obj.Value(input.c_str() + (input.size() > 24 ? input.size() - 24 : 0), any);
  for (int i = 0; i < obj.ValueCount() && i < 16; ++i) {
    CHCString key;
    CMyJsonValue* value = nullptr;
    obj.Item(i, key, value);
    if (key.Find('\\') >= 0) continue;
    CMyJsonValue* found = nullptr;
    CHECK(obj.Value(key, found));
    int first = 0;
    for (;; ++first) {
      CHCString k;
      CMyJsonValue* v = nullptr;
      obj.Item(first, k, v);
      if (k == key) {
        CHECK(found == v);
        break;
      }
    }
  }
}

// The host's own changes inside a loaded tree: on the first object nested in
// it, appends, a removal and an assignment give the same tree as the same
// steps on a copy the host owns, and the tree is whole afterwards.
void CheckEditsInside(CMyJsonObj& obj) {
  CMyJsonObj* sub = nullptr;
  for (int i = 0; i < obj.ValueCount() && sub == nullptr; ++i) {
    CHCString key;
    CMyJsonValue* v = nullptr;
    obj.Item(i, key, v);
    if (v->IsObj()) sub = v->ValueObj();
    if (v->IsArr() && v->ValueArrLength() > 0 && v->ValueArrItem(0)->IsObj()) {
      sub = v->ValueArrItem(0)->ValueObj();
    }
  }
  if (sub == nullptr) return;
  CMyJsonObj* expected = sub->Clone();
  const CMyJsonObj before(*expected);
  for (CMyJsonObj* o : {sub, expected}) {
    o->AddItem("added", 1.5);
    o->AddItem("", "text");
    o->AddItem("nested", new CMyJsonObj(before));
    CHCString first;
    CMyJsonValue* v = nullptr;
    o->Item(0, first, v);
    o->DelItem(first);
  }
  CHECK(fuzz_json::SameObj(*expected, *sub, Numbers::kExact));
  *sub = *expected;
  CHECK(fuzz_json::SameObj(*expected, *sub, Numbers::kExact));
  delete expected;
  obj.CreateJson(false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ApplyCodePageOption();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckReadNumber(text);
  if (size >= sizeof(double)) {
    double x;
    std::memcpy(&x, data, sizeof x);
    CheckWrittenNumber(x);
  }
  CMyJsonObj obj;
  obj.AddItem("stale", 1);  // a load replaces what the object held
  if (!obj.Load(text.c_str())) {
    CheckFailure(obj, text.c_str());
    return 0;
  }
  CHECK(obj.GetErrMsg().IsEmpty());
  CheckLookups(obj, text);
  {
    const CMyJsonValue whole(obj.Clone());
    int budget = 256;  // numbers written one by one: the first few suffice
    CheckTreeNumbers(whole, &budget);
  }

  // Copies are exact.
  CMyJsonObj* clone = obj.Clone();
  CHECK(fuzz_json::SameObj(obj, *clone, Numbers::kExact));
  CMyJsonObj copy;
  copy = *clone;
  delete clone;
  CHECK(fuzz_json::SameObj(obj, copy, Numbers::kExact));

  CMyJsonObj* writable = WritableObj(obj);
  for (bool formatted : {false, true}) {
    obj.CreateJson(formatted);  // the raw tree only has to be written
    const CHCString written = writable->CreateJson(formatted);
    CHECK(written.GetLength() == static_cast<int>(std::strlen(written)));
    CMyJsonObj again;
    if (!again.Load(written)) {
      std::fprintf(stderr, "written text does not load: %s\n--- text ---\n%s\n",
                   static_cast<const char*>(again.GetErrMsg()), static_cast<const char*>(written));
      std::abort();
    }
    CHECK(fuzz_json::SameObj(*writable, again, Numbers::kWritten));
  }
  delete writable;
  CheckEditsInside(obj);
  CheckCopyFromInside(obj);
  CheckDelItem(obj);
  return 0;
}
