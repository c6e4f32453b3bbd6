// Tarnwick tile-database facade: the classes through which a host addresses a
// tile database (a factory opens data sources; a data source gives datasets
// and tables; tables give rows, cursors and blobs; a dataset leads to sets of
// tilesets, tiles, geometry classes and rows, materials, textures,
// techniques, coordinate systems and operation logs), the bounding volumes of
// tiles, and the six abstract back-end interfaces (the classes ending in Imp)
// behind which a database back end is plugged in.
//
// This library reaches no database. Every facade operation behaves in one of
// four ways, named in its comment:
//   new    A new object of the class named, in its initial state, returned
//          with its only reference in the CHCObjPtr. Every call makes another
//          object; nothing is cached or shared. The arguments are ignored.
//   fixed  Returns the constant named (true, false, 0, 0.0, null, a code) and
//          changes nothing. Output parameters (buffers, references, pointers
//          to pointers) are never written: they keep what the caller put
//          there. A void operation of this kind does nothing.
//   takes  A CHCObjPtr argument taken by value is not stored: when the call
//          returns, the object's reference count is what it was before, and
//          an object whose last reference was the argument is destroyed (the
//          operation releases the argument itself, before it returns).
//   json   Returns a new, empty CMyJsonObj that the caller owns and deletes.
// Setters of this kind keep nothing, so a getter keeps answering its fixed
// value after any setter.
//
// Ownership. Facade objects are reference counted (CHCObject) and travel in
// CHCObjPtr. Most classes can only be created by facade operations (their
// constructor and destructor are protected); classes documented with a
// public constructor may also be created by the host, on the stack or with
// new, and then handed to a CHCObjPtr. A pointer to an interface part
// (CHCInterfaceName, CHCInterfaceObjId) of a record points into that record
// and holds no reference of its own. Factory objects are not reference
// counted and live until the process ends.
//
// Copying. CHCDBConnectionInfo and CHCBVRegion copy into an object with a
// private record of its own and copy nothing else; their assignment changes
// nothing. Any other facade object copied (where access allows) gets its own
// record too, as CHCObject copies do; facade objects carry no other state.
//
// Threads. The facade keeps no state shared between objects. Reference
// counts are not synchronised: one object, one thread at a time.
//
// Failure. No facade operation reports a failure or sets the error status of
// its object. Running out of memory while creating an object passes on as
// the global operator new reports it (std::bad_alloc); the caller's output
// pointers are then left as they were.
#ifndef TARNWICK_DATABASE_H_
#define TARNWICK_DATABASE_H_

#include "tarnwick/core.h"
#include "tarnwick/export.h"
#include "tarnwick/geodesy.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

namespace TarnwickLib {

class CHCDBConnectionInfo;
class CHCDBDataSource;
class CHCTable;
class CHCRow;
class CHCCursor;
class CHCBlob;
class CHCQueryFilter;
class CHCDataset;
class CHCGeoClass;
class CHCTilesetTable;
class CHCGeoBlockTable;
class CHCReferenceTable;
class CHCSetOfTileset;
class CHCTile;
class CHCGeoRow;
class CHCGeoBlockRow;
class CHCMaterialTable;
class CHCTechnique;
class CHCTechniqueTable;
class CHCTextureTable;
class CHCCoordSys;
class CHCCoordSysTable;
class CHCDataOPLogTable;
class CHCBoundingVolume;

namespace internal {
// The library's own access to the protected constructors of facade classes.
struct FacadeAccess;
}  // namespace internal

// A plane extent in a Gauss-Krueger projection: the smallest and largest
// plane coordinates, in metres. A value type, not reference counted.
struct CHCExtent {
  bool m_bEmpty;  // true: the extent covers nothing and the bounds mean nothing
  double m_dMinX;
  double m_dMinY;
  double m_dMaxX;
  double m_dMaxY;

  // An empty extent with all bounds 0.
  CHCExtent() : m_bEmpty(true), m_dMinX(0.0), m_dMinY(0.0), m_dMaxX(0.0), m_dMaxY(0.0) {}
};

// ===========================================================================
// Back-end interfaces
// ===========================================================================
//
// A back end implements these and the library declares them only: no facade
// class holds or calls one. Objects travel in CHCObjPtr like any CHCObject.
// Fields are addressed by index; a name is turned into an index first
// (CHCRowImp::GetFieldIndex, CHCCursorImp::FindField).

class CHCRowImp;
class CHCTableImp;
class CHCDBDataSourceImp;

// The bytes of a binary large object.
class TARNWICK_API CHCBlobImp : public CHCObject {
 public:
  // Appends `size` bytes from `data`; false when they cannot be kept.
  virtual bool AddData(const unsigned char* data, int size) = 0;
  // Copies up to `size` bytes into `buffer`; returns how many were copied.
  virtual int GetData(unsigned char* buffer, int size) const = 0;

 protected:
  CHCBlobImp();
  virtual ~CHCBlobImp();
};

// One row of a table: its field values by field index.
class TARNWICK_API CHCRowImp : public CHCObject {
 public:
  virtual int FieldCount() const = 0;
  // The index of the field named `name`, or -1 when there is none.
  virtual int GetFieldIndex(const char* name) const = 0;
  virtual CHCObjPtr<CHCFieldCollection> GetFields() const = 0;
  virtual bool IsNull(int field) const = 0;
  virtual void SetNull(int field) = 0;
  // The getters return false, leaving the output alone, when the field does
  // not exist or its value does not convert. The text form copies at most
  // `length` bytes and sets `length` to the length of the text.
  virtual bool GetValue(int field, int& value) const = 0;
  virtual bool GetValue(int field, double& value) const = 0;
  virtual bool GetValue(int field, char* buffer, int& length) const = 0;
  virtual bool GetValue(int field, CHCObjPtr<CHCBlobImp>& blob) const = 0;
  virtual bool SetValue(int field, int value) = 0;
  virtual bool SetValue(int field, double value) = 0;
  virtual bool SetValue(int field, const char* text) = 0;
  virtual bool SetValue(int field, CHCObjPtr<CHCBlobImp> blob) = 0;

