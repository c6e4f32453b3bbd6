// The file class under the package stream: a file opened for reading, or
// created empty for reading and writing, read and written at the current
// position. Every operation the operating system refuses throws FileError
// (tarnwick/package.h) carrying the C library's error number, EBADF for any
// operation on a closed file; only Open reports failure through its result.
// Reads report how many bytes they got (short only at the end of the file).
#ifndef TARNWICK_PLATFORM_FILE_H_
#define TARNWICK_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace TarnwickLib {
namespace platform {

class File {
 public:
  enum class Mode {
    kRead,            // an existing file, reading only
    kCreateReadWrite  // created (or truncated to) empty, reading and writing
  };

  File();
  ~File();  // closes the file if open
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path` (bytes passed to the operating system as given). Returns
  // false, leaving the object closed, when the file cannot be opened or is a
  // directory. REQUIRES: the object is closed.
  bool Open(const char* path, Mode mode);
  bool IsOpen() const { return handle_ != nullptr; }
  // Closes the file; does nothing when it is closed.
  void Close();

  // Reads up to `size` bytes at the position, looping over short reads and
  // interruptions; returns the number read, fewer than `size` only at the
  // end of the file. Throws FileError on a read error.
  std::size_t Read(void* data, std::size_t size);
  // Writes all `size` bytes at the position, looping over short writes and
  // interruptions. Throws FileError on failure; the bytes before the failure
  // may be in the file.
  void Write(const void* data, std::size_t size);
  // Moves the position to 0; returns it.
  std::uint64_t SeekToBegin();
  // Current position, file length, and a new length (the position stays).
  std::uint64_t Position() const;
  std::uint64_t Length() const;
  void SetLength(std::uint64_t length);

 private:
  // The open file of the operating system: an owner of its descriptor or
  // handle that closes it on destruction, one type per system.
  class Handle;
  // The handle of an open file; throws FileError (EBADF) when it is closed.
  const Handle& Opened(const char* operation) const;

  std::unique_ptr<Handle> handle_;
};

// Throws the FileError of a refused operation: the operation's name and the
// C library's error number, with the C library's text for that number.
// Every system's file class reports its errors through this one helper.
[[noreturn]] void ThrowFileError(const char* operation, int errorNumber);

}  // namespace platform
}  // namespace TarnwickLib

#endif  // TARNWICK_PLATFORM_FILE_H_
