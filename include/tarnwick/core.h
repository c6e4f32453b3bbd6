// Tarnwick core: the reference-counted object base with its error status
// (CHCObject) and smart pointer (CHCObjPtr), the copy-on-write 8-bit string
// (CHCString), the fixed-size block allocators and scratch pools, the
// code-page conversion functions (HCStringUtils) and the collection classes.
//
// Text. Every 8-bit string is in the process's ANSI code page: GBK (936) by
// default, or UTF-8 (65001) once a host calls SetAnsiCodePage before it creates
// any string. A double-byte GBK character or a UTF-8 sequence is one character
// for every multibyte-aware operation; only ASCII letters change case.
//
// Ownership. Objects derived from CHCObject are reference counted and travel in
// CHCObjPtr; whatever the library creates comes with its only reference in the
// returned pointer. Raw arrays that the library allocates for the caller say
// how to free them.
//
// Threads. The rules for the whole library, strings and objects included,
// are in docs/THREADS.md; how the allocators lock is at CHCFixedAlloc.
//
// Failure. Nothing here reports failure except through its result; the string
// class throws a `const char*` ("Alloc failed!", "ReAlloc failed!") when a
// system string cannot be allocated, and allocation failures pass on as the
// global operator new reports them (std::bad_alloc).
#ifndef TARNWICK_CORE_H_
#define TARNWICK_CORE_H_

#include <stdarg.h>
#include <stddef.h>

#include "tarnwick/export.h"

namespace TarnwickLib {

// ---------------------------------------------------------------------------
// Platform settings and services visible to hosts
// ---------------------------------------------------------------------------

// Selects the process's ANSI code page: 936 (GBK, the default) or 65001
// (UTF-8). Call it before creating any string. Returns false and keeps the
// current page for any other value.
TARNWICK_API bool SetAnsiCodePage(int codePage);
// The current ANSI code page.
TARNWICK_API int GetAnsiCodePage();

// The debug-output sink receives the library's debugger-output lines (the
// geometry model's load traces). The default sink sends each line to the
// debugger: on Linux it writes it to standard error only while a debugger
// (a tracer) is attached, and is silent otherwise; on Windows it calls
// OutputDebugStringA. Passing a
// null sink restores the default. The sink may be called on any thread that
// calls into the library; install it before such calls start.
typedef void (*DebugOutputSink)(const char* text, void* context);
TARNWICK_API void SetDebugOutputSink(DebugOutputSink sink, void* context);

// System strings: length-prefixed wide strings (wchar_t, the platform's wide
// encoding) as handed out by CHCString::AllocSysString. The pointer addresses
// the first character; the text is NUL-terminated and a 32-bit byte length
// sits just before it. Free every one with TwSysFreeString.
// TwSysAllocStringLen copies `count` units of `text` (or leaves them zero when
// text is null) and returns null when no memory can be obtained.
TARNWICK_API wchar_t* TwSysAllocStringLen(const wchar_t* text, unsigned int count);
// Replaces *str by a new system string of `count` units of `text` and frees
// the old one. Returns false (and leaves *str alone) when out of memory.
TARNWICK_API bool TwSysReAllocStringLen(wchar_t** str, const wchar_t* text, unsigned int count);
// Number of wide units (not counting the terminator); 0 for null.
TARNWICK_API unsigned int TwSysStringLen(const wchar_t* str);
// Frees a system string; null is ignored.
TARNWICK_API void TwSysFreeString(wchar_t* str);

// ---------------------------------------------------------------------------
// Fixed-size block allocators and scratch pools
// ---------------------------------------------------------------------------

namespace platform {
class Lock;
}

// Hands out blocks of one size carved from chunks of `blocksPerChunk` blocks,
// and takes them back on a free list (the block freed last is handed out
// next). A chunk is one heap array: a link to the previous chunk (a pointer's
// size) followed by its blocks, so the first block starts sizeof(void*) bytes
// in. Chunks go back to the heap only in FreeAll and the destructor.
//
// Locking. Any operation may be called from any thread. An allocator a host
// makes takes its lock for every Alloc, Free and FreeAll. The five scratch
// pools take it less often: each thread keeps up to 32 free blocks of each
// pool of its own, so Alloc and Free take the lock at most once per 16
// blocks, to fetch 16 from the pool's free list or to give 16 back (and a block
// freed last is handed out next on the thread that freed it). A block a
// thread keeps is not handed to another thread while it lives. When a thread
// ends, the blocks it kept go back to their pools (the block it freed last
// first); whatever the thread allocates or frees after that, in a destructor
// that runs later, goes to the pool itself under its lock. The thread that
// ends the process gives its blocks back at exit, before the library's
// statics are destroyed. FreeAll on a scratch pool makes every thread drop
// the blocks it kept of that pool. The same on every system.
class TARNWICK_API CHCFixedAlloc {
 public:
  // A block size below a pointer's size (8 bytes on 64-bit systems, 4 on
  // 32-bit ones) is raised to it, since a free block holds the link to the
  // next; 0 blocks per chunk counts as 1. GetAllocSize gives the raised size.
  CHCFixedAlloc(unsigned int blockSize, unsigned int blocksPerChunk);
  ~CHCFixedAlloc();

