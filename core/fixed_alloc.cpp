// Fixed-size block allocators and the five scratch pools.
//
// Chunk layout (one heap array):
//   [link to previous chunk: sizeof(void*)] [block 0] [block 1] ... [block n-1]
// A free block holds, in its first sizeof(void*) bytes, the link to the next
// free block. Blocks are pushed from last to first when a chunk is carved, so
// a new chunk hands out its blocks in address order. The scratch pools hand
// out and take back blocks through the calling thread's cache first
// (core/thread_cache.h).
#include <cstring>
#include <new>

#include "core/thread_cache.h"
#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {

using threadcache::kBatch;
using threadcache::kCacheBlocks;
using threadcache::kScratchPools;

namespace {
inline void* LoadLink(void* at) {
  void* next;
  std::memcpy(&next, at, sizeof next);
  return next;
}
inline void StoreLink(void* at, void* link) { std::memcpy(at, &link, sizeof link); }
}  // namespace

CHCFixedAlloc::CHCFixedAlloc(unsigned int blockSize, unsigned int blocksPerChunk)
    : m_nBlockSize(blockSize < sizeof(void*) ? static_cast<unsigned int>(sizeof(void*))
                                             : blockSize),
      m_nBlocksPerChunk(blocksPerChunk == 0 ? 1 : blocksPerChunk),
      m_pChunks(nullptr),
      m_pFreeList(nullptr),
      m_pLock(new platform::Lock()) {}

CHCFixedAlloc::~CHCFixedAlloc() {
  FreeAll();
  delete m_pLock;
}

void* CHCFixedAlloc::Alloc() {
  // The head of the free list, after carving a new chunk when it is empty.
  // The caller holds the lock. new[] throws std::bad_alloc; the guard leaves
  // the lock on the way out and the lists stay as they were, so a later call
  // tries again.
  auto takeHead = [this]() -> void* {
    if (m_pFreeList == nullptr) {
      const std::size_t size =
          sizeof(void*) + static_cast<std::size_t>(m_nBlocksPerChunk) * m_nBlockSize;
      char* chunk = new char[size];
      StoreLink(chunk, m_pChunks);
      m_pChunks = chunk;
      char* block =
          chunk + sizeof(void*) + static_cast<std::size_t>(m_nBlocksPerChunk - 1) * m_nBlockSize;
      for (unsigned int i = 0; i < m_nBlocksPerChunk; ++i, block -= m_nBlockSize) {
        StoreLink(block, m_pFreeList);
        m_pFreeList = block;
      }
    }
    void* block = m_pFreeList;
    m_pFreeList = LoadLink(block);
    return block;
  };

  const int index = threadcache::ScratchIndex(this);
  threadcache::CacheSlot* slot = index >= 0 ? threadcache::Slot(index) : nullptr;
  if (slot == nullptr) {
    platform::LockGuard guard(*m_pLock);
    return takeHead();
  }
  if (slot->count == 0) {
    // Refill with the next kBatch blocks of the free list, in list order; a
    // chunk is carved only when the list is empty from the start (so only
    // the first takeHead can throw, before anything was taken).
    platform::LockGuard guard(*m_pLock);
    void* taken[kBatch];
    int n = 0;
    while (n < kBatch && (n == 0 || m_pFreeList != nullptr)) taken[n++] = takeHead();
    for (int i = 0; i < n; ++i) slot->blocks[i] = taken[n - 1 - i];
    slot->count = n;
  }
  return slot->blocks[--slot->count];
}

void CHCFixedAlloc::Free(void* block) {
  if (block == nullptr) return;
  const int index = threadcache::ScratchIndex(this);
  threadcache::CacheSlot* slot = index >= 0 ? threadcache::Slot(index) : nullptr;
  if (slot != nullptr) {
    if (slot->count == kCacheBlocks) {
      // Full: the kBatch blocks freed longest ago go back to the pool.
      platform::LockGuard guard(*m_pLock);
      for (int i = kBatch - 1; i >= 0; --i) {
        StoreLink(slot->blocks[i], m_pFreeList);
        m_pFreeList = slot->blocks[i];
      }
      std::memmove(slot->blocks, slot->blocks + kBatch, sizeof(void*) * (kCacheBlocks - kBatch));
      slot->count = kCacheBlocks - kBatch;
    }
    slot->blocks[slot->count++] = block;
    return;
  }
  platform::LockGuard guard(*m_pLock);
  StoreLink(block, m_pFreeList);
  m_pFreeList = block;
}

