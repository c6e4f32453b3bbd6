// The exception of a refused file operation (see tarnwick/package.h).
#include "tarnwick/package.h"

namespace TarnwickLib {

FileError::FileError(int errorNumber, const char* message)
    : std::runtime_error(message), m_errorNumber(errorNumber) {}

// Out of line, so that the class's type information lives in the library and
// a host catches the one the library throws.
FileError::~FileError() noexcept {}

}  // namespace TarnwickLib