 protected:
  CHCRowImp();
  virtual ~CHCRowImp();
};

// A pass over rows of a table.
class TARNWICK_API CHCCursorImp : public CHCObject {
 public:
  // Sets `row` to the next row; false at the end of the rows.
  virtual bool NextRow(CHCObjPtr<CHCRowImp>& row) = 0;
  virtual bool UpdateRow(CHCObjPtr<CHCRowImp> row) = 0;
  // Deletes the row last returned by NextRow.
  virtual bool DeleteRow() = 0;
  // Writes pending changes through.
  virtual bool Flush() = 0;
  virtual void Close() = 0;
  // The index of the field named `name`, or -1 when there is none.
  virtual int FindField(const char* name) = 0;
  virtual CHCObjPtr<CHCFieldCollection> GetFields() const = 0;

 protected:
  CHCCursorImp();
  virtual ~CHCCursorImp();
};

// A table: its fields and rows.
class TARNWICK_API CHCTableImp : public CHCObject {
 public:
  virtual void Close() = 0;
  virtual bool DeleteRow(int rowId) = 0;
  // Returns the id of the new row.
  virtual int InsertRow(CHCObjPtr<CHCRowImp> row) = 0;
  virtual bool UpdateRow(CHCObjPtr<CHCRowImp> row) = 0;
  virtual const char* TableName() const = 0;
  virtual CHCObjPtr<CHCFieldCollection> GetFields() const = 0;
  virtual bool AddField(CHCObjPtr<CHCField> field) = 0;
  virtual bool ModifyField(CHCObjPtr<CHCField> field) = 0;
  virtual bool DelField(const char* name) = 0;
  // An unsaved row with the table's fields, all null.
  virtual CHCObjPtr<CHCRowImp> CreateRowBuffer() const = 0;
  // The row with id `rowId`; empty when there is none.
  virtual CHCObjPtr<CHCRowImp> GetRow(int rowId) const = 0;
  // The rows whose ids are the `count` values at `rowIds`.
  virtual CHCObjPtr<CHCCursorImp> GetRows(const int* rowIds, int count, bool readOnly) const = 0;
  virtual CHCObjPtr<CHCCursorImp> QueryRows(const CHCQueryFilter* filter, bool readOnly) const = 0;
  virtual CHCObjPtr<CHCBlobImp> CreateBlob() const = 0;
  virtual CHCObjPtr<CHCDBDataSourceImp> GetDataSource() const = 0;

 protected:
  CHCTableImp();
  virtual ~CHCTableImp();
};

// An open connection to a database.
class TARNWICK_API CHCDBDataSourceImp : public CHCObject {
 public:
  virtual bool Close() = 0;
  virtual bool ExecuteSQL(const char* sql) = 0;
  virtual CHCObjPtr<CHCDBConnectionInfo> GetConnectionInfo() const = 0;
  // Empty when there is no table of that name.
  virtual CHCObjPtr<CHCTableImp> OpenTable(const char* name) const = 0;
  virtual CHCObjPtr<CHCTableImp> CreateTable(const char* name, const char* options,
                                             const CHCFieldCollection* fields) = 0;
  virtual bool DeleteTable(const char* name) = 0;

  // Transactions; a back end without them keeps these, which return false.
  virtual bool BeginTransaction();
  virtual bool CommitTransaction();
  virtual bool RollbackTransaction();
  virtual bool IsSupportTransaction() const;

 protected:
  CHCDBDataSourceImp();
  virtual ~CHCDBDataSourceImp();
};

// Opens data sources of one kind of database.
class TARNWICK_API CHCDBDataSourceFactoryImp : public CHCObject {
 public:
  // Empty when the data source cannot be opened; GetLastError then says why.
  virtual CHCObjPtr<CHCDBDataSourceImp> OpenDatasource(const CHCDBConnectionInfo* info) = 0;
  // The message of the last failure, or null.
  virtual const char* GetLastError() const = 0;

 protected:
  CHCDBDataSourceFactoryImp();
  virtual ~CHCDBDataSourceFactoryImp();
};

// ===========================================================================
// Entry, connections and data sources
// ===========================================================================

// The entry point: opens data sources. Not a CHCObject and not reference
// counted; objects come only from GetInstance and are never destroyed.
class TARNWICK_API CHCDBDataSourceFactory {
 public:
  // A new factory object on every call (the flag is ignored). The library
  // never destroys it; the host must not delete it.
  static CHCDBDataSourceFactory* GetInstance(bool create);
  // Does nothing; factory objects stay usable.
  static void Destroy();

  CHCObjPtr<CHCDBDataSource> OpenDatasource(const CHCDBConnectionInfo* info) const;  // new
  CHCObjPtr<CHCDBDataSource> OpenDatasourceByStr(const char* connection) const;      // new
  const char* GetLastError() const;                                                  // fixed: null

 protected:
  CHCDBDataSourceFactory();
  virtual ~CHCDBDataSourceFactory();

 private:
  CHCDBDataSourceFactory(const CHCDBDataSourceFactory&) = delete;
  CHCDBDataSourceFactory& operator=(const CHCDBDataSourceFactory&) = delete;
};

// Connection parameters. Keeps none: the setters return true, the getters
// their fixed values.
class TARNWICK_API CHCDBConnectionInfo : public CHCObject {
 public:
  enum EConnectionType {
    eDefaultConnection = 0  // the only value the library produces
  };

