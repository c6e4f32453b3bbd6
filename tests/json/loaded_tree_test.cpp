// Loaded and cloned trees that the host then changes: values of its own
// added, values copied over loaded ones, members removed, parts loaded again.
// Each case ends with the exact text of the tree, and the tree is destroyed
// afterwards, so the sanitizers and leak checkers see every path that mixes
// the tree's own memory with the host's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/heap_figures.h"
#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

const char kText[] = "{\"a\":1,\"b\":\"s\",\"c\":[1,2,{\"d\":true}],\"o\":{\"x\":1,\"y\":[3]}}";

std::string Compact(const CMyJsonObj& o) {
  CHCString s = o.CreateJson(false);
  return std::string(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
}

CMyJsonValue* At(const CMyJsonObj& o, const char* path) {
  CMyJsonValue* v = nullptr;
  EXPECT_TRUE(o.Value(path, v)) << path;
  return v;
}

CMyJsonObj* Sub(const CMyJsonObj& o) { return At(o, "o")->ValueObj(); }

struct Case {
  const char* name;
  std::function<void(CMyJsonObj&)> change;
  const char* expected;
};

TEST(JsonLoadedTree, HostChangesAndTheTextThatResults) {
  const std::vector<Case> cases = {
      {"add to the root", [](CMyJsonObj& o) { o.AddItem("n", "t"); },
       "{\"a\":1,\n\"b\":\"s\",\n\"c\":[1,2,{\"d\":true}],\n\"o\":{\"x\":1,\"y\":[3]},\n\"n\":"
       "\"t\"}"},
      {"add to a loaded object, many times",
       [](CMyJsonObj& o) {
         for (int i = 0; i < 20; ++i) Sub(o)->AddItem("k", i);
         Sub(o)->AddItem("z", new CMyJsonObj());
         Sub(o)->DelItem("k");
       },
       "{\"a\":1,\n\"b\":\"s\",\n\"c\":[1,2,{\"d\":true}],\n\"o\":{\"x\":1,\"y\":[3],\"k\":1,"
       "\"k\":2,\"k\":3,\"k\":4,\"k\":5,\"k\":6,\"k\":7,\"k\":8,\"k\":9,\"k\":10,\"k\":11,\"k\":12,"
       "\"k\":13,\"k\":14,\"k\":15,\"k\":16,\"k\":17,\"k\":18,\"k\":19,\"z\":{}}}"},
      {"copy a host array over a loaded number",
       [](CMyJsonObj& o) {
         CMyJsonValue* items[] = {new CMyJsonValue("p"), new CMyJsonValue(new CMyJsonObj())};
         CMyJsonValue array(items, 2);
         At(o, "a")->CopyFrom(&array);
       },
       "{\"a\":[\"p\",{}],\n\"b\":\"s\",\n\"c\":[1,2,{\"d\":true}],\n\"o\":{\"x\":1,\"y\":[3]}}"},
      {"copy a loaded subtree over another, then over it again",
       [](CMyJsonObj& o) {
         At(o, "b")->CopyFrom(At(o, "c"));
         At(o, "b")->CopyFrom(At(o, "o"));
         At(o, "o\\x")->CopyFrom(At(o, "b"));
       },
       "{\"a\":1,\n\"b\":{\"x\":1,\"y\":[3]},\n\"c\":[1,2,{\"d\":true}],\n\"o\":{\"x\":{\"x\":1,"
       "\"y\":[3]},\"y\":[3]}}"},
      {"a loaded string keeps its text under a number",
       [](CMyJsonObj& o) {
         CMyJsonValue two(2.0);
         At(o, "b")->CopyFrom(&two);
         EXPECT_STREQ(At(o, "b")->ValueStr(), "s");
       },
       "{\"a\":1,\n\"b\":2,\n\"c\":[1,2,{\"d\":true}],\n\"o\":{\"x\":1,\"y\":[3]}}"},
      {"remove loaded members that hold host values",
       [](CMyJsonObj& o) {
         CMyJsonValue text("h");
         At(o, "o\\y")->CopyFrom(&text);
         Sub(o)->AddItem("w", new CMyJsonValue(3.5));
         o.DelItem("o");
         At(o, "c")->ValueArrItem(2)->ValueObj()->AddItem("e", false);
         o.DelItem("c");
         o.DelItem("a");
       },
       "{\"b\":\"s\"}"},
      {"load a loaded object again, once well and once not",
       [](CMyJsonObj& o) {
         CMyJsonObj* sub = Sub(o);
         EXPECT_TRUE(sub->Load("{\"q\":[\"r\"],\"u\":{}}"));
         sub->AddItem("v", 1);
         CMyJsonObj* inner = At(*sub, "u")->ValueObj();
         EXPECT_FALSE(inner->Load("{\"bad\""));
         EXPECT_EQ(std::string(inner->GetErrMsg()), "Can't find ':' : ");
         EXPECT_TRUE(At(o, "c")->ValueArrItem(2)->ValueObj()->Load("{\"d2\":2}"));
       },
       "{\"a\":1,\n\"b\":\"s\",\n\"c\":[1,2,{\"d2\":2}],\n\"o\":{\"q\":[\"r\"],\"u\":{},\"v\":1}}"},
      {"assign a tree to a loaded object and the root to itself",
       [](CMyJsonObj& o) {
         CMyJsonObj other;
         ASSERT_TRUE(other.Load("{\"m\":[1,{\"n\":\"o\"}]}"));
         *Sub(o) = other;
         *At(o, "c")->ValueArrItem(2)->ValueObj() = *Sub(o);
         o = o;
       },
       "{\"a\":1,\n\"b\":\"s\",\n\"c\":[1,2,{\"m\":[1,{\"n\":\"o\"}]}],\n\"o\":{\"m\":[1,{\"n\":"
       "\"o\"}]}}"},
      {"load the root again from one of its own strings",
       [](CMyJsonObj& o) {
         CMyJsonValue text("{\"t\":[1]}");
         At(o, "b")->CopyFrom(&text);
         EXPECT_TRUE(o.Load(At(o, "b")->ValueStr()));
       },
       "{\"t\":[1]}"},
  };
  for (const Case& c : cases) {
    CMyJsonObj loaded;
    ASSERT_TRUE(loaded.Load(kText));
    c.change(loaded);
    EXPECT_EQ(Compact(loaded), c.expected) << c.name;
    // A clone, made from the changed tree, outlives it and says the same.
    CMyJsonObj* clone = loaded.Clone();
    CMyJsonObj copy(loaded);
    loaded.Load("{}");
    EXPECT_EQ(Compact(*clone), c.expected) << c.name;
    EXPECT_EQ(Compact(copy), c.expected) << c.name;
    delete clone;
  }
}

// Lent pointers into a loaded object stay valid while the host appends to it
// (its member list moves to a heap block of its own) and removes others.
TEST(JsonLoadedTree, LentPointersSurviveAppendsAndRemovals) {
  CMyJsonObj o;
  ASSERT_TRUE(o.Load(kText));
  CMyJsonValue* y = At(o, "o\\y");
  CMyJsonValue* three = y->ValueArrItem(0);
  CMyJsonValue* b = At(o, "b");
  for (int i = 0; i < 1000; ++i) Sub(o)->AddItem("k", i);
  Sub(o)->DelItem("x");
  o.DelItem("a");
  EXPECT_EQ(At(o, "o\\y"), y);
  EXPECT_EQ(three->ValueNumber(), 3.0);
  EXPECT_STREQ(b->ValueStr(), "s");
  CHCString key;
  CMyJsonValue* first = nullptr;
  Sub(o)->Item(0, key, first);
  EXPECT_EQ(std::string(key), "y");
  EXPECT_EQ(first, y);
}

// Changes deep in a large loaded tree, whose values lie in many pages and
// chunks of its memory: each changed value must be found as part of its
// tree, wherever it lies, and freed with it.
TEST(JsonLoadedTree, ChangesAllOverALargeTree) {
  std::string text = "{\"list\":[";
  const int n = 3000;
  for (int i = 0; i < n; ++i) text += "{\"i\":" + std::to_string(i) + ",\"s\":\"t\"},";
  text += "]}";
  CMyJsonObj o;
  ASSERT_TRUE(o.Load(text.c_str()));
  CMyJsonValue* list = At(o, "list");
  ASSERT_EQ(list->ValueArrLength(), n);
  const CMyJsonValue replacement("r");
  for (int i = 0; i < n; i += 7) {
    CMyJsonObj* item = list->ValueArrItem(i)->ValueObj();
    item->AddItem("added", i);
    At(*item, "s")->CopyFrom(&replacement);
    if (i % 2 == 0) item->DelItem("i");
  }
  EXPECT_EQ(Compact(*list->ValueArrItem(0)->ValueObj()), "{\"s\":\"r\",\n\"added\":0}");
  EXPECT_EQ(Compact(*list->ValueArrItem(7)->ValueObj()), "{\"i\":7,\n\"s\":\"r\",\n\"added\":7}");
  EXPECT_EQ(Compact(*list->ValueArrItem(n - 1)->ValueObj()), "{\"i\":2999,\n\"s\":\"t\"}");
  CMyJsonObj* clone = o.Clone();
  EXPECT_EQ(Compact(*clone), Compact(o));
  delete clone;
}

// Arrays of numbers alone are held as plain numbers until an item is first
// asked for. Whether they are, and whether their items were asked for
// already, must not show: the texts equal those of the same tree made of
// values of the host's own (copies of the loaded values), before and after
// every item was asked for, in a clone of either, and lent items keep
// their addresses.
TEST(JsonLoadedTree, ArraysOfNumbersReadAndWriteAsValues) {
  const char* const texts[] = {
      "{\"a\":[1,2.5,-3]}",
      "{\"a\":[1,,2],\"b\":[,]}",
      "{\"a\":[1,2,\"s\",3],\"b\":[true,1],\"c\":[1,false]}",
      "{\"a\":[[1,2],[3],[]],\"b\":[1,{\"c\":[4]}],\"d\":[[[5]]]}",
      "{\"a\":[1 2\t3],\"b\":[x,null,1e400,-0.0]}",
      "{\"a\":{\"b\":[0.000001,123456789.123456789]},\"c\":[1,[2,[3,\"t\"]]]}",
  };
  // Asks for every item of every array, depth first.
  std::function<void(CMyJsonValue*)> touch = [&](CMyJsonValue* v) {
    if (v->IsObj()) {
      CMyJsonObj* o = v->ValueObj();
      for (int i = 0; i < o->ValueCount(); ++i) {
        CHCString key;
        CMyJsonValue* item = nullptr;
        o->Item(i, key, item);
        touch(item);
      }
    }
    for (int i = 0; i < v->ValueArrLength(); ++i) touch(v->ValueArrItem(i));
  };
  for (const char* text : texts) {
    CMyJsonObj loaded;
    ASSERT_TRUE(loaded.Load(text)) << text;
    CMyJsonObj host;
    for (int i = 0; i < loaded.ValueCount(); ++i) {
      CHCString key;
      CMyJsonValue* value = nullptr;
      loaded.Item(i, key, value);
      host.AddItem(key, new CMyJsonValue(*value));
    }
    const std::string compact = Compact(host);
    const CHCString formatted = host.CreateJson(true);
    CMyJsonObj* clone = loaded.Clone();
    EXPECT_EQ(Compact(loaded), compact) << text;
    EXPECT_TRUE(loaded.CreateJson(true) == formatted) << text;
    CMyJsonValue* first = At(loaded, "a");
    touch(first);
    CMyJsonValue* item = first->ValueArrLength() > 0 ? first->ValueArrItem(0) : nullptr;
    for (int i = 0; i < loaded.ValueCount(); ++i) {
      CHCString key;
      CMyJsonValue* value = nullptr;
      loaded.Item(i, key, value);
      touch(value);
    }
    if (item != nullptr) {
      EXPECT_EQ(first->ValueArrItem(0), item) << text;
    }
    EXPECT_EQ(Compact(loaded), compact) << text;
    EXPECT_TRUE(loaded.CreateJson(true) == formatted) << text;
    CMyJsonObj* touched = loaded.Clone();
    loaded.Load("{}");
    EXPECT_EQ(Compact(*clone), compact) << text;
    EXPECT_EQ(Compact(*touched), compact) << text;
    delete clone;
    delete touched;
  }
}

// Numbers of a loaded array, once asked for, behave as any loaded value:
// copied over, copied from, and removed with their member.
TEST(JsonLoadedTree, ItemsOfAnArrayOfNumbersTakeChanges) {
  CMyJsonObj o;
  ASSERT_TRUE(o.Load("{\"m\":[1,2,3,4],\"n\":[5,6]}"));
  CMyJsonValue* m = At(o, "m");
  const CMyJsonValue text("t");
  m->ValueArrItem(1)->CopyFrom(&text);
  m->ValueArrItem(2)->CopyFrom(At(o, "n"));
  At(o, "n")->CopyFrom(m->ValueArrItem(0));
  EXPECT_EQ(m->ValueArrItem(0)->ValueNumber(), 1.0);
  EXPECT_EQ(Compact(o), "{\"m\":[1,\"t\",[5,6],4],\n\"n\":1}");
  CMyJsonValue copy(*m);
  o.DelItem("m");
  EXPECT_EQ(copy.ValueArrItem(2)->ValueArrItem(1)->ValueNumber(), 6.0);
  EXPECT_EQ(Compact(o), "{\"n\":1}");
}

// An error message inside a tree is part of what a clone copies.
TEST(JsonLoadedTree, CloneCopiesTheMessagesOfInnerObjects) {
  CMyJsonObj o;
  ASSERT_TRUE(o.Load(kText));
  EXPECT_FALSE(Sub(o)->Load("["));
  CMyJsonObj* clone = o.Clone();
  EXPECT_EQ(std::string(Sub(*clone)->GetErrMsg()), "Can't find {");
  EXPECT_EQ(Sub(*clone)->ValueCount(), 0);
  CMyJsonObj* twice = clone->Clone();
  delete clone;
  EXPECT_EQ(std::string(Sub(*twice)->GetErrMsg()), "Can't find {");
  delete twice;
}

// Many small trees held at once: each loaded or cloned one costs its memory
// of a small tree, not a chunk sized for large ones.
TEST(JsonLoadedTree, SmallTreesStaySmall) {
  const int n = 2000;
  std::vector<CMyJsonObj*> trees;
  const std::size_t before = HeapInUse();
  for (int i = 0; i < n; ++i) {
    trees.push_back(new CMyJsonObj());
    ASSERT_TRUE(trees.back()->Load("{\"a\":1,\"b\":[\"c\"]}"));
    trees.push_back(trees.back()->Clone());
  }
  const std::size_t held = HeapInUse() - before;
  EXPECT_EQ(Compact(*trees.back()), "{\"a\":1,\n\"b\":[\"c\"]}");
  for (CMyJsonObj* tree : trees) delete tree;
  if (!HEAP_FIGURES_MEANINGFUL) GTEST_SKIP() << "the C library gives no heap figures here";
  EXPECT_LT(held / trees.size(), 2048u) << "bytes per small tree";
}

}  // namespace
}  // namespace TarnwickLib
