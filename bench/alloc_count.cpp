// Replaces the C allocator's entry points of the process with counting
// wrappers around glibc's own (__libc_*). Counting costs one relaxed load
// while it is off, so the timed benchmarks are not disturbed.
#include "bench/alloc_count.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};

void Add(void* p) {
  if (p == nullptr || !g_counting.load(std::memory_order_relaxed)) return;
  long long now =
      g_inUse.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
      static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void Remove(void* p) {
  if (p == nullptr || !g_counting.load(std::memory_order_relaxed)) return;
  g_inUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
}  // namespace

namespace bench {
void StartCounting() {
  g_inUse.store(0);
  g_peak.store(0);
  g_counting.store(true);
}
std::size_t StopCounting() {
  g_counting.store(false);
  return static_cast<std::size_t>(g_peak.load());
}
}  // namespace bench

extern "C" {
void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  Add(p);
  return p;
}
void* calloc(size_t n, size_t m) {
  void* p = __libc_calloc(n, m);
  Add(p);
  return p;
}
void* realloc(void* old, size_t n) {
  Remove(old);
  void* p = __libc_realloc(old, n);
  // A failed realloc keeps the old block.
  Add(p != nullptr || n == 0 ? p : old);
  return p;
}
void free(void* p) {
  Remove(p);
  __libc_free(p);
}
void* memalign(size_t align, size_t n) {
  void* p = __libc_memalign(align, n);
  Add(p);
  return p;
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
  void* p = memalign(align, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}