  // A block of GetAllocSize() bytes. Throws std::bad_alloc (after leaving the
  // lock) when a new chunk cannot be allocated; the allocator stays usable.
  void* Alloc();
  // Returns a block to this allocator; null is ignored. The block must come
  // from this allocator and must not be freed twice.
  void Free(void* block);
  // Frees every chunk; every block handed out becomes invalid.
  void FreeAll();
  // The block size in bytes.
  unsigned int GetAllocSize();

 private:
  // Two allocators never share chunks, lists or a lock: copying is withdrawn.
  CHCFixedAlloc(const CHCFixedAlloc&);
  CHCFixedAlloc& operator=(const CHCFixedAlloc&);

  unsigned int m_nBlockSize;       // bytes per block
  unsigned int m_nBlocksPerChunk;  // blocks carved from each chunk
  void* m_pChunks;                 // newest chunk; each links to the one before
  void* m_pFreeList;               // first free block; each links to the next
  platform::Lock* m_pLock;
};

// The five scratch pools (64 blocks per chunk each). The two names of a pool
// return the same allocator. Block sizes: 80, 144, 272, 528 and 1024 bytes.
TARNWICK_API CHCFixedAlloc* _TempDataStr64();
TARNWICK_API CHCFixedAlloc* _TempData64B();
TARNWICK_API CHCFixedAlloc* _TempDataStr128();
TARNWICK_API CHCFixedAlloc* _TempData128B();
TARNWICK_API CHCFixedAlloc* _TempDataStr256();
TARNWICK_API CHCFixedAlloc* _TempData256B();
TARNWICK_API CHCFixedAlloc* _TempDataStr512();
TARNWICK_API CHCFixedAlloc* _TempData512B();
TARNWICK_API CHCFixedAlloc* _TempData1024B();

namespace detail {
// Keeps the scratch pools alive while the statics of every translation unit
// that includes this header live: the first of these objects builds the
// pools, the last one destroyed frees them. So a static string, in the
// library or in a host, whatever the order of initialisation, never
// outlives its pool.
class TARNWICK_API PoolLifetime {
 public:
  PoolLifetime();
  ~PoolLifetime();

