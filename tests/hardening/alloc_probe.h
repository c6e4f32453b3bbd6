// Records the largest single request that reaches the global allocation
// operators while a probe is active, so a test can show that hostile input
// never makes the library ask for more memory than the input justifies.
// The test binary replaces operator new and delete (alloc_probe.cpp); they
// forward to malloc and free, so the sanitizers and valgrind still see every
// block.
#ifndef TARNWICK_TESTS_HARDENING_ALLOC_PROBE_H_
#define TARNWICK_TESTS_HARDENING_ALLOC_PROBE_H_

#include <cstddef>

namespace tarnwick_hardening {

class AllocProbe {
 public:
  AllocProbe();
  ~AllocProbe();
  // The largest request since the probe started, in bytes.
  std::size_t Peak() const;

 private:
  AllocProbe(const AllocProbe&) = delete;
  AllocProbe& operator=(const AllocProbe&) = delete;
};

// What an input of `inputBytes` may cost in one request: a small multiple of
// its size for the trees and arrays built from it, plus the fixed chunks of
// the string pools (64 blocks of up to 1 KiB). Hostile lengths ask for
// gigabytes, far beyond this.
inline std::size_t AllocationBound(std::size_t inputBytes) { return 64 * inputBytes + (1u << 20); }

}  // namespace tarnwick_hardening

#endif  // TARNWICK_TESTS_HARDENING_ALLOC_PROBE_H_
