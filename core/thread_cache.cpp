// The scratch pools' thread caches: made on a thread's first use, given back
// at its end (the policy is at the top of thread_cache.h).
#include "core/thread_cache.h"

#include <new>

namespace TarnwickLib {
namespace threadcache {

std::atomic<CHCFixedAlloc*> g_scratch[kScratchPools];
std::atomic<unsigned> g_generation[kScratchPools];

void RegisterPool(int index, CHCFixedAlloc* pool) {
  g_scratch[index].store(pool, std::memory_order_release);
}

// From here on the pool is an allocator like any other, and what threads
// cached of it is dropped, since its chunks are about to go.
void UnregisterPool(int index) {
  g_scratch[index].store(nullptr, std::memory_order_release);
  DropCachedBlocks(index);
}

namespace {
// The thread's end: the thread is closed first, so that the Free calls below,
// and whatever the thread frees later, go to the pools themselves.
void EndThread(void* value) {
  platform::SetThreadPointer(Closed(), EndThread);
  ThreadCache* cache = static_cast<ThreadCache*>(value);
  if (cache == Closed()) return;
  for (int i = 0; i < kScratchPools; ++i) {
    const CacheSlot& slot = cache->slots[i];
    CHCFixedAlloc* pool = g_scratch[i].load(std::memory_order_acquire);
    if (pool == nullptr || slot.generation != g_generation[i].load(std::memory_order_acquire)) {
      continue;
    }
    for (int k = 0; k < slot.count; ++k) pool->Free(slot.blocks[k]);
  }
  delete cache;
}
}  // namespace

ThreadCache* NewThreadCache() {
  ThreadCache* cache = new (std::nothrow) ThreadCache();
  if (cache != nullptr && !platform::SetThreadPointer(cache, EndThread)) {
    delete cache;
    return nullptr;
  }
  return cache;
}

}  // namespace threadcache
}  // namespace TarnwickLib
