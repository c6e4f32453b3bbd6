// Tarnwick package files: the tools object (ITarnwick) handed out by the one
// exported plain function _Tarnwick, and the binary stream over one open
// package file (IPackageReadWrite), which writes and reads raw blocks and
// typed values at the current file position.
//
// Ownership. The tools object belongs to the library: it lives from the first
// call of _Tarnwick until the library is unloaded, and the host never deletes
// it. A stream returned by ITarnwick::Open belongs to the host: close it with
// ITarnwick::Close when done, then delete it (delete through an
// IPackageReadWrite pointer is correct; the destructor closes the file first
// if it is still open, so deleting without Close is fine too).
//
// Threads. No locks. The tools object may be used from any thread; one stream
// is used by one thread at a time.
//
// Failure. Open returns null when the file cannot be opened. The raw block
// operations (WriteData, ReadData) return false on any failure. The typed
// operations return false on a short read at the end of the file; a write that
// fails, or a read, seek or length change that the operating system refuses,
// throws FileError (below), which carries the C library's error number (ENOSPC
// for a full disk, EBADF for a write to a file opened for reading or for any
// operation on a closed stream).
//
// Package file format. A package file is a plain sequence of the values
// below, with no header, padding or alignment; the sequence is whatever the
// host writes. The layout is the same on every platform:
//
//   8-bit value    1 byte
//   32-bit value   4 bytes, little-endian (int, float or flag)
//   64-bit value   8 bytes, little-endian (double or 64-bit integer)
//   raw block      the `size` bytes as passed
//   string         flag    1 byte   0: 8-bit text in the ANSI code page;
//                                   any other value: UTF-16LE text
//                  n       4 bytes  little-endian, the byte count of what
//                                   follows, terminator included
//                  text    n bytes  the characters in reverse order (a
//                                   multibyte character keeps its bytes in
//                                   order), then the terminator: one NUL
//                                   byte for 8-bit text, one NUL unit (two
//                                   zero bytes) for UTF-16LE text
//
// Examples: WriteString("abc") writes 00 | 04 00 00 00 | 63 62 61 00; the
// empty string writes 00 | 01 00 00 00 | 00; GBK "\xD6\xD0\xCE\xC4" (two
// double-byte characters) writes 00 | 05 00 00 00 | CE C4 D6 D0 00. WriteString
// always writes flag 0; ReadString reads both forms.
//
// Each typed write stores the bytes of its argument unchanged, each typed read
// fills its variable with the bytes read. The writes and reads pair up in
// order (WriteValue1 with ReadValue1, ...), except the second pair:
// WriteValue2 stores 4 bytes while ReadValue2 takes 1 byte, so a value written
// by WriteValue2 reads back with a 4-byte read (ReadValue1, for instance).
#ifndef TARNWICK_PACKAGE_H_
#define TARNWICK_PACKAGE_H_

#include <stdexcept>

#include "tarnwick/core.h"
#include "tarnwick/export.h"

namespace TarnwickLib {

// The string type of the package interface.
typedef CHCString CString;

// A file operation that the operating system refused. ErrorNumber() is the C
// library's errno value (ENOSPC, EBADF, EIO, ...); what() names the operation
// and the system's description of the error.
class TARNWICK_API FileError : public std::runtime_error {
 public:
  FileError(int errorNumber, const char* message);
  virtual ~FileError() noexcept;
  int ErrorNumber() const { return m_errorNumber; }

 private:
  int m_errorNumber;
};

// A binary stream over one open package file. The position starts at 0 when
// the stream is opened and advances by the bytes each operation writes or
// reads. After ITarnwick::Close every operation fails as on a file error
// (EBADF): the raw block operations return false, the others throw.
class TARNWICK_API IPackageReadWrite {
 public:
  // Closes the file if it is still open.
  virtual ~IPackageReadWrite();

  // Sets the file length to 0 and the position to 0; returns the new
  // position (0). Throws FileError when the file cannot be shortened (a file
  // opened for reading only).
  virtual unsigned long long Truncate() = 0;
  // Moves the position to 0; returns it. Throws FileError on failure.
  virtual unsigned long long SeekToBegin() = 0;
  // The file length in bytes. Throws FileError on failure.
  virtual unsigned long long GetLength() = 0;

