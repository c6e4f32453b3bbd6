/*
 * Checks when reference-counted objects die and what a copy carries over. A probe object bumps a
 * counter in its destructor, which tests read after raw AddRef and Release calls or after a smart
 * pointer is copied, reassigned or reset. The last test turns to class descriptors and who holds
 * their name.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tarnwick/core.h"

using TarnwickLib::CHCObjClass;
using TarnwickLib::CHCObject;
using TarnwickLib::CHCObjPtr;

namespace {

// Counts destructions so tests can see exactly when an object dies.
class Probe : public CHCObject {
 public:
  explicit Probe(int* deaths) : deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }

 private:
  // Not owned: the destructor writes through it, so the counter must outlive the probe.
  int* deaths_;
};

class DerivedProbe : public Probe {
 public:
  using Probe::Probe;
};

TEST(Object, NewObjectHasOneReferenceAndEmptyMessage) {
  int deaths = 0;
  Probe* p = new Probe(&deaths);
  EXPECT_EQ(p->GetRefCount(), 1);
  EXPECT_STREQ(p->GetErrorMsg(), "");
  p->Release();
  EXPECT_EQ(deaths, 1);
}

TEST(Object, ReleaseDestroysOnLastReference) {
  int deaths = 0;
  Probe* p = new Probe(&deaths);
  // The count goes from 1 to 3, so two releases leave 1 and only the third destroys.
  p->AddRef();
  p->AddRef();
  p->Release();
  p->Release();
  EXPECT_EQ(deaths, 0);
  p->Release();
  EXPECT_EQ(deaths, 1);
}

TEST(Object, ErrorStatusSettersOnConstObject) {
  int deaths = 0;
  CHCObjPtr<Probe> p(new Probe(&deaths));
  const Probe& c = *p;
  c.SetError(CHCObject::eLoadFailed, "x");
  c.SetErrorCode(static_cast<CHCObject::EErrorStatus>(7));
  EXPECT_EQ(c.GetErrorCode(), 7);
  EXPECT_STREQ(c.GetErrorMsg(), "x");
  // A null message is stored as empty text, and the code set earlier stays 7.
  c.SetErrorMsg(nullptr);
  EXPECT_STREQ(c.GetErrorMsg(), "");
  EXPECT_EQ(c.GetErrorCode(), 7);
}

TEST(Object, CopiesHaveTheirOwnRecord) {
  int deaths = 0;
  Probe a(&deaths);
  a.SetError(CHCObject::eLoadFailed, "broken");
  // Raises the count of a to 2, so the 1 read from b proves that copying does not carry the count
  // over.
  a.AddRef();
  Probe b(a);
  EXPECT_EQ(b.GetRefCount(), 1);
  EXPECT_STREQ(b.GetErrorMsg(), "broken");
  b.SetErrorMsg("other");
  EXPECT_STREQ(a.GetErrorMsg(), "broken");
  Probe c(&deaths);
  c = a;
  EXPECT_EQ(c.GetRefCount(), 1);
  EXPECT_EQ(c.GetErrorCode(), CHCObject::eLoadFailed);
}

TEST(ObjPtr, CopiesDestroyObjectExactlyOnceAtTheLast) {
  int deaths = 0;
  // The pointers live on the heap so that the test picks the order in which they go; the original
  // dies before its copies.
  auto* first = new CHCObjPtr<Probe>(new Probe(&deaths));
  auto* c1 = new CHCObjPtr<Probe>(*first);
  auto* c2 = new CHCObjPtr<Probe>(*c1);
  auto* c3 = new CHCObjPtr<Probe>(*c2);
  EXPECT_EQ((*first)->GetRefCount(), 4);
  delete c1;
  delete first;
  delete c3;
  EXPECT_EQ(deaths, 0);
  delete c2;
  EXPECT_EQ(deaths, 1);
}

TEST(ObjPtr, AssigningNewObjectReleasesTheOld) {
  int deaths = 0;
  CHCObjPtr<Probe> p(new Probe(&deaths));
  // The raw pointer's initial reference is taken over, not added to, hence a count of 1 rather
  // than 2.
  p = new Probe(&deaths);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(p->GetRefCount(), 1);
  p = p;  // self-assignment keeps the object
  EXPECT_EQ(deaths, 1);
  CHCObjPtr<Probe> empty;
  p = empty;
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(static_cast<Probe*>(p), nullptr);
}

TEST(ObjPtr, ConversionBetweenRelatedClassesAddsReference) {
  int deaths = 0;
  CHCObjPtr<DerivedProbe> d(new DerivedProbe(&deaths));
  {
    CHCObjPtr<Probe> base(d);
    EXPECT_EQ(d->GetRefCount(), 2);
    CHCObjPtr<DerivedProbe> back(base);
    EXPECT_EQ(d->GetRefCount(), 3);
  }
  EXPECT_EQ(d->GetRefCount(), 1);
  d.reset();
  EXPECT_EQ(deaths, 1);
}

TEST(ObjClass, KeepsItsOwnCopyOfTheName) {
  char name[] = "Table";
  CHCObjClass parent(name, nullptr);
  name[0] = 'X';
  EXPECT_STREQ(parent.m_lpszClassName, "Table");
  EXPECT_EQ(parent.m_pBaseClass, nullptr);
  CHCObjClass child("Row", &parent);
  // Taken before child is overwritten, so it must still say Row afterwards and point at the same
  // parent object.
  CHCObjClass copy(child);
  child = parent;
  EXPECT_STREQ(child.m_lpszClassName, "Table");
  EXPECT_STREQ(copy.m_lpszClassName, "Row");
  EXPECT_NE(child.m_lpszClassName, parent.m_lpszClassName);
  EXPECT_EQ(copy.m_pBaseClass, &parent);
}

}  // namespace
