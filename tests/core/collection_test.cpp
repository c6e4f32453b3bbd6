/*
 * Pins the answers the library's collection classes give: after Add the count is still 0, and a
 * lookup still succeeds. A subclass overrides Count to show which calls are virtual, and copied
 * collections are checked for separate error text.
 */
#include <gtest/gtest.h>

#include "tarnwick/core.h"

using namespace TarnwickLib;

namespace {

TEST(Collection, FixedResults) {
  CHCObjPtr<CHCCollection> c(new CHCCollection());
  EXPECT_EQ(c->Add(7), 0);
  EXPECT_EQ(c->Count(), 0);
  EXPECT_EQ(c->LogicalLength(), 0);
  EXPECT_TRUE(c->Contains(7, 0));
  EXPECT_EQ(c->Find(7, 0), 0);
  EXPECT_EQ(c->OnCloneItem(42), 42u);
  EXPECT_EQ(c->PhysicalLength(), 0);
  EXPECT_EQ(c->GrowLength(), 0);
  c->InsertAt(0, 1);
  c->RemoveAt(0);
  c->RemoveAll();
  c->Append(*c);
  c->CopyFrom(*c);
  // The item accessors refer to storage that lives with the collection.
  unsigned long& item = c->Item(3);
  item = 99;
  EXPECT_EQ(c->Item(0), 0u);
  // The data pointer equals the address of Item(1) itself, so index 1 is not one element past it.
  EXPECT_EQ(c->DataPtr(), &c->Item(1));
  EXPECT_EQ(c->constDataPtr(), c->DataPtr());
}

class CountingCollection : public CHCCollection {
 public:
  int Count() const override { return 5; }
};

TEST(Collection, LogicalLengthCallsTheVirtualCount) {
  CHCObjPtr<CountingCollection> c(new CountingCollection());
  EXPECT_EQ(c->LogicalLength(), 5);
}

TEST(Collection, TypedCollections) {
  CHCObjPtr<CHCStringCollection> s(new CHCStringCollection());
  s->CloneAdd("a");
  char text[] = "b";
  s->Add(text);
  EXPECT_EQ(s->GetStr(0), nullptr);
  EXPECT_EQ(s->Find("a", true, 0), 0);
  EXPECT_EQ(s->OnCloneItem(42ul), 0u);
  // The const reference selects the other overload, which hands 42 back where the non-const call
  // gave 0.
  const CHCStringCollection& cs = *s;
  EXPECT_EQ(cs.OnCloneItem(42ul), 42u);

  CHCObjPtr<CHCObjectCollection> o(new CHCObjectCollection());
  CHCObjPtr<CHCCollection> member(new CHCCollection());
  o->Add(member.get());
  // The count stays 1 because Add takes no reference; the member's own pointer remains its sole
  // owner.
  EXPECT_EQ(member->GetRefCount(), 1);
  EXPECT_EQ(o->GetObj(0), nullptr);
}

TEST(Collection, CopiesHaveTheirOwnRecord) {
  CHCStringCollection a;
  a.SetError(CHCObject::eLoadFailed, "e");
  CHCStringCollection b(a);
  EXPECT_EQ(b.GetRefCount(), 1);
  EXPECT_STREQ(b.GetErrorMsg(), "e");
  b.SetErrorMsg("f");
  EXPECT_STREQ(a.GetErrorMsg(), "e");
  CHCFieldCollection f1, f2;
  f2 = f1;
  EXPECT_EQ(f2.Count(), 0);
}

}  // namespace
