/*
 * Formats the prefixes and messages for standard error and creates directory paths one level at a
 * time.
 */
#include "common.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarnwick_tool {

std::string Where(const std::string& path, int line) {
  std::string where = DisplayName(path);
  if (line > 0) where += ":" + std::to_string(line);
  return where + ": ";
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "tarnwick: warning: %s\n", message.c_str());
}

void Complain(const std::string& message) {
  std::fprintf(stderr, "tarnwick: %s\n", message.c_str());
}

void MakeDirectory(const std::string& dir) {
  // Visits each prefix that ends before a '/' or at the end: "a/b" gives "a", then "a/b". Starting
  // at 1 skips a leading '/', so no prefix is empty.
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    struct stat info;
    if (stat(part.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) throw ToolError(part + ": not a directory");
      continue;
    }
    // EEXIST is accepted because another process may create the directory between stat and mkdir.
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      throw ToolError(part + ": cannot create the directory: " + std::strerror(errno));
    }
  }
}

}  // namespace tarnwick_tool
