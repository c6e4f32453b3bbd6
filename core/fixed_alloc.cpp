// Fixed-size block allocators and the five scratch pools.
//
// Chunk layout (one heap array):
//   [link to previous chunk: sizeof(void*)] [block 0] [block 1] ... [block n-1]
// A free block holds, in its first sizeof(void*) bytes, the link to the next
// free block. Blocks are pushed from last to first when a chunk is carved, so
// a new chunk hands out its blocks in address order.
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {

namespace {
inline void* LoadLink(void* at) {
  void* next;
  std::memcpy(&next, at, sizeof next);
  return next;
}
inline void StoreLink(void* at, void* link) { std::memcpy(at, &link, sizeof link); }
}  // namespace

CHCFixedAlloc::CHCFixedAlloc(unsigned int blockSize, unsigned int blocksPerChunk)
    : m_nBlockSize(blockSize < sizeof(void*) ? static_cast<unsigned int>(sizeof(void*)) : blockSize),
      m_nBlocksPerChunk(blocksPerChunk == 0 ? 1 : blocksPerChunk),
      m_pChunks(nullptr),
      m_pFreeList(nullptr),
      m_pLock(new platform::Lock()) {}

CHCFixedAlloc::~CHCFixedAlloc() {
  FreeAll();
  delete m_pLock;
}

void* CHCFixedAlloc::Alloc() {
  platform::LockGuard guard(*m_pLock);
  if (m_pFreeList == nullptr) {
    // new[] throws std::bad_alloc; the guard leaves the lock on the way out
    // and the lists stay as they were, so a later call tries again.
    const std::size_t size =
        sizeof(void*) + static_cast<std::size_t>(m_nBlocksPerChunk) * m_nBlockSize;
    char* chunk = new char[size];
    StoreLink(chunk, m_pChunks);
    m_pChunks = chunk;
    char* block = chunk + sizeof(void*) + static_cast<std::size_t>(m_nBlocksPerChunk - 1) * m_nBlockSize;
    for (unsigned int i = 0; i < m_nBlocksPerChunk; ++i, block -= m_nBlockSize) {
      StoreLink(block, m_pFreeList);
      m_pFreeList = block;
    }
  }
  void* block = m_pFreeList;
  m_pFreeList = LoadLink(block);
  return block;
}

void CHCFixedAlloc::Free(void* block) {
  if (block == nullptr) return;
  platform::LockGuard guard(*m_pLock);
  StoreLink(block, m_pFreeList);
  m_pFreeList = block;
}

void CHCFixedAlloc::FreeAll() {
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

// The pools are built on first use and at library load (module/), whichever
// comes first, so a string made by any static initialiser finds its pool
// ready; and since construction finishes before such a string exists, the
// pool outlives it at exit.
namespace {
constexpr unsigned int kBlocksPerChunk = 64;
}

CHCFixedAlloc* _TempDataStr64() {
  static CHCFixedAlloc pool(80, kBlocksPerChunk);
  return &pool;
}
CHCFixedAlloc* _TempDataStr128() {
  static CHCFixedAlloc pool(144, kBlocksPerChunk);
  return &pool;
}
CHCFixedAlloc* _TempDataStr256() {
  static CHCFixedAlloc pool(272, kBlocksPerChunk);
  return &pool;
}
CHCFixedAlloc* _TempDataStr512() {
  static CHCFixedAlloc pool(528, kBlocksPerChunk);
  return &pool;
}
CHCFixedAlloc* _TempData1024B() {
  static CHCFixedAlloc pool(1024, kBlocksPerChunk);
  return &pool;
}
CHCFixedAlloc* _TempData64B() { return _TempDataStr64(); }
CHCFixedAlloc* _TempData128B() { return _TempDataStr128(); }
CHCFixedAlloc* _TempData256B() { return _TempDataStr256(); }
CHCFixedAlloc* _TempData512B() { return _TempDataStr512(); }

}  // namespace TarnwickLib
