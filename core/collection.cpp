// The collection classes. They hold no items: every operation gives a fixed
// result. Item(), operator[] and the data pointers hand out the collection's
// own reserved member, reset to 0 at each call, so the reference stays valid
// for the collection's life and never points at storage that ends with the
// call.
#include "tarnwick/core.h"

namespace TarnwickLib {

CHCCollection::CHCCollection() : m_reserved(0) {}
CHCCollection::CHCCollection(const CHCCollection& src)
    : CHCObject(src), m_reserved(src.m_reserved) {}
// Only the base part and the reserved value are copied, so self-assignment changes nothing here. A
// reference taken earlier from this object's Item() still refers to this object and now reads the
// source's value.
CHCCollection& CHCCollection::operator=(const CHCCollection& src) {
  CHCObject::operator=(src);
  m_reserved = src.m_reserved;
  return *this;
}
CHCCollection::~CHCCollection() {}

void CHCCollection::Append(const CHCCollection&) {}
int CHCCollection::Add(unsigned long) { return 0; }
void CHCCollection::CopyFrom(const CHCCollection&) {}
void CHCCollection::InsertAt(int, unsigned long) {}
// Stays 0 after Add or InsertAt, so a loop bounded by Count() never runs its body.
int CHCCollection::Count() const { return 0; }
void CHCCollection::RemoveAt(int) {}
void CHCCollection::RemoveAll() {}
unsigned long CHCCollection::OnCloneItem(unsigned long item) const { return item; }
void CHCCollection::OnRemoveItem(unsigned long) {}
int CHCCollection::PhysicalLength() const { return 0; }
void CHCCollection::SetPhysicalLength(int) {}
// Follows Count(), not the value last given to SetLogicalLength, which is dropped.
int CHCCollection::LogicalLength() const { return Count(); }
void CHCCollection::SetLogicalLength(int) {}
int CHCCollection::GrowLength() const { return 0; }
void CHCCollection::SetGrowLength(int) {}
int CHCCollection::Find(unsigned long, int) const { return 0; }
bool CHCCollection::Contains(unsigned long, int) const { return true; }

// Every index shares one slot, and even a read clears it. After `unsigned long& a = c[1]; a = 7;`,
// evaluating c[2] sets a back to 0.
unsigned long& CHCCollection::Item(int) {
  m_reserved = 0;
  return m_reserved;
}
// Cannot reset the slot, so it shows what was last written through a non-const reference: after
// c[1] = 7, a const read at any index gives 7 until the next non-const access.
const unsigned long& CHCCollection::Item(int) const { return m_reserved; }
unsigned long& CHCCollection::operator[](int index) { return Item(index); }
const unsigned long& CHCCollection::operator[](int index) const { return Item(index); }
// Clears the slot through Item(0). The pointer covers a single unsigned long, so only element 0
// may be read or written.
unsigned long* CHCCollection::DataPtr() { return &Item(0); }
const unsigned long* CHCCollection::constDataPtr() const { return &m_reserved; }

CHCStringCollection::CHCStringCollection() {}
CHCStringCollection::CHCStringCollection(const CHCStringCollection& src) : CHCCollection(src) {}
CHCStringCollection& CHCStringCollection::operator=(const CHCStringCollection& src) {
  CHCCollection::operator=(src);
  return *this;
}
CHCStringCollection::~CHCStringCollection() {}
void CHCStringCollection::OnRemoveItem(unsigned long) {}
// Not const, so it does not override the base's const OnCloneItem: item 5 gives 0 here, but 5 when
// called through a const CHCCollection reference.
unsigned long CHCStringCollection::OnCloneItem(unsigned long) { return 0; }
// The pointer is neither kept nor freed, so the text remains the caller's to release.
void CHCStringCollection::Add(char*) {}
void CHCStringCollection::CloneAdd(const char*) {}
// Null for every index, so test the result before using it as text.
char* CHCStringCollection::GetStr(int) const { return nullptr; }
int CHCStringCollection::Find(const char*, bool, int) const { return 0; }

CHCObjectCollection::CHCObjectCollection() {}
CHCObjectCollection::CHCObjectCollection(const CHCObjectCollection& src) : CHCCollection(src) {}
CHCObjectCollection& CHCObjectCollection::operator=(const CHCObjectCollection& src) {
  CHCCollection::operator=(src);
  return *this;
}
CHCObjectCollection::~CHCObjectCollection() {}
void CHCObjectCollection::OnRemoveItem(unsigned long) {}
unsigned long CHCObjectCollection::OnCloneItem(unsigned long) { return 0; }
// Takes no ownership: the object is not stored, and its lifetime stays with the caller.
void CHCObjectCollection::Add(CHCObject*) {}
CHCObject* CHCObjectCollection::GetObj(int) const { return nullptr; }

CHCFieldCollection::CHCFieldCollection() {}
CHCFieldCollection::CHCFieldCollection(const CHCFieldCollection& src) : CHCObjectCollection(src) {}
// Copying runs up the chain of bases to CHCCollection, which copies the reserved value. The copy
// constructor and this operator are both written by hand, so a field added to this class must be
// copied in each.
CHCFieldCollection& CHCFieldCollection::operator=(const CHCFieldCollection& src) {
  CHCObjectCollection::operator=(src);
  return *this;
}
CHCFieldCollection::~CHCFieldCollection() {}
// Add, GetField and FindField live with the facade, which defines CHCField.

}  // namespace TarnwickLib
