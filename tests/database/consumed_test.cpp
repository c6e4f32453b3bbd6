// Operations that take a CHCObjPtr by value and keep nothing: the count is
// back where it was when they return, an argument that held the last
// reference is destroyed before they return (not at the end of the caller's
// statement), and an empty argument is accepted.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "facade_fixture.h"

namespace tarnwick_test {
namespace {

// What a call left behind, read as it returned: in the same full-expression,
// before the caller's argument temporaries are destroyed.
struct AfterCall {
  double result;
  int destroyed;  // DestroyedProbes() then
  int heldRefs;   // the count of the probe the case holds, or 0
};

// The probe a case holds on to while it calls, or null.
const CHCObject*& HeldProbe() {
  static const CHCObject* probe = nullptr;
  return probe;
}

AfterCall Returned(double result) {
  return {result, DestroyedProbes(), HeldProbe() != nullptr ? HeldProbe()->GetRefCount() : 0};
}

struct ConsumedCase {
  const char* op;
  std::function<void(Facade&)> check;
};

// A row of the table: `op` passes its argument, a raw T* whose reference
// the call's pointer parameter takes over, to the operation and returns
// Returned(result); the result must be `expected`.
template <class T, class Op>
ConsumedCase Takes(const char* name, double expected, Op op) {
  return {name, [expected, op](Facade& f) {
            CHCObjPtr<T> held(new Probe<T>());
            held->AddRef();  // the caller's copy, which the argument takes over
            HeldProbe() = held.get();
            AfterCall after = op(f, held.get());
            HeldProbe() = nullptr;
            EXPECT_EQ(expected, after.result);
            EXPECT_EQ(1, after.heldRefs) << "the argument was still held when the call returned";
            EXPECT_TRUE(HeldTimes(held, 1)) << "the operation kept a reference";

            const int destroyed = DestroyedProbes();
            after = op(f, new Probe<T>());
            EXPECT_EQ(destroyed + 1, after.destroyed)
                << "an object held only by the argument was not destroyed on return";
            EXPECT_EQ(destroyed + 1, DestroyedProbes());

            EXPECT_EQ(expected, op(f, nullptr).result) << "with an empty pointer";
          }};
}

std::vector<ConsumedCase> ConsumedCases() {
  return {
      Takes<CHCRow>("Table::InsertRow", 0,
                    [](Facade& f, CHCRow* r) { return Returned(f.table->InsertRow(r)); }),
      Takes<CHCRow>("Table::UpdateRow", true,
                    [](Facade& f, CHCRow* r) { return Returned(f.table->UpdateRow(r)); }),
      Takes<CHCField>("Table::AddField", true,
                      [](Facade& f, CHCField* x) { return Returned(f.table->AddField(x)); }),
      Takes<CHCField>("Table::ModifyField", true,
                      [](Facade& f, CHCField* x) { return Returned(f.table->ModifyField(x)); }),
      Takes<CHCBlob>("Row::SetValue(int, blob)", true,
                     [](Facade& f, CHCBlob* b) { return Returned(f.row->SetValue(2, b)); }),
      Takes<CHCBlob>("Row::SetValue(name, blob)", true,
                     [](Facade& f, CHCBlob* b) { return Returned(f.row->SetValue("img", b)); }),
      Takes<CHCRow>("Cursor::UpdateRow", true,
                    [](Facade& f, CHCRow* r) { return Returned(f.cursor->UpdateRow(r)); }),
      Takes<CHCField>("FieldCollection::Add", 0,
                      [](Facade& f, CHCField* x) {
                        return Returned((f.fields->Add(CHCObjPtr<CHCField>(x)), 0));
                      }),
      // A raw pointer, as in Add(new CHCField(...)), is taken over as the
      // pointer form takes it.
      Takes<CHCField>("FieldCollection::Add(raw field)", 0,
                      [](Facade& f, CHCField* x) { return Returned((f.fields->Add(x), 0)); }),
      Takes<CHCRow>("GeoClass::InsertRow(row)", 0,
                    [](Facade& f, CHCRow* r) { return Returned(f.geoClass->InsertRow(r)); }),
      Takes<CHCRow>("GeoClass::UpdateRow(row)", true,
                    [](Facade& f, CHCRow* r) { return Returned(f.geoClass->UpdateRow(r)); }),
      Takes<CHCGeoRow>("GeoClass::InsertRow(geo row)", 0,
                       [](Facade& f, CHCGeoRow* r) {
                         return Returned(f.geoClass->InsertRow(CHCObjPtr<CHCGeoRow>(r)));
                       }),
      Takes<CHCGeoRow>("GeoClass::UpdateRow(geo row)", 1,
                       [](Facade& f, CHCGeoRow* r) {
                         return Returned(f.geoClass->UpdateRow(CHCObjPtr<CHCGeoRow>(r)));
                       }),
      Takes<CHCRow>("GeoBlockTable::InsertRow(row)", 0,
                    [](Facade& f, CHCRow* r) { return Returned(f.blocks->InsertRow(r)); }),
      Takes<CHCRow>("GeoBlockTable::UpdateRow(row)", true,
                    [](Facade& f, CHCRow* r) { return Returned(f.blocks->UpdateRow(r)); }),
      Takes<CHCGeoBlockRow>("GeoBlockTable::InsertRow(block row)", 0,
                            [](Facade& f, CHCGeoBlockRow* r) {
                              return Returned(f.blocks->InsertRow(CHCObjPtr<CHCGeoBlockRow>(r)));
                            }),
      Takes<CHCGeoBlockRow>("GeoBlockTable::UpdateRow(block row)", 1,
                            [](Facade& f, CHCGeoBlockRow* r) {
                              return Returned(f.blocks->UpdateRow(CHCObjPtr<CHCGeoBlockRow>(r)));
                            }),
      Takes<CHCRow>("Dataset::InsertRow", 0,
                    [](Facade& f, CHCRow* r) { return Returned(f.dataset->InsertRow(r)); }),
      Takes<CHCRow>("ReferenceTable::UpdateRow", true,
                    [](Facade& f, CHCRow* r) { return Returned(f.references->UpdateRow(r)); }),
      Takes<CHCTile>("TilesetTable::SaveTile", true,
                     [](Facade& f, CHCTile* t) { return Returned(f.tilesets->SaveTile(t)); }),
      Takes<CHCBoundingVolume>(
          "Tile::SetBoundingVolume", true,
          [](Facade& f, CHCBoundingVolume* v) { return Returned(f.tile->SetBoundingVolume(v)); }),
      Takes<CHCBVRegion>(
          "Tile::SetBoundingVolume(region)", true,
          [](Facade& f, CHCBVRegion* v) { return Returned(f.tile->SetBoundingVolume(v)); }),
      Takes<CHCGeoModel>(
          "GeoRow::SetModel", false,
          [](Facade& f, CHCGeoModel* m) { return Returned(f.geoRow->SetModel(true, m)); }),
      Takes<CHCGeoModel>(
          "GeoBlockRow::SetModel", true,
          [](Facade& f, CHCGeoModel* m) { return Returned(f.blockRow->SetModel(m)); }),
      Takes<CHCMaterial>(
          "MaterialTable::SaveMaterial", true,
          [](Facade& f, CHCMaterial* m) { return Returned(f.materials->SaveMaterial(m)); }),
      Takes<CHCTexture>(
          "TextureTable::SaveTexture", true,
          [](Facade& f, CHCTexture* t) { return Returned(f.textures->SaveTexture(t)); }),
      Takes<CHCBlob>("Texture::SetImage", true,
                     [](Facade& f, CHCBlob* b) { return Returned(f.texture->SetImage(b)); }),
      Takes<CHCTechnique>(
          "TechniqueTable::SaveTechnique", true,
          [](Facade& f, CHCTechnique* t) { return Returned(f.techniques->SaveTechnique(t)); }),
      Takes<CHCCoordSys>(
          "CoordSysTable::SaveCoordSys", true,
          [](Facade& f, CHCCoordSys* c) { return Returned(f.coordSyses->SaveCoordSys(c)); }),
      Takes<CHCDataOPLog>(
          "DataOPLogTable::SaveDataOPLog", true,
          [](Facade& f, CHCDataOPLog* l) { return Returned(f.logs->SaveDataOPLog(l)); }),
      Takes<CHCBlob>("BoundingVolume::FromBlob", true,
                     [](Facade& f, CHCBlob* b) { return Returned(f.volume->FromBlob(b)); }),
      Takes<CHCBlob>("BoundingVolume::SaveToBlob", true,
                     [](Facade& f, CHCBlob* b) { return Returned(f.volume->SaveToBlob(b)); }),
      Takes<CHCBlob>("BVRegion::FromBlob", true,
                     [](Facade& f, CHCBlob* b) { return Returned(f.region->FromBlob(b)); }),
      Takes<CHCBlob>("BVRegion::SaveToBlob", true,
                     [](Facade& f, CHCBlob* b) { return Returned(f.region->SaveToBlob(b)); }),
      Takes<CHCBlob>("BoundingVolume::CreateFromBlob", true,
                     [](Facade&, CHCBlob* b) {
                       return Returned(CHCBoundingVolume::CreateFromBlob(b).get() != nullptr);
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