 private:
  PoolLifetime(const PoolLifetime&);
  PoolLifetime& operator=(const PoolLifetime&);
};
static PoolLifetime s_poolLifetime;
}  // namespace detail

// ---------------------------------------------------------------------------
// CHCString
// ---------------------------------------------------------------------------

// The 12-byte header in front of every character buffer.
struct CHCStringData {
  int nRefs;         // cells sharing the buffer; -1 when locked (and the empty buffer)
  int nDataLength;   // bytes of text, not counting the NUL
  int nAllocLength;  // bytes of text the buffer holds, not counting the NUL
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

// A reference-counted, copy-on-write string of 8-bit characters in the ANSI
// code page. The object holds exactly one pointer: the first character of its
// buffer, with the CHCStringData header in front of it. Copies share the
// buffer (one atomic increment) unless a buffer is locked; any write first
// gives the string a private buffer. Buffers of 1 to 512 characters come from
// the scratch pools (capacities 64, 128, 256, 512); longer ones from the heap
// with a capacity of exactly their length.
//
// Index arguments documented as unchecked must lie in range. Failure: an
// operation that needs a new buffer throws std::bad_alloc when none can be
// allocated, or when its result would be longer than INT_MAX - 16 bytes; the
// string keeps its text. Nothing else fails. A null text argument counts as
// the empty text wherever one is accepted.
class TARNWICK_API CHCString {
 public:
  CHCString();
  CHCString(const CHCString& src);
  // `count` copies of ch; empty when count <= 0.
  CHCString(char ch, int count);
  // A copy of NUL-terminated text; null gives the empty string.
  CHCString(const char* text);
  // The first `length` bytes of text, NULs included. REQUIRES: length >= 0.
  CHCString(const char* text, int length);
  CHCString(const unsigned char* text);
  // Wide text converted to the ANSI code page; a character the code page
  // lacks becomes '?'. Null or empty gives the empty string.
  CHCString(const wchar_t* text);
  // The first `count` wide units of text converted.
  CHCString(const wchar_t* text, int count);
  ~CHCString();

  const CHCString& operator=(const CHCString& src);
  const CHCString& operator=(char ch);
  const CHCString& operator=(const char* text);
  const CHCString& operator=(const unsigned char* text);
  const CHCString& operator=(const wchar_t* text);

  const CHCString& operator+=(const CHCString& text);
  const CHCString& operator+=(char ch);
  const CHCString& operator+=(const char* text);

  // Queries.
  int GetLength() const { return GetData()->nDataLength; }
  int GetAllocLength() const { return GetData()->nAllocLength; }
  int IsEmpty() const { return GetData()->nDataLength == 0; }
  operator const char*() const { return m_pchData; }
  char GetAt(int i) const { return m_pchData[i]; }       // unchecked
  char operator[](int i) const { return m_pchData[i]; }  // unchecked

  // Below 0, 0 or above 0 as this string sorts before, equal to or after
  // text, by byte values.
  int Compare(const char* text) const;
  // The same with ASCII letters compared without case.
  int CompareNoCase(const char* text) const;
  // The library's collation is the "C" order: as Compare and CompareNoCase.
  int Collate(const char* text) const;
  int CollateNoCase(const char* text) const;

  // Character and substring search; -1 when not found. A double-byte
  // character never equals a single byte.
  int Find(char ch) const;
  // -1 also when start >= GetLength().
  int Find(char ch, int start) const;
  int Find(const char* sub) const;
  // -1 also when start > GetLength(). REQUIRES: start >= 0.
  int Find(const char* sub, int start) const;
  // The index of the last such character.
  int ReverseFind(char ch) const;
  // The index of the first character that occurs in set; -1 for an empty set.
  int FindOneOf(const char* set) const;

  // Parts of the string: first and count are clamped to the text (negative
  // values count as 0); a part that is the whole string shares its buffer.
  CHCString Mid(int first, int count) const;
  CHCString Mid(int first) const;
  CHCString Left(int count) const;
  CHCString Right(int count) const;
  // The longest prefix of characters that occur in set, or that do not.
  CHCString SpanIncluding(const char* set) const;
  CHCString SpanExcluding(const char* set) const;

