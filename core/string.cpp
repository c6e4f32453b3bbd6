// CHCString: buffers, sharing, assignment, queries and modification.
//
// Buffer layout (pool block or heap array):
//   [nRefs:int32][nDataLength:int32][nAllocLength:int32][text ...][NUL]
// The string object holds a pointer to the first text byte. Capacities 64,
// 128, 256 and 512 always mean a pool block of that size class; any other
// capacity is a heap array of capacity + 13 bytes.
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>

#include "core/mbcs.h"
#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {

namespace {

// The one empty buffer: references -1, length 0, capacity 0, a NUL. Constant
// initialised, so it exists before any static string is built, and never
// written: every path that would store into it checks for it first.
struct EmptyBuffer {
  // The text follows the header directly, as in the allocated buffers, so stepping back one header
  // from the text pointer reaches these fields too.
  CHCStringData header;
  char text[4];
};
// The count of -1 keeps the copy constructor and operator= from sharing this buffer by AddRef, and
// the capacity of 0 makes an append or insert of one byte or more allocate first.
EmptyBuffer g_empty = {{-1, 0, 0}, {0, 0, 0, 0}};

inline CHCStringData* EmptyData() { return &g_empty.header; }
inline char* EmptyText() { return g_empty.text; }

inline std::int32_t* Refs(CHCStringData* d) { return reinterpret_cast<std::int32_t*>(&d->nRefs); }

// The reference count changes atomically: copies of a string may be made
// and dropped on any thread.
inline int RefCount(CHCStringData* d) { return platform::AtomicLoad(Refs(d)); }
// The caller must reach d through a string that still holds its reference, and must have ruled out
// a negative count; adding one to a locked count of -1 would turn it into 0.
inline void AddRef(CHCStringData* d) { platform::AtomicIncrement(Refs(d)); }
inline std::int32_t DropRef(CHCStringData* d) { return platform::AtomicDecrement(Refs(d)); }

// Maps a capacity to its pool, or to nullptr for a heap array. NewBuffer and FreeData both decide
// through this switch, so a block goes back to where it came from.
CHCFixedAlloc* PoolFor(int capacity) {
  switch (capacity) {
    case 64:
      return _TempDataStr64();
    case 128:
      return _TempDataStr128();
    case 256:
      return _TempDataStr256();
    case 512:
      return _TempDataStr512();
    default:
      return nullptr;
  }
}

// A new buffer for `length` bytes of text (length > 0): references 1, the
// length set and a NUL at it.
CHCStringData* NewBuffer(int length) {
  int capacity;
  void* block;
  // The bounds are inclusive because the NUL is not counted in the capacity: 64 bytes of text
  // still take the 64 class, 65 take the 128 class, and 513 become a heap array with capacity 513.
  if (length <= 64) {
    capacity = 64;
  } else if (length <= 128) {
    capacity = 128;
  } else if (length <= 256) {
    capacity = 256;
  } else if (length <= 512) {
    capacity = 512;
  } else {
    capacity = length;
  }
  if (CHCFixedAlloc* pool = PoolFor(capacity)) {
    block = pool->Alloc();
  } else {
    // Heap capacities start at 513, so they cannot be mistaken for a pool size when the buffer is
    // freed.
    block = new char[sizeof(CHCStringData) + static_cast<std::size_t>(length) + 1];
  }
  CHCStringData* d = static_cast<CHCStringData*>(block);
  d->nRefs = 1;
  d->nDataLength = length;
  d->nAllocLength = capacity;
  d->data()[length] = '\0';
  return d;
}

// Sum of two lengths; a result that no 32-bit length can hold is an
// allocation failure.
int AddLengths(std::int64_t a, std::int64_t b) {
  // The sum is formed in 64 bits, so two large int lengths cannot wrap before the range test. The
  // margin of 16 leaves room for the 12 header bytes and the NUL.
  const std::int64_t sum = a + b;
  if (sum < 0 || sum > INT_MAX - 16) throw std::bad_alloc();
  return static_cast<int>(sum);
}

// Null counts as length 0, which lets the const char* constructor, assignment and concatenation
// treat a null pointer as empty text.
int SafeStrlen(const char* text) {
  if (text == nullptr) return 0;
  const std::size_t n = std::strlen(text);
  if (n > static_cast<std::size_t>(INT_MAX - 16)) throw std::bad_alloc();
  return static_cast<int>(n);
}

}  // namespace

// ---- Buffer management ------------------------------------------------------

void CHCString::FreeData(CHCStringData* data) {
  // The stored capacity is the sole record of where the block came from, so nAllocLength must keep
  // the value NewBuffer gave it.
  if (CHCFixedAlloc* pool = PoolFor(data->nAllocLength)) {
    pool->Free(data);
  } else {
    delete[] reinterpret_cast<char*>(data);
  }
}

