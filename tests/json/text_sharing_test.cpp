// Copies of a tree's texts (Item's key, CopyFrom, Clone) share the tree's
// string buffers, as CHCString copies do: the same data pointer, a reference
// count that GetBuffer reveals (a shared buffer is copied before a write, an
// unshared one is written in place), and copies that outlive the tree or die
// before it. Every case runs on a loaded tree, a clone of one and a tree the
// host built, since the three keep their texts in different places.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

const char kText[] =
    "{\"key\":\"text\",\"o\":{\"inner\":\"deep text\"},\"a\":[\"item\"],\"\":\"\"}";

CMyJsonObj* Loaded() {
  CMyJsonObj* o = new CMyJsonObj;
  EXPECT_TRUE(o->Load(kText));
  return o;
}

CMyJsonObj* ClonedFromLoaded() {
  std::unique_ptr<CMyJsonObj> loaded(Loaded());
  return loaded->Clone();
}

CMyJsonObj* HostMade() {
  CMyJsonObj* o = new CMyJsonObj;
  o->AddItem("key", "text");
  CMyJsonObj* inner = new CMyJsonObj;
  inner->AddItem("inner", "deep text");
  o->AddItem("o", inner);
  CMyJsonValue* items[] = {new CMyJsonValue("item")};
  o->AddItem("a", items, 1);
  o->AddItem(nullptr, "");
  return o;
}

struct Tree {
  const char* name;
  std::function<CMyJsonObj*()> make;
};

const std::vector<Tree>& Trees() {
  static const std::vector<Tree> trees = {
      {"loaded", Loaded}, {"cloned", ClonedFromLoaded}, {"host-made", HostMade}};
  return trees;
}

const char* Data(const CHCString& s) { return s; }

CMyJsonValue* At(const CMyJsonObj& o, const char* path) {
  CMyJsonValue* v = nullptr;
  EXPECT_TRUE(o.Value(path, v)) << path;
  return v;
}

CHCString KeyOf(const CMyJsonObj& o, int index) {
  CHCString key;
  CMyJsonValue* value = nullptr;
  o.Item(index, key, value);
  return key;
}

TEST(JsonTextSharing, ItemKeysShareTheTreesBufferAndCopyBeforeAWrite) {
  for (const Tree& t : Trees()) {
    SCOPED_TRACE(t.name);
    std::unique_ptr<CMyJsonObj> o(t.make());
    CHCString first = KeyOf(*o, 0);
    CHCString second = KeyOf(*o, 0);
    EXPECT_STREQ(first, "key");
    EXPECT_EQ(Data(first), Data(second));
    // The tree holds a reference too: a write into the only copy left still
    // gets a buffer of its own and leaves the tree's key alone.
    second = CHCString();
    const char* shared = Data(first);
    first.MakeUpper();
    EXPECT_NE(Data(first), shared);
    EXPECT_STREQ(first, "KEY");
    CHCString again = KeyOf(*o, 0);
    EXPECT_STREQ(again, "key");
    EXPECT_EQ(Data(again), shared);
    // The empty key copies as the empty string.
    EXPECT_TRUE(KeyOf(*o, 3).IsEmpty());
    // Keys of a nested object share in the same way.
    CMyJsonObj* inner = At(*o, "o")->ValueObj();
    EXPECT_EQ(Data(KeyOf(*inner, 0)), Data(KeyOf(*inner, 0)));
  }
}

TEST(JsonTextSharing, ACopyOutlivesTheTreeAndThenOwnsItsBufferAlone) {
  for (const Tree& t : Trees()) {
    SCOPED_TRACE(t.name);
    std::unique_ptr<CMyJsonObj> o(t.make());
    CHCString key = KeyOf(*o, 1);
    const char* shared = Data(key);
    o.reset();
    // The tree released its reference: the buffer is no longer shared, so
    // GetBuffer hands out the same characters.
    EXPECT_EQ(key.GetBuffer(0), shared);
    EXPECT_STREQ(key, "o");
  }
}

