// Tarnwick JSON: the in-memory document (CMyJsonObj, CMyJsonValue), its
// reader (CMyJsonObj::Load) and its writer (CMyJsonObj::CreateJson), in the
// library's own JSON dialect.
//
// Document. A CMyJsonObj is an ordered list of members (key, value). Keys are
// compared byte for byte, need not be unique (a repeated key gives a further
// member; lookups find the first) and may be empty. A CMyJsonValue has one of
// six kinds: empty, string, number (always a double), array, boolean, object.
// Both classes are handles: each holds one pointer to a private record.
//
// Ownership. An object owns its values, an array value its items, an object
// value its object: the tree is strictly hierarchical. Every operation that is
// given a CMyJsonValue* or CMyJsonObj* takes it over; the caller must not
// destroy it afterwards. When an array of value pointers is passed, the
// pointers are copied and the values they point to pass, the array itself
// stays the caller's. Every pointer returned into the tree (Item, Value,
// ValueArrItem, ValueObj) is lent: it stays valid until its member is removed
// (DelItem), its object is loaded again (Load) or its owner is destroyed.
// Clone returns a new tree that the caller owns and frees with delete.
//
// Copying. Copy construction and assignment make deep copies (as Clone and
// CopyFrom do); the source may be any tree, even one the target owns. The
// texts of a copy (CopyFrom, Clone, copy construction, assignment) and the
// key Item hands out share the source's string buffers as CHCString copies
// do: references count up, and whichever side is written first copies.
//
// Depth. Load accepts at most kMaxDepth nested objects and arrays (the
// outermost object is level 1); a deeper text fails with the message
// "Nesting too deep : " and an excerpt. No operation recurses: destroying,
// copying, cloning, writing and looking up trees of any depth, hand-built
// trees deeper than kMaxDepth included, uses heap memory only, so it cannot
// overflow the stack. Text written from a tree deeper than kMaxDepth does not
// load again.
//
// Threads. One tree is used by one thread at a time. Distinct trees may be
// used on different threads, and a tree may be built on one thread and
// destroyed on another; no JSON memory is kept per thread (the library's
// thread rules: docs/THREADS.md).
//
// Memory. An object that Load filled, and the object that Clone, copy
// construction or assignment made, owns one arena: its loaded values and
// objects (32 bytes each, handle and record together), their lists and
// their texts are cut from chunks of 1 KiB to 64 KiB, and destroying the
// object (or loading it again) frees the chunks at once, without visiting
// the values. A value or object the host adds to such a tree, or copies
// into it with CopyFrom, is a heap block of its own, as is every value the
// library makes elsewhere (AddItem with a scalar, a value's Clone); the
// arena remembers which of its values came to own heap memory and frees
// just that. The arena memory of a loaded member that DelItem removes, or of
// loaded content that CopyFrom replaces, stays until the arena goes. Loaded
// texts are plain arena bytes until the first copy of one is made: then the
// text gets a string buffer that the tree and its copies share (a loaded
// object's keys all at once, at its first Item), and ValueStr returns that
// buffer's characters from then on; what it returned before stays valid as
// long as the arena. A loaded or cloned array whose items are all numbers
// holds them as plain numbers (8 bytes each) until ValueArrItem first asks
// for one of them: then every item of that array becomes a value in the
// arena at once, at the address it keeps from then on.
//
// Failure. Nothing here throws except on allocation failure (std::bad_alloc,
// as the global operator new reports it). Load reports through its result and
// GetErrMsg(); lookups report absence by returning false or doing nothing.
// Index arguments documented as unchecked must lie in range.
#ifndef TARNWICK_JSON_H_
#define TARNWICK_JSON_H_

#include <cstddef>
#include <new>

#include "tarnwick/core.h"
#include "tarnwick/export.h"

namespace TarnwickLib {

class CMyJsonObj;
struct CMyJsonValueRecord;
struct CMyJsonObjRecord;
struct CMyJsonAccess;

// One JSON value. The kind is fixed by the constructor and changes only
// through CopyFrom (and assignment).
class TARNWICK_API CMyJsonValue {
 public:
  // Kind empty.
  CMyJsonValue();
  // Kind string: a copy of text; null gives the empty string.
  CMyJsonValue(const char* text);
  // Kind number.
  CMyJsonValue(double number);
  // Kind number: the integer converted to double.
  CMyJsonValue(int number);
  // Kind boolean.
  CMyJsonValue(bool flag);
  // Kind array holding the first `count` pointers of items, in order; takes
  // over those values (the array `items` stays the caller's). items may be
  // null when count is 0; a negative count counts as 0. A null entry becomes
  // an empty value.
  CMyJsonValue(CMyJsonValue* const* items, int count);
  // Kind object holding obj; takes it over. A null obj becomes a new empty
  // object, so an object value always has an object.
  CMyJsonValue(CMyJsonObj* obj);
  // A deep copy of src.
  CMyJsonValue(const CMyJsonValue& src);
  // Destroys the items of an array value or the object of an object value.
  ~CMyJsonValue();

