// The document model: members, path lookup, ownership, copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

std::string Compact(const CMyJsonObj& o) {
  CHCString s = o.CreateJson(false);
  return std::string(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
}

TEST(JsonValue, KindsAndScalars) {
  CMyJsonValue empty, str("abc"), nullStr(static_cast<const char*>(nullptr)), num(2.5), integer(3),
      flag(true);
  CMyJsonObj* obj = new CMyJsonObj();
  CMyJsonValue object(obj);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(str.IsStr());
  EXPECT_STREQ(str.ValueStr(), "abc");
  EXPECT_TRUE(nullStr.IsStr());
  EXPECT_STREQ(nullStr.ValueStr(), "");
  EXPECT_TRUE(num.IsNumber());
  EXPECT_EQ(num.ValueNumber(), 2.5);
  EXPECT_TRUE(integer.IsNumber());
  EXPECT_EQ(integer.ValueNumber(), 3.0);
  EXPECT_TRUE(flag.IsBool());
  EXPECT_TRUE(flag.ValueBool());
  EXPECT_TRUE(object.IsObj());
  EXPECT_EQ(object.ValueObj(), obj);
  // A value that was never a string gives the empty string; non-arrays have
  // no items.
  EXPECT_STREQ(num.ValueStr(), "");
  EXPECT_EQ(num.ValueArrLength(), 0);
  EXPECT_EQ(object.ValueArrLength(), 0);
  // A null object becomes an empty object.
  CMyJsonValue nullObject(static_cast<CMyJsonObj*>(nullptr));
  ASSERT_TRUE(nullObject.IsObj());
  ASSERT_NE(nullObject.ValueObj(), nullptr);
  EXPECT_EQ(nullObject.ValueObj()->ValueCount(), 0);
}

TEST(JsonValue, ArrayTakesOverItems) {
  CMyJsonValue* items[3] = {new CMyJsonValue(1), nullptr, new CMyJsonValue("x")};
  CMyJsonValue array(items, 3);
  ASSERT_TRUE(array.IsArr());
  ASSERT_EQ(array.ValueArrLength(), 3);
  EXPECT_EQ(array.ValueArrItem(0), items[0]);
  EXPECT_TRUE(array.ValueArrItem(1)->IsEmpty());  // a null entry becomes an empty value
  EXPECT_STREQ(array.ValueArrItem(2)->ValueStr(), "x");
  int count = -1;
  array.ValueArr(nullptr, count);
  EXPECT_EQ(count, 3);

  CMyJsonValue none(static_cast<CMyJsonValue* const*>(nullptr), 0);
  EXPECT_TRUE(none.IsArr());
  EXPECT_EQ(none.ValueArrLength(), 0);
  CMyJsonValue negative(items, -4);
  EXPECT_EQ(negative.ValueArrLength(), 0);

  // Growth past several steps keeps the order.
  CMyJsonValue* many[100];
  for (int i = 0; i < 100; ++i) many[i] = new CMyJsonValue(i);
  CMyJsonValue big(many, 100);
  ASSERT_EQ(big.ValueArrLength(), 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(big.ValueArrItem(i)->ValueNumber(), i);
}

TEST(JsonObj, RepeatedKeysAndDelete) {
  CMyJsonObj o;
  o.AddItem("a", 1);
  o.AddItem("a", 2);
  o.AddItem("b", "text");
  EXPECT_EQ(o.ValueCount(), 3);
  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(o.Value("a", v));
  EXPECT_EQ(v->ValueNumber(), 1.0);
  EXPECT_FALSE(o.Value("A", v));  // case-sensitive

  o.DelItem("x");  // absent: no change
  EXPECT_EQ(o.ValueCount(), 3);
  o.DelItem("a");
  EXPECT_EQ(o.ValueCount(), 2);
  ASSERT_TRUE(o.Value("a", v));
  EXPECT_EQ(v->ValueNumber(), 2.0);

  CHCString key;
  o.Item(1, key, v);
  EXPECT_STREQ(key, "b");
  EXPECT_STREQ(v->ValueStr(), "text");
}

TEST(JsonObj, EveryAddItemAppends) {
  CMyJsonObj o;
  o.AddItem(nullptr, 1);
  o.AddItem("e");
  o.AddItem("s", static_cast<const char*>(nullptr));
  o.AddItem("d", 0.25);
  o.AddItem("b", false);
  o.AddItem("n", static_cast<CMyJsonValue*>(nullptr));
  o.AddItem("o", static_cast<CMyJsonObj*>(nullptr));
  EXPECT_EQ(Compact(o),
            "{\"\":1,\n\"e\":,\n\"s\":\"\",\n\"d\":0.25,\n\"b\":false,\n\"n\":,\n\"o\":{}}");
  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(o.Value("", v));  // the empty path finds the empty key
  EXPECT_EQ(v->ValueNumber(), 1.0);
  ASSERT_TRUE(o.Value(nullptr, v));
  EXPECT_EQ(v->ValueNumber(), 1.0);
}

TEST(JsonObj, PathLookup) {
  CMyJsonObj o;
  CMyJsonObj* a = new CMyJsonObj();
  CMyJsonObj* deeper = new CMyJsonObj();
  deeper->AddItem("c", "deep");
  a->AddItem("b", 7);
  a->AddItem("", deeper);
  o.AddItem("a", a);
  o.AddItem("n", 1);
  o.AddItem("k\\ey", 5);

  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(o.Value("a\\b", v));
  EXPECT_EQ(v->ValueNumber(), 7.0);
  ASSERT_TRUE(o.Value("a\\\\c", v));  // an empty segment is the empty key
  EXPECT_STREQ(v->ValueStr(), "deep");
  ASSERT_TRUE(o.Value("a", v));
  EXPECT_TRUE(v->IsObj());

  CMyJsonValue* untouched = nullptr;
  EXPECT_FALSE(o.Value("n\\b", untouched));    // n is not an object
  EXPECT_FALSE(o.Value("a\\x", untouched));    // no member x
  EXPECT_FALSE(o.Value("a\\b\\", untouched));  // b is not an object
  EXPECT_FALSE(o.Value("k\\ey", untouched));   // a key with a backslash: Item only
  EXPECT_EQ(untouched, nullptr);
}

// In GBK the trail byte of a double-byte character may be 0x5C; the path
// search must not split such a character.
TEST(JsonObj, PathLookupKeepsDoubleByteCharactersWhole) {
  const char key[] = "\xD5\x5C";  // one GBK character whose trail byte is 0x5C
  CMyJsonObj o;
  CMyJsonObj* inner = new CMyJsonObj();
  inner->AddItem(key, 2);
  o.AddItem(key, 1);
  o.AddItem("x", inner);
  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(o.Value(key, v));
  EXPECT_EQ(v->ValueNumber(), 1.0);
  ASSERT_TRUE(o.Value("x\\\xD5\x5C", v));
  EXPECT_EQ(v->ValueNumber(), 2.0);
}

TEST(JsonValue, CopyFromReplacesContent) {
  CMyJsonValue* items[2] = {new CMyJsonValue(1), new CMyJsonValue(2)};
  CMyJsonValue array(items, 2);
  CMyJsonValue str("copied");
  array.CopyFrom(&str);
  EXPECT_TRUE(array.IsStr());
  EXPECT_STREQ(array.ValueStr(), "copied");
  EXPECT_EQ(array.ValueArrLength(), 0);

  // Members the new kind does not use keep what they held.
  CMyJsonValue num(4.0);
  str.CopyFrom(&num);
  EXPECT_TRUE(str.IsNumber());
  EXPECT_EQ(str.ValueNumber(), 4.0);
  EXPECT_STREQ(str.ValueStr(), "copied");

  // An object value gets a deep copy of its own.
  CMyJsonObj* so = new CMyJsonObj();
  so->AddItem("k", "v");
  CMyJsonValue* source = new CMyJsonValue(so);
  CMyJsonObj* dob = new CMyJsonObj();
  dob->AddItem("old", 1);
  CMyJsonValue dest(dob);
  dest.CopyFrom(source);
  delete source;
  ASSERT_TRUE(dest.IsObj());
  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(dest.ValueObj()->Value("k", v));
  EXPECT_STREQ(v->ValueStr(), "v");
  EXPECT_FALSE(dest.ValueObj()->Value("old", v));
}

TEST(JsonValue, CopyFromOwnContentAndAssignment) {
  CMyJsonValue* inner[1] = {new CMyJsonValue("in")};
  CMyJsonValue* items[2] = {new CMyJsonValue(inner, 1), new CMyJsonValue(9)};
  CMyJsonValue array(items, 2);
  // The source lives inside the target: the copy is taken first.
  array.CopyFrom(array.ValueArrItem(0));
  ASSERT_EQ(array.ValueArrLength(), 1);
  EXPECT_STREQ(array.ValueArrItem(0)->ValueStr(), "in");
  array.CopyFrom(&array);
  ASSERT_EQ(array.ValueArrLength(), 1);
  array = *array.ValueArrItem(0);
  EXPECT_STREQ(array.ValueStr(), "in");

  CMyJsonValue a(1.5), b(a);
  a = CMyJsonValue(true);
  EXPECT_TRUE(a.IsBool());
  EXPECT_EQ(b.ValueNumber(), 1.5);
  CMyJsonValue* clone = array.Clone();
  EXPECT_STREQ(clone->ValueStr(), "in");
  delete clone;
}

TEST(JsonObj, CloneAndAssignmentAreDeep) {
  CMyJsonObj o;
  EXPECT_FALSE(o.Load("{\"a\":"));
  CHCString message = o.GetErrMsg();
  EXPECT_FALSE(message.IsEmpty());
  CMyJsonObj* inner = new CMyJsonObj();
  inner->AddItem("x", 1);
  o.AddItem("o", inner);
  CMyJsonValue* items[1] = {new CMyJsonValue("s")};
  o.AddItem("l", items, 1);

  CMyJsonObj* clone = o.Clone();
  EXPECT_EQ(clone->GetErrMsg(), message);  // a clone carries the error message
  EXPECT_EQ(Compact(*clone), Compact(o));
  CMyJsonValue* v = nullptr;
  ASSERT_TRUE(clone->Value("o", v));
  EXPECT_NE(v->ValueObj(), inner);

  CMyJsonObj assigned;
  assigned.AddItem("gone", 1);
  assigned = *clone;
  delete clone;
  EXPECT_EQ(Compact(assigned), "{\"o\":{\"x\":1},\n\"l\":[\"s\"]}");
  EXPECT_EQ(assigned.GetErrMsg(), message);

  // Assigning a tree that lives inside the target.
  ASSERT_TRUE(assigned.Value("o", v));
  assigned = *v->ValueObj();
  EXPECT_EQ(Compact(assigned), "{\"x\":1}");
  EXPECT_TRUE(assigned.GetErrMsg().IsEmpty());
  CMyJsonObj copied(assigned);
  EXPECT_EQ(Compact(copied), "{\"x\":1}");
}

// Hosts allocate and free values and objects in every usual way; values the
// library made (a clone) and values a host made are freed alike.
TEST(JsonValue, EveryFormOfNewAndDelete) {
  CMyJsonValue* plain = new CMyJsonValue("host");
  CMyJsonValue* clone = plain->Clone();
  delete plain;
  EXPECT_STREQ(clone->ValueStr(), "host");
  delete clone;

  CMyJsonValue* quiet = new (std::nothrow) CMyJsonValue(2.0);
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(quiet->ValueNumber(), 2.0);
  delete quiet;

  // A host's class derived with a stricter alignment gets it.
  struct alignas(64) Aligned : CMyJsonValue {
    Aligned() : CMyJsonValue(1.5) {}
  };
  for (int i = 0; i < 4; ++i) {
    Aligned* aligned = new Aligned();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
    EXPECT_EQ(aligned->ValueNumber(), 1.5);
    delete aligned;
  }

  alignas(CMyJsonValue) unsigned char place[sizeof(CMyJsonValue)];
  CMyJsonValue* placed = new (place) CMyJsonValue(true);
  EXPECT_TRUE(placed->ValueBool());
  placed->~CMyJsonValue();

  CMyJsonObj* object = new CMyJsonObj();
  object->AddItem("k", 1);
  CMyJsonObj* objectClone = object->Clone();
  delete object;
  CMyJsonObj* quietObject = new (std::nothrow) CMyJsonObj(*objectClone);
  delete objectClone;
  ASSERT_NE(quietObject, nullptr);
  EXPECT_EQ(Compact(*quietObject), "{\"k\":1}");
  delete quietObject;

  // A host value handed to a loaded tree, and a loaded value cloned out and
  // freed by the host.
  CMyJsonObj tree;
  ASSERT_TRUE(tree.Load("{\"a\":[1,{\"b\":\"c\"}]}"));
  tree.AddItem("h", new CMyJsonValue("d"));
  CMyJsonValue* a = nullptr;
  ASSERT_TRUE(tree.Value("a", a));
  CMyJsonValue* item = a->ValueArrItem(1)->Clone();
  tree.DelItem("a");
  EXPECT_EQ(Compact(*item->ValueObj()), "{\"b\":\"c\"}");
  delete item;
  EXPECT_EQ(Compact(tree), "{\"h\":\"d\"}");
}

// On a value of another kind ValueNumber gives 0 and ValueObj null, also
// after the value changed kind.
TEST(JsonValue, QueriesOfAnotherKind) {
  CMyJsonObj tree;
  ASSERT_TRUE(tree.Load("{\"n\":5,\"o\":{\"x\":1},\"s\":\"t\",\"l\":[1],\"b\":true}"));
  for (const char* key : {"o", "s", "l", "b"}) {
    CMyJsonValue* v = nullptr;
    ASSERT_TRUE(tree.Value(key, v));
    EXPECT_EQ(v->ValueNumber(), 0.0) << key;
  }
  for (const char* key : {"n", "s", "l", "b"}) {
    CMyJsonValue* v = nullptr;
    ASSERT_TRUE(tree.Value(key, v));
    EXPECT_EQ(v->ValueObj(), nullptr) << key;
  }
  CMyJsonValue* o = nullptr;
  CMyJsonValue* n = nullptr;
  ASSERT_TRUE(tree.Value("o", o));
  ASSERT_TRUE(tree.Value("n", n));
  o->CopyFrom(n);
  EXPECT_EQ(o->ValueNumber(), 5.0);
  EXPECT_EQ(o->ValueObj(), nullptr);
  CMyJsonValue object(new CMyJsonObj());
  n->CopyFrom(&object);
  EXPECT_EQ(n->ValueNumber(), 0.0);
  ASSERT_NE(n->ValueObj(), nullptr);
  EXPECT_EQ(Compact(tree), "{\"n\":{},\n\"o\":5,\n\"s\":\"t\",\n\"l\":[1],\n\"b\":true}");
}

// Lists grow past every growth step (the last one is capped at 16384 items)
// and keep their order through removals.
TEST(JsonObj, LongListsGrowAndShrink) {
  CMyJsonObj o;
  const int n = 20000;
  for (int i = 0; i < n; ++i) o.AddItem(std::to_string(i).c_str(), i);
  // Remove every hundredth member, the first and the last among them.
  for (int i = 0; i < n; i += 100) o.DelItem(std::to_string(i).c_str());
  o.DelItem(std::to_string(n - 1).c_str());
  ASSERT_EQ(o.ValueCount(), n - n / 100 - 1);
  int index = 0;
  for (int i = 0; i < n - 1; ++i) {
    if (i % 100 == 0) continue;
    CHCString key;
    CMyJsonValue* v = nullptr;
    o.Item(index++, key, v);
    ASSERT_EQ(v->ValueNumber(), i);
    ASSERT_STREQ(key, std::to_string(i).c_str());
  }
}

}  // namespace
}  // namespace TarnwickLib