// Ways of copying the string value at a path of a tree; each returns a copy
// that the caller owns and that holds the same string.
struct Copy {
  const char* name;
  std::function<CMyJsonValue*(const CMyJsonValue&)> make;
};

TEST(JsonTextSharing, StringCopiesShareTheSourcesText) {
  const std::vector<Copy> copies = {
      {"Clone", [](const CMyJsonValue& v) { return v.Clone(); }},
      {"CopyFrom into a number",
       [](const CMyJsonValue& v) {
         CMyJsonValue* c = new CMyJsonValue(3);
         c->CopyFrom(&v);
         return c;
       }},
      {"copy construction", [](const CMyJsonValue& v) { return new CMyJsonValue(v); }},
      {"assignment",
       [](const CMyJsonValue& v) {
         CMyJsonValue* c = new CMyJsonValue("before");
         *c = v;
         return c;
       }},
  };
  const char* const paths[] = {"key", "o\\inner"};
  for (const Tree& t : Trees()) {
    for (const Copy& c : copies) {
      for (const char* path : paths) {
        SCOPED_TRACE(std::string(t.name) + ", " + c.name + ", " + path);
        std::unique_ptr<CMyJsonObj> o(t.make());
        const CMyJsonValue* source = At(*o, path);
        std::unique_ptr<CMyJsonValue> first(c.make(*source));
        std::unique_ptr<CMyJsonValue> second(c.make(*first));
        EXPECT_TRUE(first->IsStr());
        EXPECT_EQ(first->ValueStr(), source->ValueStr());
        EXPECT_EQ(second->ValueStr(), source->ValueStr());
        // Replacing a copy's text leaves the source's as it was.
        first->CopyFrom(std::unique_ptr<CMyJsonValue>(new CMyJsonValue("other")).get());
        EXPECT_STREQ(first->ValueStr(), "other");
        const std::string expected = At(*o, path)->ValueStr();
        EXPECT_EQ(second->ValueStr(), source->ValueStr());
        // The copies outlive the tree.
        o.reset();
        EXPECT_EQ(second->ValueStr(), expected);
      }
    }
  }
}

TEST(JsonTextSharing, AnObjectsCloneSharesKeysAndStringsWithItsSource) {
  for (const Tree& t : Trees()) {
    SCOPED_TRACE(t.name);
    std::unique_ptr<CMyJsonObj> o(t.make());
    std::unique_ptr<CMyJsonObj> clone(o->Clone());
    CMyJsonObj copied(*o);
    for (const CMyJsonObj* c : {clone.get(), &copied}) {
      EXPECT_EQ(Data(KeyOf(*c, 0)), Data(KeyOf(*o, 0)));
      EXPECT_EQ(At(*c, "key")->ValueStr(), At(*o, "key")->ValueStr());
      EXPECT_EQ(At(*c, "o\\inner")->ValueStr(), At(*o, "o\\inner")->ValueStr());
      EXPECT_EQ(At(*c, "a")->ValueArrItem(0)->ValueStr(), At(*o, "a")->ValueArrItem(0)->ValueStr());
    }
    // The source dies first; the clones keep every text.
    const std::string written = std::string(o->CreateJson(false));
    o.reset();
    EXPECT_EQ(std::string(clone->CreateJson(false)), written);
    EXPECT_EQ(std::string(copied.CreateJson(false)), written);
  }
}

TEST(JsonTextSharing, ALockedTargetGetsACopyOfTheKey) {
  for (const Tree& t : Trees()) {
    SCOPED_TRACE(t.name);
    std::unique_ptr<CMyJsonObj> o(t.make());
    const CHCString tree = KeyOf(*o, 0);
    CHCString key("locked");
    key.LockBuffer();
    CMyJsonValue* value = nullptr;
    o->Item(0, key, value);
    EXPECT_STREQ(key, "key");
    EXPECT_NE(Data(key), Data(tree));
    key.UnlockBuffer();
    o->Item(0, key, value);
    EXPECT_EQ(Data(key), Data(tree));
  }
}

}  // namespace
}  // namespace TarnwickLib