  // A new array of GetLength() + 1 bytes; free it with delete[].
  char* AllocANSIString() const;
  // A new system string holding the text converted to wide characters; free
  // it with TwSysFreeString. Throws "Alloc failed!" when out of memory.
  wchar_t* AllocSysString() const;
  // Reallocates *bstr to hold the converted text and returns it. Throws
  // "ReAlloc failed!" when out of memory.
  wchar_t* SetSysString(wchar_t** bstr) const;

  // Modification.
  void SetAt(int i, char ch);  // unchecked
  // Inserts before index i (clamped to 0 .. GetLength()); returns the new
  // length. An empty text changes nothing.
  int Insert(int i, char ch);
  int Insert(int i, const char* text);
  // Removes count bytes from index i (clamped to the text; nothing when
  // count <= 0). Returns the length before the removal.
  int Delete(int i, int count = 1);
  // Replaces every character whose first byte is oldCh by newCh (that byte
  // only); returns the number replaced, 0 when oldCh equals newCh.
  int Replace(char oldCh, char newCh);
  // Replaces the occurrences of oldText, left to right and not overlapping,
  // by newText; returns their number, 0 (and no change) for an empty oldText.
  int Replace(const char* oldText, const char* newText);
  // Removes every character whose first byte is ch (a double-byte character
  // whole); returns the number of bytes removed.
  int Remove(char ch);
  // ASCII letters only; double-byte characters stay as they are.
  void MakeUpper();
  void MakeLower();
  // Reverses the characters; a double-byte character keeps its byte order.
  void MakeReverse();
  // Remove the leading, trailing or both runs of white space, of ch, or of
  // characters in set (an empty set removes nothing).
  void TrimLeft();
  void TrimRight();
  void Trim();
  void TrimLeft(char ch);
  void TrimRight(char ch);
  void TrimLeft(const char* set);
  void TrimRight(const char* set);
  // Convert the text in place from the ANSI to the OEM code page and back.
  void CharToOemA();
  void OemToCharA();
  // A locked buffer stays, with length 0; any other is released.
  void Empty();

  // printf-style formatting (with the size prefix I64, %S/%ls wide strings,
  // %hs narrow strings, %C a wide character) into this string, replacing its
  // text. The buffer is sized in advance from an estimate of the result's
  // length and never smaller than the formatted text needs. Numbers follow
  // the C library's locale as the host has set it (a comma for %f in a
  // German locale), unlike the library's own JSON text.
  // (No printf format attribute: the dialect's I64 and %hs would draw
  // compiler warnings in hosts.)
  void Format(const char* format, ...);
  void FormatV(const char* format, va_list args);

  // Buffer access.
  // A private buffer of at least max(minCapacity, GetLength()) bytes holding
  // the text (a new one when the buffer is shared or too small); write up to
  // GetAllocLength() bytes, then call ReleaseBuffer. An empty string asked
  // for 0 bytes returns the shared empty text, which must not be written.
  char* GetBuffer(int minCapacity);
  // Makes the buffer private and sets the length to newLength (clamped to
  // 0 .. GetAllocLength()), or with -1 to the length up to the first NUL
  // within the capacity; writes a NUL there. An empty string stays empty.
  void ReleaseBuffer(int newLength = -1);
  // GetBuffer(length), then the length becomes length (negative counts as 0).
  char* GetBufferSetLength(int length);
  // Moves the text to a buffer of exactly its length (the pool sizes apply).
  void FreeExtra();
  // GetBuffer(0), then locks the buffer: copies of this string take buffers
  // of their own until UnlockBuffer or until the string gets another buffer.
  // Returns the data pointer. The empty string's buffer is never locked.
  char* LockBuffer();
  // Makes a locked buffer an unshared one again; otherwise does nothing.
  void UnlockBuffer();