// Drops one reference and frees at zero or below. A locked buffer goes from -1 to -2 and is
// therefore freed by its single owner, while the static empty buffer is skipped before its count
// is touched.
void CHCString::Release(CHCStringData* data) {
  if (data != EmptyData() && DropRef(data) <= 0) FreeData(data);
}

void CHCString::Release() {
  Release(GetData());
  Init();
}

// Overwrites the pointer without dropping a reference. Use it on a string that has no buffer yet,
// or whose buffer has just been released or handed to another holder.
void CHCString::Init() { m_pchData = EmptyText(); }

// Like Init, this replaces the pointer without releasing the old buffer; callers that still own
// one save it first and release it later. Length and NUL are already set by NewBuffer, so the
// caller has just the text bytes to fill in.
void CHCString::AllocBuffer(int length) {
  m_pchData = length == 0 ? EmptyText() : NewBuffer(length)->data();
}

// Copy before write: a shared buffer is replaced by a private copy. The copy
// is made before the old buffer is released, so a concurrent release of the
// last other copy cannot free the source under us.
void CHCString::CopyBeforeWrite() {
  // The test is for a count above 1, so a sole owner (1) and a locked buffer (-1) are written in
  // place. The extra byte in the copy carries the NUL along.
  CHCStringData* old = GetData();
  if (RefCount(old) > 1) {
    CHCStringData* fresh = NewBuffer(old->nDataLength);
    std::memcpy(fresh->data(), old->data(), static_cast<std::size_t>(old->nDataLength) + 1);
    m_pchData = fresh->data();
    Release(old);
  }
}

// Makes room for `length` bytes of new text, dropping the old text.
void CHCString::AllocBeforeWrite(int length) {
  // An unshared buffer that is large enough is reused: 40 bytes fit a 64-byte block without a new
  // allocation. The old length stays in the header until the caller sets the new one.
  CHCStringData* d = GetData();
  if (RefCount(d) > 1 || length > d->nAllocLength) {
    Release();
    AllocBuffer(length);
  }
}

// Replaces the text with `length` bytes, reusing the present buffer where possible. It reads the
// current header, so a constructor must call Init before coming here.
void CHCString::AssignCopy(int length, const char* text) {
  if (length == 0) {
    // A locked buffer keeps its storage; anything else becomes empty.
    CHCStringData* d = GetData();
    // The empty buffer also has a negative count, so it must be excluded before a negative count
    // can be read as a lock.
    if (d != EmptyData() && RefCount(d) < 0) {
      d->nDataLength = 0;
      m_pchData[0] = '\0';
    } else {
      Release();
    }
    return;
  }
  // With "abcdef" and a source at offset 2, copy holds "cdef" and the assignment then shares
  // copy's buffer. If this string is locked, the assignment comes back here with a source outside
  // the buffer, so the nesting stops after one step.
  if (text >= m_pchData && text <= m_pchData + GetData()->nDataLength) {
    // The source lies inside our own buffer: copy it out before reusing.
    CHCString copy(text, length);
    *this = copy;
    return;
  }
  AllocBeforeWrite(length);
  std::memcpy(m_pchData, text, static_cast<std::size_t>(length));
  GetData()->nDataLength = length;
  m_pchData[length] = '\0';
}

// Fills dest with copyLen bytes from copyIndex, leaving extraLen further bytes unset but counted
// in its length. dest's old pointer is overwritten unreleased, so it must be a string that owns no
// buffer, as the fresh locals in Mid, Left and Right are.
void CHCString::AllocCopy(CHCString& dest, int copyLen, int copyIndex, int extraLen) const {
  const int newLen = AddLengths(copyLen, extraLen);
  if (newLen == 0) {
    dest.Init();
    return;
  }
  dest.AllocBuffer(newLen);
  std::memcpy(dest.m_pchData, m_pchData + copyIndex, static_cast<std::size_t>(copyLen));
}

// Builds the joined text in a new buffer and overwrites the pointer without a release. That suits
// the operator+ functions, whose result starts as the empty buffer, and ConcatInPlace, which has
// saved its old buffer. If both lengths are 0 the string stays as it was.
void CHCString::ConcatCopy(int len1, const char* text1, int len2, const char* text2) {
  const int newLen = AddLengths(len1, len2);
  if (newLen == 0) return;
  AllocBuffer(newLen);
  // The length tests also keep a null source, which SafeStrlen measured as 0, away from memcpy.
  if (len1) std::memcpy(m_pchData, text1, static_cast<std::size_t>(len1));
  if (len2) std::memcpy(m_pchData + len1, text2, static_cast<std::size_t>(len2));
}