  // Writes the `size` bytes at `data`. Returns false, and never throws, when
  // the write fails (part of the block may then be in the file) or when size
  // is negative; size 0 writes nothing and returns true.
  virtual bool WriteData(const void* data, int size) = 0;

  // Typed writes: each stores its argument's bytes and returns true; a write
  // that fails throws FileError.
  virtual bool WriteValue1(int v) = 0;     // 4 bytes
  virtual bool WriteValue2(int v) = 0;     // 4 bytes (read back with a 4-byte read)
  virtual bool WriteValue3(float v) = 0;   // 4 bytes
  virtual bool WriteValue4(double v) = 0;  // 8 bytes
  virtual bool WriteValue5(int v) = 0;     // 4 bytes
  // Writes `text` in the string layout above, with flag 0. Returns true;
  // throws FileError when a write fails (the string may then be partly in
  // the file).
  virtual bool WriteString(CString text) = 0;
  virtual bool WriteValue7(unsigned int v) = 0;  // 4 bytes
  virtual bool WriteValue8(long long v) = 0;     // 8 bytes
  virtual bool WriteValue9(char v) = 0;          // 1 byte
  virtual bool WriteValue10(int v) = 0;          // 4 bytes

  // Reads `size` bytes into `data`. True only when exactly `size` bytes were
  // read; false, and never throws, at the end of the file, on a read error or
  // for a negative size (the bytes that arrived are in `data` and the
  // position is past them). Size 0 reads nothing and returns true.
  virtual bool ReadData(void* data, int size) = 0;

  // Typed reads: each reads 1, 4 or 8 bytes into *v and returns true, or
  // returns false, leaving *v unchanged, when fewer bytes are left in the
  // file (the position is then at the end of the file). A read error throws
  // FileError.
  virtual bool ReadValue1(int* v) = 0;            // 4 bytes
  virtual bool ReadValue2(unsigned char* v) = 0;  // 1 byte
  virtual bool ReadValue3(float* v) = 0;          // 4 bytes
  virtual bool ReadValue4(double* v) = 0;         // 8 bytes
  virtual bool ReadValue5(int* v) = 0;            // 4 bytes
  // Reads a string in the layout above. Flag 0: the text up to its first NUL.
  // Any other flag: UTF-16LE text up to its first NUL unit, converted to the
  // current ANSI code page (a character the code page lacks becomes '?').
  // Returns false, leaving `text` unchanged, when the flag or n cannot be
  // read, when n is below 1 or larger than the bytes left in the file, or
  // when the buffer for the text cannot be allocated; for a bad n the
  // position is just past n and no text byte has been read. A read error
  // throws FileError.
  virtual bool ReadString(CString& text) = 0;
  virtual bool ReadValue7(unsigned int* v) = 0;  // 4 bytes
  virtual bool ReadValue8(long long* v) = 0;     // 8 bytes
  virtual bool ReadValue9(char* v) = 0;          // 1 byte
  virtual bool ReadValue10(int* v) = 0;          // 4 bytes
};

// The tools object: opens and closes package files.
class TARNWICK_API ITarnwick {
 public:
  virtual ~ITarnwick();

  // Opens `path` (its bytes are passed to the operating system as given).
  // With `create` the file is created, or emptied if it exists, and opened
  // for reading and writing; without it an existing file is opened for
  // reading only. Returns a new stream positioned at 0, which the caller
  // owns, or null when the file cannot be opened (missing without `create`,
  // no access, a directory, a missing parent directory); no reason is given.
  virtual IPackageReadWrite* Open(CString path, bool create) = 0;
  // Closes the stream's file and returns true; the stream is not deleted.
  // Returns false for null or for a stream that this library did not open.
  virtual bool Close(IPackageReadWrite* stream) = 0;
};

// Returns the library's tools object; the argument is ignored. Every call
// returns the same object, created at the first call. Exported unmangled.
extern "C" TARNWICK_API ITarnwick* _Tarnwick(void* reserved);

}  // namespace TarnwickLib

#endif  // TARNWICK_PACKAGE_H_
