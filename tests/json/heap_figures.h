// The C library's count of heap bytes in use, for tests that watch memory.
#ifndef TARNWICK_TESTS_JSON_HEAP_FIGURES_H_
#define TARNWICK_TESTS_JSON_HEAP_FIGURES_H_

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_FIGURES_MEANINGFUL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_FIGURES_MEANINGFUL 0
#endif
#endif
#if !defined(HEAP_FIGURES_MEANINGFUL) && defined(__GLIBC__)
#define HEAP_FIGURES_MEANINGFUL 1
#elif !defined(HEAP_FIGURES_MEANINGFUL)
#define HEAP_FIGURES_MEANINGFUL 0
#endif

// Heap bytes in use, from the C library; 0 where it cannot tell.
inline std::size_t HeapInUse() {
#if HEAP_FIGURES_MEANINGFUL
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

#endif  // TARNWICK_TESTS_JSON_HEAP_FIGURES_H_