void CHCString::ConcatInPlace(int length, const char* text) {
  if (length == 0) return;
  CHCStringData* d = GetData();
  const int newLen = AddLengths(d->nDataLength, length);
  // The empty buffer has capacity 0, so appending to it takes this branch and does not write to
  // the static storage. Appending 70 bytes to 3 in a 64-byte block needs 73 and moves to a
  // 128-byte block.
  if (RefCount(d) > 1 || newLen > d->nAllocLength) {
    // Both parts go into a buffer of exactly the combined length; the old
    // buffer (which `text` may point into) is released afterwards.
    ConcatCopy(d->nDataLength, m_pchData, length, text);
    Release(d);
  } else {
    std::memmove(m_pchData + d->nDataLength, text, static_cast<std::size_t>(length));
    d->nDataLength = newLen;
    m_pchData[newLen] = '\0';
  }
}

// ---- Construction -------------------------------------------------------------

CHCString::CHCString() { Init(); }

CHCString::CHCString(const CHCString& src) {
  CHCStringData* d = src.GetData();
  // A negative count marks a locked or an empty source. The locked one has its characters
  // duplicated, because its owner may be writing through a raw pointer; the empty one has length 0
  // and leaves the new string empty.
  if (RefCount(d) >= 0) {
    AddRef(d);
    m_pchData = src.m_pchData;
  } else {
    Init();
    AssignCopy(d->nDataLength, src.m_pchData);
  }
}

CHCString::CHCString(char ch, int count) {
  Init();
  if (count > 0) {
    AllocBuffer(count);
    std::memset(m_pchData, static_cast<unsigned char>(ch), static_cast<std::size_t>(count));
  }
}

CHCString::CHCString(const char* text) {
  Init();
  const int n = SafeStrlen(text);
  if (n) {
    AllocBuffer(n);
    std::memcpy(m_pchData, text, static_cast<std::size_t>(n));
  }
}

CHCString::CHCString(const char* text, int length) {
  Init();
  // Exactly `length` bytes are taken, NULs included, so the caller must supply that many readable
  // bytes. A null pointer or a length of zero or less gives an empty string.
  if (length > 0 && text != nullptr) {
    AllocBuffer(length);
    std::memcpy(m_pchData, text, static_cast<std::size_t>(length));
  }
}

CHCString::CHCString(const unsigned char* text) : CHCString(reinterpret_cast<const char*>(text)) {}

CHCString::CHCString(const wchar_t* text) {
  Init();
  if (text) AssignWide(text, static_cast<int>(std::wcslen(text)));
}

CHCString::CHCString(const wchar_t* text, int count) {
  Init();
  if (text && count > 0) AssignWide(text, count);
}

// Converts `count` wide units into a fresh buffer of 2 x count bytes (the
// most that GBK needs; longer UTF-8 output is measured first), keeping the
// text up to its first NUL.
void CHCString::AssignWide(const wchar_t* text, int count) {
  // Convert counts in bytes on both sides, hence the scaling by the size of wchar_t.
  const std::size_t inBytes = static_cast<std::size_t>(count) * sizeof(wchar_t);
  std::size_t need = platform::Convert(platform::Encoding::kWide, platform::Encoding::kAnsi, text,
                                       inBytes, nullptr, 0);
  const std::size_t twice = static_cast<std::size_t>(count) * 2;
  // The larger of the two sizes wins: 3 wide units reserve at least 6 bytes, and more if the
  // measuring call asked for more.
  if (need < twice) need = twice;
  if (need > static_cast<std::size_t>(INT_MAX - 16)) throw std::bad_alloc();
  // AllocBuffer will overwrite the pointer, so the old reference has to be dropped first. When
  // nothing is needed the string simply stays empty.
  Release();
  if (need == 0) return;
  AllocBuffer(static_cast<int>(need));
  const std::size_t got = platform::Convert(platform::Encoding::kWide, platform::Encoding::kAnsi,
                                            text, inBytes, m_pchData, need);
  const std::size_t end = got < need ? got : need;
  m_pchData[end] = '\0';
  // The bytes produced (a counted text may hold NULs).
  const int len = static_cast<int>(end);
  // AllocBuffer set the length to the reserved size, so it must be cut back to the bytes produced;
  // with none produced the buffer is given up for the empty one.
  if (len == 0) {
    Release();
  } else {
    GetData()->nDataLength = len;
  }
}

CHCString::~CHCString() { Release(GetData()); }

// ---- Assignment ----------------------------------------------------------------

const CHCString& CHCString::operator=(const CHCString& src) {
  // Equal pointers mean self-assignment, two strings already sharing, or two empty ones, and need
  // no work.
  if (m_pchData != src.m_pchData) {
    CHCStringData* mine = GetData();
    CHCStringData* theirs = src.GetData();
    // A locked target has to keep its own storage and a source with a negative count cannot be
    // shared, so these cases copy characters instead of taking a reference. An empty source ends
    // in AssignCopy with length 0.
    if ((RefCount(mine) < 0 && mine != EmptyData()) || RefCount(theirs) < 0) {
      AssignCopy(theirs->nDataLength, src.m_pchData);
    } else {
      AddRef(theirs);
      Release();
      m_pchData = src.m_pchData;
    }
  }
  return *this;
}

