// The file class's one error helper, the same on every system: each system
// maps its own error codes to the C library's numbers before calling it.
#include <string>
#include <system_error>

#include "platform/file.h"
#include "tarnwick/package.h"

namespace TarnwickLib {
namespace platform {

void ThrowFileError(const char* operation, int errorNumber) {
  const std::string message =
      std::string(operation) + ": " + std::generic_category().message(errorNumber);
  throw FileError(errorNumber, message.c_str());
}

}  // namespace platform
}  // namespace TarnwickLib
