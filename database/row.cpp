// Rows. A field is addressed by index or by name; the name forms resolve the
// name with GetFieldIndex and use the index forms, so both forms always
// behave alike.
#include "database/facade_access.h"

namespace TarnwickLib {

using database::Consume;

CHCRow::CHCRow() {}
CHCRow::~CHCRow() {}

int CHCRow::FieldCount() const { return 0; }
// Every name form below goes through this lookup, so its answer decides which field they reach. It
// is 0 for any name, so the names "a" and "b" both end in a call with index 0.
int CHCRow::GetFieldIndex(const char*) const { return 0; }
CHCObjPtr<CHCFieldCollection> CHCRow::GetFields() const {
  return database::NewObject<CHCFieldCollection>();
}

bool CHCRow::IsNull(int) const { return true; }
void CHCRow::SetNull(int) {}
// The index getters do not write to their output arguments. An int that held 7 before the call
// holds 7 after it, even though the result is true.
bool CHCRow::GetValue(int, int&) const { return true; }
bool CHCRow::GetValue(int, double&) const { return true; }
bool CHCRow::GetValue(int, char*, int&) const { return true; }
bool CHCRow::GetValue(int, CHCObjPtr<CHCBlob>&) const { return true; }
bool CHCRow::SetValue(int, int) { return true; }
bool CHCRow::SetValue(int, double) { return true; }
bool CHCRow::SetValue(int, const char*) { return true; }
bool CHCRow::SetValue(int, CHCObjPtr<CHCBlob> blob) {
  Consume(blob);
  return true;
}

// GetFieldIndex returns an int, which selects the index overload. Without that change of type the
// call would come back to this function and never end.
bool CHCRow::IsNull(const char* field) const { return IsNull(GetFieldIndex(field)); }
void CHCRow::SetNull(const char* field) { SetNull(GetFieldIndex(field)); }

bool CHCRow::GetValue(const char* field, int& value) const {
  return GetValue(GetFieldIndex(field), value);
}
bool CHCRow::GetValue(const char* field, double& value) const {
  return GetValue(GetFieldIndex(field), value);
}
bool CHCRow::GetValue(const char* field, char* buffer, int& length) const {
  return GetValue(GetFieldIndex(field), buffer, length);
}
// The blob goes on by reference, so whatever the index form puts in it lands directly in the
// caller's pointer.
bool CHCRow::GetValue(const char* field, CHCObjPtr<CHCBlob>& blob) const {
  return GetValue(GetFieldIndex(field), blob);
}

bool CHCRow::SetValue(const char* field, int value) {
  return SetValue(GetFieldIndex(field), value);
}
bool CHCRow::SetValue(const char* field, double value) {
  return SetValue(GetFieldIndex(field), value);
}
bool CHCRow::SetValue(const char* field, const char* text) {
  return SetValue(GetFieldIndex(field), text);
}
bool CHCRow::SetValue(const char* field, CHCObjPtr<CHCBlob> blob) {
  // The blob is copied into the index form, which consumes only its own copy. With a caller
  // holding one reference, the count goes from 2 here to 3 in the call and back to 2; the Consume
  // below then brings it to 1.
  const bool set = SetValue(GetFieldIndex(field), blob);
  Consume(blob);
  return set;
}

}  // namespace TarnwickLib
