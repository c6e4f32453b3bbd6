// Tables, cursors and blobs.
#include "database/facade_access.h"

namespace TarnwickLib {

using database::Consume;
using database::NewObject;

// ---------------------------------------------------------------------------
// CHCTable
// ---------------------------------------------------------------------------

CHCTable::CHCTable() {}
CHCTable::~CHCTable() {}

void CHCTable::Close() {}
bool CHCTable::DeleteRow(int) { return true; }
// The row is released and 0 returned for any row, an id that does not tell one insert from
// another. Derived tables that override this also receive their typed rows here as CHCRow
// pointers.
int CHCTable::InsertRow(CHCObjPtr<CHCRow> row) {
  Consume(row);
  return 0;
}
bool CHCTable::UpdateRow(CHCObjPtr<CHCRow> row) {
  Consume(row);
  return true;
}

const char* CHCTable::TableName() const { return nullptr; }
CHCObjPtr<CHCFieldCollection> CHCTable::GetFields() const {
  return NewObject<CHCFieldCollection>();
}
bool CHCTable::AddField(CHCObjPtr<CHCField> field) {
  Consume(field);
  return true;
}
bool CHCTable::ModifyField(CHCObjPtr<CHCField> field) {
  Consume(field);
  return true;
}
bool CHCTable::DelField(const char*) { return true; }
// The row is a plain CHCRow. The geometry tables have their own CreateGeoRowBuffer for their row
// types, so do not cast this one down to them.
CHCObjPtr<CHCRow> CHCTable::CreateRowBuffer() const { return NewObject<CHCRow>(); }
CHCObjPtr<CHCRow> CHCTable::GetRow(int) const { return NewObject<CHCRow>(); }
// The id array and its count are not read, so the array stays the caller's and may be freed after
// the call.
CHCObjPtr<CHCCursor> CHCTable::GetRows(int*, int, bool) const { return NewObject<CHCCursor>(); }
// The filter comes as a raw pointer and is not consumed. It remains the caller's, and null is
// accepted.
CHCObjPtr<CHCCursor> CHCTable::QueryRows(const CHCQueryFilter*, bool) const {
  return NewObject<CHCCursor>();
}
CHCObjPtr<CHCBlob> CHCTable::CreateBlob() const { return NewObject<CHCBlob>(); }
CHCObjPtr<CHCDBDataSource> CHCTable::GetDataSource() const { return NewObject<CHCDBDataSource>(); }

// ---------------------------------------------------------------------------
// CHCCursor
// ---------------------------------------------------------------------------

CHCCursor::CHCCursor() {}
CHCCursor::~CHCCursor() {}

// The row argument is not touched: a pointer that was empty stays empty although the result is
// true, so test the pointer as well as the result.
bool CHCCursor::NextRow(CHCObjPtr<CHCRow>&) { return true; }
// This takes the row by value and releases it, whereas NextRow takes a reference to the caller's
// pointer.
bool CHCCursor::UpdateRow(CHCObjPtr<CHCRow> row) {
  Consume(row);
  return true;
}
bool CHCCursor::DeleteRow() { return true; }
bool CHCCursor::Flush() { return true; }
void CHCCursor::Close() {}
int CHCCursor::FindField(const char*) { return 0; }
CHCObjPtr<CHCFieldCollection> CHCCursor::GetFields() const {
  return NewObject<CHCFieldCollection>();
}

// ---------------------------------------------------------------------------
// CHCBlob
// ---------------------------------------------------------------------------

CHCBlob::CHCBlob() {}
CHCBlob::~CHCBlob() {}

bool CHCBlob::AddData(const unsigned char*, int) { return true; }
// The result is 0 and the buffer is left as it was, whatever AddData was given before, so read no
// bytes from the buffer on the strength of this call.
int CHCBlob::GetData(unsigned char*, int) const { return 0; }

}  // namespace TarnwickLib
