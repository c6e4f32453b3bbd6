// Operations with a fixed result: the constant whatever the arguments, also
// after the matching setter has reported success, and output parameters
// left exactly as the caller set them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "facade_fixture.h"

namespace tarnwick_test {
namespace {

// Every scalar result (bool, int, unsigned, enumeration code, double) is
// compared as a double; all of them are exact in one.
struct ValueCase {
  // Names the operation in a failure message and plays no part in choosing what runs. Text after
  // the name, such as "after SetPort" or "(null)", tells which state or argument the case tries.
  const char* op;
  // Takes the facade by non-const reference so that a case can run a setter before it reads. The
  // lambdas return bool, int, unsigned or an enumeration code, and std::function turns that into
  // double: true arrives as 1.0, an int 6408 as 6408.0.
  std::function<double(Facade&)> call;
  // The table's `true`, `0` and `6408` are converted to double inside braces. That compiles
  // because they are constants which fit exactly; an int variable there would be a narrowing
  // error.
  double expected;
};

// Builds a new table on each call and captures nothing, so the cases act on whatever facade is
// passed in. Where a setter and getter are joined by `?:`, a failed setter yields a number that
// differs from the expected one (-1 or 1 instead of 0, or 1 instead of 6408), so one comparison
// covers both calls. A new case of that form needs a fallback unlike its expected value.
std::vector<ValueCase> ValueCases() {
  return {
      // Factory, connection parameters and data source.
      {"ConnectionInfo::SetServer", [](Facade& f) { return f.info.SetServer("host"); }, true},
      {"ConnectionInfo::SetInstance", [](Facade& f) { return f.info.SetInstance("i"); }, true},
      {"ConnectionInfo::SetDatabase", [](Facade& f) { return f.info.SetDatabase("d"); }, true},
      {"ConnectionInfo::SetUserName", [](Facade& f) { return f.info.SetUserName("u"); }, true},
      {"ConnectionInfo::SetPassword", [](Facade& f) { return f.info.SetPassword("p"); }, true},
      {"ConnectionInfo::SetPort", [](Facade& f) { return f.info.SetPort(5432); }, true},
      {"ConnectionInfo::SetConnectionType",
       [](Facade& f) { return f.info.SetConnectionType(CHCDBConnectionInfo::EConnectionType(3)); },
       true},
      {"ConnectionInfo::GetPort after SetPort",
       [](Facade& f) { return f.info.SetPort(80) ? f.info.GetPort() : -1; }, 0},
      {"ConnectionInfo::GetConnectionType after set",
       [](Facade& f) {
         // The code passed in is 2 and the expected result 0, so a getter that reported the stored
         // code would fail the case. The setter's own result is dropped here because the case
         // above already compares it.
         f.info.SetConnectionType(CHCDBConnectionInfo::EConnectionType(2));
         return f.info.GetConnectionType();
       },
       0},
      {"ConnectionInfo::FromConnectionString(null)",
       [](Facade& f) { return f.info.FromConnectionString(nullptr); }, true},
      {"DataSource::BeginTransaction", [](Facade& f) { return f.source->BeginTransaction(); },
       true},
      {"DataSource::CommitTransaction twice",
       [](Facade& f) { return f.source->CommitTransaction() && f.source->CommitTransaction(); },
       true},
      {"DataSource::RollbackTransaction before Begin",
       [](Facade& f) { return f.source->RollbackTransaction(); }, true},
      {"DataSource::IsSupportTransaction",
       [](Facade& f) { return f.source->IsSupportTransaction(); }, true},
      {"DataSource::Close", [](Facade& f) { return f.source->Close(); }, true},
      {"DataSource::ExecuteSQL(null)", [](Facade& f) { return f.source->ExecuteSQL(nullptr); },
       true},
      {"DataSource::DeleteTable", [](Facade& f) { return f.source->DeleteTable("roads"); }, true},
      // Tables, rows, cursors, blobs, fields.
      {"Table::DeleteRow(-1)", [](Facade& f) { return f.table->DeleteRow(-1); }, true},
      {"Table::DelField(null)", [](Facade& f) { return f.table->DelField(nullptr); }, true},
      {"Row::FieldCount", [](Facade& f) { return f.row->FieldCount(); }, 0},
      {"Row::GetFieldIndex", [](Facade& f) { return f.row->GetFieldIndex("name"); }, 0},
      {"Row::IsNull(int) after SetValue",
       [](Facade& f) { return f.row->SetValue(3, 7) && f.row->IsNull(3); }, true},
      {"Row::IsNull(name) after SetValue",
       [](Facade& f) { return f.row->SetValue("name", "text") && f.row->IsNull("name"); }, true},
      {"Row::IsNull(-1)", [](Facade& f) { return f.row->IsNull(-1); }, true},
      {"Row::IsNull(null name)",
       [](Facade& f) { return f.row->IsNull(static_cast<const char*>(nullptr)); }, true},
      {"Row::SetValue(int, double)", [](Facade& f) { return f.row->SetValue(0, 2.5); }, true},
      {"Row::SetValue(name, int)", [](Facade& f) { return f.row->SetValue("n", 1); }, true},
      {"Row::SetValue(name, double)", [](Facade& f) { return f.row->SetValue("n", 1.5); }, true},
      {"Row::SetValue(int, text)", [](Facade& f) { return f.row->SetValue(1, "t"); }, true},
      {"Row::SetNull then IsNull",
       [](Facade& f) {
         // Both overloads run, by index and by name, but the answer is read back for index 2
         // alone. IsNull is also expected to be true after SetValue in the cases above, so this
         // one shows that SetNull does not change that answer.
         f.row->SetNull(2);
         f.row->SetNull("x");
         return f.row->IsNull(2);
       },
       true},
      {"Cursor::DeleteRow", [](Facade& f) { return f.cursor->DeleteRow(); }, true},
      {"Cursor::Flush", [](Facade& f) { return f.cursor->Flush(); }, true},
      {"Cursor::FindField after Close",
       [](Facade& f) {
         // Closing does not end the cursor's use: the lookup right after it must still return 0,
         // and the error status test reads this same cursor after the whole table has run.
         f.cursor->Close();
         return f.cursor->FindField("name");
       },
       0},
      {"Blob::AddData(null, 100)", [](Facade& f) { return f.blob->AddData(nullptr, 100); }, true},
      {"Blob::GetData(null, 100)", [](Facade& f) { return f.blob->GetData(nullptr, 100); }, 0},
      {"Field::GetFieldType of a text field", [](Facade& f) { return f.field.GetFieldType(); }, 0},
      {"Field::GetLength of a 32-byte field", [](Facade& f) { return f.field.GetLength(); }, 0},
      {"Field::GetNullEnable after SetNullenable(false)",
       [](Facade& f) {
         // The value set is the opposite of the one expected. Setting true would prove nothing,
         // since a getter that returned the stored flag would pass as well.
         f.field.SetNullenable(false);
         return f.field.GetNullEnable();
       },
       true},
      {"Field::GetEditEnable after SetEditEnable(false)",
       [](Facade& f) {
         f.field.SetEditEnable(false);
         return f.field.GetEditEnable();
       },
       true},
      {"Field::IsSystemField", [](Facade& f) { return f.field.IsSystemField(); }, true},
      {"Field::GetLength after SetLength(9)",
       [](Facade& f) {
         // One sum checks two getters: 0 for the length plus 0 for the type code. If the length 9
         // were reported and the type were still 0, the sum would be 9 and the case would fail.
         f.field.SetLength(9);
         f.field.SetFieldType(CHCField::eFieldDouble);
         return f.field.GetLength() + f.field.GetFieldType();
       },
       0},
      {"FieldCollection::FindField", [](Facade& f) { return f.fields->FindField("name"); }, 0},
      // Datasets, classes, tables of tilesets and references.
      {"Dataset::ClassId", [](Facade& f) { return f.dataset->ClassId(); }, 0},
      {"Dataset::RemoveDataByImportBatch",
       [](Facade& f) { return f.dataset->RemoveDataByImportBatch(4, true); }, true},
      {"DataClass::ClassId", [](Facade& f) { return f.dataClass->ClassId(); }, 0},
      {"GeoClass::DeleteRow", [](Facade& f) { return f.geoClass->DeleteRow(5); }, true},
      {"GeoBlockTable::DeleteRow", [](Facade& f) { return f.blocks->DeleteRow(5); }, true},
      {"ReferenceTable::Reference",
       [](Facade& f) { return f.references->Reference(1, "a", 2, "b"); }, true},
      {"ReferenceTable::RemoveReference",
       [](Facade& f) { return f.references->RemoveReference(1, "a"); }, true},
      {"ReferenceTable::IsReferenced after RemoveReference",
       [](Facade& f) {
         // The removal comes first so that a false answer would be the natural one; the expected
         // result is true all the same.
         f.references->RemoveReference(1, "a");
         return f.references->IsReferenced(1, "a");
       },
       true},
      {"ReferenceTable::IsReferenced(null)",
       [](Facade& f) { return f.references->IsReferenced(0, nullptr); }, true},
      // Sets of tilesets, tiles, geometry rows and their interface parts.
      {"SetOfTileset::GetLastUpdateTime after set",
       [](Facade& f) { return f.set->SetLastUpdateTime(99u) ? f.set->GetLastUpdateTime() : 1; }, 0},
      {"SetOfTileset::GetID", [](Facade& f) { return f.set->GetID(); }, 0},
      {"Tile::GetTileId", [](Facade& f) { return f.tile->GetTileId(); }, 0},
      {"Tile::GetParentTileId after set",
       [](Facade& f) { return f.tile->SetParentTileId(8) ? f.tile->GetParentTileId() : 1; }, 0},
      {"Tile::GetGeoClassId after set",
       [](Facade& f) { return f.tile->SetGeoClassId(8) ? f.tile->GetGeoClassId() : 1; }, 0},
      {"Tile::GetLastUpdateTime after set",
       [](Facade& f) { return f.tile->SetLastUpdateTime(8u) ? f.tile->GetLastUpdateTime() : 1; },
       0},
      {"Tile::GetGeometricError after set",
       [](Facade& f) { return f.tile->SetGeometricError(8.5) ? f.tile->GetGeometricError() : 1; },
       0.0},
      {"Tile::GetIsAddMode after SetIsAddMode(false)",
       [](Facade& f) { return f.tile->SetIsAddMode(false) && f.tile->GetIsAddMode(); }, true},
      {"Tile::GetIsSimply after SetIsSimply(false)",
       [](Facade& f) { return f.tile->SetIsSimply(false) && f.tile->GetIsSimply(); }, true},
      {"Tile::SetCenter", [](Facade& f) { return f.tile->SetCenter(1, 2, 3); }, true},
      {"Tile::SetExtent(null)", [](Facade& f) { return f.tile->SetExtent(nullptr); }, true},
      {"Tile::GetID", [](Facade& f) { return f.tile->GetID(); }, 0},
      {"GeoRow::GetTileId after set",
       [](Facade& f) { return f.geoRow->SetTileId(4) ? f.geoRow->GetTileId() : 1; }, 0},
      {"GeoRow::GetSimplyTileId after set",
       [](Facade& f) { return f.geoRow->SetSimplyTileId(4) ? f.geoRow->GetSimplyTileId() : 1; }, 0},
      {"GeoRow::GetImportBatch after set",
       [](Facade& f) { return f.geoRow->SetImportBatch(4) ? f.geoRow->GetImportBatch() : 1; }, 0},
      {"GeoRow::GetValidDate after set",
       [](Facade& f) { return f.geoRow->SetValidDate(4u) ? f.geoRow->GetValidDate() : 1; }, 0},
      {"GeoRow::GetInvalidDate after set",
       [](Facade& f) { return f.geoRow->SetInvalidDate(4u) ? f.geoRow->GetInvalidDate() : 1; }, 0},
      {"GeoRow::SetOwner(null, null)",
       [](Facade& f) { return f.geoRow->SetOwner(nullptr, nullptr); }, true},
      {"GeoRow::GetID", [](Facade& f) { return f.geoRow->GetID(); }, 0},
      {"GeoRow::SetName", [](Facade& f) { return f.geoRow->SetName("n"); }, true},
      {"GeoBlockRow::SetDesc", [](Facade& f) { return f.blockRow->SetDesc("d"); }, true},
      {"GeoBlockRow::GetID", [](Facade& f) { return f.blockRow->GetID(); }, 0},
      // Materials, textures, techniques, coordinate systems and logs.
      {"Material::SetTech", [](Facade& f) { return f.material->SetTech("t"); }, true},
      {"Material::SetName", [](Facade& f) { return f.material->SetName("m"); }, true},
      {"Material::GetID", [](Facade& f) { return f.material->GetID(); }, 0},
      {"Texture::GetFormat after SetFormat",
       [](Facade& f) {
         // The setter must report success before the getter is asked. If it fails, the case yields
         // 1, which cannot be mistaken for 6408.
         return f.texture->SetFormat(CHCTexture::eRGB) ? f.texture->GetFormat() : 1;
       },
       6408},
      {"Texture::GetMinFilter after SetMinFilter",
       [](Facade& f) {
         return f.texture->SetMinFilter(CHCTexture::eNearest) ? f.texture->GetMinFilter() : 1;
       },
       9987},
      {"Texture::GetMagFilter after SetMagFilter",
       [](Facade& f) {
         // The expected number is the same 9987 as for the minifying filter, although the two
         // setters are given different codes.
         return f.texture->SetMagFilter(CHCTexture::eLinear) ? f.texture->GetMagFilter() : 1;
       },
       9987},
      {"Texture::GetWrapS after SetWrapS",
       [](Facade& f) {
         return f.texture->SetWrapS(CHCTexture::eRepeat) ? f.texture->GetWrapS() : 1;
       },
       33648},
      {"Texture::GetWrapT after SetWrapT",
       [](Facade& f) {
         // Wrap T is given another code than wrap S above, yet both getters are expected to return
         // 33648.
         return f.texture->SetWrapT(CHCTexture::eClampToEdge) ? f.texture->GetWrapT() : 1;
       },
       33648},
      {"Texture::SetImageName", [](Facade& f) { return f.texture->SetImageName("a.png"); }, true},
      {"Texture::GetID", [](Facade& f) { return f.texture->GetID(); }, 0},
      {"Technique::SetShader",
       [](Facade& f) {
         // Covers the setter's result only. What GetShader returns afterwards is a pointer and is
         // therefore checked in NullPointerCases.
         return f.technique->SetShader(CHCTechnique::eVertexShader, "void main(){}");
       },
       true},
      {"CoordSys::GetSemimajorAxis after set",
       [](Facade& f) {
         // In the coordinate system cases the setter stands as a statement of its own, so the
         // comparison covers the getter alone. The values set are nonzero, which makes a stored
         // value distinguishable from the expected 0.0.
         f.coordSys->SetSemimajorAxis(6378137.0);
         return f.coordSys->GetSemimajorAxis();
       },
       0.0},
      {"CoordSys::GetInverseFlattening after set",
       [](Facade& f) {
         f.coordSys->SetInverseFlattening(298.257);
         return f.coordSys->GetInverseFlattening();
       },
       0.0},
      {"CoordSys::GetCentralMeridian after set",
       [](Facade& f) {
         f.coordSys->SetCentralMeridian(117.0);
         return f.coordSys->GetCentralMeridian();
       },
       0.0},
      {"CoordSys::GetFalseEasting after set",
       [](Facade& f) {
         f.coordSys->SetFalseEasting(500000.0);
         return f.coordSys->GetFalseEasting();
       },
       0.0},
      {"CoordSys::GetFalseNorthing after set",
       [](Facade& f) {
         f.coordSys->SetFalseNorthing(1.0);
         return f.coordSys->GetFalseNorthing();
       },
       0.0},
      {"CoordSys::GetScaleFactor after set",
       [](Facade& f) {
         // The value set is close to 1 but the getter must still give exactly 0.0; the comparison
         // has no tolerance.
         f.coordSys->SetScaleFactor(0.9996);
         return f.coordSys->GetScaleFactor();
       },
       0.0},
      {"CoordSys::GetID", [](Facade& f) { return f.coordSys->GetID(); }, 0},
      {"CoordSysTable::DeleteCoordSysById",
       [](Facade& f) { return f.coordSyses->DeleteCoordSysById(1); }, true},
      {"CoordSysTable::DeleteCoordSysByName(null)",
       [](Facade& f) { return f.coordSyses->DeleteCoordSysByName(nullptr); }, true},
      {"DataOPLog::GetType after SetType",
       [](Facade& f) {
         // As in the coordinate system cases, the setter's result is not looked at; the case rests
         // on GetType giving 0 after a delete code was set.
         f.log->SetType(CHCDataOPLog::eOpDelete);
         return f.log->GetType();
       },
       0},
      {"DataOPLog::GetTime after SetTime",
       [](Facade& f) { return f.log->SetTime(12u) ? f.log->GetTime() : 1; }, 0},
      {"DataOPLog::SetDesc", [](Facade& f) { return f.log->SetDesc("d"); }, true},
      {"DataOPLog::SetExData(null)", [](Facade& f) { return f.log->SetExData(nullptr); }, true},
      {"DataOPLog::GetID", [](Facade& f) { return f.log->GetID(); }, 0},
      {"DataOPLogTable::DeleteLogById", [](Facade& f) { return f.logs->DeleteLogById(1); }, true},
      // Bounding volumes and regions.
      {"BVRegion::West(true)", [](Facade& f) { return f.region->West(true); }, 0.0},
      {"BVRegion::South(false)", [](Facade& f) { return f.region->South(false); }, 0.0},
      {"BVRegion::East(true)", [](Facade& f) { return f.region->East(true); }, 0.0},
      {"BVRegion::North(false)", [](Facade& f) { return f.region->North(false); }, 0.0},
      {"BVRegion::MinHeight", [](Facade& f) { return f.region->MinHeight(); }, 0.0},
      {"BVRegion::MaxHeigh", [](Facade& f) { return f.region->MaxHeigh(); }, 0.0},
      {"BoundingVolume::GaussExtent(null) flag",
       [](Facade& f) { return f.volume->GaussExtent(nullptr).m_bEmpty; }, true},
      {"BVRegion::GaussExtent(null) flag",
       [](Facade& f) { return f.region->GaussExtent(nullptr).m_bEmpty; }, true},
  };
}

TEST(FixedResult, ScalarResultsAreTheirConstants) {
  // A single facade serves the whole table, so setters and Close calls of earlier cases are still
  // in effect for later ones. For example, the data source is closed before the table and row
  // cases run. Cases must therefore hold in any state that the earlier ones leave behind.
  Facade f;
  // The vector returned by ValueCases is bound to the loop itself and lives until the loop ends,
  // so the reference `c` stays valid.
  for (const ValueCase& c : ValueCases()) {
    // EXPECT_EQ compares the doubles exactly. It does not stop the test, so one run reports every
    // case that fails, each with its name.
    EXPECT_EQ(c.expected, c.call(f)) << c.op;
  }
}

// The counterpart of ValueCase for operations that return text or an object. It needs no expected
// value because the answer is null throughout.
struct PointerCase {
  const char* op;
  // Text and object pointers both convert to `const void*`, so one signature fits them. The
  // address is compared and not followed, so it does no harm that a smart pointer returned by the
  // operation is already gone by then.
  std::function<const void*(Facade&)> call;
};

// Where a setter is joined to its getter by `?:`, a failed setter yields the literal "set failed".
// That pointer is not null, so the case fails instead of passing unnoticed. A null fallback would
// hide the failure.
std::vector<PointerCase> NullPointerCases() {
  return {
      {"Factory::GetLastError", [](Facade& f) { return f.factory->GetLastError(); }},
      {"ConnectionInfo::GetServer after SetServer",
       [](Facade& f) { return f.info.SetServer("host") ? f.info.GetServer() : "set failed"; }},
      {"ConnectionInfo::GetInstance", [](Facade& f) { return f.info.GetInstance(); }},
      {"ConnectionInfo::GetDatabase", [](Facade& f) { return f.info.GetDatabase(); }},
      {"ConnectionInfo::GetUserNameA after SetUserName",
       [](Facade& f) { return f.info.SetUserName("u") ? f.info.GetUserNameA() : "set failed"; }},
      {"ConnectionInfo::GetPassword", [](Facade& f) { return f.info.GetPassword(); }},
      {"Table::TableName after Close",
       [](Facade& f) {
         // Closes both the table and the geometry class before asking the table for its name.
         // Cases further down still use a row that came from that geometry class, so closing it
         // must leave the row usable.
         f.table->Close();
         f.geoClass->Close();
         return f.table->TableName();
       }},
      {"Field::GetName of a named field", [](Facade& f) { return f.field.GetName(); }},
      {"Field::GetAlias after SetAlias",
       [](Facade& f) {
         f.field.SetAlias("a");
         return f.field.GetAlias();
       }},
      {"Field::GetGroup after SetGroup",
       [](Facade& f) {
         // The name is set after the group, so the group is read with another setter called in
         // between.
         f.field.SetGroup("g");
         f.field.SetName("n");
         return f.field.GetGroup();
       }},
      {"FieldCollection::GetField after Add",
       [](Facade& f) {
         // The new field is owned by the temporary smart pointer passed to Add. Index 0 is where a
         // collection that started empty would show it, and null is expected there.
         f.fields->Add(CHCObjPtr<CHCField>(new CHCField()));
         return f.fields->GetField(0).get();
       }},
      {"QueryFilter::GetWhereClause after set",
       [](Facade& f) {
         // The four query filter cases pass a non-empty text and read the same property back, so a
         // getter that returned the stored text would give a non-null pointer and fail.
         f.filter.SetWhereClause("id > 1");
         return f.filter.GetWhereClause();
       }},
      {"QueryFilter::GetPrefixClause after set",
       [](Facade& f) {
         f.filter.SetPrefixClause("DISTINCT");
         return f.filter.GetPrefixClause();
       }},
      {"QueryFilter::GetPostfixClause after set",
       [](Facade& f) {
         f.filter.SetPostfixClause("ORDER BY id");
         return f.filter.GetPostfixClause();
       }},
      {"QueryFilter::GetQueryFields after set",
       [](Facade& f) {
         f.filter.SetQueryFields("id,name");
         return f.filter.GetQueryFields();
       }},
      {"DataClass::ClassType", [](Facade& f) { return f.dataClass->ClassType(); }},
      {"DataClass::ClassTypeName", [](Facade& f) { return f.dataClass->ClassTypeName(); }},
      {"SetOfTileset::GetType", [](Facade& f) { return f.set->GetType(); }},
      {"SetOfTileset::GetTypeName", [](Facade& f) { return f.set->GetTypeName(); }},
      {"Tile::GetGeoClass", [](Facade& f) { return f.tile->GetGeoClass().get(); }},
      {"GeoRow::GetName after SetName",
       [](Facade& f) { return f.geoRow->SetName("n") ? f.geoRow->GetName() : "set failed"; }},
      {"GeoBlockRow::GetDesc after SetDesc",
       [](Facade& f) { return f.blockRow->SetDesc("d") ? f.blockRow->GetDesc() : "set failed"; }},
      {"GeoBlockRow::GetName", [](Facade& f) { return f.blockRow->GetName(); }},
      {"Material::GetName", [](Facade& f) { return f.material->GetName(); }},
      {"Texture::GetName", [](Facade& f) { return f.texture->GetName(); }},
      {"Technique::GetShader(vertex) after SetShader",
       [](Facade& f) {
         // Sets and reads the same shader stage. The cases below read a stage that was not set and
         // a code cast from 0, and expect null there too.
         f.technique->SetShader(CHCTechnique::eVertexShader, "void main(){}");
         return f.technique->GetShader(CHCTechnique::eVertexShader);
       }},
      {"Technique::GetShader(fragment)",
       [](Facade& f) { return f.technique->GetShader(CHCTechnique::eFragmentShader); }},
      {"Technique::GetShader(any code)",
       [](Facade& f) { return f.technique->GetShader(CHCTechnique::EShaderType(0)); }},
      {"CoordSys::GetName", [](Facade& f) { return f.coordSys->GetName(); }},
  };
}

TEST(FixedResult, PointerResultsAreNull) {
  Facade f;
  for (const PointerCase& c : NullPointerCases()) {
    // A null check on the address, not on the text: an operation that returned "" would fail here,
    // because an empty string still has an address.
    EXPECT_EQ(nullptr, c.call(f)) << c.op;
  }
}

// Runs both tables against one facade and looks at the error status at the end, so an error
// recorded by an earlier call would show unless a later call cleared it.
TEST(FixedResult, NoOperationSetsTheErrorStatus) {
  Facade f;
  // The results are dropped on purpose, as the two tests above compare them. These loops matter
  // for their effect on the objects.
  for (const ValueCase& c : ValueCases()) c.call(f);
  for (const PointerCase& c : NullPointerCases()) c.call(f);
  // The smart pointers convert to raw base class pointers and take no extra reference, so the
  // array is valid only while `f` lives. `info`, `field` and `filter` are plain members of the
  // facade, hence the address operator.
  const CHCObject* objects[] = {f.source, f.table, f.row,    f.cursor,  f.blob,     f.fields,
                                f.set,    f.tile,  f.geoRow, f.texture, f.coordSys, f.log,
                                f.region, &f.info, &f.field, &f.filter};
  for (const CHCObject* object : objects) {
    EXPECT_EQ(CHCObject::eNoError, object->GetErrorCode());
    // EXPECT_STREQ tells null from "", so the message must be an empty string and not a null
    // pointer.
    EXPECT_STREQ("", object->GetErrorMsg());
  }
}

// ---------------------------------------------------------------------------
// Output parameters are never written
// ---------------------------------------------------------------------------

// What a caller puts into the output parameters before a call.
struct Outputs {
  // The starting values differ from zero and from one another where they can, so that an operation
  // which cleared or swapped its outputs would be noticed.
  int number = 12345;
  double real = 6.5;
  // The literal fills 9 of the 16 bytes and the language sets the other 7 to zero, so the whole
  // buffer has a known content to compare with.
  char text[16] = "untouched";
  // Equals the size of `text`, which it accompanies in calls. It is checked afterwards as well, in
  // case an operation writes a length back.
  int length = 16;
  char other[16] = "also untouched";
  // Points into this same object, so a copied Outputs would point at the text of the original.
  // Pass it by reference, as the cases do.
  char* textPtr = text;
  char* nullTextPtr = nullptr;
  double x = 1.0, y = 2.0, z = 3.0;
  CHCExtent extent;
  // The test fills `blob` and `row` before each call, while `noRow` and `noBlob` stay empty.
  // Together they cover an output pointer that already holds something and one that does not.
  CHCObjPtr<CHCBlob> blob;
  CHCObjPtr<CHCRow> row;
  CHCObjPtr<CHCRow> noRow;
  CHCObjPtr<CHCBlob> noBlob;
};

// `blob` and `row` are the addresses noted before the call. Comparing with them shows whether an
// operation put another object into the caller's pointer.
void ExpectUntouched(const Outputs& o, const CHCBlob* blob, const CHCRow* row) {
  EXPECT_EQ(12345, o.number);
  EXPECT_EQ(6.5, o.real);
  // The literal has 9 letters, 6 written zeros and the closing zero, 16 bytes in all, which
  // matches the buffer. Comparing the full size also catches a write behind the end of the text,
  // which a string comparison would miss.
  EXPECT_EQ(0, std::memcmp(o.text, "untouched\0\0\0\0\0\0", sizeof o.text));
  EXPECT_EQ(16, o.length);
  EXPECT_STREQ("also untouched", o.other);
  EXPECT_EQ(o.text, o.textPtr);
  EXPECT_EQ(nullptr, o.nullTextPtr);
  EXPECT_EQ(1.0, o.x);
  EXPECT_EQ(2.0, o.y);
  EXPECT_EQ(3.0, o.z);
  // Just the three extent members that the test sets itself are compared; the others have no value
  // that the test has fixed.
  EXPECT_FALSE(o.extent.m_bEmpty);
  EXPECT_EQ(-1.0, o.extent.m_dMinX);
  EXPECT_EQ(9.0, o.extent.m_dMaxY);
  EXPECT_EQ(blob, o.blob.get());
  EXPECT_EQ(row, o.row.get());
  // A count of 1 means that the Outputs object is the sole holder. An operation that kept a
  // reference for itself would leave 2, even with the pointer unchanged.
  EXPECT_TRUE(HeldTimes(o.blob, 1));
  EXPECT_TRUE(HeldTimes(o.row, 1));
  EXPECT_EQ(nullptr, o.noRow.get());
  EXPECT_EQ(nullptr, o.noBlob.get());
}

// The bool must be true for a case to pass. Cases with outputs that do not fit into Outputs fold
// their own checks into it.
struct OutputCase {
  const char* op;
  std::function<bool(Facade&, Outputs&)> call;  // the operation's result
};

// Each case is judged twice: by the operation's reported success and by ExpectUntouched, which
// confirms that success came without any output being written.
TEST(FixedResult, OutputParametersKeepWhatTheCallerPutThere) {
  const OutputCase cases[] = {
      {"ConnectionInfo::ToConnectionString",
       [](Facade& f, Outputs& o) { return f.info.ToConnectionString(&o.textPtr); }},
      {"ConnectionInfo::ToConnectionString(null preset)",
       [](Facade& f, Outputs& o) { return f.info.ToConnectionString(&o.nullTextPtr); }},
      {"Row::GetValue(int, int&)",
       [](Facade& f, Outputs& o) { return f.row->GetValue(0, o.number); }},
      {"Row::GetValue(int, double&)",
       [](Facade& f, Outputs& o) { return f.row->GetValue(0, o.real); }},
      {"Row::GetValue(int, text)",
       [](Facade& f, Outputs& o) { return f.row->GetValue(0, o.text, o.length); }},
      {"Row::GetValue(int, blob)",
       [](Facade& f, Outputs& o) { return f.row->GetValue(0, o.blob); }},
      {"Row::GetValue(int, empty blob)",
       [](Facade& f, Outputs& o) { return f.row->GetValue(0, o.noBlob); }},
      {"Row::GetValue(name, int&)",
       [](Facade& f, Outputs& o) { return f.row->GetValue("n", o.number); }},
      {"Row::GetValue(name, double&)",
       [](Facade& f, Outputs& o) { return f.row->GetValue("n", o.real); }},
      {"Row::GetValue(name, text)",
       [](Facade& f, Outputs& o) { return f.row->GetValue("n", o.text, o.length); }},
      {"Row::GetValue(name, blob)",
       [](Facade& f, Outputs& o) { return f.row->GetValue("n", o.blob); }},
      {"Cursor::NextRow", [](Facade& f, Outputs& o) { return f.cursor->NextRow(o.row); }},
      {"Cursor::NextRow(empty), many times",
       [](Facade& f, Outputs& o) {
         bool all = true;
         // NextRow stands before `&&` so that it runs in all three rounds. With `all` first, a
         // false result would skip the remaining calls. Once false, `all` stays false.
         for (int i = 0; i < 3; ++i) all = f.cursor->NextRow(o.noRow) && all;
         return all;
       }},
      {"Blob::GetData",
       [](Facade& f, Outputs& o) {
         // GetData returns a number, not a success flag, so the comparison with 0 turns the
         // expected result into true. `o.text` is still an array here, so sizeof gives 16 and not
         // the size of a pointer.
         return f.blob->GetData(reinterpret_cast<unsigned char*>(o.text), sizeof o.text) == 0;
       }},
      {"Tile::GetCenter", [](Facade& f, Outputs& o) { return f.tile->GetCenter(o.x, o.y, o.z); }},
      {"Tile::GetExtent", [](Facade& f, Outputs& o) { return f.tile->GetExtent(&o.extent); }},
      {"Tile::GetExtent(null)", [](Facade& f, Outputs&) { return f.tile->GetExtent(nullptr); }},
      {"GeoRow::GetOwner",
       [](Facade& f, Outputs& o) { return f.geoRow->GetOwner(o.text, o.other); }},
      {"GeoRow::GetOwner(null, null)",
       [](Facade& f, Outputs&) { return f.geoRow->GetOwner(nullptr, nullptr); }},
      {"Texture::GetImageName",
       [](Facade& f, Outputs& o) { return f.texture->GetImageName(o.text, o.length); }},
      {"DataOPLog::GetDesc",
       [](Facade& f, Outputs& o) { return f.log->GetDesc(o.text, o.length); }},
      {"Dataset::CreateSetOfTileset(empty)",
       [](Facade& f, Outputs&) {
         CHCObjPtr<CHCSetOfTileset> result;
         bool ok = f.dataset->CreateSetOfTileset("t", "n", 1, "a", "b", "c", "d", &result);
         // Success and an empty pointer are both needed: the operation reports true although it
         // has put no object into `result`.
         return ok && result.get() == nullptr;
       }},
      {"Dataset::CreateSetOfTileset(held)",
       [](Facade& f, Outputs&) {
         // The copy raises the count of the set to 2, one for the facade and one for `result`. It
         // drops back when the lambda returns, so later cases find the facade as before.
         CHCObjPtr<CHCSetOfTileset> result = f.set;
         bool ok = f.dataset->CreateSetOfTileset(nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                                                 nullptr, &result);
         // The same address and a count of 2 together show that the held set was neither replaced
         // nor released nor held once more.
         return ok && result.get() == f.set.get() && f.set->GetRefCount() == 2;
       }},
      {"Dataset::CreateSetOfTileset(null result)",
       [](Facade& f, Outputs&) {
         // Without a place for the result the call still reports success, unlike CreateGeoClass,
         // which returns false for a null result pointer.
         return f.dataset->CreateSetOfTileset("t", "n", 1, "a", "b", "c", "d", nullptr);
       }},
  };
  Facade f;
  for (const OutputCase& c : cases) {
    // Failures inside ExpectUntouched are reported at its own lines, which are shared by all
    // cases; the trace adds which operation was running.
    SCOPED_TRACE(c.op);
    // New outputs for each case, so that a value overwritten by one operation is not blamed on the
    // next.
    Outputs o;
    // The flag is set to false because an extent without content carries true, as the GaussExtent
    // cases show. Writing such an extent over this one would be seen.
    o.extent.m_bEmpty = false;
    o.extent.m_dMinX = -1.0;
    o.extent.m_dMaxY = 9.0;
    o.blob = f.table->CreateBlob();
    o.row = f.table->CreateRowBuffer();
    // Raw pointers, since a smart pointer here would add a reference and break the count of 1 that
    // ExpectUntouched demands.
    const CHCBlob* blob = o.blob.get();
    const CHCRow* row = o.row.get();
    EXPECT_TRUE(c.call(f, o));
    ExpectUntouched(o, blob, row);
  }
}

// Whichever constructor built a region, what it was given is ignored.
TEST(FixedResult, RegionsReportZeroHoweverTheyWereBuilt) {
  // The corner values are nonzero in each coordinate, so a zero read back cannot come from the
  // input.
  const CHCVec3Base<double> lower = {{500000.0, 3300000.0, -12.5}};
  const CHCVec3Base<double> upper = {{510000.0, 3310000.0, 480.0}};
  const CProCoordinateSystem zone;
  const CHCBVRegion plain;
  const CHCBVRegion fromCorners(lower, upper, &zone);
  // The corners are swapped as well as the zone left out, so the lower bounds exceed the upper
  // ones; the results must be the same zeros.
  const CHCBVRegion fromCornersNoZone(upper, lower, nullptr);
  // The last argument is false here, while the region in the facade is built with true, so both
  // values of the flag are used.
  const CHCBVRegion fromBounds(-1.5, -0.5, 1.5, 0.5, -100.0, 8848.0, false);
  const struct {
    const char* built;
    // A reference, so that the checks, among them the reference count, apply to the region that
    // was built and not to a copy.
    const CHCBVRegion& region;
  } cases[] = {{"default", plain},
               {"corners", fromCorners},
               {"corners without a zone", fromCornersNoZone},
               {"bounds", fromBounds}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.built);
    for (bool inDegrees : {true, false}) {
      EXPECT_EQ(0.0, c.region.West(inDegrees));
      EXPECT_EQ(0.0, c.region.South(inDegrees));
      EXPECT_EQ(0.0, c.region.East(inDegrees));
      EXPECT_EQ(0.0, c.region.North(inDegrees));
    }
    EXPECT_EQ(0.0, c.region.MinHeight());
    EXPECT_EQ(0.0, c.region.MaxHeigh());
    // Passes a real zone, where the scalar cases pass null; the extent is flagged empty either
    // way.
    EXPECT_TRUE(c.region.GaussExtent(&zone).m_bEmpty);
    // These regions are local objects that no smart pointer holds, so 1 is the count an object
    // starts with. It also shows that the calls above took no reference that they kept.
    EXPECT_EQ(1, c.region.GetRefCount());
  }
}

TEST(FixedResult, SaveToJsonLeavesTheObjectAsItWas) {
  Facade f;
  CMyJsonObj json;
  // One entry is put in beforehand so that a change in either direction would show: an added item
  // makes the count 2, a cleared object makes it 0.
  json.AddItem("kept", "value");
  f.volume->SaveToJson(&json);
  f.region->SaveToJson(&json);
  // Makes the call through a base class pointer that shares the region, and with no object to
  // write to.
  CHCObjPtr<CHCBoundingVolume>(f.region)->SaveToJson(nullptr);
  // ASSERT and not EXPECT, because reading item 0 below makes sense only if the entry is there.
  ASSERT_EQ(1, json.ValueCount());
  CHCString key;
  CMyJsonValue* value = nullptr;
  // Item hands back the key and the value through its arguments. `value` is needed for the call,
  // but only the key is compared.
  json.Item(0, key, value);
  EXPECT_STREQ("kept", key);
}

TEST(FixedResult, JsonArgumentsStayTheCallers) {
  // The facade is destroyed at the end of the test, after `def` has been deleted. Its objects must
  // therefore hold no pointer to `def` that their destructors would use.
  Facade f;
  CMyJsonObj* def = new CMyJsonObj();
  def->AddItem("technique", "t0");
  // The same object goes to four setters in turn. If one of them took it over and deleted it, the
  // following calls and the count below would work on freed memory.
  EXPECT_TRUE(f.material->SetMaterialDef(def));
  EXPECT_TRUE(f.technique->SetTechDef(def));
  EXPECT_TRUE(f.technique->SetProgramDef(def));
  EXPECT_TRUE(f.log->SetExData(def));
  EXPECT_EQ(1, def->ValueCount());
  delete def;  // still the caller's: no double delete, no leak
}

}  // namespace
}  // namespace tarnwick_test
