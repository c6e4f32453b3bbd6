// Load: the dialect, its leniencies and its error messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

std::string Compact(const CMyJsonObj& o) {
  CHCString s = o.CreateJson(false);
  return std::string(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
}

std::string Message(const CMyJsonObj& o) {
  CHCString s = o.GetErrMsg();
  return std::string(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
}

// Selects a code page for one test and restores GBK afterwards.
class CodePage {
 public:
  explicit CodePage(int page) { SetAnsiCodePage(page); }
  ~CodePage() { SetAnsiCodePage(936); }
};

// Texts that load, and the compact text of what they load.
TEST(JsonReader, AcceptedTexts) {
  struct Case {
    const char* text;
    const char* compact;
  } cases[] = {
      {" \t\r\n{}", "{}"},
      {"{} and more words", "{}"},
      {"{ }", "{}"},
      {"{\"a\":1 \"b\":2}", "{\"a\":1,\n\"b\":2}"},  // commas are optional
      {"{\"a\":1,}", "{\"a\":1}"},
      {"{\"a\":[1 2]}", "{\"a\":[1,2]}"},
      {"{\"a\":[1,]}", "{\"a\":[1]}"},
      {"{\"a\":[1,,2]}", "{\"a\":[1,0,2]}"},
      {"{\"a\":,\"b\":}", "{\"a\":,\n\"b\":}"},  // empty values
      {"{\"a\":null,\"b\":[null]}", "{\"a\":0,\n\"b\":[0]}"},
      {"{\"a\":1\"b\":2}", "{\"a\":1}"},  // the token runs to the brace
      {"{\"n\":-12.5e2,\"m\":+.5,\"w\":word,\"h\":0x10,\"i\":inf,\"e\":1e}",
       "{\"n\":-1250,\n\"m\":0.5,\n\"w\":0,\n\"h\":0,\n\"i\":0,\n\"e\":1}"},
      {"{\"a\":\"x\\ty\",\"b\":\"x\\ny\",\"c\":\"q\\\"q\",\"d\":\"\\\\\"}",
       "{\"a\":\"x\ty\",\n\"b\":\"x\\ny\",\n\"c\":\"q\\\"q\",\n\"d\":\"\\\\\"}"},
      {"{\"k\\\"ey\":1}", "{\"k\"ey\":1}"},
      {"{\"a\":{\"b\":{}},\"c\":[[],[{}],\"s\",true,false]}",
       "{\"a\":{\"b\":{}},\n\"c\":[[],[{}],\"s\",true,false]}"},
      {"{\"a\" : 1 , \"a\" : 2}", "{\"a\":1,\n\"a\":2}"},  // repeated keys stay
      {"{\"ctl\":\"\x01\x7F\xFF\"}", "{\"ctl\":\"\x01\x7F\xFF\"}"},
  };
  for (const Case& c : cases) {
    CMyJsonObj o;
    EXPECT_TRUE(o.Load(c.text)) << c.text << ": " << Message(o);
    EXPECT_EQ(Compact(o), c.compact) << c.text;
    EXPECT_TRUE(o.GetErrMsg().IsEmpty());
  }
}

TEST(JsonReader, ValuesKeepTheirKinds) {
  CMyJsonObj o;
  ASSERT_TRUE(
      o.Load("{\"t\":true,\"f\":false,\"e\":,\"s\":\"a\\tb\",\"n\":null,\"o\":{},\"a\":[]}"));
  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(o.Value("t", v));
  EXPECT_TRUE(v->IsBool() && v->ValueBool());
  ASSERT_TRUE(o.Value("f", v));
  EXPECT_TRUE(v->IsBool() && !v->ValueBool());
  ASSERT_TRUE(o.Value("e", v));
  EXPECT_TRUE(v->IsEmpty());
  ASSERT_TRUE(o.Value("s", v));
  EXPECT_STREQ(v->ValueStr(), "a\tb");
  ASSERT_TRUE(o.Value("n", v));
  EXPECT_TRUE(v->IsNumber());
  EXPECT_EQ(v->ValueNumber(), 0.0);
  ASSERT_TRUE(o.Value("o", v));
  EXPECT_TRUE(v->IsObj());
  ASSERT_TRUE(o.Value("a", v));
  EXPECT_TRUE(v->IsArr());
}

// Texts that fail, and their messages (excerpts included).
TEST(JsonReader, ErrorMessages) {
  const std::string fifty(50, 'z');
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "Can't find {"},
      {"[1]", "Can't find {"},
      {"  x{}", "Can't find {"},
      {"{", "Can't find '}' : {"},
      {"{ 1}", "Can't find '}' :  1}"},  // the start mark is the last blank
      {"{\"a\":1,,\"b\":2}", "Can't find '}' : {\"a\":1,,\"b\":2}"},
      {"{\"a\":truex}", "Can't find '}' : {\"a\":truex}"},
      {"{\"a\":1", "Invalid number : 1"},
      {"{\"a\":12", "Invalid number : 12"},
      {"{\"a\":[12", "Invalid number : 12"},
      {"{\"a\":[1,", "Can't find '}' : {\"a\":[1,"},
      {"{\"a\":[[[1]", "Can't find '}' : {\"a\":[[[1]"},
      {"{\"a\":[1}", "Invalid number : }"},  // a brace cannot close an array
      {"{\"a\":\"x", "Invalid string : \"x"},
      {"{\"a\":[\"x\\", "Invalid string : \"x\\"},
      {"{\"a", "Invalid key: a"},
      {"{\"a\\\"}", "Invalid key: a\\\"}"},
      {"{\"a\" 1}", "Can't find ':' : 1}"},
      {"{\"a\":{\"b\" 1}}", "Can't find ':' : 1}}"},
      {"{\"a\":{\"b\":1 x}}", "Can't find '}' : {\"b\":1 x}}"},
      {"{\n  \"a\":{  \"b\":1 x}}", "Can't find '}' :  \"b\":1 x}}"},
      {"{\"a\":" + fifty + fifty, "Invalid number : " + fifty},
      {"{\"a\" " + fifty + "tail", "Can't find ':' : " + fifty},
  };
  for (const Case& c : cases) {
    CMyJsonObj o;
    o.AddItem("before", 1);
    EXPECT_FALSE(o.Load(c.text.c_str())) << c.text;
    EXPECT_EQ(Message(o), c.message) << c.text;
    EXPECT_EQ(o.ValueCount(), 0) << c.text;
  }
}

