// The file class over the Win32 file API.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include "platform/file.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/codepage.h"

namespace TarnwickLib {
namespace platform {

// Owns one open kernel file handle and closes it on destruction.
class File::Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { CloseHandle(h_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }

 private:
  const HANDLE h_;
};

namespace {

// One ReadFile or WriteFile call moves at most this many bytes (the calls
// count in DWORD); the loops do the rest.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// The C library's number for a Win32 error of an operation on an open file.
// ERROR_ACCESS_DENIED there means the handle was not opened for that access
// (a write to a file opened for reading), which the C library reports as
// EBADF.
int ErrorNumberOf(DWORD error) {
  switch (error) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

[[noreturn]] void ThrowLastError(const char* operation) {
  ThrowFileError(operation, ErrorNumberOf(GetLastError()));
}

std::uint64_t Seek(HANDLE h, std::int64_t offset, DWORD method) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  LARGE_INTEGER now;
  if (!SetFilePointerEx(h, to, &now, method)) ThrowLastError("seek");
  return static_cast<std::uint64_t>(now.QuadPart);
}

// Paths are the caller's bytes. They go to CreateFileA as they are while our
// ANSI code page is the process's; otherwise (a UTF-8 host on a GBK system,
// say) they are converted from our code page, so that the file gets the name
// the host meant.
HANDLE CreateByName(const char* path, DWORD access, DWORD creation) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (AnsiPageIsProcessPage()) {
    return CreateFileA(path, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  const int units = MultiByteToWideChar(WindowsAnsiCodePage(), 0, path, -1, nullptr, 0);
  if (units <= 0) return INVALID_HANDLE_VALUE;
  std::vector<wchar_t> wide(static_cast<std::size_t>(units));
  MultiByteToWideChar(WindowsAnsiCodePage(), 0, path, -1, wide.data(), units);
  return CreateFileW(wide.data(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  const bool create = mode == Mode::kCreateReadWrite;
  // A directory does not open without FILE_FLAG_BACKUP_SEMANTICS, so it is
  // refused here as on the other platforms.
  const HANDLE h = CreateByName(path, create ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                create ? CREATE_ALWAYS : OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_.reset(new (std::nothrow) Handle(h));
  if (!handle_) {
    CloseHandle(h);
    return false;
  }
  return true;
}

void File::Close() { handle_.reset(); }

std::size_t File::Read(void* data, std::size_t size) {
  const HANDLE h = Opened("read").get();
  char* out = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = size - done < kMaxChunk ? size - done : kMaxChunk;
    DWORD got = 0;
    if (!ReadFile(h, out + done, static_cast<DWORD>(chunk), &got, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;  // end of input
      ThrowFileError("read", ErrorNumberOf(error));
    }
    if (got == 0) break;  // end of file
    done += got;
  }
  return done;
}

void File::Write(const void* data, std::size_t size) {
  const HANDLE h = Opened("write").get();
  const char* in = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = size - done < kMaxChunk ? size - done : kMaxChunk;
    DWORD put = 0;
    if (!WriteFile(h, in + done, static_cast<DWORD>(chunk), &put, nullptr)) ThrowLastError("write");
    // A write that moves nothing would repeat forever; the device is full.
    if (put == 0) ThrowFileError("write", ENOSPC);
    done += put;
  }
}

std::uint64_t File::SeekToBegin() { return Seek(Opened("seek").get(), 0, FILE_BEGIN); }

std::uint64_t File::Position() const { return Seek(Opened("seek").get(), 0, FILE_CURRENT); }

std::uint64_t File::Length() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Opened("stat").get(), &size)) ThrowLastError("stat");
  return static_cast<std::uint64_t>(size.QuadPart);
}

// SetEndOfFile cuts or extends the file at the position, so the position
// moves there and back.
void File::SetLength(std::uint64_t length) {
  const HANDLE h = Opened("truncate").get();
  if (length > static_cast<std::uint64_t>(INT64_MAX)) ThrowFileError("truncate", EFBIG);
  const std::uint64_t position = Seek(h, 0, FILE_CURRENT);
  Seek(h, static_cast<std::int64_t>(length), FILE_BEGIN);
  const bool cut = SetEndOfFile(h) != FALSE;
  const DWORD error = GetLastError();
  Seek(h, static_cast<std::int64_t>(position), FILE_BEGIN);
  if (!cut) ThrowFileError("truncate", ErrorNumberOf(error));
}

}  // namespace platform
}  // namespace TarnwickLib
