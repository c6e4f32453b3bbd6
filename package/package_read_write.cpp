// The package stream: typed values and strings at the file position, in the
// layout documented in tarnwick/package.h.
#include "package/package_read_write.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "core/mbcs.h"
#include "platform/platform.h"

namespace TarnwickLib {

namespace {

// The string's first byte: 0 for 8-bit text, anything else for UTF-16LE.
constexpr char kNarrowFlag = 0;
// A string of this many UTF-16 units or more reads as the empty text.
constexpr std::size_t kMaxWideUnits = 0x3FFFFFFF;

template <std::size_t N>
struct UnsignedOfSize;
template <>
struct UnsignedOfSize<1> {
  typedef std::uint8_t type;
};
template <>
struct UnsignedOfSize<4> {
  typedef std::uint32_t type;
};
template <>
struct UnsignedOfSize<8> {
  typedef std::uint64_t type;
};

// Values are stored little-endian whatever the machine's order.
template <class T>
void EncodeLittleEndian(T v, unsigned char* out) {
  typename UnsignedOfSize<sizeof(T)>::type bits;
  std::memcpy(&bits, &v, sizeof v);
  for (std::size_t i = 0; i < sizeof v; ++i) {
    out[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(bits) >> (8 * i));
  }
}

template <class T>
T DecodeLittleEndian(const unsigned char* in) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  const typename UnsignedOfSize<sizeof(T)>::type narrow =
      static_cast<typename UnsignedOfSize<sizeof(T)>::type>(bits);
  T v;
  std::memcpy(&v, &narrow, sizeof v);
  return v;
}

std::size_t LengthToNul(const char* s, std::size_t size) {
  const void* nul = std::memchr(s, 0, size);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - s) : size;
}

unsigned Utf16Unit(const unsigned char* p) { return p[0] | (p[1] << 8); }
bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u < 0xE000; }

// Reversing UTF-16 text unit by unit turns a surrogate pair around. A low
// surrogate followed by a high one is never valid text, so such a pair is put
// back in order and reads as its character instead of as two replacements.
void RestoreReversedPairs(unsigned char* units, std::size_t count) {
  for (std::size_t i = 0; i + 1 < count; ++i) {
    unsigned char* p = units + 2 * i;
    if (IsLowSurrogate(Utf16Unit(p)) && IsHighSurrogate(Utf16Unit(p + 2))) {
      std::swap(p[0], p[2]);
      std::swap(p[1], p[3]);
      ++i;
    }
  }
}

// The reversed 8-bit text of a string's n bytes: the ANSI text itself for
// flag 0, otherwise the UTF-16LE units up to the first NUL unit converted to
// the ANSI code page. False when no memory can be had for the conversion.
bool DecodeReversedText(char flag, char* bytes, std::size_t n, std::string* out) {
  if (flag == kNarrowFlag) {
    out->assign(bytes, LengthToNul(bytes, n));
    return true;
  }
  unsigned char* units = reinterpret_cast<unsigned char*>(bytes);
  std::size_t count = 0;
  while (count < n / 2 && Utf16Unit(units + 2 * count) != 0) ++count;
  out->clear();
  if (count == 0 || count >= kMaxWideUnits) return true;
  RestoreReversedPairs(units, count);
  using platform::Encoding;
  const std::size_t size =
      platform::Convert(Encoding::kUtf16LE, Encoding::kAnsi, units, 2 * count, nullptr, 0);
  // Nothing converted, or more than a string can hold: the empty text.
  if (size == 0 || size >= static_cast<std::size_t>(INT_MAX)) return true;
  std::unique_ptr<char[]> ansi(new (std::nothrow) char[size]);
  if (!ansi) return false;
  if (platform::Convert(Encoding::kUtf16LE, Encoding::kAnsi, units, 2 * count, ansi.get(), size) !=
      size) {
    return true;  // the empty text, as for any failed conversion
  }
  out->assign(ansi.get(), LengthToNul(ansi.get(), size));
  return true;
}

}  // namespace

IPackageReadWrite::~IPackageReadWrite() {}

bool CPackageReadWrite::OpenFile(const char* path, bool create) {
  return Open(path, create ? Mode::kCreateReadWrite : Mode::kRead);
}

void CPackageReadWrite::CloseFile() { Close(); }

unsigned long long CPackageReadWrite::Truncate() {
  SetLength(0);
  return SeekToBegin();
}

unsigned long long CPackageReadWrite::SeekToBegin() { return File::SeekToBegin(); }

unsigned long long CPackageReadWrite::GetLength() { return Length(); }

std::uint64_t CPackageReadWrite::BytesLeft() const {
  const std::uint64_t length = Length();
  const std::uint64_t position = Position();
  return position < length ? length - position : 0;
}

