// Shared pieces of the tarnwick tool: exit statuses, the error that ends a
// command, file access and the messages on standard error.
#ifndef TARNWICK_TOOLS_COMMON_H_
#define TARNWICK_TOOLS_COMMON_H_

#include <cstddef>
#include <stdexcept>
#include <string>

#include "interchange/error.h"
#include "interchange/files.h"

namespace tarnwick_tool {

// Exit statuses: success, bad input or failed work, bad usage.
enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// Ends the current command with exit status 1. The text is the whole message
// (already holding "FILE:LINE: " where one applies); main prints it after
// "tarnwick: ". The interchange library's errors are the same kind.
using ToolError = tarnwick_interchange::Error;

// Bad usage found after parsing (exit status 2), such as an ellipsoid text
// that is neither a known name nor "a,invf".
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

using tarnwick_interchange::DisplayName;
using tarnwick_interchange::ReadFile;
using tarnwick_interchange::WriteFile;

// "FILE:LINE: " or "FILE: " when line is 0.
std::string Where(const std::string& path, int line);

// "tarnwick: warning: message" on standard error.
void Warn(const std::string& message);
// "tarnwick: message" on standard error.
void Complain(const std::string& message);

using tarnwick_interchange::DirectoryOf;
using tarnwick_interchange::LowerExtension;

// Creates `dir` and its missing parents. Throws ToolError.
void MakeDirectory(const std::string& dir);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_COMMON_H_
