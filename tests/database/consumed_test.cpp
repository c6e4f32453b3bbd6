// Operations that take a CHCObjPtr by value and keep nothing: the count is
// back where it was when they return, an argument that held the last
// reference is destroyed, and an empty argument is accepted.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "facade_fixture.h"

namespace tarnwick_test {
namespace {

struct ConsumedCase {
  const char* op;
  std::function<void(Facade&)> check;
};

// A row of the table: `op` passes its pointer argument (of class T) to the
// operation and returns the operation's result, which must be `expected`.
template <class T, class Op>
ConsumedCase Takes(const char* name, double expected, Op op) {
  return {name, [expected, op](Facade& f) {
            CHCObjPtr<T> held(new Probe<T>());
            EXPECT_EQ(expected, op(f, held));
            EXPECT_TRUE(HeldTimes(held, 1)) << "the operation kept a reference";

            int destroyed = DestroyedProbes();
            EXPECT_EQ(expected, op(f, CHCObjPtr<T>(new Probe<T>())));
            EXPECT_EQ(destroyed + 1, DestroyedProbes()) << "the last reference was not released";

            EXPECT_EQ(expected, op(f, CHCObjPtr<T>())) << "with an empty pointer";
          }};
}

std::vector<ConsumedCase> ConsumedCases() {
  return {
      Takes<CHCRow>("Table::InsertRow", 0,
                    [](Facade& f, CHCObjPtr<CHCRow> r) { return f.table->InsertRow(r); }),
      Takes<CHCRow>("Table::UpdateRow", true,
                    [](Facade& f, CHCObjPtr<CHCRow> r) { return f.table->UpdateRow(r); }),
      Takes<CHCField>("Table::AddField", true,
                      [](Facade& f, CHCObjPtr<CHCField> x) { return f.table->AddField(x); }),
      Takes<CHCField>("Table::ModifyField", true,
                      [](Facade& f, CHCObjPtr<CHCField> x) { return f.table->ModifyField(x); }),
      Takes<CHCBlob>("Row::SetValue(int, blob)", true,
                     [](Facade& f, CHCObjPtr<CHCBlob> b) { return f.row->SetValue(2, b); }),
      Takes<CHCBlob>("Row::SetValue(name, blob)", true,
                     [](Facade& f, CHCObjPtr<CHCBlob> b) { return f.row->SetValue("img", b); }),
      Takes<CHCRow>("Cursor::UpdateRow", true,
                    [](Facade& f, CHCObjPtr<CHCRow> r) { return f.cursor->UpdateRow(r); }),
      Takes<CHCField>("FieldCollection::Add", 0,
                      [](Facade& f, CHCObjPtr<CHCField> x) { return f.fields->Add(x), 0; }),
      Takes<CHCRow>("GeoClass::InsertRow(row)", 0,
                    [](Facade& f, CHCObjPtr<CHCRow> r) { return f.geoClass->InsertRow(r); }),
      Takes<CHCRow>("GeoClass::UpdateRow(row)", true,
                    [](Facade& f, CHCObjPtr<CHCRow> r) { return f.geoClass->UpdateRow(r); }),
      Takes<CHCGeoRow>("GeoClass::InsertRow(geo row)", 0,
                       [](Facade& f, CHCObjPtr<CHCGeoRow> r) { return f.geoClass->InsertRow(r); }),
      Takes<CHCGeoRow>("GeoClass::UpdateRow(geo row)", 1,
                       [](Facade& f, CHCObjPtr<CHCGeoRow> r) { return f.geoClass->UpdateRow(r); }),
      Takes<CHCRow>("GeoBlockTable::InsertRow(row)", 0,
                    [](Facade& f, CHCObjPtr<CHCRow> r) { return f.blocks->InsertRow(r); }),
      Takes<CHCRow>("GeoBlockTable::UpdateRow(row)", true,
                    [](Facade& f, CHCObjPtr<CHCRow> r) { return f.blocks->UpdateRow(r); }),
      Takes<CHCGeoBlockRow>(
          "GeoBlockTable::InsertRow(block row)", 0,
          [](Facade& f, CHCObjPtr<CHCGeoBlockRow> r) { return f.blocks->InsertRow(r); }),
      Takes<CHCGeoBlockRow>(
          "GeoBlockTable::UpdateRow(block row)", 1,
          [](Facade& f, CHCObjPtr<CHCGeoBlockRow> r) { return f.blocks->UpdateRow(r); }),
      Takes<CHCRow>("Dataset::InsertRow", 0,
                    [](Facade& f, CHCObjPtr<CHCRow> r) { return f.dataset->InsertRow(r); }),
      Takes<CHCRow>("ReferenceTable::UpdateRow", true,
                    [](Facade& f, CHCObjPtr<CHCRow> r) { return f.references->UpdateRow(r); }),
      Takes<CHCTile>("TilesetTable::SaveTile", true,
                     [](Facade& f, CHCObjPtr<CHCTile> t) { return f.tilesets->SaveTile(t); }),
      Takes<CHCBoundingVolume>("Tile::SetBoundingVolume", true,
                               [](Facade& f, CHCObjPtr<CHCBoundingVolume> v) {
                                 return f.tile->SetBoundingVolume(v);
                               }),
      Takes<CHCBVRegion>("Tile::SetBoundingVolume(region)", true,
                         [](Facade& f, CHCObjPtr<CHCBVRegion> v) {
                           return f.tile->SetBoundingVolume(v);
                         }),
      Takes<CHCGeoModel>("GeoRow::SetModel", false,
                         [](Facade& f, CHCObjPtr<CHCGeoModel> m) {
                           return f.geoRow->SetModel(true, m);
                         }),
      Takes<CHCGeoModel>("GeoBlockRow::SetModel", true,
                         [](Facade& f, CHCObjPtr<CHCGeoModel> m) {
                           return f.blockRow->SetModel(m);
                         }),
      Takes<CHCMaterial>("MaterialTable::SaveMaterial", true,
                         [](Facade& f, CHCObjPtr<CHCMaterial> m) {
                           return f.materials->SaveMaterial(m);
                         }),
      Takes<CHCTexture>("TextureTable::SaveTexture", true,
                        [](Facade& f, CHCObjPtr<CHCTexture> t) { return f.textures->SaveTexture(t); }),
      Takes<CHCBlob>("Texture::SetImage", true,
                     [](Facade& f, CHCObjPtr<CHCBlob> b) { return f.texture->SetImage(b); }),
      Takes<CHCTechnique>("TechniqueTable::SaveTechnique", true,
                          [](Facade& f, CHCObjPtr<CHCTechnique> t) {
                            return f.techniques->SaveTechnique(t);
                          }),
      Takes<CHCCoordSys>("CoordSysTable::SaveCoordSys", true,
                         [](Facade& f, CHCObjPtr<CHCCoordSys> c) {
                           return f.coordSyses->SaveCoordSys(c);
                         }),
      Takes<CHCDataOPLog>("DataOPLogTable::SaveDataOPLog", true,
                          [](Facade& f, CHCObjPtr<CHCDataOPLog> l) {
                            return f.logs->SaveDataOPLog(l);
                          }),
      Takes<CHCBlob>("BoundingVolume::FromBlob", true,
                     [](Facade& f, CHCObjPtr<CHCBlob> b) { return f.volume->FromBlob(b); }),
      Takes<CHCBlob>("BoundingVolume::SaveToBlob", true,
                     [](Facade& f, CHCObjPtr<CHCBlob> b) { return f.volume->SaveToBlob(b); }),
      Takes<CHCBlob>("BVRegion::FromBlob", true,
                     [](Facade& f, CHCObjPtr<CHCBlob> b) { return f.region->FromBlob(b); }),
      Takes<CHCBlob>("BVRegion::SaveToBlob", true,
                     [](Facade& f, CHCObjPtr<CHCBlob> b) { return f.region->SaveToBlob(b); }),
      Takes<CHCBlob>("BoundingVolume::CreateFromBlob", true, [](Facade&, CHCObjPtr<CHCBlob> b) {
        return CHCBoundingVolume::CreateFromBlob(b).get() != nullptr;
      }),
  };
}

TEST(ConsumedArgument, CountIsBackAndTheLastReferenceIsReleased) {
  Facade f;
  for (const ConsumedCase& c : ConsumedCases()) {
    SCOPED_TRACE(c.op);
    c.check(f);
  }
}

TEST(ConsumedArgument, CreateFromBlobReleasesTheBlobBeforeItReturns) {
  int destroyed = DestroyedProbes();
  // The comparison runs in the same full-expression as the call, before the
  // caller destroys its argument temporaries.
  bool goneInside = (CHCBoundingVolume::CreateFromBlob(CHCObjPtr<CHCBlob>(new Probe<CHCBlob>())),
                     DestroyedProbes() == destroyed + 1);
  EXPECT_TRUE(goneInside);
}

}  // namespace
}  // namespace tarnwick_test
