// The growth rule of every growable list of the library: the member lists
// of JSON objects (json/tree.cpp) and those of the glTF containers
// (gltf/names.h). A list starts with no storage; when an insertion finds it
// full, its capacity becomes count + max(8, min(count, 16384)). The step
// doubles a short list, and a long one grows by 16,384 items at a time, so
// the room a list holds beyond its items stays bounded.
#ifndef TARNWICK_CORE_GROWTH_H_
#define TARNWICK_CORE_GROWTH_H_

#include <cstddef>

namespace TarnwickLib {
namespace core {

constexpr std::size_t kFirstGrowthStep = 8;
constexpr std::size_t kLargestGrowthStep = 16384;

// How many items a full list of `count` items gains when it grows.
constexpr std::size_t GrowthStep(std::size_t count) {
  return count < kFirstGrowthStep ? kFirstGrowthStep
                                  : (count < kLargestGrowthStep ? count : kLargestGrowthStep);
}

}  // namespace core
}  // namespace TarnwickLib

#endif  // TARNWICK_CORE_GROWTH_H_
