// Nesting: Load's depth limit, and trees far deeper than it built by hand,
// which every operation must handle without exhausting the call stack.
#include <gtest/gtest.h>

#include <string>

#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

const int kLimit = CMyJsonObj::kMaxDepth;

// The root object followed by `arrays` nested arrays around a 1.
std::string NestedArrays(int arrays) {
  return "{\"a\":" + std::string(static_cast<std::size_t>(arrays), '[') + "1" +
         std::string(static_cast<std::size_t>(arrays), ']') + "}";
}

TEST(JsonDepth, LimitIsExact) {
  CMyJsonObj o;
  ASSERT_TRUE(o.Load(NestedArrays(kLimit - 1).c_str())) << o.GetErrMsg();  // kLimit levels
  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(o.Value("a", v));
  for (int i = 1; i < kLimit - 1; ++i) v = v->ValueArrItem(0);
  EXPECT_EQ(v->ValueArrItem(0)->ValueNumber(), 1.0);

  // The excerpt starts at the bracket past the limit: the innermost one.
  std::string past = NestedArrays(kLimit);
  EXPECT_FALSE(o.Load(past.c_str()));
  EXPECT_EQ(std::string(o.GetErrMsg()), "Nesting too deep : [1" + std::string(48, ']'));
  EXPECT_EQ(o.ValueCount(), 0);

  // Objects count as well; the excerpt starts at the brace past the limit.
  std::string objects;
  for (int i = 0; i < kLimit; ++i) objects += "{\"k\":";
  objects += "{\"last\":1}";
  EXPECT_FALSE(o.Load(objects.c_str()));
  EXPECT_EQ(std::string(o.GetErrMsg()), "Nesting too deep : {\"last\":1}");
}

TEST(JsonDepth, HugeNestingFailsCleanly) {
  std::string text = "{\"a\":" + std::string(1000000, '[');
  CMyJsonObj o;
  EXPECT_FALSE(o.Load(text.c_str()));
  EXPECT_EQ(std::string(o.GetErrMsg()), "Nesting too deep : " + std::string(50, '['));
  text = std::string(1, '{');
  for (int i = 0; i < 200000; ++i) text += "\"k\":{";
  EXPECT_FALSE(o.Load(text.c_str()));
  EXPECT_EQ(o.ValueCount(), 0);
}

// A chain of `depth` objects, each the value of member "k" of the one above.
CMyJsonObj* ObjectChain(int depth) {
  CMyJsonObj* inner = new CMyJsonObj();
  inner->AddItem("leaf", 1);
  for (int i = 1; i < depth; ++i) {
    CMyJsonObj* outer = new CMyJsonObj();
    outer->AddItem("k", inner);
    inner = outer;
  }
  return inner;
}

// A value of `depth` arrays, each holding the next.
CMyJsonValue* ArrayChain(int depth) {
  CMyJsonValue* v = new CMyJsonValue(2);
  for (int i = 0; i < depth; ++i) {
    CMyJsonValue* items[1] = {v};
    v = new CMyJsonValue(items, 1);
  }
  return v;
}

TEST(JsonDepth, DeepHandBuiltTrees) {
  const int kDeep = 100000;
  CMyJsonObj* root = ObjectChain(kDeep);
  root->AddItem("arrays", ArrayChain(kDeep));

  CMyJsonObj* clone = root->Clone();
  CHCString compact = root->CreateJson(false);
  EXPECT_EQ(clone->CreateJson(false), compact);

  // Path lookup walks the whole chain.
  std::string path;
  for (int i = 1; i < kDeep; ++i) path += "k\\";
  path += "leaf";
  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(clone->Value(path.c_str(), v));
  EXPECT_EQ(v->ValueNumber(), 1.0);

  // Copying into a value and assigning.
  CMyJsonValue holder(clone);
  CMyJsonValue copy;
  copy.CopyFrom(&holder);
  CMyJsonObj assigned;
  assigned = *root;
  EXPECT_EQ(assigned.CreateJson(false), compact);

  // Text of a tree past the limit does not load again.
  CMyJsonObj back;
  EXPECT_FALSE(back.Load(compact));
  EXPECT_EQ(std::string(back.GetErrMsg()).substr(0, 19), "Nesting too deep : ");
  delete root;
}

// Formatted text grows with the square of the depth (one TAB per level on
// every line), so a shallower tree serves; it is still past the limit.
TEST(JsonDepth, DeepTreeFormatted) {
  const int kDeep = 3 * kLimit;
  CMyJsonObj* root = ObjectChain(kDeep);
  root->AddItem("arrays", ArrayChain(kDeep));
  CHCString formatted = root->CreateJson(true);
  std::string text(formatted);
  // The leaf line is indented by one TAB per enclosing object.
  EXPECT_NE(text.find("\n" + std::string(kDeep, '\t') + "\"leaf\":1\n"), std::string::npos);
  CMyJsonObj back;
  EXPECT_FALSE(back.Load(formatted));
  delete root;
}

}  // namespace
}  // namespace TarnwickLib
