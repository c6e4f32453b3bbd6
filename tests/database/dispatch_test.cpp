// The typed row operations of geometry classes and geometry block tables go
// through the virtual row operations, and CreateGeoClass replaces what the
// caller's pointer held.
#include <gtest/gtest.h>

#include <typeinfo>

#include "facade_fixture.h"

namespace tarnwick_test {
namespace {

// A host's table that overrides the virtual row operations and records what
// they receive.
template <class Table>
class RecordingTable : public Table {
 public:
  using Table::InsertRow;
  using Table::UpdateRow;

  int InsertRow(CHCObjPtr<CHCRow> row) override {
    ++calls;
    received = row.get();
    refsDuring = row.get() ? row->GetRefCount() : 0;
    return 42;
  }
  bool UpdateRow(CHCObjPtr<CHCRow> row) override {
    ++calls;
    received = row.get();
    refsDuring = row.get() ? row->GetRefCount() : 0;
    return updateResult;
  }

  int calls = 0;
  const CHCRow* received = nullptr;
  int refsDuring = 0;
  bool updateResult = true;
};

// `Row` is the typed row of `Table`; `MakeRow` gives one through the facade.
template <class Table, class Row, class MakeRow>
void ExpectTypedCallsReachTheVirtualOperations(MakeRow makeRow) {
  CHCObjPtr<RecordingTable<Table>> table(new RecordingTable<Table>());
  CHCObjPtr<Row> row = makeRow();
  const CHCRow* asRow = row.get();

  EXPECT_EQ(42, table->InsertRow(row)) << "the insert slot's result, unchanged";
  EXPECT_EQ(1, table->calls);
  EXPECT_EQ(asRow, table->received);
  // The test's pointer, the typed argument and the row pointer made from it.
  EXPECT_EQ(3, table->refsDuring);
  EXPECT_TRUE(HeldTimes(row, 1));

  table->updateResult = false;
  EXPECT_EQ(0, table->UpdateRow(row));
  table->updateResult = true;
  EXPECT_EQ(1, table->UpdateRow(row));
  EXPECT_EQ(3, table->calls);
  EXPECT_EQ(asRow, table->received);
  EXPECT_TRUE(HeldTimes(row, 1));

  EXPECT_EQ(42, table->InsertRow(CHCObjPtr<Row>()));
  EXPECT_EQ(nullptr, table->received) << "an empty row reaches the slot empty";

  // Called through a base pointer, the typed overloads still dispatch.
  Table* base = table.get();
  EXPECT_EQ(42, base->InsertRow(row));
  EXPECT_EQ(5, table->calls);
}

TEST(TypedRowOperations, DispatchThroughTheVirtualRowOperations) {
  Facade f;
  {
    SCOPED_TRACE("CHCGeoClass");
    ExpectTypedCallsReachTheVirtualOperations<CHCGeoClass, CHCGeoRow>(
        [&] { return f.geoClass->GetGeoRow(0); });
  }
  {
    SCOPED_TRACE("CHCGeoBlockTable");
    ExpectTypedCallsReachTheVirtualOperations<CHCGeoBlockTable, CHCGeoBlockRow>(
        [&] { return f.blocks->GetGeoRow(0); });
  }
}

TEST(TypedRowOperations, ReleaseARowWhoseLastReferenceWasTheArgument) {
  Facade f;
  int destroyed = DestroyedProbes();
  EXPECT_EQ(1, f.geoClass->UpdateRow(CHCObjPtr<CHCGeoRow>(new Probe<CHCGeoRow>())));
  EXPECT_EQ(0, f.blocks->InsertRow(CHCObjPtr<CHCGeoBlockRow>(new Probe<CHCGeoBlockRow>())));
  EXPECT_EQ(destroyed + 2, DestroyedProbes());
}

// ---------------------------------------------------------------------------
// CHCTilesetTable::CreateGeoClass
// ---------------------------------------------------------------------------

void ExpectFreshGeoClass(const CHCObjPtr<CHCGeoClass>& result) {
  ASSERT_NE(nullptr, result.get());
  EXPECT_EQ(typeid(CHCGeoClass), typeid(*result));
  EXPECT_EQ(1, result->GetRefCount());
}

TEST(CreateGeoClass, PutsANewClassIntoAnEmptyPointer) {
  Facade f;
  CHCObjPtr<CHCGeoClass> result;
  EXPECT_TRUE(f.tilesets->CreateGeoClass("building", "Buildings", "t_building", f.fields, &result));
  ExpectFreshGeoClass(result);
}

TEST(CreateGeoClass, DestroysWhatThePointerHeldLast) {
  Facade f;
  CHCObjPtr<CHCGeoClass> result(new Probe<CHCGeoClass>());
  int destroyed = DestroyedProbes();
  EXPECT_TRUE(f.tilesets->CreateGeoClass(nullptr, nullptr, nullptr, nullptr, &result));
  EXPECT_EQ(destroyed + 1, DestroyedProbes());
  ExpectFreshGeoClass(result);
}

TEST(CreateGeoClass, ReleasesOneReferenceOfASharedClass) {
  Facade f;
  CHCObjPtr<CHCGeoClass> result = f.geoClass;
  ASSERT_TRUE(HeldTimes(f.geoClass, 2));
  EXPECT_TRUE(f.tilesets->CreateGeoClass("a", "b", "c", nullptr, &result));
  EXPECT_TRUE(HeldTimes(f.geoClass, 1));
  EXPECT_NE(f.geoClass.get(), result.get());
  ExpectFreshGeoClass(result);
}

TEST(CreateGeoClass, WithoutAResultPointerCreatesNothing) {
  Facade f;
  EXPECT_FALSE(f.tilesets->CreateGeoClass("a", "b", "c", nullptr, nullptr));
}

}  // namespace
}  // namespace tarnwick_test