TEST(JsonReader, LoadReplacesAndClearsTheMessage) {
  CMyJsonObj o;
  ASSERT_TRUE(o.Load("{\"a\":1}"));
  EXPECT_FALSE(o.Load("{\"a\":"));
  EXPECT_EQ(Message(o), "Invalid number : ");
  EXPECT_EQ(o.ValueCount(), 0);
  ASSERT_TRUE(o.Load("{\"b\":2,\"c\":3}"));
  EXPECT_TRUE(o.GetErrMsg().IsEmpty());
  EXPECT_EQ(Compact(o), "{\"b\":2,\n\"c\":3}");
  EXPECT_FALSE(o.Load(nullptr));
  EXPECT_EQ(Message(o), "Can't find {");
}

TEST(JsonReader, TextMayComeFromTheObjectItself) {
  CMyJsonObj o;
  o.AddItem("t", "{\"x\":[1,2]}");
  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(o.Value("t", v));
  ASSERT_TRUE(o.Load(v->ValueStr()));
  EXPECT_EQ(Compact(o), "{\"x\":[1,2]}");
}

// GBK double-byte characters whose trail byte is 0x5C, the backslash: the
// writer writes them raw, and the reader must not take the trail byte for an
// escape. Regression for texts that read wrongly or not at all.
TEST(JsonReader, GbkTrailByteIsNotAnEscape) {
  const std::string kChar = "\xD5\x5C";  // one GBK character ending in 0x5C
  struct Case {
    std::string key;
    std::string value;
    std::string readBack;
  } cases[] = {
      {kChar, kChar, kChar},                               // at the end of key and string
      {"a" + kChar + "t", kChar + "t", kChar + "t"},       // followed by t
      {"\x81\x5C\x81\x5C", kChar + "\"x", kChar + "\"x"},  // followed by a quotation mark
      {"k", "\x81\x5C\\t", "\x81\x5C\t"},                  // followed by a real escape
  };
  for (const Case& c : cases) {
    for (bool formatted : {false, true}) {
      CMyJsonObj o;
      o.AddItem(c.key.c_str(), c.value.c_str());
      CMyJsonValue* items[1] = {new CMyJsonValue(c.value.c_str())};
      o.AddItem("arr", items, 1);
      CHCString text = o.CreateJson(formatted);
      CMyJsonObj back;
      ASSERT_TRUE(back.Load(text)) << Message(back);
      ASSERT_EQ(back.ValueCount(), 2);
      CHCString key;
      CMyJsonValue* v = nullptr;
      back.Item(0, key, v);
      EXPECT_EQ(std::string(static_cast<const char*>(key)), c.key);
      EXPECT_EQ(std::string(v->ValueStr()), c.readBack);
      back.Item(1, key, v);
      ASSERT_EQ(v->ValueArrLength(), 1);
      EXPECT_EQ(std::string(v->ValueArrItem(0)->ValueStr()), c.readBack);
      if (c.value == c.readBack) {
        EXPECT_EQ(back.CreateJson(formatted), text);
      }
    }
  }
}