  CHCDBConnectionInfo();
  // A fresh object with a private record of its own; nothing is copied.
  CHCDBConnectionInfo(const CHCDBConnectionInfo& src);
  virtual ~CHCDBConnectionInfo();
  // Changes nothing; returns the target.
  const CHCDBConnectionInfo& operator=(const CHCDBConnectionInfo& src);

  bool SetServer(const char* server);            // fixed: true
  bool SetInstance(const char* instance);        // fixed: true
  bool SetDatabase(const char* database);        // fixed: true
  bool SetUserName(const char* user);            // fixed: true
  bool SetPassword(const char* password);        // fixed: true
  bool SetPort(int port);                        // fixed: true
  bool SetConnectionType(EConnectionType type);  // fixed: true
  const char* GetServer() const;                 // fixed: null
  const char* GetInstance() const;               // fixed: null
  const char* GetDatabase() const;               // fixed: null
  const char* GetUserNameA() const;              // fixed: null (pairs with SetUserName)
  const char* GetPassword() const;               // fixed: null
  int GetPort() const;                           // fixed: 0
  EConnectionType GetConnectionType() const;     // fixed: eDefaultConnection
  bool FromConnectionString(const char* text);   // fixed: true
  bool ToConnectionString(char** text) const;    // fixed: true; *text not written

 private:
  int m_nReserved = 0;
};

// An open data source.
class TARNWICK_API CHCDBDataSource : public CHCObject {
 public:
  bool BeginTransaction();                                   // fixed: true
  bool CommitTransaction();                                  // fixed: true
  bool RollbackTransaction();                                // fixed: true
  bool IsSupportTransaction() const;                         // fixed: true
  bool Close();                                              // fixed: true
  bool ExecuteSQL(const char* sql);                          // fixed: true
  bool DeleteTable(const char* name);                        // fixed: true
  CHCObjPtr<CHCDBConnectionInfo> GetConnectionInfo() const;  // new CHCDBConnectionInfo
  CHCObjPtr<CHCDataset> OpenDataset() const;                 // new CHCDataset
  CHCObjPtr<CHCDataset> CreateDataset();                     // new CHCDataset
  CHCObjPtr<CHCTable> OpenTable(const char* name) const;     // new plain CHCTable
  // New plain CHCTable; `fields` is not looked at.
  CHCObjPtr<CHCTable> CreateTable(const char* name, const char* options,
                                  const CHCFieldCollection* fields);

 protected:
  CHCDBDataSource();
  virtual ~CHCDBDataSource();

 private:
  friend struct internal::FacadeAccess;
  int m_nReserved = 0;
};

// ===========================================================================
// Tables, rows, cursors, blobs, fields and filters
// ===========================================================================

// A table, and the base of every table class of the facade. The four
// virtual row operations are the ones a derived class overrides; the typed
// row operations of CHCGeoClass and CHCGeoBlockTable call them.
class TARNWICK_API CHCTable : public CHCObject {
 public:
  virtual void Close();                           // fixed: does nothing
  virtual bool DeleteRow(int rowId);              // fixed: true
  virtual int InsertRow(CHCObjPtr<CHCRow> row);   // takes; fixed: 0
  virtual bool UpdateRow(CHCObjPtr<CHCRow> row);  // takes; fixed: true

  const char* TableName() const;                    // fixed: null
  CHCObjPtr<CHCFieldCollection> GetFields() const;  // new, empty CHCFieldCollection
  bool AddField(CHCObjPtr<CHCField> field);         // takes; fixed: true
  bool ModifyField(CHCObjPtr<CHCField> field);      // takes; fixed: true
  bool DelField(const char* name);                  // fixed: true
  CHCObjPtr<CHCRow> CreateRowBuffer() const;        // new plain CHCRow
  CHCObjPtr<CHCRow> GetRow(int rowId) const;        // new plain CHCRow, any id
  // New CHCCursor; `rowIds` is not read.
  CHCObjPtr<CHCCursor> GetRows(int* rowIds, int count, bool readOnly) const;
  // New CHCCursor; `filter` is not read.
  CHCObjPtr<CHCCursor> QueryRows(const CHCQueryFilter* filter, bool readOnly) const;
  CHCObjPtr<CHCBlob> CreateBlob() const;  // new CHCBlob
  // New CHCDBDataSource, not the one that gave the table.
  CHCObjPtr<CHCDBDataSource> GetDataSource() const;

 protected:
  CHCTable();
  virtual ~CHCTable();

 private:
  friend struct internal::FacadeAccess;
  int m_nReserved = 0;
};

// A row, and the base of every record class of the facade. Each value and
// null operation addresses its field by index or by name; both forms behave
// alike.
class TARNWICK_API CHCRow : public CHCObject {
 public:
  int FieldCount() const;                           // fixed: 0
  int GetFieldIndex(const char* name) const;        // fixed: 0
  CHCObjPtr<CHCFieldCollection> GetFields() const;  // new, empty CHCFieldCollection

  bool IsNull(int field) const;          // fixed: true
  bool IsNull(const char* field) const;  // fixed: true
  void SetNull(int field);               // fixed: does nothing
  void SetNull(const char* field);       // fixed: does nothing

  // Fixed: true; neither the value nor the buffer and length are written.
  bool GetValue(int field, int& value) const;
  bool GetValue(int field, double& value) const;
  bool GetValue(int field, char* buffer, int& length) const;
  bool GetValue(int field, CHCObjPtr<CHCBlob>& blob) const;
  bool GetValue(const char* field, int& value) const;
  bool GetValue(const char* field, double& value) const;
  bool GetValue(const char* field, char* buffer, int& length) const;
  bool GetValue(const char* field, CHCObjPtr<CHCBlob>& blob) const;

