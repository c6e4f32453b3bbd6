// CMyJsonObj::Load on the input bytes (up to the first NUL), then a
// differential check of the writer and the reader:
// - a failed Load leaves no member and one of the reader's messages, whose
//   excerpt is at most 50 bytes of the text;
// - a loaded tree is written in both modes, and each text must load again
//   into the same tree (numbers as the writer's 15 decimals give them back).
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
// Set TARNWICK_FUZZ_UTF8=1 to read and write with the UTF-8 code page.
#include <cstdint>
#include <string>

#include "json_tree.h"

using fuzz_json::Numbers;
using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

namespace {

const char* const kMessages[] = {"Can't find '}' : ", "Invalid key: ",      "Can't find ':' : ",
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

// Lookups by path find the first member of each top-level key.
void CheckLookups(const CMyJsonObj& obj) {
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ApplyCodePageOption();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CMyJsonObj obj;
  obj.AddItem("stale", 1);  // a load replaces what the object held
  if (!obj.Load(text.c_str())) {
    CheckFailure(obj, text.c_str());
    return 0;
  }
  CHECK(obj.GetErrMsg().IsEmpty());
  CheckLookups(obj);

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
  return 0;
}
