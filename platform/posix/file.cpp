// The file class over POSIX file descriptors.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace TarnwickLib {
namespace platform {

namespace {

// One read or write call moves at most this many bytes, well inside ssize_t
// and the kernel's own per-call limit; the loops do the rest.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// Every refusal of the operating system becomes a FileError here, named after
// the operation that failed.
[[noreturn]] void ThrowFileError(const char* operation, int errorNumber) {
  const std::string message =
      std::string(operation) + ": " + std::generic_category().message(errorNumber);
  throw FileError(errorNumber, message.c_str());
}

[[noreturn]] void ThrowLastError(const char* operation) { ThrowFileError(operation, errno); }

int OpenFlags(File::Mode mode) {
  switch (mode) {
    case File::Mode::kRead:
      return O_RDONLY | O_CLOEXEC;
    case File::Mode::kCreateReadWrite:
      return O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
  }
  return O_RDONLY | O_CLOEXEC;
}

}  // namespace

File::~File() { Close(); }

bool File::Open(const char* path, Mode mode) {
  if (fd_ >= 0 || path == nullptr) return false;
  int fd;
  do {
    fd = ::open(path, OpenFlags(mode), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // A directory opens for reading here but is no file to read a package
  // from; refuse it as the other platforms do.
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void File::Close() {
  if (fd_ < 0) return;
  // The descriptor is released even when close reports an error (and must
  // not be closed again after EINTR), so the result is not acted on.
  ::close(fd_);
  fd_ = -1;
}

std::size_t File::Read(void* data, std::size_t size) {
  char* out = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = size - done < kMaxChunk ? size - done : kMaxChunk;
    const ssize_t got = ::read(fd_, out + done, chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowLastError("read");
    }
    if (got == 0) break;  // end of file
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void File::Write(const void* data, std::size_t size) {
  const char* in = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = size - done < kMaxChunk ? size - done : kMaxChunk;
    const ssize_t put = ::write(fd_, in + done, chunk);
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowLastError("write");
    }
    // A write that moves nothing would repeat forever; the device is full.
    if (put == 0) ThrowFileError("write", ENOSPC);
    done += static_cast<std::size_t>(put);
  }
}

std::uint64_t File::SeekToBegin() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) ThrowLastError("seek");
  return 0;
}

std::uint64_t File::Position() const {
  const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) ThrowLastError("seek");
  return static_cast<std::uint64_t>(pos);
}

std::uint64_t File::Length() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowLastError("stat");
  return static_cast<std::uint64_t>(st.st_size);
}

void File::SetLength(std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(INT64_MAX)) ThrowFileError("truncate", EFBIG);
  int rc;
  do {
    rc = ::ftruncate(fd_, static_cast<off_t>(length));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) ThrowLastError("truncate");
}

}  // namespace platform
}  // namespace TarnwickLib