  // Fixed: true; nothing is kept. The blob forms take the pointer.
  bool SetValue(int field, int value);
  bool SetValue(int field, double value);
  bool SetValue(int field, const char* text);
  bool SetValue(int field, CHCObjPtr<CHCBlob> blob);
  bool SetValue(const char* field, int value);
  bool SetValue(const char* field, double value);
  bool SetValue(const char* field, const char* text);
  bool SetValue(const char* field, CHCObjPtr<CHCBlob> blob);

 protected:
  CHCRow();
  virtual ~CHCRow();

 private:
  friend struct internal::FacadeAccess;
  int m_nReserved = 0;
};

// A pass over rows. It never reports the end of the rows.
class TARNWICK_API CHCCursor : public CHCObject {
 public:
  bool NextRow(CHCObjPtr<CHCRow>& row);             // fixed: true; `row` not changed
  bool UpdateRow(CHCObjPtr<CHCRow> row);            // takes; fixed: true
  bool DeleteRow();                                 // fixed: true
  bool Flush();                                     // fixed: true
  void Close();                                     // fixed: does nothing
  int FindField(const char* name);                  // fixed: 0
  CHCObjPtr<CHCFieldCollection> GetFields() const;  // new, empty CHCFieldCollection

 protected:
  CHCCursor();
  virtual ~CHCCursor();

 private:
  friend struct internal::FacadeAccess;
  int m_nReserved = 0;
};

// A binary large object. Holds no bytes.
class TARNWICK_API CHCBlob : public CHCObject {
 public:
  bool AddData(const unsigned char* data, int size);   // fixed: true; nothing read
  int GetData(unsigned char* buffer, int size) const;  // fixed: 0; buffer not written

 protected:
  CHCBlob();
  virtual ~CHCBlob();

 private:
  friend struct internal::FacadeAccess;
  int m_nReserved = 0;
};

// A field description. Public: a host may create fields directly.
class TARNWICK_API CHCField : public CHCObject {
 public:
  enum EFieldType {
    eFieldUnknown = 0,  // the only value the library produces
    eFieldInteger = 1,
    eFieldDouble = 2,
    eFieldText = 3,
    eFieldBlob = 4
  };

  CHCField();
  // The arguments are ignored.
  CHCField(const char* name, EFieldType type, int length, bool nullEnable);
  virtual ~CHCField();

  void SetName(const char* name);      // fixed: does nothing
  void SetAlias(const char* alias);    // fixed: does nothing
  void SetGroup(const char* group);    // fixed: does nothing
  void SetFieldType(EFieldType type);  // fixed: does nothing
  void SetLength(int length);          // fixed: does nothing
  void SetNullenable(bool enable);     // fixed: does nothing
  void SetEditEnable(bool enable);     // fixed: does nothing
  const char* GetName() const;         // fixed: null
  const char* GetAlias() const;        // fixed: null
  const char* GetGroup() const;        // fixed: null
  EFieldType GetFieldType() const;     // fixed: eFieldUnknown
  int GetLength() const;               // fixed: 0
  bool GetNullEnable() const;          // fixed: true
  bool GetEditEnable() const;          // fixed: true
  bool IsSystemField() const;          // fixed: true

 private:
  int m_nReserved = 0;
};

// The clauses of a row query. Public: a host may create filters directly.
class TARNWICK_API CHCQueryFilter : public CHCObject {
 public:
  CHCQueryFilter();
  virtual ~CHCQueryFilter();

  void SetWhereClause(const char* text);    // fixed: does nothing; text not kept
  void SetPrefixClause(const char* text);   // fixed: does nothing; text not kept
  void SetPostfixClause(const char* text);  // fixed: does nothing; text not kept
  void SetQueryFields(const char* text);    // fixed: does nothing; text not kept
  const char* GetWhereClause() const;       // fixed: null
  const char* GetPrefixClause() const;      // fixed: null
  const char* GetPostfixClause() const;     // fixed: null
  const char* GetQueryFields() const;       // fixed: null

 private:
  int m_nReserved = 0;
};

// ===========================================================================
// Interface parts of records
// ===========================================================================

// The name of a record. Part of the record's object; not reference counted.
class TARNWICK_API CHCInterfaceName {
 public:
  CHCInterfaceName();
  ~CHCInterfaceName();

  virtual bool SetName(const char* name);  // fixed: true; the name is not kept
  virtual const char* GetName() const;     // fixed: null

 private:
  int m_nReserved = 0;
};

// The identity of a record. Part of the record's object; not reference counted.
class TARNWICK_API CHCInterfaceObjId {
 public:
  CHCInterfaceObjId();
  ~CHCInterfaceObjId();

  virtual int GetID() const;  // fixed: 0

 private:
  int m_nReserved = 0;
};

// ===========================================================================
// Datasets, tilesets and tiles
// ===========================================================================

// The tile store of a data source.
class TARNWICK_API CHCDataset : public CHCTable {
 public:
  int ClassId() const;                                                              // fixed: 0
  CHCObjPtr<CHCCursor> GetAllSetOfTilesets() const;                                 // new CHCCursor
  CHCObjPtr<CHCSetOfTileset> OpenSetOfTilesetByType(const char* type) const;        // new
  CHCObjPtr<CHCSetOfTileset> OpenSetOfTilesetByTableName(const char* table) const;  // new
  CHCObjPtr<CHCSetOfTileset> OpenSetOfTilesetByClassId(int classId) const;          // new
  // Fixed: true; creates nothing and leaves *result as it was (null allowed).
  bool CreateSetOfTileset(const char* type, const char* typeName, int classId,
                          const char* tilesetTable, const char* geoBlockTable,
                          const char* referenceTable, const char* materialTable,
                          CHCObjPtr<CHCSetOfTileset>* result);
  bool RemoveDataByImportBatch(int importBatch, bool keepTiles);                     // fixed: true
  CHCObjPtr<CHCGeoClass> OpenGeoClassById(int classId, bool readOnly) const;         // new
  CHCObjPtr<CHCGeoClass> OpenGeoClassByType(const char* type, bool readOnly) const;  // new
  CHCObjPtr<CHCTable> GetDataClassTable() const;           // new plain CHCTable
  CHCObjPtr<CHCTable> GetGeoColumRegistryTable() const;    // new plain CHCTable
  CHCObjPtr<CHCTechniqueTable> GetTechniqueTable() const;  // new
  CHCObjPtr<CHCTextureTable> GetTextureTable() const;      // new
  CHCObjPtr<CHCCoordSysTable> GetCoordSysTable() const;    // new
  CHCObjPtr<CHCDataOPLogTable> GetDataOPLogTable() const;  // new

