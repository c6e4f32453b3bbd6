// Counting of heap bytes for the memory figures: while counting is on, every
// malloc, calloc, realloc and free of the process (operator new included)
// updates the bytes in use and their peak.
#ifndef TARNWICK_BENCH_ALLOC_COUNT_H_
#define TARNWICK_BENCH_ALLOC_COUNT_H_

#include <cstddef>

namespace bench {

// Starts counting from zero bytes in use.
void StartCounting();
// Stops counting and returns the peak bytes in use since StartCounting
// (blocks freed that were allocated before the start count as negative).
std::size_t StopCounting();

}  // namespace bench

#endif  // TARNWICK_BENCH_ALLOC_COUNT_H_