const CHCString& CHCString::operator=(const char* text) {
  AssignCopy(SafeStrlen(text), text);
  return *this;
}

const CHCString& CHCString::operator=(const unsigned char* text) {
  return *this = reinterpret_cast<const char*>(text);
}

const CHCString& CHCString::operator=(char ch) {
  AssignCopy(1, &ch);
  return *this;
}

const CHCString& CHCString::operator=(const wchar_t* text) {
  // Null and empty wide text go through AssignCopy, which clears a locked buffer in place rather
  // than replacing it.
  if (text == nullptr || *text == 0) {
    AssignCopy(0, nullptr);
  } else {
    AssignWide(text, static_cast<int>(std::wcslen(text)));
  }
  return *this;
}

// ---- Concatenation ----------------------------------------------------------------

const CHCString& CHCString::operator+=(const CHCString& text) {
  ConcatInPlace(text.GetLength(), text.m_pchData);
  return *this;
}

const CHCString& CHCString::operator+=(char ch) {
  ConcatInPlace(1, &ch);
  return *this;
}

const CHCString& CHCString::operator+=(const char* text) {
  ConcatInPlace(SafeStrlen(text), text);
  return *this;
}

CHCString operator+(const CHCString& a, const CHCString& b) {
  CHCString s;
  // s still points at the static empty buffer, which needs no release, so ConcatCopy may overwrite
  // its pointer.
  s.ConcatCopy(a.GetLength(), a.m_pchData, b.GetLength(), b.m_pchData);
  return s;
}

CHCString operator+(const CHCString& a, const char* b) {
  CHCString s;
  s.ConcatCopy(a.GetLength(), a.m_pchData, SafeStrlen(b), b);
  return s;
}

CHCString operator+(const char* a, const CHCString& b) {
  CHCString s;
  s.ConcatCopy(SafeStrlen(a), a, b.GetLength(), b.m_pchData);
  return s;
}

CHCString operator+(const CHCString& a, char b) {
  CHCString s;
  s.ConcatCopy(a.GetLength(), a.m_pchData, 1, &b);
  return s;
}

CHCString operator+(char a, const CHCString& b) {
  CHCString s;
  s.ConcatCopy(1, &a, b.GetLength(), b.m_pchData);
  return s;
}

// ---- Queries ------------------------------------------------------------------------

int CHCString::Compare(const char* text) const {
  // A null argument compares as the empty string, here and in the three comparisons below.
  return mbcs::Compare(m_pchData, text ? text : "");
}
int CHCString::CompareNoCase(const char* text) const {
  return mbcs::CompareNoCase(m_pchData, text ? text : "");
}
int CHCString::Collate(const char* text) const {
  return mbcs::Collate(m_pchData, text ? text : "");
}
int CHCString::CollateNoCase(const char* text) const {
  return mbcs::CollateNoCase(m_pchData, text ? text : "");
}

int CHCString::Find(char ch) const { return Find(ch, 0); }

int CHCString::Find(char ch, int start) const {
  const int len = GetLength();
  if (start < 0) start = 0;
  if (start >= len) return -1;
  // The position found is relative to the shifted pointer, so start is added back: a hit at 2 when
  // searching from 5 returns 7.
  const int i = mbcs::FindChar(m_pchData + start, len - start, ch);
  return i < 0 ? -1 : i + start;
}

int CHCString::Find(const char* sub) const { return Find(sub, 0); }

int CHCString::Find(const char* sub, int start) const {
  if (start < 0) start = 0;
  // Unlike the character search, a start equal to the length is let through and searches the empty
  // tail at the NUL.
  if (start > GetLength()) return -1;
  const int i = mbcs::FindSubstring(m_pchData + start, sub ? sub : "");
  return i < 0 ? -1 : i + start;
}

int CHCString::ReverseFind(char ch) const { return mbcs::FindLastChar(m_pchData, GetLength(), ch); }

int CHCString::FindOneOf(const char* set) const {
  if (set == nullptr || *set == '\0') return -1;
  // SpanExcluding gives the length of the leading run free of characters from set. If that run
  // reaches a NUL there was no match; otherwise its length is the index of the first one.
  const int i = mbcs::SpanExcluding(m_pchData, set);
  return m_pchData[i] == '\0' ? -1 : i;
}

CHCString CHCString::Mid(int first) const {
  return Mid(first, GetLength() - (first < 0 ? 0 : first));
}

CHCString CHCString::Mid(int first, int count) const {
  const int len = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  // The 64-bit sum keeps Mid(2, INT_MAX) from overflowing. On 10 bytes, Mid(7, 5) is cut to 3.
  // Mid(12, 1) first gets -2 here, and the next line turns that into 0, so the two tests must stay
  // in this order.
  if (static_cast<std::int64_t>(first) + count > len) count = len - first;
  if (first > len) count = 0;
  // A request for the whole text goes through the copy constructor, which can share the buffer
  // instead of copying bytes.
  if (first == 0 && count == len) return *this;
  CHCString s;
  AllocCopy(s, count, first, 0);
  return s;
}

