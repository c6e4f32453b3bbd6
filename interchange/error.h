// The one error of the interchange library: a whole message, ready to print
// (already holding "FILE: " where a file is concerned).
#ifndef TARNWICK_INTERCHANGE_ERROR_H_
#define TARNWICK_INTERCHANGE_ERROR_H_

#include <stdexcept>
#include <string>

namespace tarnwick_interchange {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_ERROR_H_