  // Makes this value a deep copy of src (CopyFrom) and returns it.
  CMyJsonValue& operator=(const CMyJsonValue& src);

  // Kind tests: empty, string, number, array, boolean, object.
  bool IsEmpty() const;
  bool IsStr() const;
  bool IsNumber() const;
  bool IsArr() const;
  bool IsBool() const;
  bool IsObj() const;

  // None of these checks the kind; test it first. ValueStr gives the string
  // member (the empty string for a value that was never a string); its
  // characters stay valid until the value is changed or destroyed. On a value
  // of another kind ValueNumber gives 0, ValueObj null and ValueBool an
  // unspecified result.
  const char* ValueStr() const;
  double ValueNumber() const;
  bool ValueBool() const;
  // The object of an object value (lent).
  CMyJsonObj* ValueObj() const;
  // Number of items of an array value; 0 for a value of any other kind.
  int ValueArrLength() const;
  // The item at index (lent). Unchecked: REQUIRES 0 <= index < ValueArrLength().
  CMyJsonValue* ValueArrItem(int index) const;
  // Sets count to ValueArrLength(). `items` is accepted and neither read nor
  // written: use ValueArrLength and ValueArrItem to reach the items.
  void ValueArr(CMyJsonValue** items, int& count) const;

  // A new deep copy of this value; the caller owns it.
  CMyJsonValue* Clone() const;
  // Makes this value a deep copy of src: the kind becomes src's kind and the
  // member of that kind a copy of src's (a string shares its text until one
  // side changes). An array's old items or an object's old object are
  // destroyed; the string and the flag keep what they held when the new
  // kind does not use them.
  // src may be this value or any value inside it (the copy is made before
  // the old content goes). A null src changes nothing.
  void CopyFrom(const CMyJsonValue* src);

  // Values the library creates (Load, Clone, AddItem) share one block with
  // their record, on the heap or in an arena (see Memory above). Every value
  // is allocated and freed through these functions: free values with delete,
  // never with the global delete or operator delete (written with a leading
  // scope operator). The placement,
  // nothrow and (C++17) aligned forms work as usual; a host's own placement
  // forms of new are reached with the leading scope operator.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
  static void operator delete(void*, void*) noexcept {}
#if defined(__cpp_aligned_new)
  static void* operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
  }
  static void operator delete(void* block, std::align_val_t align) noexcept {
    ::operator delete(block, align);
  }
#endif

 private:
  friend struct CMyJsonAccess;
  explicit CMyJsonValue(CMyJsonValueRecord* record) : m_pRecord(record) {}
  CMyJsonValueRecord* m_pRecord;
};

// A JSON object: members in insertion order, with the error message of the
// last Load.
class TARNWICK_API CMyJsonObj {
 public:
  // Nesting limit of Load (objects and arrays, the outermost object counts).
  enum { kMaxDepth = 1000 };

  // Empty object, empty error message.
  CMyJsonObj();
  // A deep copy of src (as Clone).
  CMyJsonObj(const CMyJsonObj& src);
  // Destroys every value.
  ~CMyJsonObj();

  // Makes this object a deep copy of src: its keys, values and error
  // message. Returns this object.
  CMyJsonObj& operator=(const CMyJsonObj& src);

  // Every AddItem appends a member at the end, never looking for an existing
  // member with the same key. A null key gives the empty key.
  //
  // Takes over value. A null value appends an empty value.
  void AddItem(const char* key, CMyJsonValue* value);
  // A new empty value.
  void AddItem(const char* key);
  // A new string value (null text gives the empty string).
  void AddItem(const char* key, const char* text);
  void AddItem(const char* key, double number);
  // A number value: the integer converted to double.
  void AddItem(const char* key, int number);
  void AddItem(const char* key, bool flag);
  // A new array value of the first `count` items; takes over those values.
  void AddItem(const char* key, CMyJsonValue* const* items, int count);
  // A new object value holding obj; takes it over (null: a new empty object).
  void AddItem(const char* key, CMyJsonObj* obj);