CHCString CHCString::Left(int count) const {
  if (count < 0) count = 0;
  if (count >= GetLength()) return *this;
  CHCString s;
  AllocCopy(s, count, 0, 0);
  return s;
}

CHCString CHCString::Right(int count) const {
  if (count < 0) count = 0;
  const int len = GetLength();
  if (count >= len) return *this;
  CHCString s;
  // The last count bytes start at len - count: Right(3) of 10 bytes copies from index 7.
  AllocCopy(s, count, len - count, 0);
  return s;
}

CHCString CHCString::SpanIncluding(const char* set) const {
  return Left(mbcs::SpanIncluding(m_pchData, set ? set : ""));
}

CHCString CHCString::SpanExcluding(const char* set) const {
  return Left(mbcs::SpanExcluding(m_pchData, set ? set : ""));
}

// Returns a separate array that the caller must free with delete[]. The copy runs to the stored
// length, so NULs inside the text are carried over.
char* CHCString::AllocANSIString() const {
  const std::size_t n = static_cast<std::size_t>(GetLength()) + 1;
  char* copy = new char[n];
  std::memcpy(copy, m_pchData, n);
  return copy;
}

namespace {
// A conversion with no output buffer just measures. Its result is in bytes and is divided down to
// wchar_t units.
std::size_t WideUnits(const char* text, int length) {
  return platform::Convert(platform::Encoding::kAnsi, platform::Encoding::kWide, text,
                           static_cast<std::size_t>(length), nullptr, 0) /
         sizeof(wchar_t);
}
}  // namespace

// Measures, allocates, then converts into the new string, which the caller owns. Failure throws a
// string literal, so a handler must catch const char*; one for std::exception will not see it.
wchar_t* CHCString::AllocSysString() const {
  const std::size_t units = WideUnits(m_pchData, GetLength());
  wchar_t* bstr =
      units > UINT_MAX ? nullptr : TwSysAllocStringLen(nullptr, static_cast<unsigned>(units));
  if (bstr == nullptr) throw "Alloc failed!";
  platform::Convert(platform::Encoding::kAnsi, platform::Encoding::kWide, m_pchData,
                    static_cast<std::size_t>(GetLength()), bstr, units * sizeof(wchar_t));
  return bstr;
}

// Resizes the caller's existing string, passing no source text because Convert fills it
// afterwards. The pointer behind bstr may change, so the caller must go on with the returned value
// or *bstr. Failure throws a const char* here too.
wchar_t* CHCString::SetSysString(wchar_t** bstr) const {
  const std::size_t units = WideUnits(m_pchData, GetLength());
  if (units > UINT_MAX || !TwSysReAllocStringLen(bstr, nullptr, static_cast<unsigned>(units))) {
    throw "ReAlloc failed!";
  }
  platform::Convert(platform::Encoding::kAnsi, platform::Encoding::kWide, m_pchData,
                    static_cast<std::size_t>(GetLength()), *bstr, units * sizeof(wchar_t));
  return *bstr;
}

// ---- Modification -------------------------------------------------------------------

void CHCString::SetAt(int i, char ch) {
  CopyBeforeWrite();
  m_pchData[i] = ch;
}

int CHCString::Insert(int i, char ch) {
  const char text[2] = {ch, '\0'};
  const int len = GetLength();
  if (i < 0) i = 0;
  if (i > len) i = len;
  // A NUL is inserted as one byte like any other.
  const int newLen = AddLengths(len, 1);
  // The new length has been checked by now, so an overflow throws while the string is still
  // unchanged.
  CopyBeforeWrite();
  if (GetData()->nAllocLength < newLen) {
    CHCStringData* old = GetData();
    AllocBuffer(newLen);
    std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(len) + 1);
    Release(old);
  }
  // The tail moves with its NUL, hence the extra byte: inserting at 1 in "abc" shifts the 3 bytes
  // of "bc" and NUL up by one.
  std::memmove(m_pchData + i + 1, m_pchData + i, static_cast<std::size_t>(len - i) + 1);
  m_pchData[i] = text[0];
  GetData()->nDataLength = newLen;
  return newLen;
}

int CHCString::Insert(int i, const char* text) {
  const int n = SafeStrlen(text);
  const int len = GetLength();
  if (n == 0) return len;
  if (i < 0) i = 0;
  if (i > len) i = len;
  // Making room would move or free the bytes that text points at. The copy has a buffer of its
  // own, so the nested call does not enter this branch again.
  if (text >= m_pchData && text <= m_pchData + len) {
    CHCString copy(text, n);  // inserting a piece of ourselves
    return Insert(i, copy.m_pchData);
  }
  const int newLen = AddLengths(len, n);
  CopyBeforeWrite();
  if (GetData()->nAllocLength < newLen) {
    CHCStringData* old = GetData();
    AllocBuffer(newLen);
    std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(len) + 1);
    Release(old);
  }
  // The gap must be opened before the new text goes in, since memcpy would otherwise overwrite the
  // tail.
  std::memmove(m_pchData + i + n, m_pchData + i, static_cast<std::size_t>(len - i) + 1);
  std::memcpy(m_pchData + i, text, static_cast<std::size_t>(n));
  GetData()->nDataLength = newLen;
  return newLen;
}

