// The class tree of the facade: bases, who may construct and destroy, and
// that no class below a table or a row adds storage.
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "tarnwick/database.h"

namespace tarnwick_test {
namespace {

using namespace TarnwickLib;

template <class Base, class Derived>
constexpr bool IsBase() {
  // is_base_of is also true for a class and itself, so equal types are ruled out to leave only
  // real derivation.
  return std::is_base_of<Base, Derived>::value && !std::is_same<Base, Derived>::value;
}

// Every reference-counted facade class, and what it derives from.
static_assert(IsBase<CHCObject, CHCDBConnectionInfo>() && IsBase<CHCObject, CHCDBDataSource>(), "");
static_assert(IsBase<CHCObject, CHCTable>() && IsBase<CHCObject, CHCRow>(), "");
static_assert(IsBase<CHCObject, CHCCursor>() && IsBase<CHCObject, CHCBlob>(), "");
static_assert(IsBase<CHCObject, CHCField>() && IsBase<CHCObject, CHCQueryFilter>(), "");
// The region is checked against the volume, not just the object, because code that accepts a
// bounding volume must accept a region too.
static_assert(IsBase<CHCObject, CHCBoundingVolume>() && IsBase<CHCBoundingVolume, CHCBVRegion>(),
              "");
static_assert(IsBase<CHCTable, CHCDataset>() && IsBase<CHCTable, CHCDataClass>(), "");
static_assert(IsBase<CHCDataClass, CHCGeoClass>() && IsBase<CHCDataClass, CHCTilesetTable>(), "");
static_assert(IsBase<CHCDataClass, CHCGeoBlockTable>() && IsBase<CHCTable, CHCReferenceTable>(),
              "");
// The positive checks would still pass if these tables moved below CHCDataClass, so the negative
// ones fix them directly under the CHCTable branch.
static_assert(!IsBase<CHCDataClass, CHCReferenceTable>() && !IsBase<CHCDataClass, CHCDataset>(),
              "");
static_assert(IsBase<CHCDataClass, CHCMaterialTable>() && IsBase<CHCDataClass, CHCTextureTable>(),
              "");
static_assert(IsBase<CHCDataClass, CHCTechniqueTable>() && IsBase<CHCDataClass, CHCCoordSysTable>(),
              "");
static_assert(IsBase<CHCTable, CHCDataOPLogTable>() && !IsBase<CHCDataClass, CHCDataOPLogTable>(),
              "");
static_assert(IsBase<CHCObjectCollection, CHCFieldCollection>(), "");

// Records: a row with one or two interface parts.
template <class R, bool named>
constexpr bool IsRecord() {
  // The name part is compared with the flag instead of merely required, so a record that gains a
  // name it should not have fails as well. Tiles, for example, pass false and must carry an id
  // only.
  return IsBase<CHCRow, R>() && IsBase<CHCInterfaceObjId, R>() &&
         IsBase<CHCInterfaceName, R>() == named;
}
static_assert(IsRecord<CHCSetOfTileset, false>() && IsRecord<CHCTile, false>(), "");
static_assert(IsRecord<CHCGeoRow, true>() && IsRecord<CHCGeoBlockRow, true>(), "");
static_assert(IsRecord<CHCMaterial, true>() && IsRecord<CHCTexture, true>(), "");
static_assert(IsRecord<CHCTechnique, true>() && IsRecord<CHCCoordSys, true>(), "");
static_assert(IsRecord<CHCDataOPLog, false>(), "");

// Not reference counted: the factory, the interface parts, the extent.
static_assert(!IsBase<CHCObject, CHCDBDataSourceFactory>() && !IsBase<CHCObject, CHCExtent>(), "");
// The parts stay outside CHCObject because a record already gets its count from CHCRow.
static_assert(!IsBase<CHCObject, CHCInterfaceName>() && !IsBase<CHCObject, CHCInterfaceObjId>(),
              "");
static_assert(std::has_virtual_destructor<CHCDBDataSourceFactory>::value, "");
// Without a virtual destructor, deleting a record through a pointer to one of its parts is
// undefined behaviour. Records have to be released through their row side.
static_assert(!std::has_virtual_destructor<CHCInterfaceName>::value, "");
static_assert(!std::has_virtual_destructor<CHCInterfaceObjId>::value, "");
// The parts do have virtual functions, which is why each of them adds a table pointer to the
// record sizes checked below.
static_assert(std::is_polymorphic<CHCInterfaceName>::value, "");
static_assert(std::is_copy_constructible<CHCInterfaceName>::value, "");
static_assert(!std::is_copy_constructible<CHCDBDataSourceFactory>::value, "");

// Who may create and destroy: the host, or only the facade.
template <class T>
constexpr bool HostMayCreate() {
  // The traits judge access from outside the class, so a protected constructor or destructor
  // counts as absent.
  return std::is_default_constructible<T>::value && std::is_destructible<T>::value;
}
template <class T>
constexpr bool OnlyTheFacadeCreates() {
  // This is not the opposite of HostMayCreate: a type with a public destructor but no default
  // constructor satisfies neither. Each class must therefore be listed under the group it belongs
  // to.
  return !std::is_default_constructible<T>::value && !std::is_destructible<T>::value;
}
static_assert(HostMayCreate<CHCDBConnectionInfo>() && HostMayCreate<CHCField>(), "");
// The reference table, like the texture table in the next line, is open to the host although its
// base CHCTable is not.
static_assert(HostMayCreate<CHCQueryFilter>() && HostMayCreate<CHCReferenceTable>(), "");
static_assert(HostMayCreate<CHCTextureTable>() && HostMayCreate<CHCBoundingVolume>(), "");
static_assert(HostMayCreate<CHCBVRegion>() && HostMayCreate<CHCInterfaceName>(), "");
static_assert(HostMayCreate<CHCInterfaceObjId>() && HostMayCreate<CHCExtent>(), "");
static_assert(OnlyTheFacadeCreates<CHCDBDataSourceFactory>() &&
                  OnlyTheFacadeCreates<CHCDBDataSource>(),
              "");
static_assert(OnlyTheFacadeCreates<CHCTable>() && OnlyTheFacadeCreates<CHCRow>(), "");
static_assert(OnlyTheFacadeCreates<CHCCursor>() && OnlyTheFacadeCreates<CHCBlob>(), "");
static_assert(OnlyTheFacadeCreates<CHCDataset>() && OnlyTheFacadeCreates<CHCDataClass>(), "");
static_assert(OnlyTheFacadeCreates<CHCGeoClass>() && OnlyTheFacadeCreates<CHCTilesetTable>(), "");
static_assert(OnlyTheFacadeCreates<CHCGeoBlockTable>() && OnlyTheFacadeCreates<CHCMaterialTable>(),
              "");
static_assert(OnlyTheFacadeCreates<CHCTechniqueTable>() && OnlyTheFacadeCreates<CHCCoordSysTable>(),
              "");
static_assert(OnlyTheFacadeCreates<CHCDataOPLogTable>() && OnlyTheFacadeCreates<CHCSetOfTileset>(),
              "");
static_assert(OnlyTheFacadeCreates<CHCTile>() && OnlyTheFacadeCreates<CHCGeoRow>(), "");
static_assert(OnlyTheFacadeCreates<CHCGeoBlockRow>() && OnlyTheFacadeCreates<CHCMaterial>(), "");
static_assert(OnlyTheFacadeCreates<CHCTexture>() && OnlyTheFacadeCreates<CHCTechnique>(), "");
static_assert(OnlyTheFacadeCreates<CHCCoordSys>() && OnlyTheFacadeCreates<CHCDataOPLog>(), "");

// The back-end interfaces are abstract and only derived classes construct
// or destroy them.
template <class T>
constexpr bool IsBackEnd() {
  // An abstract class can never be created directly, so the destructor check is what adds the
  // second rule: outside code cannot delete a back end through its interface pointer.
  return IsBase<CHCObject, T>() && std::is_abstract<T>::value && !std::is_destructible<T>::value;
}
static_assert(IsBackEnd<CHCDBDataSourceFactoryImp>() && IsBackEnd<CHCDBDataSourceImp>(), "");
static_assert(IsBackEnd<CHCTableImp>() && IsBackEnd<CHCRowImp>(), "");
static_assert(IsBackEnd<CHCCursorImp>() && IsBackEnd<CHCBlobImp>(), "");

// Enumerations are 32 bits wide.
static_assert(sizeof(CHCDBConnectionInfo::EConnectionType) == 4 &&
                  sizeof(CHCField::EFieldType) == 4,
              "");
static_assert(sizeof(CHCTexture::EFormat) == 4 && sizeof(CHCTexture::EFilterType) == 4, "");
static_assert(sizeof(CHCTexture::EWrapType) == 4 && sizeof(CHCTechnique::EShaderType) == 4, "");
static_assert(sizeof(CHCDataOPLog::EType) == 4, "");

// Offset 0 means nothing precedes the flag. A virtual function added to CHCExtent would put a
// table pointer there on the usual ABIs and move the flag. The operand of sizeof is not evaluated,
// so no extent is constructed.
static_assert(offsetof(CHCExtent, m_bEmpty) == 0 && sizeof(CHCExtent().m_bEmpty) == 1, "");

TEST(FacadeClassTree, NoClassBelowATableOrARowAddsStorage) {
  const size_t table = sizeof(CHCTable);
  // Ties the table size to its parts before the other tables are compared with it. If CHCObject
  // took 16 bytes and pointers 8, every table would have to be 24.
  EXPECT_EQ(sizeof(CHCObject) + sizeof(void*), table) << "the object and one reserved member";
  const size_t tables[] = {
      sizeof(CHCDataset),       sizeof(CHCDataClass),     sizeof(CHCGeoClass),
      sizeof(CHCTilesetTable),  sizeof(CHCGeoBlockTable), sizeof(CHCReferenceTable),
      sizeof(CHCMaterialTable), sizeof(CHCTextureTable),  sizeof(CHCTechniqueTable),
      sizeof(CHCCoordSysTable), sizeof(CHCDataOPLogTable)};
  for (size_t size : tables) EXPECT_EQ(table, size);

  const size_t part = sizeof(CHCInterfaceName);
  // Both parts must be equally large, because the sums below use one size for either of them.
  EXPECT_EQ(part, sizeof(CHCInterfaceObjId));
  const size_t row = sizeof(CHCRow);
  const size_t oneParted[] = {sizeof(CHCSetOfTileset), sizeof(CHCTile), sizeof(CHCDataOPLog)};
  // These records carry only the id part, so a single part is added to the row.
  for (size_t size : oneParted) EXPECT_EQ(row + part, size);
  const size_t twoParted[] = {sizeof(CHCGeoRow),  sizeof(CHCGeoBlockRow), sizeof(CHCMaterial),
                              sizeof(CHCTexture), sizeof(CHCTechnique),   sizeof(CHCCoordSys)};
  // These carry id and name. With 8-byte pointers a part takes 16 bytes, which makes such a record
  // 32 bytes larger than a plain row.
  for (size_t size : twoParted) EXPECT_EQ(row + 2 * part, size);
  // The plain volume has no member of its own, whereas the region derived from it has one reserved
  // member and is checked with that group in the next test.
  EXPECT_EQ(sizeof(CHCObject), sizeof(CHCBoundingVolume));
}

TEST(FacadeClassTree, ReservedMembersAndNoOtherData) {
  // A virtual table pointer and one reserved 32-bit member, padded to a word.
  EXPECT_EQ(2 * sizeof(void*), sizeof(CHCInterfaceName));
  // With 8-byte pointers this is 8 for the table pointer, 4 for the member and 4 of padding; with
  // 4-byte pointers it is 4 and 4 without padding.
  EXPECT_EQ(2 * sizeof(void*), sizeof(CHCInterfaceObjId));
  // Only the virtual table pointer.
  EXPECT_EQ(sizeof(void*), sizeof(CHCDBDataSourceFactory));
  // The object and one reserved member.
  const size_t reserved = sizeof(CHCObject) + sizeof(void*);
  const size_t withReserved[] = {
      sizeof(CHCDBConnectionInfo), sizeof(CHCDBDataSource), sizeof(CHCRow),
      sizeof(CHCCursor),           sizeof(CHCBlob),         sizeof(CHCField),
      sizeof(CHCQueryFilter),      sizeof(CHCBVRegion)};
  // Comparing each size with the same sum catches a new data member in any of these classes,
  // provided it does not fit into existing padding.
  for (size_t size : withReserved) EXPECT_EQ(reserved, size);
  // The back-end interfaces declare no data.
  const size_t backEnds[] = {sizeof(CHCDBDataSourceFactoryImp),
                             sizeof(CHCDBDataSourceImp),
                             sizeof(CHCTableImp),
                             sizeof(CHCRowImp),
                             sizeof(CHCCursorImp),
                             sizeof(CHCBlobImp)};
  // Equal size shows that a back end starts with only what CHCObject holds; its state belongs in
  // the derived class.
  for (size_t size : backEnds) EXPECT_EQ(sizeof(CHCObject), size);
}

}  // namespace
}  // namespace tarnwick_test
