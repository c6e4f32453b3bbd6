#include "common.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarnwick_tool {

namespace {

std::string SystemReason() { return std::strerror(errno); }

// Reads an open stream to its end. False on a read error.
bool ReadAll(std::FILE* file, std::string* out) {
  char chunk[65536];
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
    out->append(chunk, n);
    if (n < sizeof chunk) return std::ferror(file) == 0;
  }
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::string content;
  if (path == "-") {
    if (!ReadAll(stdin, &content)) throw ToolError("<stdin>: cannot read: " + SystemReason());
    return content;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw ToolError(path + ": cannot open: " + SystemReason());
  bool ok = ReadAll(file, &content);
  int reason = errno;
  std::fclose(file);
  if (!ok) throw ToolError(path + ": cannot read: " + std::strerror(reason));
  return content;
}

void WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw ToolError(path + ": cannot create: " + SystemReason());
  bool ok = std::fwrite(data, 1, size, file) == size;
  int reason = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (!ok) throw ToolError(path + ": cannot write: " + std::strerror(reason));
}

std::string DisplayName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

std::string Where(const std::string& path, int line) {
  std::string where = DisplayName(path);
  if (line > 0) where += ":" + std::to_string(line);
  return where + ": ";
}

int LineOf(const std::string& text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

void Warn(const std::string& message) { std::fprintf(stderr, "tarnwick: warning: %s\n", message.c_str()); }

void Complain(const std::string& message) { std::fprintf(stderr, "tarnwick: %s\n", message.c_str()); }

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LowerExtension(const std::string& path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

void MakeDirectory(const std::string& dir) {
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    struct stat info;
    if (stat(part.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) throw ToolError(part + ": not a directory");
      continue;
    }
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      throw ToolError(part + ": cannot create the directory: " + std::strerror(errno));
    }
  }
}

}  // namespace tarnwick_tool