// Keys at the same place of neighbouring objects: each object's keys are
// read as they stand, whatever the keys before them at that place were
// (longer, shorter, one a prefix of the other, escaped, double-byte, empty).
TEST(JsonReader, KeysOfNeighbouringObjects) {
  struct Case {
    std::vector<std::string> raw;   // a key's text in the source, one object each
    std::vector<std::string> keys;  // the keys read
  } cases[] = {
      {{"ab", "abc", "a", "", "ab", "ab"}, {"ab", "abc", "a", "", "ab", "ab"}},
      {{"a\\\"b", "a", "a\\\"b", "a\\\"b"}, {"a\"b", "a", "a\"b", "a\"b"}},
      {{"a\\tb", "a\\tb", "a\tb", "a\\tb"}, {"a\tb", "a\tb", "a\tb", "a\tb"}},
      {{"\xD5\x5C", "\xD5\x5C", "k", "\xD5\x5C"}, {"\xD5\x5C", "\xD5\x5C", "k", "\xD5\x5C"}},
      {{"0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdeg",
        "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdef"},
       {"0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdeg",
        "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdef"}},
  };
  for (const Case& c : cases) {
    // Each key at place 0 and, after it, at place 1 of an inner object.
    std::string text = "{\"l\":[";
    for (const std::string& key : c.raw) {
      text += "{\"" + key + "\":1,\"" + key + "\":{\"" + key + "\":2}},";
    }
    // Texts this short are read without guesses: padding makes the reader
    // guess.
    text += "],\"pad\":\"" + std::string(4 * 1024, 'p') + "\"}";
    CMyJsonObj o;
    ASSERT_TRUE(o.Load(text.c_str())) << text;
    CMyJsonValue* list = nullptr;
    ASSERT_TRUE(o.Value("l", list));
    ASSERT_EQ(list->ValueArrLength(), static_cast<int>(c.keys.size()));
    for (int i = 0; i < list->ValueArrLength(); ++i) {
      CMyJsonObj* item = list->ValueArrItem(i)->ValueObj();
      ASSERT_EQ(item->ValueCount(), 2) << text;
      CHCString key;
      CMyJsonValue* value = nullptr;
      for (int m = 0; m < 2; ++m) {
        item->Item(m, key, value);
        EXPECT_EQ(std::string(static_cast<const char*>(key)), c.keys[i]) << text;
      }
      value->ValueObj()->Item(0, key, value);
      EXPECT_EQ(std::string(static_cast<const char*>(key)), c.keys[i]) << text;
    }
  }
  // A text that ends inside a key which the key before it would match.
  const std::string cutText =
      "{\"pad\":\"" + std::string(4 * 1024, 'p') + "\",\"l\":[{\"ab\":1},{\"ab";
  CMyJsonObj cut;
  EXPECT_FALSE(cut.Load(cutText.c_str()));
  EXPECT_EQ(Message(cut), "Invalid key: ab");
}