 protected:
  CHCDataset();
  virtual ~CHCDataset();

 private:
  friend struct internal::FacadeAccess;
};

// A table of one class of data in a dataset; base of the class tables.
class TARNWICK_API CHCDataClass : public CHCTable {
 public:
  int ClassId() const;                       // fixed: 0
  const char* ClassType() const;             // fixed: null
  const char* ClassTypeName() const;         // fixed: null
  CHCObjPtr<CHCDataset> GetDataset() const;  // new CHCDataset

 protected:
  CHCDataClass();
  virtual ~CHCDataClass();

 private:
  friend struct internal::FacadeAccess;
};

// A table of geometry rows. The typed row operations hand the row to the
// virtual InsertRow and UpdateRow as a CHCRow, so a derived class that
// overrides those receives the typed calls too.
class TARNWICK_API CHCGeoClass : public CHCDataClass {
 public:
  bool DeleteRow(int rowId) override;              // fixed: true
  int InsertRow(CHCObjPtr<CHCRow> row) override;   // takes; fixed: 0
  bool UpdateRow(CHCObjPtr<CHCRow> row) override;  // takes; fixed: true

  // Takes; returns what the virtual InsertRow(CHCObjPtr<CHCRow>) returns.
  int InsertRow(CHCObjPtr<CHCGeoRow> row);
  // Takes; returns 1 when the virtual UpdateRow(CHCObjPtr<CHCRow>) returns
  // true, else 0.
  int UpdateRow(CHCObjPtr<CHCGeoRow> row);
  CHCObjPtr<CHCGeoRow> CreateGeoRowBuffer() const;  // new CHCGeoRow
  CHCObjPtr<CHCGeoRow> GetGeoRow(int rowId) const;  // new CHCGeoRow, any id
  CHCObjPtr<CHCTilesetTable> TilesetTable() const;  // new CHCTilesetTable

 protected:
  CHCGeoClass();
  virtual ~CHCGeoClass();

 private:
  friend struct internal::FacadeAccess;
};

// The tiles of a set of tilesets.
class TARNWICK_API CHCTilesetTable : public CHCDataClass {
 public:
  // Puts a new CHCGeoClass into *result, releasing what *result held before.
  // The texts and `fields` are ignored. Returns true; with a null `result`
  // it creates nothing and returns false.
  bool CreateGeoClass(const char* type, const char* typeName, const char* table,
                      const CHCFieldCollection* fields, CHCObjPtr<CHCGeoClass>* result);
  bool SaveTile(CHCObjPtr<CHCTile> tile);                                     // takes; true
  CHCObjPtr<CHCGeoClass> OpenGeoClassById(int classId, bool readOnly) const;  // new
  CHCObjPtr<CHCGeoClass> OpenGeoClassByTable(const char* table, bool readOnly) const;  // new
  CHCObjPtr<CHCGeoClass> OpenGeoClassByType(const char* type, bool readOnly) const;    // new
  CHCObjPtr<CHCTile> CreateTileBuffer(int tileId) const;  // new CHCTile
  CHCObjPtr<CHCSetOfTileset> GetSetOfTileset() const;     // new

 protected:
  CHCTilesetTable();
  virtual ~CHCTilesetTable();

 private:
  friend struct internal::FacadeAccess;
};

// The geometry blocks of a set of tilesets. Typed row operations as in
// CHCGeoClass.
class TARNWICK_API CHCGeoBlockTable : public CHCDataClass {
 public:
  bool DeleteRow(int rowId) override;              // fixed: true
  int InsertRow(CHCObjPtr<CHCRow> row) override;   // takes; fixed: 0
  bool UpdateRow(CHCObjPtr<CHCRow> row) override;  // takes; fixed: true

  // Takes; returns what the virtual InsertRow(CHCObjPtr<CHCRow>) returns.
  int InsertRow(CHCObjPtr<CHCGeoBlockRow> row);
  // Takes; 1 when the virtual UpdateRow(CHCObjPtr<CHCRow>) returns true, else 0.
  int UpdateRow(CHCObjPtr<CHCGeoBlockRow> row);
  CHCObjPtr<CHCGeoBlockRow> CreateGeoRowBuffer() const;  // new CHCGeoBlockRow
  CHCObjPtr<CHCGeoBlockRow> GetGeoRow(int rowId) const;  // new CHCGeoBlockRow, any id
  CHCObjPtr<CHCSetOfTileset> GetSetOfTileset() const;    // new CHCSetOfTileset

 protected:
  CHCGeoBlockTable();
  virtual ~CHCGeoBlockTable();

 private:
  friend struct internal::FacadeAccess;
};

// The references between records of a set of tilesets. Public: a host may
// create one directly.
class TARNWICK_API CHCReferenceTable : public CHCTable {
 public:
  CHCReferenceTable();
  virtual ~CHCReferenceTable();

