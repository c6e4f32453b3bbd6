// Creation, copying and destruction: factory objects, the copy operations of
// connection parameters and regions, copies of other public classes, and
// the interface parts of records.
#include <gtest/gtest.h>

#include <functional>

#include "facade_fixture.h"

namespace tarnwick_test {
namespace {

TEST(DataSourceFactory, EveryCallGivesAnotherFactoryThatStaysUsable) {
  CHCDBDataSourceFactory* first = CHCDBDataSourceFactory::GetInstance(true);
  CHCDBDataSourceFactory* second = CHCDBDataSourceFactory::GetInstance(false);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second);
  CHCDBDataSourceFactory::Destroy();
  for (CHCDBDataSourceFactory* factory : {first, second}) {
    CHCObjPtr<CHCDBDataSource> a = factory->OpenDatasourceByStr("x");
    CHCObjPtr<CHCDBDataSource> b = factory->OpenDatasourceByStr("x");
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(HeldTimes(a, 1));
    EXPECT_EQ(nullptr, factory->GetLastError());
  }
}

// ---------------------------------------------------------------------------
// Copies have a private record of their own
// ---------------------------------------------------------------------------

// For the two classes whose copy and assignment copy nothing: a copy starts
// clean whatever the source's count and error status, outlives its source,
// and assignment changes neither side.
template <class T>
void ExpectCopiesShareNothing(const char* name) {
  SCOPED_TRACE(name);
  CHCObjPtr<T> source(new T());
  source->AddRef();
  source->SetError(CHCObject::eLoadFailed, "source");

  CHCObjPtr<T> copy(new T(*source));
  EXPECT_EQ(1, copy->GetRefCount());
  EXPECT_EQ(CHCObject::eNoError, copy->GetErrorCode());
  EXPECT_STREQ("", copy->GetErrorMsg());
  EXPECT_EQ(2, source->GetRefCount());

  source->Release();
  source.reset();  // the source is gone; the copy is whole
  EXPECT_EQ(1, copy->GetRefCount());
  copy->SetErrorMsg("copy");
  EXPECT_STREQ("copy", copy->GetErrorMsg());

  T target;
  target.SetError(CHCObject::EErrorStatus(7), "target");
  const T& result = (target = *copy);
  EXPECT_EQ(&target, &result);
  EXPECT_EQ(CHCObject::EErrorStatus(7), target.GetErrorCode());
  EXPECT_STREQ("target", target.GetErrorMsg());
  EXPECT_EQ(1, target.GetRefCount());
  EXPECT_STREQ("copy", copy->GetErrorMsg());
}

TEST(FacadeCopying, ConnectionInfoAndRegionCopyNothing) {
  ExpectCopiesShareNothing<CHCDBConnectionInfo>("CHCDBConnectionInfo");
  ExpectCopiesShareNothing<CHCBVRegion>("CHCBVRegion");
}

TEST(FacadeCopying, ARegionCopyIsStillARegion) {
  CHCBVRegion source(0.1, 0.2, 0.3, 0.4, 10.0, 20.0, false);
  CHCBVRegion copy(source);
  EXPECT_EQ(0.0, copy.MaxHeigh());
  EXPECT_EQ(typeid(CHCBVRegion), typeid(copy));
}

// Other public classes copy through CHCObject: never a shared record.
template <class T>
void ExpectCopyHasItsOwnRecord(const char* name) {
  SCOPED_TRACE(name);
  CHCObjPtr<T> source(new T());
  source->AddRef();
  CHCObjPtr<T> copy(new T(*source));
  EXPECT_EQ(1, copy->GetRefCount());
  source->Release();
  source.reset();
  copy->SetErrorMsg("alive");
  EXPECT_STREQ("alive", copy->GetErrorMsg());
}

TEST(FacadeCopying, OtherPublicClassesGetTheirOwnRecord) {
  ExpectCopyHasItsOwnRecord<CHCField>("CHCField");
  ExpectCopyHasItsOwnRecord<CHCQueryFilter>("CHCQueryFilter");
  ExpectCopyHasItsOwnRecord<CHCReferenceTable>("CHCReferenceTable");
  ExpectCopyHasItsOwnRecord<CHCTextureTable>("CHCTextureTable");
  ExpectCopyHasItsOwnRecord<CHCBoundingVolume>("CHCBoundingVolume");
}

TEST(FacadeLifetime, PublicClassesLiveOnTheStackOrInAPointer) {
  CHCField field("id", CHCField::eFieldInteger, 4, true);
  CHCQueryFilter filter;
  CHCReferenceTable references;
  CHCTextureTable textures;
  CHCBoundingVolume volume;
  EXPECT_EQ(1, field.GetRefCount());
  EXPECT_TRUE(references.IsReferenced(1, "t"));
  EXPECT_TRUE(HeldTimes(textures.CreateTextureBuffer(), 1));
  EXPECT_TRUE(volume.GaussExtent(nullptr).m_bEmpty);
  EXPECT_EQ(nullptr, filter.GetQueryFields());

  int destroyed = DestroyedProbes();
  { CHCObjPtr<CHCField> held(new Probe<CHCField>()); }
  EXPECT_EQ(destroyed + 1, DestroyedProbes());
}

// ---------------------------------------------------------------------------
// Interface parts of records
// ---------------------------------------------------------------------------

// The name part of a record, or null for a record without one.
const CHCInterfaceName* NamePart(const CHCInterfaceName* part) { return part; }
const CHCInterfaceName* NamePart(const void*) { return nullptr; }

// Its parts lie inside the record, after its row part and in declaration
// order, answer their fixed results and take no reference.
template <class R>
void ExpectPartsInsideRecord(const char* name, CHCObjPtr<R> record, bool nameFirst) {
  SCOPED_TRACE(name);
  ASSERT_NE(nullptr, record.get());
  const char* begin = reinterpret_cast<const char*>(record.get());
  const char* end = begin + sizeof(R);
  const char* row = reinterpret_cast<const char*>(static_cast<CHCRow*>(record.get()));
  const CHCInterfaceObjId* id = record.get();
  const char* idAt = reinterpret_cast<const char*>(id);
  EXPECT_EQ(begin, row) << "the row part comes first";
  EXPECT_TRUE(idAt > row && idAt < end);
  EXPECT_EQ(0, id->GetID());

  const CHCInterfaceName* part = NamePart(record.get());
  if (part != nullptr) {
    const char* nameAt = reinterpret_cast<const char*>(part);
    EXPECT_TRUE(nameAt > row && nameAt < end);
    EXPECT_EQ(nameFirst, nameAt < idAt);
    EXPECT_EQ(nullptr, part->GetName());
    EXPECT_TRUE(const_cast<CHCInterfaceName*>(part)->SetName("renamed"));
    EXPECT_EQ(nullptr, part->GetName());
  }
  EXPECT_EQ(2, record->GetRefCount()) << "the caller's pointer and this argument only";
}

TEST(RecordInterfaceParts, LieInsideTheirRecordInDeclarationOrder) {
  Facade f;
  const bool kNameFirst = true, kIdFirst = false;
  ExpectPartsInsideRecord("CHCSetOfTileset", f.set, kIdFirst);
  ExpectPartsInsideRecord("CHCTile", f.tile, kIdFirst);
  ExpectPartsInsideRecord("CHCGeoRow", f.geoRow, kIdFirst);
  ExpectPartsInsideRecord("CHCGeoBlockRow", f.blockRow, kIdFirst);
  ExpectPartsInsideRecord("CHCDataOPLog", f.log, kIdFirst);
  ExpectPartsInsideRecord("CHCMaterial", f.material, kNameFirst);
  ExpectPartsInsideRecord("CHCTexture", f.texture, kNameFirst);
  ExpectPartsInsideRecord("CHCTechnique", f.technique, kNameFirst);
  ExpectPartsInsideRecord("CHCCoordSys", f.coordSys, kNameFirst);
}

TEST(RecordInterfaceParts, CopyLikeValues) {
  CHCInterfaceName name;
  CHCInterfaceName nameCopy(name);
  CHCInterfaceObjId id;
  CHCInterfaceObjId idCopy = id;
  idCopy = id;
  EXPECT_EQ(nullptr, nameCopy.GetName());
  EXPECT_EQ(0, idCopy.GetID());
}

}  // namespace
}  // namespace tarnwick_test
