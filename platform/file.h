// The file class under the package stream: a file opened for reading, or
// created empty for reading and writing, read and written at the current
// position. A failed write throws FileError carrying the operating system's
// error number; reads report how many bytes they got.
#ifndef TARNWICK_PLATFORM_FILE_H_
#define TARNWICK_PLATFORM_FILE_H_

#include <cstdint>

#include "tarnwick/package.h"  // FileError is part of the public interface

namespace TarnwickLib {
namespace platform {

class File {
 public:
  enum class Mode {
    kRead,            // an existing file, reading only
    kCreateReadWrite  // created (or truncated to) empty, reading and writing
  };

  File() = default;
  ~File();  // closes the file if open
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path` (bytes passed to the operating system as given). Returns
  // false, leaving the object closed, when the file cannot be opened.
  bool Open(const char* path, Mode mode);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Reads up to `size` bytes at the position; returns the number read (short
  // at the end of the file, 0 on error).
  std::size_t Read(void* data, std::size_t size);
  // Writes all `size` bytes at the position, looping over short writes and
  // interruptions. Throws FileError on failure.
  void Write(const void* data, std::size_t size);
  // Moves the position to 0; returns it.
  std::uint64_t SeekToBegin();
  // Current position, file length, and a new length (throws FileError).
  std::uint64_t Position() const;
  std::uint64_t Length() const;
  void SetLength(std::uint64_t length);

 private:
  int fd_ = -1;
};

}  // namespace platform
}  // namespace TarnwickLib

#endif  // TARNWICK_PLATFORM_FILE_H_