// Removes up to count bytes from i and returns the length before the deletion: Delete(1, 2) on
// "abcdef" leaves "adef" and returns 6.
int CHCString::Delete(int i, int count) {
  const int len = GetLength();
  if (i < 0) i = 0;
  if (count > 0 && i < len) {
    // Comparing with len - i, not adding i to count, avoids overflow for a huge count.
    if (count > len - i) count = len - i;
    CopyBeforeWrite();
    std::memmove(m_pchData + i, m_pchData + i + count,
                 static_cast<std::size_t>(len - i - count) + 1);
    GetData()->nDataLength = len - count;
  }
  return len;
}

int CHCString::Replace(char oldCh, char newCh) {
  if (oldCh == newCh) return 0;
  CopyBeforeWrite();
  const int len = GetLength();
  int count = 0;
  for (int i = 0; i < len;) {
    // Stepping by whole characters means that just the first byte of a character is compared, so a
    // trail byte that happens to equal oldCh stays untouched.
    const int n = mbcs::CharLength(m_pchData + i, static_cast<std::size_t>(len - i));
    if (m_pchData[i] == oldCh) {
      m_pchData[i] = newCh;
      ++count;
    }
    i += n;
  }
  return count;
}

namespace {
// Calls visit(index) for every occurrence of `sub` in the `len` bytes at s,
// left to right, continuing past NULs inside the text. visit returns where
// the search resumes.
template <class Visit>
void ForEachOccurrence(const char* s, int len, const char* sub, int subLen, Visit visit) {
  int pos = 0;
  while (pos < len) {
    // FindSubstring stops at a NUL, so a miss jumps past the next one. For "ab" in the 5 bytes
    // "ab", NUL, "ab": a hit at 0 resumes at 2, the miss there moves to 3, and the second hit ends
    // at 5.
    const int found = mbcs::FindSubstring(s + pos, sub);
    if (found >= 0 && pos + found + subLen <= len) {
      pos = visit(pos + found);
    } else {
      pos += static_cast<int>(std::strlen(s + pos)) + 1;
    }
  }
}
}  // namespace

// Works in two passes: the first counts the matches so that the final size is known, the second
// rewrites the text in one buffer with enough room for it. Returns the number of replacements.
int CHCString::Replace(const char* oldText, const char* newText) {
  const int oldLen = SafeStrlen(oldText);
  if (oldLen == 0) return 0;
  if (newText == nullptr) newText = "";
  const int newLen = SafeStrlen(newText);
  const int len = GetLength();

  int count = 0;
  ForEachOccurrence(m_pchData, len, oldText, oldLen, [&](int at) {
    ++count;
    return at + oldLen;
  });
  // Leaving before CopyBeforeWrite lets a string without a match go on sharing its buffer.
  if (count == 0) return 0;

  // The search text may lie in this string too: search with a copy of it.
  CHCString search;
  if (oldText >= m_pchData && oldText <= m_pchData + len) {
    // oldText now points into search, which lives to the end of the method and so outlasts the
    // rewriting loop.
    search = CHCString(oldText, oldLen);
    oldText = search.m_pchData;
  }
  // The replacement may point into this string: keep a copy while we write.
  CHCString replacement(newText, newLen);
  // Replacing "-" by "::" in "a-b-c" gives 5 + (2 - 1) * 2 = 7. A shorter replacement makes the
  // product negative and the present capacity is then enough.
  const int finalLen = AddLengths(len, static_cast<std::int64_t>(newLen - oldLen) * count);
  CopyBeforeWrite();
  if (GetData()->nAllocLength < finalLen) {
    CHCStringData* old = GetData();
    AllocBuffer(finalLen);
    std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(len) + 1);
    Release(old);
  }
  int curLen = len;
  // Replace left to right, resuming after each inserted replacement.
  int pos = 0;
  // Stopping at the count from the first pass keeps the text within finalLen, the size the buffer
  // was checked against.
  int done = 0;
  while (pos < curLen && done < count) {
    const int found = mbcs::FindSubstring(m_pchData + pos, oldText);
    if (found >= 0 && pos + found + oldLen <= curLen) {
      const int at = pos + found;
      // In "a-b-c" the first hit is at 1: 4 bytes, NUL included, move from 2 to 3 and "::" is
      // written, giving "a::b-c" with curLen 6 and pos 3. Resuming behind the replacement keeps a
      // change of "a" to "aa" from matching its own output.
      std::memmove(m_pchData + at + newLen, m_pchData + at + oldLen,
                   static_cast<std::size_t>(curLen - at - oldLen) + 1);
      std::memcpy(m_pchData + at, replacement.m_pchData, static_cast<std::size_t>(newLen));
      curLen += newLen - oldLen;
      pos = at + newLen;
      ++done;
    } else {
      pos += static_cast<int>(std::strlen(m_pchData + pos)) + 1;
    }
  }
  GetData()->nDataLength = curLen;
  m_pchData[curLen] = '\0';
  return count;
}