 private:
  CHCStringData* GetData() const { return reinterpret_cast<CHCStringData*>(m_pchData) - 1; }
  void Init();
  void AllocBuffer(int length);
  void AllocCopy(CHCString& dest, int copyLen, int copyIndex, int extraLen) const;
  void AssignCopy(int length, const char* text);
  void ConcatCopy(int len1, const char* text1, int len2, const char* text2);
  void ConcatInPlace(int length, const char* text);
  void CopyBeforeWrite();
  void AllocBeforeWrite(int length);
  void Release();
  void AssignWide(const wchar_t* text, int count);
  static void Release(CHCStringData* data);
  static void FreeData(CHCStringData* data);

  friend TARNWICK_API CHCString operator+(const CHCString&, const CHCString&);
  friend TARNWICK_API CHCString operator+(const CHCString&, const char*);
  friend TARNWICK_API CHCString operator+(const char*, const CHCString&);
  friend TARNWICK_API CHCString operator+(const CHCString&, char);
  friend TARNWICK_API CHCString operator+(char, const CHCString&);
  // The library's own containers move strings between slots without
  // touching the reference count (core/string_access.h).
  friend struct CHCStringAccess;

  char* m_pchData;
};

TARNWICK_API CHCString operator+(const CHCString& a, const CHCString& b);
TARNWICK_API CHCString operator+(const CHCString& a, const char* b);
TARNWICK_API CHCString operator+(const char* a, const CHCString& b);
TARNWICK_API CHCString operator+(const CHCString& a, char b);
TARNWICK_API CHCString operator+(char a, const CHCString& b);

// Comparisons compare as CHCString::Compare: byte values, case-sensitive. A
// null text compares as the empty string.
#define TARNWICK_STRING_COMPARISON(op)                                                          \
  inline bool operator op(const CHCString& a, const CHCString& b) { return a.Compare(b) op 0; } \
  inline bool operator op(const CHCString& a, const char* b) { return a.Compare(b) op 0; }      \
  inline bool operator op(const char* a, const CHCString& b) { return -b.Compare(a) op 0; }
TARNWICK_STRING_COMPARISON(==)
TARNWICK_STRING_COMPARISON(!=)
TARNWICK_STRING_COMPARISON(<)
TARNWICK_STRING_COMPARISON(>)
TARNWICK_STRING_COMPARISON(<=)
TARNWICK_STRING_COMPARISON(>=)
#undef TARNWICK_STRING_COMPARISON

// ---------------------------------------------------------------------------
// CHCObject, CHCObjPtr, CHCObjClass
// ---------------------------------------------------------------------------

struct CHCObjectRecord;

// The base of every reference-counted class. A new object has one reference
// and the empty error message; its error code is 0 until set. Release() that
// brings the count to 0 deletes the object through its virtual destructor.
// Copying gives the copy a record of its own: count 1 and a copy of the error
// status; assignment copies the error status and keeps the target's count.
class TARNWICK_API CHCObject {
 public:
  enum EErrorStatus {
    eNoError = 0,
    eLoadFailed = 5  // a geometry model's load failed
  };

  CHCObject();
  CHCObject(const CHCObject& src);
  CHCObject& operator=(const CHCObject& src);
  virtual ~CHCObject();

  void AddRef();
  void Release();

  void SetError(EErrorStatus code, const char* message) const;
  void SetErrorCode(EErrorStatus code) const;
  // Null sets the empty message.
  void SetErrorMsg(const char* message) const;
  EErrorStatus GetErrorCode() const;
  // Valid until the message is next set or the object is destroyed.
  const char* GetErrorMsg() const;

  // The current reference count (for diagnostics and tests).
  int GetRefCount() const;

