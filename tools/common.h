// Shared pieces of the tarnwick tool: exit statuses, the error that ends a
// command, file access and the messages on standard error.
#ifndef TARNWICK_TOOLS_COMMON_H_
#define TARNWICK_TOOLS_COMMON_H_

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tarnwick_tool {

// Exit statuses: success, bad input or failed work, bad usage.
enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// Ends the current command with exit status 1. The text is the whole message
// (already holding "FILE:LINE: " where one applies); main prints it after
// "tarnwick: ".
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

// Bad usage found after parsing (exit status 2), such as an ellipsoid text
// that is neither a known name nor "a,invf".
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The whole content of `path`, or of standard input for "-". Throws ToolError
// naming the file when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes `size` bytes to `path` (created or replaced). Throws ToolError.
void WriteFile(const std::string& path, const void* data, std::size_t size);

// How a file is named in messages: standard input is "<stdin>".
std::string DisplayName(const std::string& path);
// "FILE:LINE: " or "FILE: " when line is 0.
std::string Where(const std::string& path, int line);
// 1-based line of byte `offset` of `text`.
int LineOf(const std::string& text, std::size_t offset);

// "tarnwick: warning: message" on standard error.
void Warn(const std::string& message);
// "tarnwick: message" on standard error.
void Complain(const std::string& message);

// The directory part of a path ("" for a bare name, "/" kept for the root).
std::string DirectoryOf(const std::string& path);
// The extension in lower case without the dot ("" when none).
std::string LowerExtension(const std::string& path);

// Creates `dir` and its missing parents. Throws ToolError.
void MakeDirectory(const std::string& dir);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_COMMON_H_
