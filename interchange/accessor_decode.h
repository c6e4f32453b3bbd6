// Accessor values an import computes rather than copies.
#ifndef TARNWICK_INTERCHANGE_ACCESSOR_DECODE_H_
#define TARNWICK_INTERCHANGE_ACCESSOR_DECODE_H_

#include <string>
#include <vector>

namespace tarnwick_interchange {

// Quantized attributes (WEB3D_quantized_attributes) hold unsigned integers
// of `componentType` that `decodeMatrix`, an (n+1) x (n+1) column-major
// matrix for n `components`, maps to the real values: v = M x (q, 1). The
// result is the packed 32-bit floats (the sums taken in double precision,
// translation first, then the columns in order).
// REQUIRES: decodeMatrix has (components + 1)^2 values.
std::string DecodeQuantized(const std::vector<double>& decodeMatrix, int componentType,
                            int components, const std::string& raw);

// The smallest and largest of each component of packed 32-bit floats;
// both empty when there is no element.
void FloatBounds(const std::string& packed, int components, std::vector<double>* min,
                 std::vector<double>* max);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_ACCESSOR_DECODE_H_