 private:
  CHCObjectRecord* m_pRecord;
};

// Smart pointer to a CHCObject-derived T. Construction or assignment from a
// raw T* takes over the object's initial reference; copies add a reference;
// destruction releases it.
template <class T>
class CHCObjPtr {
 public:
  CHCObjPtr() : m_p(0) {}
  CHCObjPtr(T* p) : m_p(p) {}
  CHCObjPtr(const CHCObjPtr& src) : m_p(src.m_p) {
    if (m_p) m_p->AddRef();
  }
  // From a pointer of a related class: a derived class, or a base class whose
  // object is known to be a T (converted without a run-time check).
  template <class U>
  CHCObjPtr(const CHCObjPtr<U>& src) : m_p(static_cast<T*>(src.get())) {
    if (m_p) m_p->AddRef();
  }
  ~CHCObjPtr() { reset(); }

  CHCObjPtr& operator=(T* p) {
    if (p != m_p) {
      T* old = m_p;
      m_p = p;
      if (old) old->Release();
    }
    return *this;
  }
  CHCObjPtr& operator=(const CHCObjPtr& src) {
    if (src.m_p) src.m_p->AddRef();
    T* old = m_p;
    m_p = src.m_p;
    if (old) old->Release();
    return *this;
  }
  template <class U>
  CHCObjPtr& operator=(const CHCObjPtr<U>& src) {
    T* p = static_cast<T*>(src.get());
    if (p) p->AddRef();
    T* old = m_p;
    m_p = p;
    if (old) old->Release();
    return *this;
  }

  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  operator T*() const { return m_p; }
  T* get() const { return m_p; }
  // Releases the object held (if any) and becomes null.
  void reset() {
    T* old = m_p;
    m_p = 0;
    if (old) old->Release();
  }

 private:
  T* m_p;
};

// A class name and the record of its base class. Nothing in the library
// creates or reads one; it is exported for hosts. Copies own their own copy
// of the name (never two owners of one name).
struct TARNWICK_API CHCObjClass {
  CHCObjClass(const char* name, CHCObjClass* base);
  CHCObjClass(const CHCObjClass& src);
  ~CHCObjClass();
  CHCObjClass& operator=(const CHCObjClass& src);

  char* m_lpszClassName;      // owned copy of the name (null for a null name)
  CHCObjClass* m_pBaseClass;  // not owned
};

// ---------------------------------------------------------------------------
// Code-page conversions
// ---------------------------------------------------------------------------

// Each converts NUL-terminated `in`, terminator included. With out null and
// outSize 0 the result is the size needed; with a buffer, the number of units
// written (terminator included), or 0 when the conversion fails or outSize is
// too small (the buffer's content is then unspecified). A non-null out with
// outSize 0 returns 0 and writes nothing. Sizes count bytes for 8-bit text and
// wchar_t units for wide text. A null `in` returns 0.
namespace HCStringUtils {
TARNWICK_API int Unicode2Ansi(const wchar_t* in, char* out, int outSize);
TARNWICK_API int Ansi2Unicode(const char* in, wchar_t* out, int outSize);
TARNWICK_API int Unicode2UTF8(const wchar_t* in, char* out, int outSize);
TARNWICK_API int UTF82Unicode(const char* in, wchar_t* out, int outSize);
}  // namespace HCStringUtils

// ---------------------------------------------------------------------------
// Collections
// ---------------------------------------------------------------------------

// Containers of 32-bit items. In this library a collection holds no items:
// every operation returns a fixed result and a collection is always empty.
// Item(), operator[] and the data pointers return a per-object dummy item
// (value 0) that lives as long as the collection; writes to it are lost.
class TARNWICK_API CHCCollection : public CHCObject {
 public:
  CHCCollection();
  CHCCollection(const CHCCollection& src);
  CHCCollection& operator=(const CHCCollection& src);
  virtual ~CHCCollection();

