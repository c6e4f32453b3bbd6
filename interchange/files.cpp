/*
 * Reads and writes whole files in binary mode and takes paths apart by plain text search. Failures
 * of the system calls become Error exceptions that carry the path and the system's reason.
 */
#include "interchange/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "interchange/error.h"

namespace tarnwick_interchange {

namespace {

std::string SystemReason() { return std::strerror(errno); }

// Reads an open stream to its end. False on a read error.
bool ReadAll(std::FILE* file, std::string* out) {
  char chunk[65536];
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
    out->append(chunk, n);
    // A short read means end or error, and ferror tells which. A file of exactly 65536 bytes takes
    // a second read, which returns 0.
    if (n < sizeof chunk) return std::ferror(file) == 0;
  }
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::string content;
  if (path == "-") {
    if (!ReadAll(stdin, &content)) throw Error("<stdin>: cannot read: " + SystemReason());
    return content;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw Error(path + ": cannot open: " + SystemReason());
  bool ok = ReadAll(file, &content);
  // Saved before fclose, which may change errno.
  int reason = errno;
  std::fclose(file);
  if (!ok) throw Error(path + ": cannot read: " + std::strerror(reason));
  return content;
}

void WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw Error(path + ": cannot create: " + SystemReason());
  bool ok = std::fwrite(data, 1, size, file) == size;
  int reason = errno;
  // Buffered bytes may reach the disk only on closing, so a full disk can show up here. If fwrite
  // had already failed, its reason is kept.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (!ok) throw Error(path + ": cannot write: " + std::strerror(reason));
}

std::string DisplayName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // Without this case "/a.gltf" would give "", which means a bare name.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LowerExtension(const std::string& path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory: "v1.2/model" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace tarnwick_interchange
