// Field descriptions, the facade's operations on field collections, and
// query filters.
#include "database/facade_access.h"

namespace TarnwickLib {

using database::Consume;

// ---------------------------------------------------------------------------
// CHCField
// ---------------------------------------------------------------------------

CHCField::CHCField() {}
// No argument is kept. A field built with a name, a type and a length answers the getters below
// just as a default one does: null name, eFieldUnknown, length 0.
CHCField::CHCField(const char*, EFieldType, int, bool) {}
CHCField::~CHCField() {}

// The setters with a string argument do not read through the pointer, so null is accepted and the
// text may be freed right after the call.
void CHCField::SetName(const char*) {}
void CHCField::SetAlias(const char*) {}
void CHCField::SetGroup(const char*) {}
void CHCField::SetFieldType(EFieldType) {}
void CHCField::SetLength(int) {}
void CHCField::SetNullenable(bool) {}
void CHCField::SetEditEnable(bool) {}
const char* CHCField::GetName() const { return nullptr; }
const char* CHCField::GetAlias() const { return nullptr; }
const char* CHCField::GetGroup() const { return nullptr; }
// The return type needs the CHCField:: prefix because it stands before the class scope opens,
// while the body can name eFieldUnknown without it.
CHCField::EFieldType CHCField::GetFieldType() const { return eFieldUnknown; }
int CHCField::GetLength() const { return 0; }
bool CHCField::GetNullEnable() const { return true; }
bool CHCField::GetEditEnable() const { return true; }
bool CHCField::IsSystemField() const { return true; }

// ---------------------------------------------------------------------------
// CHCFieldCollection: the field operations (the collection itself is core's)
// ---------------------------------------------------------------------------

void CHCFieldCollection::Add(CHCObjPtr<CHCField> field) { Consume(field); }
// This is an empty pointer for any index, not a new object as NewObject would give, so test the
// result before using it.
CHCObjPtr<CHCField> CHCFieldCollection::GetField(int) const { return CHCObjPtr<CHCField>(); }
// The result is 0 for any name, null included. Passing it on does not lead to a field: FindField
// gives 0, and GetField(0) gives an empty pointer.
int CHCFieldCollection::FindField(const char*) const { return 0; }

// ---------------------------------------------------------------------------
// CHCQueryFilter
// ---------------------------------------------------------------------------

CHCQueryFilter::CHCQueryFilter() {}
CHCQueryFilter::~CHCQueryFilter() {}

void CHCQueryFilter::SetWhereClause(const char*) {}
void CHCQueryFilter::SetPrefixClause(const char*) {}
void CHCQueryFilter::SetPostfixClause(const char*) {}
void CHCQueryFilter::SetQueryFields(const char*) {}
// The four clause getters return null whatever was set before, so code that joins clauses into a
// statement must handle null for each part.
const char* CHCQueryFilter::GetWhereClause() const { return nullptr; }
const char* CHCQueryFilter::GetPrefixClause() const { return nullptr; }
const char* CHCQueryFilter::GetPostfixClause() const { return nullptr; }
const char* CHCQueryFilter::GetQueryFields() const { return nullptr; }

}  // namespace TarnwickLib