int CHCString::Remove(char ch) {
  CopyBeforeWrite();
  const int len = GetLength();
  int dst = 0;
  for (int src = 0; src < len;) {
    const int n = mbcs::CharLength(m_pchData + src, static_cast<std::size_t>(len - src));
    if (m_pchData[src] != ch) {
      // dst does not run ahead of src, so kept characters slide left over bytes already read; the
      // ranges may overlap, which memmove allows.
      std::memmove(m_pchData + dst, m_pchData + src, static_cast<std::size_t>(n));
      dst += n;
    }
    src += n;
  }
  // Nothing removed means nothing to write, which also keeps an empty string from storing into the
  // static buffer.
  if (dst != len) {
    m_pchData[dst] = '\0';
    GetData()->nDataLength = dst;
  }
  return len - dst;
}

void CHCString::MakeUpper() {
  CopyBeforeWrite();
  // The conversion happens in place and the stored length is not updated, so the mbcs routine has
  // to keep the byte count. The same holds for MakeLower and MakeReverse.
  mbcs::MakeUpper(m_pchData, GetLength());
}

void CHCString::MakeLower() {
  CopyBeforeWrite();
  mbcs::MakeLower(m_pchData, GetLength());
}

void CHCString::MakeReverse() {
  CopyBeforeWrite();
  mbcs::Reverse(m_pchData, GetLength());
}

namespace {
// Trimming predicates: does the character at p (n bytes) match?
struct SpaceMatch {
  bool operator()(const char* p, int n) const { return mbcs::IsSpace(p, n); }
};
// Requiring n == 1 keeps the lead byte of a longer character from matching ch.
struct CharMatch {
  char ch;
  bool operator()(const char* p, int n) const { return n == 1 && *p == ch; }
};
// Borrows the set pointer. The trimming methods that use it return early on a null or empty set.
struct SetMatch {
  const char* set;
  bool operator()(const char* p, int n) const { return mbcs::CharInSet(p, n, set); }
};

// Length of the leading run of matching characters.
template <class Match>
int LeadingRun(const char* s, int len, Match match) {
  int i = 0;
  while (i < len) {
    const int n = mbcs::CharLength(s + i, static_cast<std::size_t>(len - i));
    if (!match(s + i, n)) break;
    i += n;
  }
  return i;
}

// Where the final run of matching characters begins (len when none).
template <class Match>
int TrailingRunStart(const char* s, int len, Match match) {
  // Scans forward because a byte seen from the end may be a trail byte, and character boundaries
  // are known only from the start. In "a  b  " the run opened at 1 is dropped at b, a new one
  // opens at 4, and 4 is returned.
  int start = -1;
  for (int i = 0; i < len;) {
    const int n = mbcs::CharLength(s + i, static_cast<std::size_t>(len - i));
    if (match(s + i, n)) {
      if (start < 0) start = i;
    } else {
      start = -1;
    }
    i += n;
  }
  return start < 0 ? len : start;
}
}  // namespace

// Expands inside a CHCString method, since it uses the members directly. For "  ab" the run is 2,
// and 3 bytes (text and NUL) move to the front. A run of 0 writes nothing, so the empty buffer is
// left alone.
#define TARNWICK_TRIM_LEFT(match)                                                        \
  do {                                                                                   \
    CopyBeforeWrite();                                                                   \
    const int len = GetLength();                                                         \
    const int run = LeadingRun(m_pchData, len, match);                                   \
    if (run > 0) {                                                                       \
      std::memmove(m_pchData, m_pchData + run, static_cast<std::size_t>(len - run) + 1); \
      GetData()->nDataLength = len - run;                                                \
    }                                                                                    \
  } while (0)

// Cutting the end moves no bytes: a NUL goes where the final run starts. With no run, start equals
// len and nothing is written.
#define TARNWICK_TRIM_RIGHT(match)                             \
  do {                                                         \
    CopyBeforeWrite();                                         \
    const int len = GetLength();                               \
    const int start = TrailingRunStart(m_pchData, len, match); \
    if (start < len) {                                         \
      m_pchData[start] = '\0';                                 \
      GetData()->nDataLength = start;                          \
    }                                                          \
  } while (0)

