// The per-thread caches of the five scratch pools, and what a thread's end
// does with them. The policy, the same on every system:
//
// - Each thread keeps up to kCacheBlocks free blocks of each scratch pool of
//   its own; Alloc and Free touch only that cache and take the pool's lock
//   once per kBatch blocks, to refill it or to give blocks back. Every string
//   buffer up to 512 characters comes from a scratch pool, so without the
//   cache the lock would be taken twice per short string, and contended by
//   every thread that makes strings. Allocators other than the scratch pools
//   have no cache.
// - A thread's cache is made on its first use of a scratch pool and hangs
//   from the platform's thread pointer. When the thread ends, its cached
//   blocks go back to their pools and the cache is freed; from then on the
//   thread is closed: whatever it still allocates or frees (a thread_local
//   or static object destroyed later, a string freed in another thread-end
//   hook) goes to the pool itself, under its lock. The thread that ends the
//   process does the same at exit, before the library's statics go.
// - FreeAll on a scratch pool, and the pool's destruction, make every
//   thread drop what it cached of that pool unused (their chunks are gone):
//   a cache slot remembers the pool's generation it was filled in.
#ifndef TARNWICK_CORE_THREAD_CACHE_H_
#define TARNWICK_CORE_THREAD_CACHE_H_

#include <atomic>

#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {
namespace threadcache {

constexpr int kScratchPools = 5;
constexpr int kCacheBlocks = 32;
constexpr int kBatch = 16;

// One thread's free blocks of one scratch pool. Within a thread the order is
// the pool's own: blocks[count - 1], the block freed last, is handed out
// next.
struct CacheSlot {
  void* blocks[kCacheBlocks];
  int count;
  unsigned generation;  // of the pool, when the slot was last emptied or filled
};

struct ThreadCache {
  CacheSlot slots[kScratchPools];
};

// The thread pointer of a thread whose end has flushed its cache.
inline ThreadCache* Closed() { return reinterpret_cast<ThreadCache*>(alignof(ThreadCache)); }

// The scratch pools as built (null before and after); slot i of a cache
// belongs to pool i.
extern std::atomic<CHCFixedAlloc*> g_scratch[kScratchPools];
// Bumped by FreeAll on a scratch pool and by the pool's destruction.
extern std::atomic<unsigned> g_generation[kScratchPools];

void RegisterPool(int index, CHCFixedAlloc* pool);
void UnregisterPool(int index);
inline void DropCachedBlocks(int index) {
  g_generation[index].fetch_add(1, std::memory_order_acq_rel);
}

// The scratch index of `pool`, or -1 for any other allocator.
inline int ScratchIndex(const CHCFixedAlloc* pool) {
  for (int i = 0; i < kScratchPools; ++i) {
    if (g_scratch[i].load(std::memory_order_relaxed) == pool) return i;
  }
  return -1;
}

// Makes the calling thread's cache; null when it cannot be made.
ThreadCache* NewThreadCache();

// The calling thread's slot for scratch pool `index`, emptied when a FreeAll
// came in between; null once the thread is closed, and where no cache could
// be made.
inline CacheSlot* Slot(int index) {
  ThreadCache* cache = static_cast<ThreadCache*>(platform::ThreadPointer());
  if (cache == nullptr) {
    cache = NewThreadCache();
    if (cache == nullptr) return nullptr;
  } else if (cache == Closed()) {
    return nullptr;
  }
  CacheSlot& slot = cache->slots[index];
  const unsigned generation = g_generation[index].load(std::memory_order_acquire);
  if (slot.generation != generation) {
    slot.count = 0;
    slot.generation = generation;
  }
  return &slot;
}

}  // namespace threadcache
}  // namespace TarnwickLib

#endif  // TARNWICK_CORE_THREAD_CACHE_H_