// ---- Raw blocks: every failure becomes false ----------------------------------

bool CPackageReadWrite::WriteData(const void* data, int size) {
  if (size < 0 || (data == nullptr && size > 0)) return false;
  try {
    Write(data, static_cast<std::size_t>(size));
    return true;
  } catch (...) {
    return false;
  }
}

bool CPackageReadWrite::ReadData(void* data, int size) {
  if (size < 0 || (data == nullptr && size > 0)) return false;
  try {
    return Read(data, static_cast<std::size_t>(size)) == static_cast<std::size_t>(size);
  } catch (...) {
    return false;
  }
}

// ---- Typed values: file errors pass to the caller -----------------------------

template <class T>
bool CPackageReadWrite::WriteTyped(T v) {
  unsigned char bytes[sizeof v];
  EncodeLittleEndian(v, bytes);
  Write(bytes, sizeof bytes);
  return true;
}

// Reads into a local buffer, so a short read leaves *v as it was.
template <class T>
bool CPackageReadWrite::ReadTyped(T* v) {
  unsigned char bytes[sizeof(T)];
  if (Read(bytes, sizeof bytes) != sizeof bytes) return false;
  *v = DecodeLittleEndian<T>(bytes);
  return true;
}

bool CPackageReadWrite::WriteValue1(int v) { return WriteTyped(v); }
bool CPackageReadWrite::WriteValue2(int v) { return WriteTyped(v); }
bool CPackageReadWrite::WriteValue3(float v) { return WriteTyped(v); }
bool CPackageReadWrite::WriteValue4(double v) { return WriteTyped(v); }
bool CPackageReadWrite::WriteValue5(int v) { return WriteTyped(v); }
bool CPackageReadWrite::WriteValue7(unsigned int v) { return WriteTyped(v); }
bool CPackageReadWrite::WriteValue8(long long v) { return WriteTyped(v); }
bool CPackageReadWrite::WriteValue9(char v) { return WriteTyped(v); }
bool CPackageReadWrite::WriteValue10(int v) { return WriteTyped(v); }

bool CPackageReadWrite::ReadValue1(int* v) { return ReadTyped(v); }
bool CPackageReadWrite::ReadValue2(unsigned char* v) { return ReadTyped(v); }
bool CPackageReadWrite::ReadValue3(float* v) { return ReadTyped(v); }
bool CPackageReadWrite::ReadValue4(double* v) { return ReadTyped(v); }
bool CPackageReadWrite::ReadValue5(int* v) { return ReadTyped(v); }
bool CPackageReadWrite::ReadValue7(unsigned int* v) { return ReadTyped(v); }
bool CPackageReadWrite::ReadValue8(long long* v) { return ReadTyped(v); }
bool CPackageReadWrite::ReadValue9(char* v) { return ReadTyped(v); }
bool CPackageReadWrite::ReadValue10(int* v) { return ReadTyped(v); }

// ---- Strings --------------------------------------------------------------------

// flag 0 | n | the characters reversed, then NUL. Only the text before a NUL
// inside the string is reversed (the bytes after it keep their order), which
// is how the files of the Windows library lay such a string out; it reads back
// as its part before the NUL.
bool CPackageReadWrite::WriteString(CString text) {
  const int length = text.GetLength();
  if (length >= INT_MAX) return false;  // n would not fit its 4 bytes
  std::string copy(static_cast<const char*>(text), static_cast<std::size_t>(length) + 1);
  mbcs::Reverse(&copy[0], static_cast<int>(LengthToNul(copy.data(), length)));
  WriteValue9(kNarrowFlag);
  WriteValue5(length + 1);
  Write(copy.data(), copy.size());
  return true;
}

// n comes from the file and is checked against the bytes that are really
// left before anything is allocated, so a corrupt length can neither make a
// huge or negative allocation nor read past the buffer.
bool CPackageReadWrite::ReadString(CString& text) {
  char flag;
  int n;
  if (!ReadValue9(&flag) || !ReadValue5(&n)) return false;
  if (n < 1 || static_cast<std::uint64_t>(n) > BytesLeft()) return false;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[n]);
  if (!bytes) return false;
  if (Read(bytes.get(), static_cast<std::size_t>(n)) != static_cast<std::size_t>(n)) return false;
  std::string reversed;
  if (!DecodeReversedText(flag, bytes.get(), static_cast<std::size_t>(n), &reversed)) return false;
  mbcs::Reverse(&reversed[0], static_cast<int>(reversed.size()));
  text = CString(reversed.data(), static_cast<int>(reversed.size()));
  return true;
}

}  // namespace TarnwickLib