  bool Reference(int fromId, const char* fromTable, int toId, const char* toTable);  // true
  bool IsReferenced(int id, const char* table);                                      // true
  bool RemoveReference(int id, const char* table);                                   // true
  CHCObjPtr<CHCSetOfTileset> GetSetOfTileset() const;                                // new
};

// A set of tilesets: the tables of one kind of tiled data.
class TARNWICK_API CHCSetOfTileset : public CHCRow, public CHCInterfaceObjId {
 public:
  const char* GetType() const;                          // fixed: null
  const char* GetTypeName() const;                      // fixed: null
  unsigned int GetLastUpdateTime() const;               // fixed: 0
  bool SetLastUpdateTime(unsigned int time);            // fixed: true
  CHCObjPtr<CHCDataset> GetDataset() const;             // new CHCDataset
  CHCObjPtr<CHCTilesetTable> TilesetTable() const;      // new CHCTilesetTable
  CHCObjPtr<CHCGeoBlockTable> GeoBlockTable() const;    // new CHCGeoBlockTable
  CHCObjPtr<CHCReferenceTable> ReferenceTable() const;  // new CHCReferenceTable
  CHCObjPtr<CHCMaterialTable> MaterialTable() const;    // new CHCMaterialTable
  CHCObjPtr<CHCCoordSys> GetCoordSys() const;           // new CHCCoordSys

 protected:
  CHCSetOfTileset();
  virtual ~CHCSetOfTileset();

 private:
  friend struct internal::FacadeAccess;
};

// A tile. Keeps nothing: the setters return true, the getters fixed values.
class TARNWICK_API CHCTile : public CHCRow, public CHCInterfaceObjId {
 public:
  int GetTileId() const;                                        // fixed: 0
  int GetParentTileId() const;                                  // fixed: 0
  int GetGeoClassId() const;                                    // fixed: 0
  unsigned int GetLastUpdateTime() const;                       // fixed: 0
  double GetGeometricError() const;                             // fixed: 0.0
  bool GetIsAddMode() const;                                    // fixed: true
  bool GetIsSimply() const;                                     // fixed: true
  bool GetCenter(double& x, double& y, double& z) const;        // fixed: true; none written
  bool GetExtent(CHCExtent* extent) const;                      // fixed: true; not written
  bool SetParentTileId(int tileId);                             // fixed: true
  bool SetGeoClassId(int classId);                              // fixed: true
  bool SetLastUpdateTime(unsigned int time);                    // fixed: true
  bool SetIsAddMode(bool addMode);                              // fixed: true
  bool SetIsSimply(bool simply);                                // fixed: true
  bool SetCenter(double x, double y, double z);                 // fixed: true
  bool SetExtent(const CHCExtent* extent);                      // fixed: true
  bool SetGeometricError(double error);                         // fixed: true
  bool SetBoundingVolume(CHCObjPtr<CHCBoundingVolume> volume);  // takes; fixed: true
  // New plain CHCBoundingVolume (not a region).
  CHCObjPtr<CHCBoundingVolume> GetBoundingVolume() const;
  CHCObjPtr<CHCCursor> GetRows(bool readOnly) const;  // new CHCCursor
  CHCObjPtr<CHCGeoClass> GetGeoClass() const;         // fixed: empty pointer

 protected:
  CHCTile();
  virtual ~CHCTile();

 private:
  friend struct internal::FacadeAccess;
};

// A geometry row of a CHCGeoClass. Note the order of its interface parts:
// the identity comes first, then the name.
class TARNWICK_API CHCGeoRow : public CHCRow, public CHCInterfaceObjId, public CHCInterfaceName {
 public:
  int GetTileId() const;                                // fixed: 0
  int GetSimplyTileId() const;                          // fixed: 0
  int GetImportBatch() const;                           // fixed: 0
  unsigned int GetValidDate() const;                    // fixed: 0
  unsigned int GetInvalidDate() const;                  // fixed: 0
  bool SetTileId(int tileId);                           // fixed: true
  bool SetSimplyTileId(int tileId);                     // fixed: true
  bool SetImportBatch(int importBatch);                 // fixed: true
  bool SetValidDate(unsigned int date);                 // fixed: true
  bool SetInvalidDate(unsigned int date);               // fixed: true
  bool GetOwner(char* owner, char* group) const;        // fixed: true; neither written
  bool SetOwner(const char* owner, const char* group);  // fixed: true
  // New, empty CHCGeoModel as CHCGeoModel::Create makes one.
  CHCObjPtr<CHCGeoModel> GetModel(bool withBuffers) const;
  bool SetModel(bool withBuffers, CHCObjPtr<CHCGeoModel> model);  // takes; fixed: false

 protected:
  CHCGeoRow();
  virtual ~CHCGeoRow();

 private:
  friend struct internal::FacadeAccess;
};

// A geometry block row of a CHCGeoBlockTable (identity first, then name).
class TARNWICK_API CHCGeoBlockRow : public CHCRow,
                                    public CHCInterfaceObjId,
                                    public CHCInterfaceName {
 public:
  const char* GetDesc() const;     // fixed: null
  bool SetDesc(const char* desc);  // fixed: true
  // New, empty CHCGeoModel as CHCGeoModel::Create makes one.
  CHCObjPtr<CHCGeoModel> GetModel() const;
  bool SetModel(CHCObjPtr<CHCGeoModel> model);  // takes; fixed: true

 protected:
  CHCGeoBlockRow();
  virtual ~CHCGeoBlockRow();

 private:
  friend struct internal::FacadeAccess;
};

// ===========================================================================
// Materials, textures, techniques, coordinate systems and logs
// ===========================================================================
//
// The named records below have their name part first, then their identity.

// A material: a technique and its textures.
class TARNWICK_API CHCMaterial : public CHCRow, public CHCInterfaceName, public CHCInterfaceObjId {
 public:
  bool SetTech(const char* technique);                     // fixed: true
  CHCObjPtr<CHCTechnique> GetTech() const;                 // new CHCTechnique
  CHCObjPtr<CHCStringCollection> GetTextureNames() const;  // new, empty CHCStringCollection
  CMyJsonObj* GetMaterialDef() const;                      // json
  // Fixed: true; `def` is neither kept nor deleted and stays the caller's.
  bool SetMaterialDef(CMyJsonObj* def);