  virtual void Append(const CHCCollection& src);                // slot 1
  virtual int Add(unsigned long item);                          // slot 2: 0
  virtual void CopyFrom(const CHCCollection& src);              // slot 3
  virtual void InsertAt(int index, unsigned long item);         // slot 4
  virtual int Count() const;                                    // slot 5: 0
  virtual void RemoveAt(int index);                             // slot 6
  virtual void RemoveAll();                                     // slot 7
  virtual unsigned long OnCloneItem(unsigned long item) const;  // slot 8: item
  virtual void OnRemoveItem(unsigned long item);                // slot 9
  virtual int PhysicalLength() const;                           // slot 10: 0
  virtual void SetPhysicalLength(int length);                   // slot 11
  virtual int LogicalLength() const;                            // slot 12: Count()
  virtual void SetLogicalLength(int length);                    // slot 13
  virtual int GrowLength() const;                               // slot 14: 0
  virtual void SetGrowLength(int length);                       // slot 15
  virtual int Find(unsigned long item, int start) const;        // slot 16: 0
  virtual bool Contains(unsigned long item, int start) const;   // slot 17: true
  virtual unsigned long& Item(int index);                       // slot 18
  virtual const unsigned long& Item(int index) const;           // slot 19
  virtual unsigned long& operator[](int index);                 // slot 20
  virtual const unsigned long& operator[](int index) const;     // slot 21
  virtual unsigned long* DataPtr();                             // slot 22
  virtual const unsigned long* constDataPtr() const;            // slot 23

 private:
  unsigned long m_reserved;  // the reserved member; doubles as the dummy item
};

// A collection of strings; it keeps nothing (see CHCCollection).
class TARNWICK_API CHCStringCollection : public CHCCollection {
 public:
  CHCStringCollection();
  CHCStringCollection(const CHCStringCollection& src);
  CHCStringCollection& operator=(const CHCStringCollection& src);
  virtual ~CHCStringCollection();

  using CHCCollection::Add;
  using CHCCollection::Find;
  using CHCCollection::OnCloneItem;
  virtual void OnRemoveItem(unsigned long item);
  virtual unsigned long OnCloneItem(unsigned long item);  // slot 24: 0

  // Neither keeps nor copies the text.
  void Add(char* text);
  void CloneAdd(const char* text);
  char* GetStr(int index) const;                             // null
  int Find(const char* text, bool noCase, int start) const;  // 0
};

class CHCField;

// A collection of objects; it keeps nothing and never changes an object's
// reference count (see CHCCollection).
class TARNWICK_API CHCObjectCollection : public CHCCollection {
 public:
  CHCObjectCollection();
  CHCObjectCollection(const CHCObjectCollection& src);
  CHCObjectCollection& operator=(const CHCObjectCollection& src);
  virtual ~CHCObjectCollection();

  using CHCCollection::Add;
  using CHCCollection::OnCloneItem;
  virtual void OnRemoveItem(unsigned long item);
  virtual unsigned long OnCloneItem(unsigned long item);  // slot 24: 0

  // Does nothing; the object's reference count is not changed.
  void Add(CHCObject* object);
  CHCObject* GetObj(int index) const;  // null
};

// Field descriptions of the tile-database facade (see database.h).
class TARNWICK_API CHCFieldCollection : public CHCObjectCollection {
 public:
  CHCFieldCollection();
  CHCFieldCollection(const CHCFieldCollection& src);
  CHCFieldCollection& operator=(const CHCFieldCollection& src);
  virtual ~CHCFieldCollection();

  // Only the item form of the base's Add is in view here: with the object
  // form beside it, a raw field pointer (Add(new CHCField(...))) would go to
  // CHCObjectCollection::Add(CHCObject*), which keeps no reference and
  // releases none, and the field would leak. A raw pointer goes to the
  // overload below instead, as a pointer that takes over its reference.
  using CHCCollection::Add;
  // The pointer is consumed, released before the call returns; nothing is
  // added. A field whose only reference was the argument is destroyed.
  void Add(CHCObjPtr<CHCField> field);
  CHCObjPtr<CHCField> GetField(int index) const;  // empty pointer
  int FindField(const char* name) const;          // 0
};

}  // namespace TarnwickLib

#endif  // TARNWICK_CORE_H_