void CHCFixedAlloc::FreeAll() {
  const int index = threadcache::ScratchIndex(this);
  if (index >= 0) threadcache::DropCachedBlocks(index);
  platform::LockGuard guard(*m_pLock);
  void* chunk = m_pChunks;
  while (chunk != nullptr) {
    void* previous = LoadLink(chunk);
    delete[] static_cast<char*>(chunk);
    chunk = previous;
  }
  m_pChunks = nullptr;
  m_pFreeList = nullptr;
}

unsigned int CHCFixedAlloc::GetAllocSize() { return m_nBlockSize; }

// The scratch pools live in static storage and are built by the first
// detail::PoolLifetime: one such object sits in every translation unit that
// includes the core header, ahead of that unit's own statics, so the pools
// exist before any static string of the library or of a host (also when the
// library is linked statically and nothing else orders the statics), and the
// last one destroyed frees them, after every such string. A pool wanted
// before any PoolLifetime exists (a unit that reaches strings without the
// header) is built then and kept to the end of the process. Static
// initialisation and exit run on one thread at a time.
namespace {
constexpr unsigned int kBlocksPerChunk = 64;
constexpr unsigned int kPoolBlockSizes[kScratchPools] = {80, 144, 272, 528, 1024};

// A scratch pool, registered for the thread caches while it exists.
struct ScratchPool {
  ScratchPool(unsigned int blockSize, int index) : pool(blockSize, kBlocksPerChunk), index(index) {
    threadcache::RegisterPool(index, &pool);
  }
  ~ScratchPool() { threadcache::UnregisterPool(index); }
  CHCFixedAlloc pool;
  int index;
};

alignas(ScratchPool) unsigned char g_poolStorage[kScratchPools][sizeof(ScratchPool)];
int g_poolUsers = 0;  // live PoolLifetime objects (plus one if built early)
bool g_poolsBuilt = false;

ScratchPool* PoolAt(int i) { return reinterpret_cast<ScratchPool*>(g_poolStorage[i]); }

void BuildPools() {
  for (int i = 0; i < kScratchPools; ++i) new (g_poolStorage[i]) ScratchPool(kPoolBlockSizes[i], i);
  g_poolsBuilt = true;
}

CHCFixedAlloc* Scratch(int i) {
  if (!g_poolsBuilt) {
    BuildPools();
    ++g_poolUsers;  // built outside any PoolLifetime: kept to the end
  }
  return &PoolAt(i)->pool;
}
}  // namespace

detail::PoolLifetime::PoolLifetime() {
  if (g_poolUsers++ == 0 && !g_poolsBuilt) BuildPools();
}

detail::PoolLifetime::~PoolLifetime() {
  if (--g_poolUsers == 0 && g_poolsBuilt) {
    for (int i = kScratchPools - 1; i >= 0; --i) PoolAt(i)->~ScratchPool();
    g_poolsBuilt = false;
  }
}

CHCFixedAlloc* _TempDataStr64() { return Scratch(0); }
CHCFixedAlloc* _TempDataStr128() { return Scratch(1); }
CHCFixedAlloc* _TempDataStr256() { return Scratch(2); }
CHCFixedAlloc* _TempDataStr512() { return Scratch(3); }
CHCFixedAlloc* _TempData1024B() { return Scratch(4); }
CHCFixedAlloc* _TempData64B() { return _TempDataStr64(); }
CHCFixedAlloc* _TempData128B() { return _TempDataStr128(); }
CHCFixedAlloc* _TempData256B() { return _TempDataStr256(); }
CHCFixedAlloc* _TempData512B() { return _TempDataStr512(); }

}  // namespace TarnwickLib
