/*
 * Turns a URI found in an asset into bytes, either by decoding a data URI or by reading a file.
 * ReadUri applies its checks in order: data URI, scheme, percent-decoding, path form, link target,
 * file type, and only then opens the file. Unless outside files are allowed, a relative path is
 * tested twice, first as text and then in the form the file system resolves. Refusals are thrown
 * as Error with a prefix naming the referrer.
 */
#include "interchange/uri.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <vector>

#include "interchange/base64.h"
#include "interchange/error.h"
#include "interchange/files.h"

namespace tarnwick_interchange {

namespace {

// Returns -1 for a character that is no hex digit, which PercentDecode relies on to spot a broken
// escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The scheme of `uri` ("" when it has none): letters, digits, '+', '-' and
// '.' after a first letter, before the first ':' and ahead of any '/'.
std::string SchemeOf(const std::string& uri) {
  std::size_t colon = uri.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  for (std::size_t i = 0; i < colon; ++i) {
    char c = uri[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    // A '/' fails here too, so "a/b:c" has no scheme, while "C:/x" has the scheme "C".
    if (!letter && (i == 0 || !other)) return "";
  }
  return uri.substr(0, colon);
}

// The canonical absolute form of an existing path, or "" when it cannot be
// resolved.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.empty() ? "." : path.c_str(), resolved) == nullptr) return "";
  return resolved;
}

// Both paths must be canonical. The separator test keeps "/a/bc" from counting as inside "/a/b";
// the root needs its own case because it already ends in '/'.
bool IsInside(const std::string& folder, const std::string& path) {
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// False when the '/'-separated `path` climbs above its start with "..".
bool StaysInside(const std::string& path) {
  // Depth below the start: "a/../b" goes 1, 0, 1 and passes, "a/../../b" reaches -1 and fails.
  // Empty parts and "." leave it unchanged.
  int depth = 0;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string PercentDecode(const std::string& uri) {
  std::string out;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // An incomplete or non-hex escape is copied as it stands, so "100%" comes back unchanged.
    if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 &&
        HexValue(uri[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    } else {
      out += uri[i];
    }
  }
  return out;
}

std::string PercentEncode(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    // Unsigned, so that bytes from 0x80 up give an index of 8 to 15 in kHex rather than a negative
    // one where char is signed.
    unsigned char c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

namespace {

// A FIFO or a device named by an asset (an unpacked archive can hold one)
// would block the import or never end; a folder cannot be read either.
// Only regular files, after links, are opened.
void RefuseIfNotRegular(const std::string& file, const std::string& prefix,
                        const std::string& uri) {
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) return;  // missing: the read says why
  if (!S_ISREG(info.st_mode)) {
    throw Error(prefix + "refused " + uri + ": not a regular file");
  }
}

}  // namespace

std::string ReadUri(const std::string& baseDir, const std::string& uri, bool allowOutside,
                    const std::string& where, const std::string& what) {
  std::string prefix = where + what + ": ";
  if (IsDataUri(uri)) {
    std::string bytes, error;
    if (!DecodeDataUri(uri, &bytes, &error)) throw Error(prefix + error);
    return bytes;
  }
  if (uri.empty()) throw Error(prefix + "the URI is empty");
  std::string scheme = SchemeOf(uri);
  if (!scheme.empty()) {
    throw Error(prefix + "the URI " + uri + " has the scheme \"" + scheme +
                ":\"; only data: URIs and files beside " + "the asset are read");
  }
  // Decoded before the path checks, so that "%2e%2e/x" is judged as "../x".
  std::string path = PercentDecode(uri);
  // The C calls below stop at a NUL, so they would see a shorter name than the one checked.
  if (path.find('\0') != std::string::npos)
    throw Error(prefix + "the URI " + uri + " holds a NUL byte");
  const std::string allow = " (--allow-outside-files reads it)";
  if (path[0] == '/') {
    if (!allowOutside) throw Error(prefix + "refused the absolute path " + uri + allow);
    RefuseIfNotRegular(path, prefix, uri);
    return ReadFile(path);
  }
  if (!allowOutside && !StaysInside(path)) {
    throw Error(prefix + "refused " + uri + ": it leaves the asset's folder" + allow);
  }
  std::string file = baseDir.empty() ? path : baseDir + "/" + path;
  if (!allowOutside) {
    // StaysInside sees only text, not links. Resolving the folder as well lets the prefix
    // comparison hold when baseDir is itself reached through a link.
    std::string folder = RealPath(baseDir);
    std::string target = RealPath(file);
    if (!folder.empty() && !target.empty() && !IsInside(folder, target)) {
      throw Error(prefix + "refused " + uri + ": a symbolic link to " + target +
                  ", outside the asset's folder" + allow);
    }
  }
  RefuseIfNotRegular(file, prefix, uri);
  try {
    return ReadFile(file);
  } catch (const Error& e) {
    throw Error(prefix + e.what());
  }
}

}  // namespace tarnwick_interchange