void CHCString::TrimLeft() { TARNWICK_TRIM_LEFT(SpaceMatch()); }
void CHCString::TrimRight() { TARNWICK_TRIM_RIGHT(SpaceMatch()); }
void CHCString::Trim() {
  // Trimming the right end first leaves less to move: "  ab  " is cut to 4 bytes, then TrimLeft
  // moves 3 bytes instead of 5.
  TrimRight();
  TrimLeft();
}
void CHCString::TrimLeft(char ch) { TARNWICK_TRIM_LEFT(CharMatch{ch}); }
void CHCString::TrimRight(char ch) { TARNWICK_TRIM_RIGHT(CharMatch{ch}); }
void CHCString::TrimLeft(const char* set) {
  if (set == nullptr || *set == '\0') return;
  TARNWICK_TRIM_LEFT(SetMatch{set});
}
void CHCString::TrimRight(const char* set) {
  if (set == nullptr || *set == '\0') return;
  TARNWICK_TRIM_RIGHT(SetMatch{set});
}
#undef TARNWICK_TRIM_LEFT
#undef TARNWICK_TRIM_RIGHT

void CHCString::CharToOemA() {
  CopyBeforeWrite();
  platform::AnsiToOem(m_pchData, GetLength());
}

void CHCString::OemToCharA() {
  CopyBeforeWrite();
  platform::OemToAnsi(m_pchData, GetLength());
}

void CHCString::Empty() {
  CHCStringData* d = GetData();
  if (d == EmptyData()) return;
  // A locked buffer is emptied in place so that a pointer obtained from LockBuffer stays valid.
  if (RefCount(d) < 0) {
    d->nDataLength = 0;
    m_pchData[0] = '\0';
  } else {
    Release();
  }
}

// ---- Buffer access ----------------------------------------------------------------------

char* CHCString::GetBuffer(int minCapacity) {
  // Returns an unshared buffer with room for minCapacity bytes, keeping the text. After writing
  // through the pointer, call ReleaseBuffer so that the stored length matches. With 0 on an empty
  // string the result is the static empty text, which must not be written.
  if (minCapacity < 0) minCapacity = 0;
  CHCStringData* old = GetData();
  if (RefCount(old) > 1 || minCapacity > old->nAllocLength) {
    const int len = old->nDataLength;
    // A request smaller than the text must not truncate it: GetBuffer(0) on a shared 3-byte string
    // still allocates for 3.
    AllocBuffer(minCapacity > len ? minCapacity : len);
    if (m_pchData != EmptyText()) {
      std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(len) + 1);
      // AllocBuffer recorded the requested size as the length, so the real text length is put
      // back.
      GetData()->nDataLength = len;
    }
    Release(old);
  }
  return m_pchData;
}

void CHCString::ReleaseBuffer(int newLength) {
  CopyBeforeWrite();
  CHCStringData* d = GetData();
  if (d == EmptyData()) return;
  // -1 asks for the length to be measured, looking no further than the capacity in case the writer
  // left no NUL. Other negative values become 0, and 70 on a 64-byte block becomes 64.
  if (newLength == -1) {
    newLength = static_cast<int>(strnlen(m_pchData, static_cast<std::size_t>(d->nAllocLength)));
  }
  if (newLength < 0) newLength = 0;
  if (newLength > d->nAllocLength) newLength = d->nAllocLength;
  d->nDataLength = newLength;
  m_pchData[newLength] = '\0';
}

char* CHCString::GetBufferSetLength(int length) {
  if (length < 0) length = 0;
  // GetBuffer guarantees the capacity, so the NUL at length fits. When the text grows, the bytes
  // between the old and new end are left for the caller to fill.
  GetBuffer(length);
  CHCStringData* d = GetData();
  if (d != EmptyData()) {
    d->nDataLength = length;
    m_pchData[length] = '\0';
  }
  return m_pchData;
}

void CHCString::FreeExtra() {
  CHCStringData* old = GetData();
  // Moves the text to the smallest size that holds it: 5 bytes in a 512-byte block go to a 64-byte
  // one, and a length of 0 returns to the static empty buffer.
  if (old->nDataLength != old->nAllocLength) {
    const int len = old->nDataLength;
    AllocBuffer(len);
    if (len) std::memcpy(m_pchData, old->data(), static_cast<std::size_t>(len));
    Release(old);
  }
}

char* CHCString::LockBuffer() {
  // GetBuffer(0) first replaces a shared buffer by a private one; storing -1 over a count of 2
  // would lose the other string's reference. From then on copying and assigning from this string
  // duplicate its characters.
  char* p = GetBuffer(0);
  CHCStringData* d = GetData();
  if (d != EmptyData()) platform::AtomicStore(Refs(d), -1);
  return p;
}

void CHCString::UnlockBuffer() {
  CHCStringData* d = GetData();
  // A locked buffer is not shared, so its one owner is the whole count and 1 is the right value to
  // restore. A buffer that is not locked keeps its count.
  if (d != EmptyData() && RefCount(d) == -1) platform::AtomicStore(Refs(d), 1);
}

}  // namespace TarnwickLib
