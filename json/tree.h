// Walks over whole JSON trees that never recurse: destroying and deep
// copying use a work list on the heap, so a tree of any depth is safe.
#ifndef TARNWICK_JSON_TREE_H_
#define TARNWICK_JSON_TREE_H_

#include "json/record.h"

namespace TarnwickLib {
namespace json {

// Destroys the items of an array value and the object of an object value,
// leaving the items array cleared (its storage kept) and the object null.
// Allocates nothing.
void ReleaseChildren(CMyJsonValueRecord* value) noexcept;
// Destroys every value of an object and clears its keys and values.
// Allocates nothing.
void ReleaseMembers(CMyJsonObjRecord* object) noexcept;

// Gives dst, a value without children, src's kind and a deep copy of src's
// member of that kind. dst's other members are left as they are.
void DeepCopy(const CMyJsonValue* src, CMyJsonValue* dst);
// Gives dst, an object without members, src's error message and a deep copy
// of src's members.
void DeepCopy(const CMyJsonObj* src, CMyJsonObj* dst);

// Appends the member (key, value); takes over value, also when the append
// throws.
void AppendMember(CMyJsonObjRecord* object, const CHCString& key, CMyJsonValue* value);
// Appends item to an array's items; takes over item, also when it throws.
void AppendItem(CMyJsonValueRecord* array, CMyJsonValue* item);

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_TREE_H_