  // Removes the first member whose key equals `key` (a plain key, not a
  // path) and destroys its value; later members move up one place. No effect
  // when no key matches. A null key is the empty key.
  void DelItem(const char* key);

  // Number of members.
  int ValueCount() const;
  // The member at index in insertion order: key receives a copy of its key,
  // value its value (lent). Unchecked: REQUIRES 0 <= index < ValueCount().
  void Item(int index, CHCString& key, CMyJsonValue*& value) const;
  // Path lookup. A path is keys joined by backslashes (0x5C), searched
  // character by character in the ANSI code page so that a trail byte is
  // never taken for a backslash: "a\\b" finds member b of the object that is
  // member a's value. Each segment matches the first member with that exact
  // key; an empty segment matches the empty key. Every segment but the last
  // must name an object value. On success sets value (lent) and returns true;
  // otherwise returns false and leaves value untouched. A null path is the
  // empty path. A key holding a backslash is reachable through Item only.
  bool Value(const char* path, CMyJsonValue*& value) const;

  // A new deep copy (keys, values, error message); the caller owns it.
  CMyJsonObj* Clone() const;
  // A copy of the error message: empty unless the last Load failed.
  CHCString GetErrMsg() const;

  // Replaces the members of this object by those of the object text `text`
  // (NUL-terminated, 8-bit, stored unchanged but for the escapes \" and \t).
  // Returns true when the text begins, after blanks (space, TAB, CR, LF),
  // with a complete object; text after its closing brace is not examined.
  // Otherwise returns false, leaves the object without members and sets the
  // error message; every message but "Can't find {" ends with an excerpt of
  // at most 50 bytes of the text where the fault lies:
  //   "Can't find {"            the text does not begin with an object
  //   "Can't find '}' : "       a member is neither followed by '}' nor by a
  //                             key, or an array runs into the end of the text
  //   "Invalid key: "           a key's closing quotation mark is missing
  //   "Can't find ':' : "       a key is not followed by ':'
  //   "Invalid string : "       a string's closing quotation mark is missing
  //   "Invalid number : "       the text ends inside a number
  //   "Nesting too deep : "     more than kMaxDepth nested objects and arrays
  // The dialect is lenient: commas are optional and one may precede '}' or
  // ']'; a member written "key": followed by ',' or '}' is empty; a number is
  // any token up to , ] } or a blank, converted as the longest leading decimal
  // number (so null and other words read as 0), to the double atof gives in
  // the "C" locale whatever locale the host has set. A string's double-byte
  // characters of the ANSI code page are whole characters: a trail byte
  // 0x5C is never an escape. REQUIRES: text is not null (null fails with
  // "Can't find {").
  bool Load(const char* text);

  // The object as text. Compact: no blanks of its own except one LF after
  // each comma between members of the outermost object. Formatted: one
  // member per line, indented by TABs, an empty line between the members of
  // the outermost object; arrays of scalars stay on one line. Keys and
  // strings are written byte for byte, with a backslash before each
  // quotation mark of a string and nothing else escaped. Numbers are written
  // as "%.15f" writes them in the "C" locale (whatever locale the host has
  // set) with trailing zeros and then a trailing point removed: 1 -> 1,
  // 0.1 -> 0.1, 1.0/3 -> 0.333333333333333, 1e20 -> 100000000000000000000,
  // 1e-16 -> 0, -0.0 -> -0. Infinities are written
  // inf and -inf, NaN as nan or -nan (by its sign bit); they read back as 0.
  // An empty value is written as nothing at all. Formatted text indents each
  // line by its depth, so its size grows with the square of the nesting.
  // Example, compact:
  //   {"a":1,<LF>"b":[{"c":true},{"c":true}]}
  CHCString CreateJson(bool formatted) const;

  // As for CMyJsonValue: objects the library creates share one block with
  // their record; free every object with delete, never with the global one.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
  static void operator delete(void*, void*) noexcept {}
#if defined(__cpp_aligned_new)
  static void* operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
  }
  static void operator delete(void* block, std::align_val_t align) noexcept {
    ::operator delete(block, align);
  }
#endif

 private:
  friend struct CMyJsonAccess;
  explicit CMyJsonObj(CMyJsonObjRecord* record) : m_pRecord(record) {}
  CMyJsonObjRecord* m_pRecord;
};

}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_H_
