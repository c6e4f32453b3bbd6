// Whole-file access and path pieces for the interchange files.
#ifndef TARNWICK_INTERCHANGE_FILES_H_
#define TARNWICK_INTERCHANGE_FILES_H_

#include <cstddef>
#include <string>

namespace tarnwick_interchange {

// The whole content of `path`, or of standard input for "-". Throws Error
// naming the file when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes `size` bytes to `path` (created or replaced). Throws Error.
void WriteFile(const std::string& path, const void* data, std::size_t size);

// How a file is named in messages: standard input is "<stdin>".
std::string DisplayName(const std::string& path);
// The directory part of a path ("" for a bare name, "/" kept for the root).
std::string DirectoryOf(const std::string& path);
// The extension in lower case without the dot ("" when none).
std::string LowerExtension(const std::string& path);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_FILES_H_
