// A back end implements exactly the declared pure operations: each class
// below overrides every one of them (2, 6, 15, 13, 7 and 2) and nothing
// more, so a missing, extra or changed operation fails to build. The data
// source keeps the default transaction operations, which report false.
#include <gtest/gtest.h>

#include "facade_fixture.h"

namespace tarnwick_test {
namespace {

// Stores nothing. AddData accepts every size that is not negative, so the call with a null pointer
// and size 0 below succeeds.
class MemoryBlob : public CHCBlobImp {
 public:
  bool AddData(const unsigned char*, int size) override { return size >= 0; }
  int GetData(unsigned char*, int) const override { return 0; }
};

// A row with fixed answers: reading an int works for every index and always gives 7, the other
// reads fail, and writes report success without keeping the value.
class MemoryRow : public CHCRowImp {
 public:
  int FieldCount() const override { return 1; }
  int GetFieldIndex(const char*) const override { return 0; }
  CHCObjPtr<CHCFieldCollection> GetFields() const override {
    return CHCObjPtr<CHCFieldCollection>(new CHCFieldCollection());
  }
  bool IsNull(int) const override { return false; }
  void SetNull(int) override {}
  // The comma expression stores 7 first and then yields true.
  bool GetValue(int, int& value) const override { return (value = 7), true; }
  bool GetValue(int, double&) const override { return false; }
  bool GetValue(int, char*, int&) const override { return false; }
  bool GetValue(int, CHCObjPtr<CHCBlobImp>&) const override { return false; }
  bool SetValue(int, int) override { return true; }
  bool SetValue(int, double) override { return true; }
  bool SetValue(int, const char*) override { return true; }
  bool SetValue(int, CHCObjPtr<CHCBlobImp>) override { return true; }
};

// Behaves as a cursor without rows: NextRow returns false and leaves the caller's pointer as it
// was.
class MemoryCursor : public CHCCursorImp {
 public:
  bool NextRow(CHCObjPtr<CHCRowImp>&) override { return false; }
  bool UpdateRow(CHCObjPtr<CHCRowImp>) override { return false; }
  bool DeleteRow() override { return false; }
  bool Flush() override { return true; }
  void Close() override {}
  int FindField(const char*) override { return -1; }
  CHCObjPtr<CHCFieldCollection> GetFields() const override {
    return CHCObjPtr<CHCFieldCollection>();
  }
};

class MemoryTable : public CHCTableImp {
 public:
  void Close() override {}
  bool DeleteRow(int) override { return false; }
  // The row arrives by value and is not kept, so the reference held by the parameter is given up
  // again. The result is a fixed 1, whatever the row holds.
  int InsertRow(CHCObjPtr<CHCRowImp>) override { return 1; }
  bool UpdateRow(CHCObjPtr<CHCRowImp>) override { return false; }
  const char* TableName() const override { return "memory"; }
  CHCObjPtr<CHCFieldCollection> GetFields() const override {
    return CHCObjPtr<CHCFieldCollection>();
  }
  bool AddField(CHCObjPtr<CHCField>) override { return false; }
  bool ModifyField(CHCObjPtr<CHCField>) override { return false; }
  bool DelField(const char*) override { return false; }
  CHCObjPtr<CHCRowImp> CreateRowBuffer() const override {
    return CHCObjPtr<CHCRowImp>(new MemoryRow());
  }
  CHCObjPtr<CHCRowImp> GetRow(int) const override { return CHCObjPtr<CHCRowImp>(); }
  // Hands out a cursor even for a null list of ids and a count of 0, which the test relies on when
  // it calls NextRow directly on the result.
  CHCObjPtr<CHCCursorImp> GetRows(const int*, int, bool) const override {
    return CHCObjPtr<CHCCursorImp>(new MemoryCursor());
  }
  CHCObjPtr<CHCCursorImp> QueryRows(const CHCQueryFilter*, bool) const override {
    return CHCObjPtr<CHCCursorImp>();
  }
  CHCObjPtr<CHCBlobImp> CreateBlob() const override {
    return CHCObjPtr<CHCBlobImp>(new MemoryBlob());
  }
  CHCObjPtr<CHCDBDataSourceImp> GetDataSource() const override {
    return CHCObjPtr<CHCDBDataSourceImp>();
  }
};

// Opening any table name succeeds with a new table, while creating one returns an empty pointer.
class MemoryDataSource : public CHCDBDataSourceImp {
 public:
  bool Close() override { return true; }
  bool ExecuteSQL(const char*) override { return false; }
  CHCObjPtr<CHCDBConnectionInfo> GetConnectionInfo() const override {
    return CHCObjPtr<CHCDBConnectionInfo>(new CHCDBConnectionInfo());
  }
  CHCObjPtr<CHCTableImp> OpenTable(const char*) const override {
    return CHCObjPtr<CHCTableImp>(new MemoryTable());
  }
  CHCObjPtr<CHCTableImp> CreateTable(const char*, const char*, const CHCFieldCollection*) override {
    return CHCObjPtr<CHCTableImp>();
  }
  bool DeleteTable(const char*) override { return false; }
};

class MemoryFactory : public CHCDBDataSourceFactoryImp {
 public:
  // The connection info is not read, so the test may pass null.
  CHCObjPtr<CHCDBDataSourceImp> OpenDatasource(const CHCDBConnectionInfo*) override {
    return CHCObjPtr<CHCDBDataSourceImp>(new MemoryDataSource());
  }
  const char* GetLastError() const override { return nullptr; }
};

// Walks from factory to data source to table to row using interface pointers only, so each step
// has to reach the override through virtual dispatch.
TEST(FacadeBackEnd, ADerivedBackEndPlugsIntoTheDeclaredInterfaces) {
  CHCObjPtr<CHCDBDataSourceFactoryImp> factory(new MemoryFactory());
  CHCObjPtr<CHCDBDataSourceImp> source = factory->OpenDatasource(nullptr);
  // Asserts rather than expects, because the next line dereferences the pointer.
  ASSERT_NE(nullptr, source.get());
  CHCObjPtr<CHCTableImp> table = source->OpenTable("t");
  ASSERT_NE(nullptr, table.get());
  CHCObjPtr<CHCRowImp> row = table->CreateRowBuffer();
  // Starts at 0 so that the 7 checked below must have been written by GetValue.
  int value = 0;
  EXPECT_TRUE(row->GetValue(0, value));
  EXPECT_EQ(7, value);
  EXPECT_EQ(1, table->InsertRow(row));
  // Passing the row by value raised its count for the call; one reference left shows that nothing
  // kept it.
  EXPECT_TRUE(HeldTimes(row, 1));
  // The temporary pointer keeps the new blob alive until the full expression ends, so the chained
  // call is valid. The cursor below works the same way.
  EXPECT_TRUE(table->CreateBlob()->AddData(nullptr, 0));
  EXPECT_FALSE(table->GetRows(nullptr, 0, true)->NextRow(row));
}

TEST(FacadeBackEnd, DefaultTransactionsReportFalse) {
  CHCObjPtr<CHCDBDataSourceImp> source(new MemoryDataSource());
  // These four calls reach the inherited bodies, since MemoryDataSource overrides none of them.
  // Should one become pure, the class would turn abstract and this test would stop compiling.
  EXPECT_FALSE(source->BeginTransaction());
  EXPECT_FALSE(source->CommitTransaction());
  EXPECT_FALSE(source->RollbackTransaction());
  EXPECT_FALSE(source->IsSupportTransaction());
}

}  // namespace
}  // namespace tarnwick_test