 protected:
  CHCMaterial();
  virtual ~CHCMaterial();

 private:
  friend struct internal::FacadeAccess;
};

// The table of materials of a dataset; every operation gives a fixed result
// or a new, empty object.
class TARNWICK_API CHCMaterialTable : public CHCDataClass {
 public:
  CHCObjPtr<CHCMaterial> GetMaterial(const char* name, bool readOnly) const;  // new
  CHCObjPtr<CHCMaterial> CreateMaterialBuffer() const;                        // new
  bool SaveMaterial(CHCObjPtr<CHCMaterial> material);                         // takes; true
  CHCObjPtr<CHCSetOfTileset> GetSetOfTileset() const;                         // new

 protected:
  CHCMaterialTable();
  virtual ~CHCMaterialTable();

 private:
  friend struct internal::FacadeAccess;
};

// A texture: an image and its sampler settings. The codes are the OpenGL
// values that glTF 1.0 uses.
class TARNWICK_API CHCTexture : public CHCRow, public CHCInterfaceName, public CHCInterfaceObjId {
 public:
  enum EFormat {
    eAlpha = 6406,
    eRGB = 6407,
    eRGBA = 6408,  // the only value the library produces
    eLuminance = 6409,
    eLuminanceAlpha = 6410
  };
  enum EFilterType {
    eNearest = 9728,
    eLinear = 9729,
    eNearestMipmapNearest = 9984,
    eLinearMipmapNearest = 9985,
    eNearestMipmapLinear = 9986,
    eLinearMipmapLinear = 9987  // the only value the library produces
  };
  enum EWrapType {
    eRepeat = 10497,
    eClampToEdge = 33071,
    eMirroredRepeat = 33648  // the only value the library produces
  };

  EFormat GetFormat() const;                           // fixed: eRGBA
  EFilterType GetMinFilter() const;                    // fixed: eLinearMipmapLinear
  EFilterType GetMagFilter() const;                    // fixed: eLinearMipmapLinear
  EWrapType GetWrapS() const;                          // fixed: eMirroredRepeat
  EWrapType GetWrapT() const;                          // fixed: eMirroredRepeat
  bool SetFormat(EFormat format);                      // fixed: true
  bool SetMinFilter(EFilterType filter);               // fixed: true
  bool SetMagFilter(EFilterType filter);               // fixed: true
  bool SetWrapS(EWrapType wrap);                       // fixed: true
  bool SetWrapT(EWrapType wrap);                       // fixed: true
  bool GetImageName(char* buffer, int& length) const;  // fixed: true; neither written
  bool SetImageName(const char* name);                 // fixed: true
  CHCObjPtr<CHCBlob> GetImage() const;                 // new CHCBlob
  bool SetImage(CHCObjPtr<CHCBlob> image);             // takes; fixed: true

 protected:
  CHCTexture();
  virtual ~CHCTexture();

 private:
  friend struct internal::FacadeAccess;
};

// Public: a host may create a texture table directly.
class TARNWICK_API CHCTextureTable : public CHCDataClass {
 public:
  CHCTextureTable();
  virtual ~CHCTextureTable();

  CHCObjPtr<CHCTexture> GetTexture(const char* name, bool readOnly) const;  // new
  CHCObjPtr<CHCTexture> CreateTextureBuffer() const;                        // new
  bool SaveTexture(CHCObjPtr<CHCTexture> texture);                          // takes; true
};

// A rendering technique: its definitions and shader texts.
class TARNWICK_API CHCTechnique : public CHCRow, public CHCInterfaceName, public CHCInterfaceObjId {
 public:
  enum EShaderType { eFragmentShader = 35632, eVertexShader = 35633 };

  CMyJsonObj* GetTechDef() const;                      // json
  CMyJsonObj* GetProgramDef() const;                   // json
  bool SetTechDef(CMyJsonObj* def);                    // fixed: true; `def` stays the caller's
  bool SetProgramDef(CMyJsonObj* def);                 // fixed: true; `def` stays the caller's
  const char* GetShader(EShaderType type) const;       // fixed: null
  bool SetShader(EShaderType type, const char* text);  // fixed: true

 protected:
  CHCTechnique();
  virtual ~CHCTechnique();

 private:
  friend struct internal::FacadeAccess;
};

// The table of techniques of a dataset; every operation gives a fixed result
// or a new, empty object.
class TARNWICK_API CHCTechniqueTable : public CHCDataClass {
 public:
  CHCObjPtr<CHCTechnique> GetTechnique(const char* name, bool readOnly) const;  // new
  CHCObjPtr<CHCTechnique> CreateTechniqueBuffer() const;                        // new
  bool SaveTechnique(CHCObjPtr<CHCTechnique> technique);                        // takes; true

 protected:
  CHCTechniqueTable();
  virtual ~CHCTechniqueTable();

 private:
  friend struct internal::FacadeAccess;
};

// A coordinate system's ellipsoid and projection parameters. Every getter
// returns 0.0; the setters do nothing.
class TARNWICK_API CHCCoordSys : public CHCRow, public CHCInterfaceName, public CHCInterfaceObjId {
 public:
  double GetSemimajorAxis() const;
  double GetInverseFlattening() const;
  double GetCentralMeridian() const;
  double GetFalseEasting() const;
  double GetFalseNorthing() const;
  double GetScaleFactor() const;
  void SetSemimajorAxis(double metres);
  void SetInverseFlattening(double value);
  void SetCentralMeridian(double degrees);
  void SetFalseEasting(double metres);
  void SetFalseNorthing(double metres);
  void SetScaleFactor(double factor);

