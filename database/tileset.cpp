// Tileset tables, reference tables, sets of tilesets and tiles.
#include "database/facade_access.h"

namespace TarnwickLib {

using database::Consume;
using database::NewObject;

// ---------------------------------------------------------------------------
// CHCTilesetTable
// ---------------------------------------------------------------------------

CHCTilesetTable::CHCTilesetTable() {}
CHCTilesetTable::~CHCTilesetTable() {}

// Only the last argument is read. Null there gives false with nothing allocated; otherwise the
// caller's pointer is set to a new class and the result is true. The names and the field
// collection do not affect the outcome, and the collection stays the caller's.
bool CHCTilesetTable::CreateGeoClass(const char*, const char*, const char*,
                                     const CHCFieldCollection*, CHCObjPtr<CHCGeoClass>* result) {
  // Without somewhere to put it there is no point in making a class.
  if (result == nullptr) return false;
  // The new class is made before the old one is let go, so running out of
  // memory leaves the caller's pointer as it was.
  CHCObjPtr<CHCGeoClass> created = NewObject<CHCGeoClass>();
  *result = created;
  // At this point the local pointer and the caller's both hold the class, so its count is 2. The
  // local one is destroyed on return, which leaves the caller with the only reference.
  return true;
}

// Releases this function's reference to the tile. A caller that kept its own pointer can go on
// using the tile after saving.
bool CHCTilesetTable::SaveTile(CHCObjPtr<CHCTile> tile) {
  Consume(tile);
  return true;
}
// The three open operations differ only in the key they accept, and none reads it: each returns a
// new, non-null class, not one made earlier by CreateGeoClass.
CHCObjPtr<CHCGeoClass> CHCTilesetTable::OpenGeoClassById(int, bool) const {
  return NewObject<CHCGeoClass>();
}
CHCObjPtr<CHCGeoClass> CHCTilesetTable::OpenGeoClassByTable(const char*, bool) const {
  return NewObject<CHCGeoClass>();
}
CHCObjPtr<CHCGeoClass> CHCTilesetTable::OpenGeoClassByType(const char*, bool) const {
  return NewObject<CHCGeoClass>();
}
// The tile does not take on the number passed in: CreateTileBuffer(5) gives a tile whose GetTileId
// is 0.
CHCObjPtr<CHCTile> CHCTilesetTable::CreateTileBuffer(int) const { return NewObject<CHCTile>(); }
CHCObjPtr<CHCSetOfTileset> CHCTilesetTable::GetSetOfTileset() const {
  return NewObject<CHCSetOfTileset>();
}

// ---------------------------------------------------------------------------
// CHCReferenceTable
// ---------------------------------------------------------------------------

CHCReferenceTable::CHCReferenceTable() {}
CHCReferenceTable::~CHCReferenceTable() {}

bool CHCReferenceTable::Reference(int, const char*, int, const char*) { return true; }
// The answer is true for any id and name. It does not depend on earlier calls to Reference or
// RemoveReference, as none of the three records anything.
bool CHCReferenceTable::IsReferenced(int, const char*) { return true; }
bool CHCReferenceTable::RemoveReference(int, const char*) { return true; }
CHCObjPtr<CHCSetOfTileset> CHCReferenceTable::GetSetOfTileset() const {
  return NewObject<CHCSetOfTileset>();
}

// ---------------------------------------------------------------------------
// CHCSetOfTileset
// ---------------------------------------------------------------------------

CHCSetOfTileset::CHCSetOfTileset() {}
CHCSetOfTileset::~CHCSetOfTileset() {}

const char* CHCSetOfTileset::GetType() const { return nullptr; }
const char* CHCSetOfTileset::GetTypeName() const { return nullptr; }
// The time is 0 even after SetLastUpdateTime, so a comparison with a stored non-zero time will
// always find this one older.
unsigned int CHCSetOfTileset::GetLastUpdateTime() const { return 0; }
bool CHCSetOfTileset::SetLastUpdateTime(unsigned int) { return true; }
// The dataset is a new object, not the one this set was opened from. Going from dataset to set and
// back therefore gives a different pointer.
CHCObjPtr<CHCDataset> CHCSetOfTileset::GetDataset() const { return NewObject<CHCDataset>(); }
// Each table getter builds a new table, so hold on to the returned pointer when several calls must
// work on the same object.
CHCObjPtr<CHCTilesetTable> CHCSetOfTileset::TilesetTable() const {
  return NewObject<CHCTilesetTable>();
}
CHCObjPtr<CHCGeoBlockTable> CHCSetOfTileset::GeoBlockTable() const {
  return NewObject<CHCGeoBlockTable>();
}
CHCObjPtr<CHCReferenceTable> CHCSetOfTileset::ReferenceTable() const {
  return NewObject<CHCReferenceTable>();
}
CHCObjPtr<CHCMaterialTable> CHCSetOfTileset::MaterialTable() const {
  return NewObject<CHCMaterialTable>();
}
CHCObjPtr<CHCCoordSys> CHCSetOfTileset::GetCoordSys() const { return NewObject<CHCCoordSys>(); }

// ---------------------------------------------------------------------------
// CHCTile
// ---------------------------------------------------------------------------

CHCTile::CHCTile() {}
CHCTile::~CHCTile() {}

// The tile's getters return constants and its setters keep nothing, so a value that was set cannot
// be read back: after SetParentTileId(3), GetParentTileId is still 0.
int CHCTile::GetTileId() const { return 0; }
int CHCTile::GetParentTileId() const { return 0; }
int CHCTile::GetGeoClassId() const { return 0; }
unsigned int CHCTile::GetLastUpdateTime() const { return 0; }
double CHCTile::GetGeometricError() const { return 0.0; }
bool CHCTile::GetIsAddMode() const { return true; }
bool CHCTile::GetIsSimply() const { return true; }
// The three coordinates are not written although the result is true, so give them values before
// the call. The extent passed to GetExtent is likewise left alone.
bool CHCTile::GetCenter(double&, double&, double&) const { return true; }
bool CHCTile::GetExtent(CHCExtent*) const { return true; }
bool CHCTile::SetParentTileId(int) { return true; }
bool CHCTile::SetGeoClassId(int) { return true; }
bool CHCTile::SetLastUpdateTime(unsigned int) { return true; }
bool CHCTile::SetIsAddMode(bool) { return true; }
bool CHCTile::SetIsSimply(bool) { return true; }
bool CHCTile::SetCenter(double, double, double) { return true; }
// The extent is a raw pointer that is neither read nor kept, so null is accepted and the caller
// still owns it.
bool CHCTile::SetExtent(const CHCExtent*) { return true; }
bool CHCTile::SetGeometricError(double) { return true; }
// Takes a counted pointer, unlike SetExtent, and so must release it. GetBoundingVolume does not
// return this volume but a new one.
bool CHCTile::SetBoundingVolume(CHCObjPtr<CHCBoundingVolume> volume) {
  Consume(volume);
  return true;
}
CHCObjPtr<CHCBoundingVolume> CHCTile::GetBoundingVolume() const {
  return NewObject<CHCBoundingVolume>();
}
CHCObjPtr<CHCCursor> CHCTile::GetRows(bool) const { return NewObject<CHCCursor>(); }
// Returns an empty pointer, unlike GetRows and GetBoundingVolume, which return new objects. Test
// it before use.
CHCObjPtr<CHCGeoClass> CHCTile::GetGeoClass() const { return CHCObjPtr<CHCGeoClass>(); }

}  // namespace TarnwickLib
