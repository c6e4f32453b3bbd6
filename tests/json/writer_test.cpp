// CreateJson: the bytes of both modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

std::string Text(const CMyJsonObj& o, bool formatted) {
  CHCString s = o.CreateJson(formatted);
  return std::string(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
}

CMyJsonObj* ObjectWithC() {
  CMyJsonObj* o = new CMyJsonObj();
  o->AddItem("c", true);
  return o;
}

// The object of the formatted example: a = 1, b = [{c: true}, {c: true}].
void BuildExample(CMyJsonObj* o) {
  o->AddItem("a", 1);
  CMyJsonValue* items[2] = {new CMyJsonValue(ObjectWithC()), new CMyJsonValue(ObjectWithC())};
  o->AddItem("b", items, 2);
}

TEST(JsonWriter, ExampleFormatted) {
  CMyJsonObj o;
  BuildExample(&o);
  EXPECT_EQ(Text(o, true),
            "{\n"
            "\t\"a\":1,\n"
            "\n"
            "\t\"b\":[\n"
            "\t\t{\n"
            "\t\t\t\"c\":true\n"
            "\t\t},\n"
            "\t\t{\n"
            "\t\t\t\"c\":true\n"
            "\t\t}\n"
            "\t]\n"
            "}");
}

TEST(JsonWriter, ExampleCompact) {
  CMyJsonObj o;
  BuildExample(&o);
  EXPECT_EQ(Text(o, false), "{\"a\":1,\n\"b\":[{\"c\":true},{\"c\":true}]}");
}

TEST(JsonWriter, EmptyObjectsAndArrays) {
  CMyJsonObj o;
  EXPECT_EQ(Text(o, false), "{}");
  EXPECT_EQ(Text(o, true), "{\n}");

  o.AddItem("e", new CMyJsonObj());
  o.AddItem("a", static_cast<CMyJsonValue* const*>(nullptr), 0);
  EXPECT_EQ(Text(o, false), "{\"e\":{},\n\"a\":[]}");
  EXPECT_EQ(Text(o, true), "{\n\t\"e\":{\n\t},\n\n\t\"a\":[]\n}");
}

TEST(JsonWriter, NestedObjectsAndArrays) {
  // {"o":{"x":1,"y":"s"},"l":[1,[2,3],[],{"z":false},4]}
  CMyJsonObj o;
  CMyJsonObj* inner = new CMyJsonObj();
  inner->AddItem("x", 1);
  inner->AddItem("y", "s");
  o.AddItem("o", inner);
  CMyJsonValue* pair[2] = {new CMyJsonValue(2), new CMyJsonValue(3)};
  CMyJsonObj* z = new CMyJsonObj();
  z->AddItem("z", false);
  CMyJsonValue* items[5] = {new CMyJsonValue(1), new CMyJsonValue(pair, 2),
                            new CMyJsonValue(static_cast<CMyJsonValue* const*>(nullptr), 0),
                            new CMyJsonValue(z), new CMyJsonValue(4)};
  o.AddItem("l", items, 5);

  // Compact: only the outermost members are separated by a line feed.
  EXPECT_EQ(Text(o, false), "{\"o\":{\"x\":1,\"y\":\"s\"},\n\"l\":[1,[2,3],[],{\"z\":false},4]}");
  // Formatted: an array item starts on a new line at the array's own
  // indentation; an object item after the first has no line feed before it
  // other than the one the previous container item ended with.
  EXPECT_EQ(Text(o, true),
            "{\n"
            "\t\"o\":{\n"
            "\t\t\"x\":1,\n"
            "\t\t\"y\":\"s\"\n"
            "\t},\n"
            "\n"
            "\t\"l\":[1,\n"
            "\t[2,3],\n"
            "\n"
            "\t[],\n"
            "\t\t{\n"
            "\t\t\t\"z\":false\n"
            "\t\t},\n"
            "4]\n"
            "}");
}

TEST(JsonWriter, ArraysOfArraysAndFirstObjectItem) {
  CMyJsonObj o;
  CMyJsonValue* a1[1] = {new CMyJsonValue(1)};
  CMyJsonValue* a2[1] = {new CMyJsonValue(2)};
  CMyJsonValue* outer[2] = {new CMyJsonValue(a1, 1), new CMyJsonValue(a2, 1)};
  o.AddItem("m", outer, 2);
  CMyJsonValue* objs[1] = {new CMyJsonValue(ObjectWithC())};
  o.AddItem("n", objs, 1);
  EXPECT_EQ(Text(o, false), "{\"m\":[[1],[2]],\n\"n\":[{\"c\":true}]}");
  EXPECT_EQ(Text(o, true),
            "{\n"
            "\t\"m\":[\n"
            "\t[1],\n"
            "\n"
            "\t[2]\n"
            "\t],\n"
            "\n"
            "\t\"n\":[\n"
            "\t\t{\n"
            "\t\t\t\"c\":true\n"
            "\t\t}\n"
            "\t]\n"
            "}");
}

TEST(JsonWriter, Scalars) {
  CMyJsonObj o;
  o.AddItem("s", "q\"uote\\t\tline\n\x81\x5C");
  o.AddItem("e");
  o.AddItem("t", true);
  o.AddItem("f", false);
  o.AddItem("i", 3);
  o.AddItem("", 0.5);
  CMyJsonValue* items[3] = {new CMyJsonValue(), new CMyJsonValue("x"), new CMyJsonValue()};
  o.AddItem("a", items, 3);
  // Only the quotation mark of a string is escaped; keys are never escaped.
  EXPECT_EQ(Text(o, false),
            "{\"s\":\"q\\\"uote\\t\tline\n\x81\x5C\",\n\"e\":,\n\"t\":true,\n\"f\":false,\n"
            "\"i\":3,\n\"\":0.5,\n\"a\":[,\"x\",]}");
}

// Keys and strings of each length around the writer's first pass over a
// text, a quotation mark at each place, texts of quotation marks only (each
// written as two bytes), and texts longer than the writer's blocks.
TEST(JsonWriter, TextsOfEachLength) {
  std::vector<std::string> texts;
  for (std::size_t n = 0; n <= 70; ++n) {
    texts.push_back(std::string(n, 'a'));
    texts.push_back(std::string(n, '"'));
    for (std::size_t q = 0; q < n; ++q) {
      texts.push_back(std::string(n, 'a'));
      texts.back()[q] = '"';
    }
  }
  texts.push_back(std::string(70000, '"'));
  texts.push_back(std::string(200000, 'k') + '"');
  for (const std::string& t : texts) {
    std::string escaped;
    for (char c : t) escaped += c == '"' ? "\\\"" : std::string(1, c);
    CMyJsonObj o;
    o.AddItem(t.c_str(), t.c_str());
    CMyJsonValue* items[2] = {new CMyJsonValue(t.c_str()), new CMyJsonValue(t.c_str())};
    o.AddItem("l", items, 2);
    ASSERT_EQ(Text(o, false), "{\"" + t + "\":\"" + escaped + "\",\n\"l\":[\"" + escaped + "\",\"" +
                                  escaped + "\"]}")
        << "text of " << t.size() << " bytes: " << t.substr(0, 80);
  }
}

TEST(JsonWriter, KeyWithQuotationMarkIsWrittenUnchanged) {
  CMyJsonObj o;
  o.AddItem("k\"ey", 1);
  EXPECT_EQ(Text(o, false), "{\"k\"ey\":1}");
  CMyJsonObj back;
  EXPECT_FALSE(back.Load(o.CreateJson(false)));
}

TEST(JsonWriter, WritingDoesNotChangeTheObject) {
  CMyJsonObj o;
  BuildExample(&o);
  std::string first = Text(o, true);
  EXPECT_EQ(Text(o, false), "{\"a\":1,\n\"b\":[{\"c\":true},{\"c\":true}]}");
  EXPECT_EQ(Text(o, true), first);
}

}  // namespace
}  // namespace TarnwickLib
