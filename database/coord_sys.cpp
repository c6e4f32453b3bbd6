// Coordinate-system records and operation logs with their tables.
#include "database/facade_access.h"

namespace TarnwickLib {

using database::Consume;
using database::NewObject;

// ---------------------------------------------------------------------------
// CHCCoordSys and CHCCoordSysTable
// ---------------------------------------------------------------------------

CHCCoordSys::CHCCoordSys() {}
CHCCoordSys::~CHCCoordSys() {}

// The getters return constants, whatever the setters below were given. Code that divides by the
// inverse flattening must allow for 0.0.
double CHCCoordSys::GetSemimajorAxis() const { return 0.0; }
double CHCCoordSys::GetInverseFlattening() const { return 0.0; }
double CHCCoordSys::GetCentralMeridian() const { return 0.0; }
double CHCCoordSys::GetFalseEasting() const { return 0.0; }
double CHCCoordSys::GetFalseNorthing() const { return 0.0; }
double CHCCoordSys::GetScaleFactor() const { return 0.0; }
// The setters drop their value and, being void, give the caller no sign of it.
void CHCCoordSys::SetSemimajorAxis(double) {}
void CHCCoordSys::SetInverseFlattening(double) {}
void CHCCoordSys::SetCentralMeridian(double) {}
void CHCCoordSys::SetFalseEasting(double) {}
void CHCCoordSys::SetFalseNorthing(double) {}
void CHCCoordSys::SetScaleFactor(double) {}

CHCCoordSysTable::CHCCoordSysTable() {}
CHCCoordSysTable::~CHCCoordSysTable() {}

// The id is not looked at, so there is no separate outcome for an unknown one, and asking twice
// for the same id makes two requests for a new record.
CHCObjPtr<CHCCoordSys> CHCCoordSysTable::GetCoordSysById(int) const {
  return NewObject<CHCCoordSys>();
}
CHCObjPtr<CHCCoordSys> CHCCoordSysTable::GetCoordSysByName(const char*) const {
  return NewObject<CHCCoordSys>();
}
CHCObjPtr<CHCCoordSys> CHCCoordSysTable::CreateCoordSysBuffer() const {
  return NewObject<CHCCoordSys>();
}
// The handle is taken by value and passed to Consume; the table itself records nothing, so later
// lookups do not depend on what was saved.
bool CHCCoordSysTable::SaveCoordSys(CHCObjPtr<CHCCoordSys> coordSys) {
  Consume(coordSys);
  return true;
}
// True for any id, also for one already deleted, so the result cannot tell whether a record
// existed.
bool CHCCoordSysTable::DeleteCoordSysById(int) { return true; }
bool CHCCoordSysTable::DeleteCoordSysByName(const char*) { return true; }
CHCObjPtr<CHCCursor> CHCCoordSysTable::GetAllCoordSyses(bool) const {
  return NewObject<CHCCursor>();
}

// ---------------------------------------------------------------------------
// CHCDataOPLog and CHCDataOPLogTable
// ---------------------------------------------------------------------------

CHCDataOPLog::CHCDataOPLog() {}
CHCDataOPLog::~CHCDataOPLog() {}

// Stays eOpUnknown after SetType, which discards its argument.
CHCDataOPLog::EType CHCDataOPLog::GetType() const { return eOpUnknown; }
void CHCDataOPLog::SetType(EType) {}
unsigned int CHCDataOPLog::GetTime() const { return 0; }
bool CHCDataOPLog::SetTime(unsigned int) { return true; }
// Writes neither the buffer nor the length: a caller that passes 256 still has 256 afterwards, and
// the buffer holds what it held before. Clear the buffer first if it will be read as text.
bool CHCDataOPLog::GetDesc(char*, int&) const { return true; }
bool CHCDataOPLog::SetDesc(const char*) { return true; }
// Hands out a raw pointer, unlike the CHCObjPtr results elsewhere in this file, and the log keeps
// no copy of it.
CMyJsonObj* CHCDataOPLog::GetExData() const { return database::NewJsonObject(); }
// The object is neither read nor stored, so the caller may change or free it after the call.
bool CHCDataOPLog::SetExData(const CMyJsonObj*) { return true; }

CHCDataOPLogTable::CHCDataOPLogTable() {}
CHCDataOPLogTable::~CHCDataOPLogTable() {}

CHCObjPtr<CHCDataOPLog> CHCDataOPLogTable::CreateDataOPLogBuffer() const {
  return NewObject<CHCDataOPLog>();
}
// Same pattern as SaveCoordSys: Consume gets the handle, and the table keeps no entry.
bool CHCDataOPLogTable::SaveDataOPLog(CHCObjPtr<CHCDataOPLog> log) {
  Consume(log);
  return true;
}
bool CHCDataOPLogTable::DeleteLogById(int) { return true; }
// The cursor is created without any reference to this table, and the flag does not affect it.
CHCObjPtr<CHCCursor> CHCDataOPLogTable::GetAllLogs(bool) const { return NewObject<CHCCursor>(); }

}  // namespace TarnwickLib
