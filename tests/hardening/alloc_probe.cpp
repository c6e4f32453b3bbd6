/*
 * Replaces the global new and delete operators and notes the largest size requested while a probe
 * is alive. The new operators pass through Allocate, which reports the size to Note before calling
 * malloc. The flag and the peak are process-wide, so probes must not overlap: starting a second
 * resets the peak, and ending either stops the recording.
 */
#include "hardening/alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_active(false);
std::atomic<std::size_t> g_peak(0);

void Note(std::size_t size) {
  if (!g_active.load(std::memory_order_relaxed)) return;
  std::size_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once another thread has stored a size at
  // least as large.
  while (size > peak && !g_peak.compare_exchange_weak(peak, size, std::memory_order_relaxed)) {
  }
}

void* Allocate(std::size_t size) {
  Note(size);
  // malloc(0) may return null, which AllocateOrThrow would take for exhausted memory.
  return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace tarnwick_hardening {

AllocProbe::AllocProbe() {
  g_peak.store(0);
  g_active.store(true);
}
AllocProbe::~AllocProbe() { g_active.store(false); }
std::size_t AllocProbe::Peak() const { return g_peak.load(); }

}  // namespace tarnwick_hardening

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