// Without such pairs, and in UTF-8, a backslash is an escape as always.
TEST(JsonReader, BackslashAfterSingleByteOrUtf8) {
  {
    CMyJsonObj o;
    // 0x5C after a byte that is not a GBK lead, and after a lead byte whose
    // next byte is no valid trail, stays an escape.
    ASSERT_TRUE(o.Load("{\"a\":\"x\\\"y\",\"b\":\"\x81\x7F\\t\"}"));
    CMyJsonValue* v = nullptr;
    ASSERT_TRUE(o.Value("a", v));
    EXPECT_STREQ(v->ValueStr(), "x\"y");
    ASSERT_TRUE(o.Value("b", v));
    EXPECT_STREQ(v->ValueStr(), "\x81\x7F\t");
  }
  {
    CodePage utf8(65001);
    CMyJsonObj o;
    // In UTF-8 "\xD5\x5C" is no character: 0x5C escapes the quotation mark.
    ASSERT_TRUE(o.Load("{\"a\":\"\xD5\\\"\",\"b\":\"\xE4\xB8\xAD\\t\"}"));
    CMyJsonValue* v = nullptr;
    ASSERT_TRUE(o.Value("a", v));
    EXPECT_STREQ(v->ValueStr(), "\xD5\"");
    ASSERT_TRUE(o.Value("b", v));
    EXPECT_STREQ(v->ValueStr(), "\xE4\xB8\xAD\t");
  }
}

TEST(JsonReader, ExcerptNeverPassesTheEnd) {
  // Every prefix of a text fails or loads without reading past its end.
  const std::string text =
      "{\"a\":[1,{\"b\":\"s\\\"t\"},[true,false,,null]],\"c\":{\"d\":-1.5e3},\"\xD5\x5C\":"
      "\"\xD5\x5C\"}";
  for (std::size_t n = 0; n < text.size(); ++n) {
    std::string prefix = text.substr(0, n);
    CMyJsonObj o;
    EXPECT_FALSE(o.Load(prefix.c_str())) << prefix;
    EXPECT_EQ(o.ValueCount(), 0);
    EXPECT_LE(o.GetErrMsg().GetLength(), 19 + 50);
  }
  CMyJsonObj o;
  EXPECT_TRUE(o.Load(text.c_str())) << Message(o);
}

// Every text of a loaded tree reads back exactly, whether it lies in the
// middle of the tree's memory, across the point where it takes more, or (a
// long one, longer than one piece of that memory) on its own; escapes are
// translated in place.
TEST(JsonReader, TextsOfEverySizeReadBackExactly) {
  const int n = 6000;
  std::string text = "{";
  for (int i = 0; i < n; ++i) {
    text += "\"id_" + std::to_string(i) + "\":\"";
    if (i >= n / 2) text += "id_" + std::to_string(i - n / 2);
    text += "\",";
  }
  const std::string at4k(4097, 'x'), at70k(70000, 'y');
  text += "\"a\":\"" + at4k + "\",\"" + at70k + "\":\"" + at70k +
          "\",\"e\":\"q\\\"t\\t\",\"f\":[\"q\\\"t\\t\"]}";
  CMyJsonObj o;
  ASSERT_TRUE(o.Load(text.c_str()));
  ASSERT_EQ(o.ValueCount(), n + 4);
  for (int i = 0; i < n; ++i) {
    CHCString key;
    CMyJsonValue* v = nullptr;
    o.Item(i, key, v);
    ASSERT_STREQ(key, ("id_" + std::to_string(i)).c_str());
    ASSERT_STREQ(v->ValueStr(), i < n / 2 ? "" : ("id_" + std::to_string(i - n / 2)).c_str());
  }
  CMyJsonValue *a, *y, *e, *f;
  ASSERT_TRUE(o.Value("a", a) && o.Value(at70k.c_str(), y) && o.Value("e", e) && o.Value("f", f));
  EXPECT_EQ(std::string(a->ValueStr()), at4k);
  EXPECT_EQ(std::string(y->ValueStr()), at70k);
  EXPECT_STREQ(e->ValueStr(), "q\"t\t");
  EXPECT_STREQ(f->ValueArrItem(0)->ValueStr(), "q\"t\t");
  // Written back: an LF after each of the n + 3 commas between members, and
  // each \\t a TAB.
  EXPECT_EQ(o.CreateJson(false).GetLength(), static_cast<int>(text.size()) + (n + 3) - 2);
}

}  // namespace
}  // namespace TarnwickLib
