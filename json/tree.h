// Walks over whole JSON trees that never recurse: destroying and deep
// copying keep their work on the heap, so a tree of any depth is safe.
#ifndef TARNWICK_JSON_TREE_H_
#define TARNWICK_JSON_TREE_H_

#include "json/record.h"

namespace TarnwickLib {
namespace json {

// Destroys the items of an array value and the object of an object value,
// leaving no items (an owned list freed) and the object null. The kind and
// the text stay. Allocates nothing.
void ReleaseChildren(CMyJsonValueRecord* value) noexcept;
// Destroys every value of an object and its owned keys; the object is left
// without members (an owned list keeps its storage). Values in the arena the
// object owns are not visited: that arena goes as a whole. Allocates nothing.
void ReleaseMembers(CMyJsonObjRecord* object) noexcept;
// For an arena's destructor: destroys what a record it holds owns on the
// heap, and nothing in any arena.
void ReleaseHeld(CMyJsonValue* value) noexcept;
void ReleaseHeld(CMyJsonObj* object) noexcept;

// Gives dst, a value without children, src's kind and a deep copy of src's
// member of that kind, in `arena` or (null) on the heap. dst's
// other members are left as they are.
void DeepCopy(const CMyJsonValue* src, CMyJsonValue* dst, Arena* arena);
// Gives dst, an object without members, src's error message and a deep copy
// of src's members, in `arena` (which then holds the member list) or (null)
// on the heap.
void DeepCopy(const CMyJsonObj* src, CMyJsonObj* dst, Arena* arena);

// Appends the member (a copy of key, value); takes over value, also when the
// append throws.
void AppendMember(CMyJsonObj* object, const char* key, CMyJsonValue* value);

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_TREE_H_
