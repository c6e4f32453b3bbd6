// Geometry classes and geometry block tables with their rows.
//
// The typed row operations of both tables go through the virtual row
// operations of CHCTable, so a class derived from either table that
// overrides InsertRow(CHCObjPtr<CHCRow>) or UpdateRow(CHCObjPtr<CHCRow>)
// receives the typed calls as well.
#include "database/facade_access.h"

namespace TarnwickLib {

using database::Consume;
using database::NewObject;

namespace {

// Hands the row to the table's virtual InsertRow as a CHCRow pointer with a
// reference of its own, which the virtual operation consumes, then releases
// the caller's row argument. The row's count is back where it was.
template <class Row>
int TypedInsert(CHCTable& table, CHCObjPtr<Row>& row) {
  int result = table.InsertRow(CHCObjPtr<CHCRow>(row));
  Consume(row);
  return result;
}

// As TypedInsert, through the virtual UpdateRow; true becomes 1, false 0.
template <class Row>
int TypedUpdate(CHCTable& table, CHCObjPtr<Row>& row) {
  bool updated = table.UpdateRow(CHCObjPtr<CHCRow>(row));
  Consume(row);
  return updated ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// CHCGeoClass
// ---------------------------------------------------------------------------

CHCGeoClass::CHCGeoClass() {}
CHCGeoClass::~CHCGeoClass() {}

bool CHCGeoClass::DeleteRow(int) { return true; }
int CHCGeoClass::InsertRow(CHCObjPtr<CHCRow> row) {
  Consume(row);
  return 0;
}
bool CHCGeoClass::UpdateRow(CHCObjPtr<CHCRow> row) {
  Consume(row);
  return true;
}
int CHCGeoClass::InsertRow(CHCObjPtr<CHCGeoRow> row) { return TypedInsert(*this, row); }
int CHCGeoClass::UpdateRow(CHCObjPtr<CHCGeoRow> row) { return TypedUpdate(*this, row); }

CHCObjPtr<CHCGeoRow> CHCGeoClass::CreateGeoRowBuffer() const { return NewObject<CHCGeoRow>(); }
CHCObjPtr<CHCGeoRow> CHCGeoClass::GetGeoRow(int) const { return NewObject<CHCGeoRow>(); }
CHCObjPtr<CHCTilesetTable> CHCGeoClass::TilesetTable() const {
  return NewObject<CHCTilesetTable>();
}

// ---------------------------------------------------------------------------
// CHCGeoBlockTable
// ---------------------------------------------------------------------------

CHCGeoBlockTable::CHCGeoBlockTable() {}
CHCGeoBlockTable::~CHCGeoBlockTable() {}

bool CHCGeoBlockTable::DeleteRow(int) { return true; }
int CHCGeoBlockTable::InsertRow(CHCObjPtr<CHCRow> row) {
  Consume(row);
  return 0;
}
bool CHCGeoBlockTable::UpdateRow(CHCObjPtr<CHCRow> row) {
  Consume(row);
  return true;
}
int CHCGeoBlockTable::InsertRow(CHCObjPtr<CHCGeoBlockRow> row) { return TypedInsert(*this, row); }
int CHCGeoBlockTable::UpdateRow(CHCObjPtr<CHCGeoBlockRow> row) { return TypedUpdate(*this, row); }

CHCObjPtr<CHCGeoBlockRow> CHCGeoBlockTable::CreateGeoRowBuffer() const {
  return NewObject<CHCGeoBlockRow>();
}
CHCObjPtr<CHCGeoBlockRow> CHCGeoBlockTable::GetGeoRow(int) const {
  return NewObject<CHCGeoBlockRow>();
}
CHCObjPtr<CHCSetOfTileset> CHCGeoBlockTable::GetSetOfTileset() const {
  return NewObject<CHCSetOfTileset>();
}

// ---------------------------------------------------------------------------
// CHCGeoRow
// ---------------------------------------------------------------------------

CHCGeoRow::CHCGeoRow() {}
CHCGeoRow::~CHCGeoRow() {}

int CHCGeoRow::GetTileId() const { return 0; }
int CHCGeoRow::GetSimplyTileId() const { return 0; }
int CHCGeoRow::GetImportBatch() const { return 0; }
unsigned int CHCGeoRow::GetValidDate() const { return 0; }
unsigned int CHCGeoRow::GetInvalidDate() const { return 0; }
bool CHCGeoRow::SetTileId(int) { return true; }
bool CHCGeoRow::SetSimplyTileId(int) { return true; }
bool CHCGeoRow::SetImportBatch(int) { return true; }
bool CHCGeoRow::SetValidDate(unsigned int) { return true; }
bool CHCGeoRow::SetInvalidDate(unsigned int) { return true; }
bool CHCGeoRow::GetOwner(char*, char*) const { return true; }
bool CHCGeoRow::SetOwner(const char*, const char*) { return true; }
CHCObjPtr<CHCGeoModel> CHCGeoRow::GetModel(bool) const { return CHCGeoModel::Create(); }
bool CHCGeoRow::SetModel(bool, CHCObjPtr<CHCGeoModel> model) {
  Consume(model);
  return false;
}

// ---------------------------------------------------------------------------
// CHCGeoBlockRow
// ---------------------------------------------------------------------------

CHCGeoBlockRow::CHCGeoBlockRow() {}
CHCGeoBlockRow::~CHCGeoBlockRow() {}

const char* CHCGeoBlockRow::GetDesc() const { return nullptr; }
bool CHCGeoBlockRow::SetDesc(const char*) { return true; }
CHCObjPtr<CHCGeoModel> CHCGeoBlockRow::GetModel() const { return CHCGeoModel::Create(); }
bool CHCGeoBlockRow::SetModel(CHCObjPtr<CHCGeoModel> model) {
  Consume(model);
  return true;
}

}  // namespace TarnwickLib
