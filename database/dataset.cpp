// The interface parts of records, datasets and data classes.
#include "database/facade_access.h"

namespace TarnwickLib {

using database::NewObject;

// ---------------------------------------------------------------------------
// Interface parts
// ---------------------------------------------------------------------------

CHCInterfaceName::CHCInterfaceName() {}
CHCInterfaceName::~CHCInterfaceName() {}
// The name is not read, so null is accepted and the caller's buffer need not outlive the call.
bool CHCInterfaceName::SetName(const char*) { return true; }
// The result is a null pointer, not an empty string, so test it before handing it to code that
// reads characters.
const char* CHCInterfaceName::GetName() const { return nullptr; }

CHCInterfaceObjId::CHCInterfaceObjId() {}
CHCInterfaceObjId::~CHCInterfaceObjId() {}
int CHCInterfaceObjId::GetID() const { return 0; }

// ---------------------------------------------------------------------------
// CHCDataset
// ---------------------------------------------------------------------------

CHCDataset::CHCDataset() {}
CHCDataset::~CHCDataset() {}

int CHCDataset::ClassId() const { return 0; }
// NewObject runs on each call, so two calls give two separate cursors. The returned pointer holds
// the only reference, and dropping it frees the cursor.
CHCObjPtr<CHCCursor> CHCDataset::GetAllSetOfTilesets() const { return NewObject<CHCCursor>(); }
// The argument is not read. A null or unknown type still gives a non-null set, so a null test on
// the result tells nothing about whether the type exists.
CHCObjPtr<CHCSetOfTileset> CHCDataset::OpenSetOfTilesetByType(const char*) const {
  return NewObject<CHCSetOfTileset>();
}
CHCObjPtr<CHCSetOfTileset> CHCDataset::OpenSetOfTilesetByTableName(const char*) const {
  return NewObject<CHCSetOfTileset>();
}
CHCObjPtr<CHCSetOfTileset> CHCDataset::OpenSetOfTilesetByClassId(int) const {
  return NewObject<CHCSetOfTileset>();
}
// None of the arguments is read or written. The pointer behind the last one still holds after the
// call what it held before, even though the result is true.
bool CHCDataset::CreateSetOfTileset(const char*, const char*, int, const char*, const char*,
                                    const char*, const char*, CHCObjPtr<CHCSetOfTileset>*) {
  return true;
}
bool CHCDataset::RemoveDataByImportBatch(int, bool) { return true; }
// The id does not choose the object: ids 1 and 2 each give a new class in its initial state, and
// neither result shares state with the other through this call.
CHCObjPtr<CHCGeoClass> CHCDataset::OpenGeoClassById(int, bool) const {
  return NewObject<CHCGeoClass>();
}
CHCObjPtr<CHCGeoClass> CHCDataset::OpenGeoClassByType(const char*, bool) const {
  return NewObject<CHCGeoClass>();
}
CHCObjPtr<CHCTable> CHCDataset::GetDataClassTable() const { return NewObject<CHCTable>(); }
CHCObjPtr<CHCTable> CHCDataset::GetGeoColumRegistryTable() const { return NewObject<CHCTable>(); }
CHCObjPtr<CHCTechniqueTable> CHCDataset::GetTechniqueTable() const {
  return NewObject<CHCTechniqueTable>();
}
CHCObjPtr<CHCTextureTable> CHCDataset::GetTextureTable() const {
  return NewObject<CHCTextureTable>();
}
CHCObjPtr<CHCCoordSysTable> CHCDataset::GetCoordSysTable() const {
  return NewObject<CHCCoordSysTable>();
}
CHCObjPtr<CHCDataOPLogTable> CHCDataset::GetDataOPLogTable() const {
  return NewObject<CHCDataOPLogTable>();
}

// ---------------------------------------------------------------------------
// CHCDataClass
// ---------------------------------------------------------------------------

CHCDataClass::CHCDataClass() {}
CHCDataClass::~CHCDataClass() {}

int CHCDataClass::ClassId() const { return 0; }
const char* CHCDataClass::ClassType() const { return nullptr; }
const char* CHCDataClass::ClassTypeName() const { return nullptr; }
// The dataset is made on the spot and not remembered here, so compare datasets by something other
// than pointer identity: two calls on one data class give two different pointers.
CHCObjPtr<CHCDataset> CHCDataClass::GetDataset() const { return NewObject<CHCDataset>(); }

}  // namespace TarnwickLib
