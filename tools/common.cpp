#include "common.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarnwick_tool {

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

}  // namespace tarnwick_tool
