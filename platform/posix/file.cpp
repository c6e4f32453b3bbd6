// The file class over POSIX file descriptors.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace TarnwickLib {
namespace platform {

// Owns one open descriptor and closes it on destruction. The descriptor is
// released even when close reports an error (and must not be closed again
// after EINTR), so the result is not acted on.
class File::Handle {
 public:
  explicit Handle(int fd) : fd_(fd) {}
  ~Handle() { ::close(fd_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  int fd() const { return fd_; }

 private:
  const int fd_;
};

namespace {

// One read or write call moves at most this many bytes, well inside ssize_t
// and the kernel's own per-call limit; the loops do the rest.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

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

File::File() = default;
File::~File() = default;

const File::Handle& File::Opened(const char* operation) const {
  if (!handle_) ThrowFileError(operation, EBADF);
  return *handle_;
}

bool File::Open(const char* path, Mode mode) {
  if (handle_ || path == nullptr) return false;
  int fd;
  do {
    fd = ::open(path, OpenFlags(mode), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  std::unique_ptr<Handle> handle(new (std::nothrow) Handle(fd));
  if (!handle) {
    ::close(fd);
    return false;
  }
  // A directory opens for reading here but is no file to read a package
  // from; refuse it as the other platforms do.
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  handle_ = std::move(handle);
  return true;
}

void File::Close() { handle_.reset(); }

std::size_t File::Read(void* data, std::size_t size) {
  const int fd = Opened("read").fd();
  char* out = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = size - done < kMaxChunk ? size - done : kMaxChunk;
    const ssize_t got = ::read(fd, out + done, chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("read", errno);
    }
    if (got == 0) break;  // end of file
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void File::Write(const void* data, std::size_t size) {
  const int fd = Opened("write").fd();
  const char* in = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = size - done < kMaxChunk ? size - done : kMaxChunk;
    const ssize_t put = ::write(fd, in + done, chunk);
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("write", errno);
    }
    // A write that moves nothing would repeat forever; the device is full.
    if (put == 0) ThrowFileError("write", ENOSPC);
    done += static_cast<std::size_t>(put);
  }
}

std::uint64_t File::SeekToBegin() {
  if (::lseek(Opened("seek").fd(), 0, SEEK_SET) < 0) ThrowFileError("seek", errno);
  return 0;
}

std::uint64_t File::Position() const {
  const off_t pos = ::lseek(Opened("seek").fd(), 0, SEEK_CUR);
  if (pos < 0) ThrowFileError("seek", errno);
  return static_cast<std::uint64_t>(pos);
}

std::uint64_t File::Length() const {
  struct stat st;
  if (::fstat(Opened("stat").fd(), &st) != 0) ThrowFileError("stat", errno);
  return static_cast<std::uint64_t>(st.st_size);
}

void File::SetLength(std::uint64_t length) {
  const int fd = Opened("truncate").fd();
  if (length > static_cast<std::uint64_t>(INT64_MAX)) ThrowFileError("truncate", EFBIG);
  int rc;
  do {
    rc = ::ftruncate(fd, static_cast<off_t>(length));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) ThrowFileError("truncate", errno);
}

}  // namespace platform
}  // namespace TarnwickLib
