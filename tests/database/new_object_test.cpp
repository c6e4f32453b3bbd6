// Operations that return a new object: the exact class, the only reference
// in the returned pointer, a new object on every call, a clean error status.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <vector>

#include "facade_fixture.h"

namespace tarnwick_test {
namespace {

// One row of the table below. The same row is called twice by the first test, and every
// expectation it makes comes from these three members, so covering another operation needs only a
// new row, with no new test code.
struct NewObjectCase {
  const char* op;
  // The fixture comes in as an argument and is not captured, so the table can be built before or
  // without a Facade and both calls of a row run on the same objects. The lambdas return pointers
  // to derived classes; std::function converts each to CHCObjPtr<CHCObject>, so an operation fits
  // here only if its result converts to that type.
  std::function<CHCObjPtr<CHCObject>(Facade&)> call;
  // A reference is enough because type_info objects last until the program ends. It also means
  // that a row can be copied, as filling the vector requires, but not assigned.
  const std::type_info& type;
};

// Builds the rows without running any operation; a call happens only when a test invokes the row's
// member. Null pointers, -1, -7 and INT_MAX are passed on purpose: such arguments are expected to
// give a new object with a clean status just as ordinary ones do, not null and not an error. The
// class named in a row is the exact one expected, so a base class of the result would not do.
std::vector<NewObjectCase> NewObjectCases() {
  return {
      // Factory and data source.
      {"Factory::OpenDatasource", [](Facade& f) { return f.factory->OpenDatasource(&f.info); },
       typeid(CHCDBDataSource)},
      {"Factory::OpenDatasource(null)",
       [](Facade& f) { return f.factory->OpenDatasource(nullptr); }, typeid(CHCDBDataSource)},
      {"Factory::OpenDatasourceByStr(null)",
       [](Facade& f) { return f.factory->OpenDatasourceByStr(nullptr); }, typeid(CHCDBDataSource)},
      {"DataSource::GetConnectionInfo", [](Facade& f) { return f.source->GetConnectionInfo(); },
       typeid(CHCDBConnectionInfo)},
      {"DataSource::OpenDataset", [](Facade& f) { return f.source->OpenDataset(); },
       typeid(CHCDataset)},
      {"DataSource::CreateDataset", [](Facade& f) { return f.source->CreateDataset(); },
       typeid(CHCDataset)},
      {"DataSource::OpenTable(null)", [](Facade& f) { return f.source->OpenTable(nullptr); },
       typeid(CHCTable)},
      {"DataSource::CreateTable",
       [](Facade& f) { return f.source->CreateTable("t", "opts", f.fields); }, typeid(CHCTable)},
      // Tables, rows and cursors.
      {"Table::GetFields", [](Facade& f) { return f.table->GetFields(); },
       typeid(CHCFieldCollection)},
      {"Table::CreateRowBuffer", [](Facade& f) { return f.table->CreateRowBuffer(); },
       typeid(CHCRow)},
      {"Table::GetRow(-1)", [](Facade& f) { return f.table->GetRow(-1); }, typeid(CHCRow)},
      {"Table::GetRow(INT_MAX)", [](Facade& f) { return f.table->GetRow(INT_MAX); },
       typeid(CHCRow)},
      {"Table::GetRows", [](Facade& f) { return f.table->GetRows(nullptr, 5, true); },
       typeid(CHCCursor)},
      {"Table::QueryRows", [](Facade& f) { return f.table->QueryRows(&f.filter, true); },
       typeid(CHCCursor)},
      {"Table::CreateBlob", [](Facade& f) { return f.table->CreateBlob(); }, typeid(CHCBlob)},
      {"Table::GetDataSource", [](Facade& f) { return f.table->GetDataSource(); },
       typeid(CHCDBDataSource)},
      {"Row::GetFields", [](Facade& f) { return f.row->GetFields(); }, typeid(CHCFieldCollection)},
      {"Cursor::GetFields", [](Facade& f) { return f.cursor->GetFields(); },
       typeid(CHCFieldCollection)},
      // Datasets and data classes.
      {"Dataset::GetAllSetOfTilesets", [](Facade& f) { return f.dataset->GetAllSetOfTilesets(); },
       typeid(CHCCursor)},
      {"Dataset::OpenSetOfTilesetByType",
       [](Facade& f) { return f.dataset->OpenSetOfTilesetByType(nullptr); },
       typeid(CHCSetOfTileset)},
      {"Dataset::OpenSetOfTilesetByTableName",
       [](Facade& f) { return f.dataset->OpenSetOfTilesetByTableName("t"); },
       typeid(CHCSetOfTileset)},
      {"Dataset::OpenSetOfTilesetByClassId",
       [](Facade& f) { return f.dataset->OpenSetOfTilesetByClassId(-7); }, typeid(CHCSetOfTileset)},
      {"Dataset::OpenGeoClassById", [](Facade& f) { return f.dataset->OpenGeoClassById(0, true); },
       typeid(CHCGeoClass)},
      {"Dataset::OpenGeoClassByType",
       [](Facade& f) { return f.dataset->OpenGeoClassByType("b", false); }, typeid(CHCGeoClass)},
      {"Dataset::GetDataClassTable", [](Facade& f) { return f.dataset->GetDataClassTable(); },
       typeid(CHCTable)},
      {"Dataset::GetGeoColumRegistryTable",
       [](Facade& f) { return f.dataset->GetGeoColumRegistryTable(); }, typeid(CHCTable)},
      {"Dataset::GetTechniqueTable", [](Facade& f) { return f.dataset->GetTechniqueTable(); },
       typeid(CHCTechniqueTable)},
      {"Dataset::GetTextureTable", [](Facade& f) { return f.dataset->GetTextureTable(); },
       typeid(CHCTextureTable)},
      {"Dataset::GetCoordSysTable", [](Facade& f) { return f.dataset->GetCoordSysTable(); },
       typeid(CHCCoordSysTable)},
      {"Dataset::GetDataOPLogTable", [](Facade& f) { return f.dataset->GetDataOPLogTable(); },
       typeid(CHCDataOPLogTable)},
      {"DataClass::GetDataset", [](Facade& f) { return f.dataClass->GetDataset(); },
       typeid(CHCDataset)},
      // Geometry classes, block tables, tileset and reference tables.
      {"GeoClass::CreateGeoRowBuffer", [](Facade& f) { return f.geoClass->CreateGeoRowBuffer(); },
       typeid(CHCGeoRow)},
      {"GeoClass::GetGeoRow(-1)", [](Facade& f) { return f.geoClass->GetGeoRow(-1); },
       typeid(CHCGeoRow)},
      {"GeoClass::TilesetTable", [](Facade& f) { return f.geoClass->TilesetTable(); },
       typeid(CHCTilesetTable)},
      {"GeoBlockTable::CreateGeoRowBuffer",
       [](Facade& f) { return f.blocks->CreateGeoRowBuffer(); }, typeid(CHCGeoBlockRow)},
      {"GeoBlockTable::GetGeoRow(-1)", [](Facade& f) { return f.blocks->GetGeoRow(-1); },
       typeid(CHCGeoBlockRow)},
      {"GeoBlockTable::GetSetOfTileset", [](Facade& f) { return f.blocks->GetSetOfTileset(); },
       typeid(CHCSetOfTileset)},
      {"TilesetTable::OpenGeoClassById",
       [](Facade& f) { return f.tilesets->OpenGeoClassById(3, true); }, typeid(CHCGeoClass)},
      {"TilesetTable::OpenGeoClassByTable",
       [](Facade& f) { return f.tilesets->OpenGeoClassByTable(nullptr, true); },
       typeid(CHCGeoClass)},
      {"TilesetTable::OpenGeoClassByType",
       [](Facade& f) { return f.tilesets->OpenGeoClassByType("b", false); }, typeid(CHCGeoClass)},
      {"TilesetTable::CreateTileBuffer", [](Facade& f) { return f.tilesets->CreateTileBuffer(0); },
       typeid(CHCTile)},
      {"TilesetTable::GetSetOfTileset", [](Facade& f) { return f.tilesets->GetSetOfTileset(); },
       typeid(CHCSetOfTileset)},
      {"ReferenceTable::GetSetOfTileset", [](Facade& f) { return f.references->GetSetOfTileset(); },
       typeid(CHCSetOfTileset)},
      // Sets of tilesets, tiles and geometry rows.
      {"SetOfTileset::GetDataset", [](Facade& f) { return f.set->GetDataset(); },
       typeid(CHCDataset)},
      {"SetOfTileset::TilesetTable", [](Facade& f) { return f.set->TilesetTable(); },
       typeid(CHCTilesetTable)},
      {"SetOfTileset::GeoBlockTable", [](Facade& f) { return f.set->GeoBlockTable(); },
       typeid(CHCGeoBlockTable)},
      {"SetOfTileset::ReferenceTable", [](Facade& f) { return f.set->ReferenceTable(); },
       typeid(CHCReferenceTable)},
      {"SetOfTileset::MaterialTable", [](Facade& f) { return f.set->MaterialTable(); },
       typeid(CHCMaterialTable)},
      {"SetOfTileset::GetCoordSys", [](Facade& f) { return f.set->GetCoordSys(); },
       typeid(CHCCoordSys)},
      {"Tile::GetBoundingVolume", [](Facade& f) { return f.tile->GetBoundingVolume(); },
       typeid(CHCBoundingVolume)},
      {"Tile::GetRows", [](Facade& f) { return f.tile->GetRows(true); }, typeid(CHCCursor)},
      {"GeoRow::GetModel", [](Facade& f) { return f.geoRow->GetModel(true); }, typeid(CHCGeoModel)},
      {"GeoBlockRow::GetModel", [](Facade& f) { return f.blockRow->GetModel(); },
       typeid(CHCGeoModel)},
      // Materials, textures, techniques, coordinate systems and logs.
      {"Material::GetTech", [](Facade& f) { return f.material->GetTech(); }, typeid(CHCTechnique)},
      {"Material::GetTextureNames", [](Facade& f) { return f.material->GetTextureNames(); },
       typeid(CHCStringCollection)},
      {"MaterialTable::GetMaterial", [](Facade& f) { return f.materials->GetMaterial("m", true); },
       typeid(CHCMaterial)},
      {"MaterialTable::CreateMaterialBuffer",
       [](Facade& f) { return f.materials->CreateMaterialBuffer(); }, typeid(CHCMaterial)},
      {"MaterialTable::GetSetOfTileset", [](Facade& f) { return f.materials->GetSetOfTileset(); },
       typeid(CHCSetOfTileset)},
      {"Texture::GetImage", [](Facade& f) { return f.texture->GetImage(); }, typeid(CHCBlob)},
      {"TextureTable::GetTexture", [](Facade& f) { return f.textures->GetTexture(nullptr, false); },
       typeid(CHCTexture)},
      {"TextureTable::CreateTextureBuffer",
       [](Facade& f) { return f.textures->CreateTextureBuffer(); }, typeid(CHCTexture)},
      {"TechniqueTable::GetTechnique",
       [](Facade& f) { return f.techniques->GetTechnique("t", true); }, typeid(CHCTechnique)},
      {"TechniqueTable::CreateTechniqueBuffer",
       [](Facade& f) { return f.techniques->CreateTechniqueBuffer(); }, typeid(CHCTechnique)},
      {"CoordSysTable::GetCoordSysById", [](Facade& f) { return f.coordSyses->GetCoordSysById(2); },
       typeid(CHCCoordSys)},
      {"CoordSysTable::GetCoordSysByName(null)",
       [](Facade& f) { return f.coordSyses->GetCoordSysByName(nullptr); }, typeid(CHCCoordSys)},
      {"CoordSysTable::CreateCoordSysBuffer",
       [](Facade& f) { return f.coordSyses->CreateCoordSysBuffer(); }, typeid(CHCCoordSys)},
      {"CoordSysTable::GetAllCoordSyses",
       [](Facade& f) { return f.coordSyses->GetAllCoordSyses(true); }, typeid(CHCCursor)},
      {"DataOPLogTable::CreateDataOPLogBuffer",
       [](Facade& f) { return f.logs->CreateDataOPLogBuffer(); }, typeid(CHCDataOPLog)},
      {"DataOPLogTable::GetAllLogs", [](Facade& f) { return f.logs->GetAllLogs(false); },
       typeid(CHCCursor)},
      // Bounding volumes: a copy of any volume is a plain volume.
      {"BoundingVolume::Clone", [](Facade& f) { return f.volume->Clone(); },
       typeid(CHCBoundingVolume)},
      {"BVRegion::Clone", [](Facade& f) { return f.region->Clone(); }, typeid(CHCBoundingVolume)},
      {"BoundingVolume::Clone of a region through the base",
       [](Facade& f) { return CHCObjPtr<CHCBoundingVolume>(f.region)->Clone(); },
       typeid(CHCBoundingVolume)},
      {"BoundingVolume::CreateFromBlob(empty)",
       [](Facade&) { return CHCBoundingVolume::CreateFromBlob(CHCObjPtr<CHCBlob>()); },
       typeid(CHCBoundingVolume)},
  };
}

// Calls each row twice on the same fixture and keeps the first result alive during the second
// call. That overlap is what gives the address comparison its meaning: had the first object been
// freed, a new one could be placed at the same address.
TEST(NewObjectResult, IsANewObjectOfTheNamedClassHeldOnlyByTheResult) {
  // One fixture serves all rows, so later operations run on objects that earlier ones have already
  // used. A row that changed its fixture could therefore make a later row fail.
  Facade f;
  for (const NewObjectCase& c : NewObjectCases()) {
    // Adds the operation's name to any failure in this pass of the loop, since the checks below
    // are the same for every row.
    SCOPED_TRACE(c.op);
    CHCObjPtr<CHCObject> first = c.call(f);
    // Fatal because the next line dereferences the pointer. It leaves the whole test, so the rows
    // after a null result are not run.
    ASSERT_NE(nullptr, first.get());
    // typeid of the dereferenced pointer gives the dynamic class, although the static type is
    // CHCObject. The comparison is exact: cloning a region must give CHCBoundingVolume, and a
    // CHCBVRegion would fail even though it converts to one.
    EXPECT_EQ(c.type, typeid(*first));
    // The pointer the lambda returned has been converted and destroyed by now, so a count of 1
    // means that neither the conversion nor the object called on has kept a reference.
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_EQ(CHCObject::eNoError, first->GetErrorCode());
    EXPECT_STREQ("", first->GetErrorMsg());

    // Same fixture and same arguments as the first call, so a stored result would come back here.
    CHCObjPtr<CHCObject> second = c.call(f);
    EXPECT_NE(first.get(), second.get()) << "nothing is cached or shared";
    // Checked again because the second call could have taken hold of the first object. If the
    // operation handed out one shared object, the count would now be 2, one for each pointer.
    EXPECT_EQ(1, first->GetRefCount());
  }
}

// Looks at the other side of a call: the object that was asked must not gain a reference from the
// result it gave out.
TEST(NewObjectResult, CallingLeavesTheCallerHeldOnce) {
  Facade f;
  // Held in a named pointer to the end of the test, so that if the dataset kept a reference to the
  // set it came from, the count checked below would be 2 and not 1.
  CHCObjPtr<CHCDataset> dataset = f.set->GetDataset();
  CHCObjPtr<CHCSetOfTileset> back = f.tilesets->GetSetOfTileset();
  EXPECT_NE(f.set.get(), back.get()) << "a table gives a new set, not the one it came from";
  // Both results above are still alive here, which is needed for a reference held by either of
  // them to show up.
  EXPECT_TRUE(HeldTimes(f.set, 1));
  EXPECT_TRUE(HeldTimes(f.table, 1));
  // The returned pointer is a temporary that lasts until the comparison is done, and the fixture
  // still holds its own source, so both addresses belong to live objects when they are compared.
  EXPECT_NE(f.source.get(), f.table->GetDataSource().get());
}

TEST(NewObjectResult, ModelsAreEmptyAsCreateMakesThem) {
  Facade f;
  // The array keeps both models alive through the loop. GetModel is given false here and true in
  // the table above, so both values of the flag are covered.
  CHCObjPtr<CHCGeoModel> models[] = {f.geoRow->GetModel(false), f.blockRow->GetModel()};
  for (const CHCObjPtr<CHCGeoModel>& model : models) {
    // Fatal, as the checks below go through the pointer.
    ASSERT_NE(nullptr, model.get());
    EXPECT_EQ(0, model->constAccessors()->Count());
    EXPECT_EQ(0, model->constBufferViews()->Count());
    EXPECT_EQ(0, model->constMeshes()->Count());
    EXPECT_EQ(0, model->constNodes()->Count());
  }
}

// Each collection is reached through a temporary pointer that holds it until the end of its
// statement. The results are not checked for null first; the same four operations are rows of the
// table above, where a null is reported.
TEST(NewObjectResult, CollectionsAreEmpty) {
  Facade f;
  EXPECT_EQ(0, f.table->GetFields()->Count());
  EXPECT_EQ(0, f.row->GetFields()->Count());
  EXPECT_EQ(0, f.cursor->GetFields()->Count());
  EXPECT_EQ(0, f.material->GetTextureNames()->Count());
}

// ---------------------------------------------------------------------------
// New JSON objects: empty, distinct, owned by the caller
// ---------------------------------------------------------------------------

struct NewJsonCase {
  const char* op;
  // Returns a raw pointer, unlike the calls in NewObjectCase, so no smart pointer frees the result
  // and the test must delete it.
  std::function<CMyJsonObj*(Facade&)> call;
};

// Proves independence by changing the first object before asking for the second. If the record
// handed out its own object or stored the change, the second would show one value and not zero.
TEST(NewJsonResult, IsANewEmptyObjectThatTheCallerDeletes) {
  Facade f;
  const NewJsonCase cases[] = {
      {"Material::GetMaterialDef", [](Facade& f) { return f.material->GetMaterialDef(); }},
      {"Technique::GetTechDef", [](Facade& f) { return f.technique->GetTechDef(); }},
      {"Technique::GetProgramDef", [](Facade& f) { return f.technique->GetProgramDef(); }},
      {"DataOPLog::GetExData", [](Facade& f) { return f.log->GetExData(); }},
  };
  for (const NewJsonCase& c : cases) {
    SCOPED_TRACE(c.op);
    CMyJsonObj* first = c.call(f);
    // Fatal because the next lines use the pointer; at this point there is nothing yet to delete.
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, first->ValueCount());
    // Must come before the second call, or the later check for an empty object would prove nothing
    // about sharing.
    first->AddItem("changed", 1);
    CMyJsonObj* second = c.call(f);
    ASSERT_NE(nullptr, second);
    // The first object is not deleted until after this, so equal addresses could not come from
    // reused memory.
    EXPECT_NE(first, second);
    EXPECT_EQ(0, second->ValueCount()) << "a returned object is not connected to its record";
    // Each call gave an object of its own, so each is deleted once. The fixture outlives both,
    // which means a record must not keep or free what it returned.
    delete first;
    delete second;
  }
}

}  // namespace
}  // namespace tarnwick_test