 protected:
  CHCCoordSys();
  virtual ~CHCCoordSys();

 private:
  friend struct internal::FacadeAccess;
};

// The table of coordinate systems of a dataset; every operation gives a
// fixed result or a new, empty object.
class TARNWICK_API CHCCoordSysTable : public CHCDataClass {
 public:
  CHCObjPtr<CHCCoordSys> GetCoordSysById(int id) const;              // new
  CHCObjPtr<CHCCoordSys> GetCoordSysByName(const char* name) const;  // new, also for null
  CHCObjPtr<CHCCoordSys> CreateCoordSysBuffer() const;               // new
  bool SaveCoordSys(CHCObjPtr<CHCCoordSys> coordSys);                // takes; true
  bool DeleteCoordSysById(int id);                                   // fixed: true
  bool DeleteCoordSysByName(const char* name);                       // fixed: true
  CHCObjPtr<CHCCursor> GetAllCoordSyses(bool readOnly) const;        // new CHCCursor

 protected:
  CHCCoordSysTable();
  virtual ~CHCCoordSysTable();

 private:
  friend struct internal::FacadeAccess;
};

// One entry of the operation log.
class TARNWICK_API CHCDataOPLog : public CHCRow, public CHCInterfaceObjId {
 public:
  enum EType {
    eOpUnknown = 0,  // the only value the library produces
    eOpInsert = 1,
    eOpUpdate = 2,
    eOpDelete = 3
  };

  EType GetType() const;                          // fixed: eOpUnknown
  void SetType(EType type);                       // fixed: does nothing
  unsigned int GetTime() const;                   // fixed: 0
  bool SetTime(unsigned int time);                // fixed: true
  bool GetDesc(char* buffer, int& length) const;  // fixed: true; neither written
  bool SetDesc(const char* desc);                 // fixed: true
  CMyJsonObj* GetExData() const;                  // json
  bool SetExData(const CMyJsonObj* data);         // fixed: true; not looked at

 protected:
  CHCDataOPLog();
  virtual ~CHCDataOPLog();

 private:
  friend struct internal::FacadeAccess;
};

// The table of operation logs of a dataset; every operation gives a fixed
// result or a new, empty object.
class TARNWICK_API CHCDataOPLogTable : public CHCTable {
 public:
  CHCObjPtr<CHCDataOPLog> CreateDataOPLogBuffer() const;  // new CHCDataOPLog
  bool SaveDataOPLog(CHCObjPtr<CHCDataOPLog> log);        // takes; fixed: true
  bool DeleteLogById(int id);                             // fixed: true
  CHCObjPtr<CHCCursor> GetAllLogs(bool readOnly) const;   // new CHCCursor

 protected:
  CHCDataOPLogTable();
  virtual ~CHCDataOPLogTable();

 private:
  friend struct internal::FacadeAccess;
};

// ===========================================================================
// Bounding volumes
// ===========================================================================

// The base of bounding volumes. Keeps no coordinates. Public: a host may
// create one directly.
class TARNWICK_API CHCBoundingVolume : public CHCObject {
 public:
  CHCBoundingVolume();
  virtual ~CHCBoundingVolume();

  virtual bool FromBlob(CHCObjPtr<CHCBlob> blob);          // takes; fixed: true; not read
  virtual bool SaveToBlob(CHCObjPtr<CHCBlob> blob) const;  // takes; fixed: true; not written
  virtual void SaveToJson(CMyJsonObj* json) const;         // fixed: does nothing
  // New plain CHCBoundingVolume, whatever the class of this object.
  virtual CHCObjPtr<CHCBoundingVolume> Clone() const;
  // An empty extent (flag true); the coordinate system is not looked at.
  virtual CHCExtent GaussExtent(const CProCoordinateSystem* projection) const;

  // New plain CHCBoundingVolume; the blob is released before the call
  // returns, unread.
  static CHCObjPtr<CHCBoundingVolume> CreateFromBlob(CHCObjPtr<CHCBlob> blob);
};

// A region bounded west, south, east and north (angles, in degrees when
// `inDegrees` is true, else radians) and between two heights (metres).
// Keeps none of them: every accessor returns 0.0.
class TARNWICK_API CHCBVRegion : public CHCBoundingVolume {
 public:
  CHCBVRegion();
  // The numbers and the flag are ignored.
  CHCBVRegion(double west, double south, double east, double north, double minHeight,
              double maxHeight, bool inDegrees);
  // The corners and the projection are ignored.
  CHCBVRegion(const CHCVec3Base<double>& lowerCorner, const CHCVec3Base<double>& upperCorner,
              const CProCoordinateSystem* projection);
  // A fresh object with a private record of its own; nothing is copied.
  CHCBVRegion(const CHCBVRegion& src);
  virtual ~CHCBVRegion();
  // Changes nothing; returns the target.
  const CHCBVRegion& operator=(const CHCBVRegion& src);

  bool FromBlob(CHCObjPtr<CHCBlob> blob) override;
  bool SaveToBlob(CHCObjPtr<CHCBlob> blob) const override;
  void SaveToJson(CMyJsonObj* json) const override;
  // New plain CHCBoundingVolume, not a region.
  CHCObjPtr<CHCBoundingVolume> Clone() const override;
  CHCExtent GaussExtent(const CProCoordinateSystem* projection) const override;

  double West(bool inDegrees) const;   // fixed: 0.0
  double South(bool inDegrees) const;  // fixed: 0.0
  double East(bool inDegrees) const;   // fixed: 0.0
  double North(bool inDegrees) const;  // fixed: 0.0
  double MinHeight() const;            // fixed: 0.0
  double MaxHeigh() const;             // fixed: 0.0

 private:
  int m_nReserved = 0;
};

}  // namespace TarnwickLib

#endif  // TARNWICK_DATABASE_H_
