// One object of every facade class, reached through facade operations the
// way a host reaches them, and probes: objects of a facade class that count
// their destruction, for the tests of what operations keep.
#ifndef TARNWICK_TESTS_DATABASE_FACADE_FIXTURE_H_
#define TARNWICK_TESTS_DATABASE_FACADE_FIXTURE_H_

#include "tarnwick/database.h"

namespace tarnwick_test {

using namespace TarnwickLib;

// How many probes have been destroyed so far in this process.
inline int& DestroyedProbes() {
  static int count = 0;
  return count;
}

// An object of facade class T (any class, also one whose constructor and
// destructor are protected) that counts its destruction.
template <class T>
class Probe : public T {
 public:
  Probe() {}
  ~Probe() override { ++DestroyedProbes(); }
};

// Whether `p` is still alive and held `refs` times.
template <class T>
bool HeldTimes(const CHCObjPtr<T>& p, int refs) {
  return p.get() != nullptr && p->GetRefCount() == refs;
}

struct Facade {
  CHCDBDataSourceFactory* factory = CHCDBDataSourceFactory::GetInstance(true);
  CHCObjPtr<CHCDBDataSource> source = factory->OpenDatasourceByStr("server=tiles");
  CHCObjPtr<CHCDataset> dataset = source->OpenDataset();
  CHCObjPtr<CHCTable> table = source->OpenTable("roads");
  CHCObjPtr<CHCRow> row = table->GetRow(1);
  CHCObjPtr<CHCCursor> cursor = table->QueryRows(nullptr, false);
  CHCObjPtr<CHCBlob> blob = table->CreateBlob();
  CHCObjPtr<CHCFieldCollection> fields = table->GetFields();
  CHCObjPtr<CHCSetOfTileset> set = dataset->OpenSetOfTilesetByType("city");
  CHCObjPtr<CHCTilesetTable> tilesets = set->TilesetTable();
  CHCObjPtr<CHCGeoBlockTable> blocks = set->GeoBlockTable();
  CHCObjPtr<CHCReferenceTable> references = set->ReferenceTable();
  CHCObjPtr<CHCMaterialTable> materials = set->MaterialTable();
  CHCObjPtr<CHCGeoClass> geoClass = dataset->OpenGeoClassById(1, false);
  CHCObjPtr<CHCDataClass> dataClass = CHCObjPtr<CHCDataClass>(tilesets);
  CHCObjPtr<CHCTile> tile = tilesets->CreateTileBuffer(1);
  CHCObjPtr<CHCGeoRow> geoRow = geoClass->GetGeoRow(1);
  CHCObjPtr<CHCGeoBlockRow> blockRow = blocks->GetGeoRow(1);
  CHCObjPtr<CHCMaterial> material = materials->CreateMaterialBuffer();
  CHCObjPtr<CHCTextureTable> textures = dataset->GetTextureTable();
  CHCObjPtr<CHCTexture> texture = textures->CreateTextureBuffer();
  CHCObjPtr<CHCTechniqueTable> techniques = dataset->GetTechniqueTable();
  CHCObjPtr<CHCTechnique> technique = techniques->CreateTechniqueBuffer();
  CHCObjPtr<CHCCoordSysTable> coordSyses = dataset->GetCoordSysTable();
  CHCObjPtr<CHCCoordSys> coordSys = coordSyses->CreateCoordSysBuffer();
  CHCObjPtr<CHCDataOPLogTable> logs = dataset->GetDataOPLogTable();
  CHCObjPtr<CHCDataOPLog> log = logs->CreateDataOPLogBuffer();
  CHCObjPtr<CHCBoundingVolume> volume = CHCObjPtr<CHCBoundingVolume>(new CHCBoundingVolume());
  CHCObjPtr<CHCBVRegion> region =
      CHCObjPtr<CHCBVRegion>(new CHCBVRegion(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, true));
  CHCDBConnectionInfo info;
  CHCField field{"name", CHCField::eFieldText, 32, false};
  CHCQueryFilter filter;
};

}  // namespace tarnwick_test

#endif  // TARNWICK_TESTS_DATABASE_FACADE_FIXTURE_H_
