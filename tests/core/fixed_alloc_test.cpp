#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tarnwick/core.h"

using TarnwickLib::CHCFixedAlloc;

namespace {

TEST(FixedAlloc, FirstChunkHandsOutBlocksInAddressOrder) {
  CHCFixedAlloc alloc(80, 64);
  char* first = static_cast<char*>(alloc.Alloc());
  for (int i = 1; i < 64; ++i) {
    char* p = static_cast<char*>(alloc.Alloc());
    EXPECT_EQ(p, first + 80 * i) << "block " << i;
  }
  // The 65th block comes from a second chunk, outside the first one.
  char* next = static_cast<char*>(alloc.Alloc());
  EXPECT_TRUE(next < first || next >= first + 64 * 80);
}

TEST(FixedAlloc, LastFreedIsNextAllocated) {
  CHCFixedAlloc alloc(32, 4);
  void* a = alloc.Alloc();
  void* b = alloc.Alloc();
  alloc.Free(a);
  alloc.Free(b);
  EXPECT_EQ(alloc.Alloc(), b);
  EXPECT_EQ(alloc.Alloc(), a);
  alloc.Free(nullptr);  // ignored
  EXPECT_EQ(alloc.GetAllocSize(), 32u);
}

// A free block holds the link to the next, so no block is smaller than a
// pointer; a chunk holds at least one block. The blocks handed out must be
// distinct and writable in full (AddressSanitizer checks the writes).
TEST(FixedAlloc, SizesBelowTheMinimumAreRaised) {
  const unsigned int pointer = static_cast<unsigned int>(sizeof(void*));
  const struct {
    unsigned int blockSize, blocksPerChunk, expectedSize;
  } cases[] = {{0, 0, pointer},
               {1, 1, pointer},
               {pointer - 1, 3, pointer},
               {pointer, 0, pointer},
               {pointer + 1, 0, pointer + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("block size " + std::to_string(c.blockSize) + ", " +
                 std::to_string(c.blocksPerChunk) + " per chunk");
    CHCFixedAlloc alloc(c.blockSize, c.blocksPerChunk);
    EXPECT_EQ(alloc.GetAllocSize(), c.expectedSize);
    std::set<void*> blocks;
    for (int i = 0; i < 5; ++i) {
      void* p = alloc.Alloc();
      std::memset(p, 0xA5, c.expectedSize);
      blocks.insert(p);
    }
    EXPECT_EQ(blocks.size(), 5u);
    for (void* p : blocks) alloc.Free(p);
    EXPECT_EQ(blocks.count(alloc.Alloc()), 1u);
  }
}

TEST(FixedAlloc, FreeAllStartsOver) {
  CHCFixedAlloc alloc(16, 2);
  for (int i = 0; i < 5; ++i) alloc.Alloc();
  alloc.FreeAll();
  void* p = alloc.Alloc();
  EXPECT_NE(p, nullptr);
}

TEST(FixedAlloc, ScratchPoolsAndTheirTwoNames) {
  using namespace TarnwickLib;
  EXPECT_EQ(_TempDataStr64(), _TempData64B());
  EXPECT_EQ(_TempDataStr128(), _TempData128B());
  EXPECT_EQ(_TempDataStr256(), _TempData256B());
  EXPECT_EQ(_TempDataStr512(), _TempData512B());
  EXPECT_EQ(_TempData64B()->GetAllocSize(), 80u);
  EXPECT_EQ(_TempData128B()->GetAllocSize(), 144u);
  EXPECT_EQ(_TempData256B()->GetAllocSize(), 272u);
  EXPECT_EQ(_TempData512B()->GetAllocSize(), 528u);
  EXPECT_EQ(_TempData1024B()->GetAllocSize(), 1024u);
}

TEST(FixedAlloc, ThreadsNeverReceiveTheSameBlock) {
  CHCFixedAlloc alloc(24, 8);
  constexpr int kThreads = 8, kBlocks = 500;
  std::vector<std::vector<void*>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kBlocks; ++i) {
        void* p = alloc.Alloc();
        got[t].push_back(p);
        if (i % 3 == 0) {
          alloc.Free(got[t].back());
          got[t].pop_back();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  std::set<void*> all;
  size_t total = 0;
  for (auto& v : got) {
    total += v.size();
    all.insert(v.begin(), v.end());
  }
  EXPECT_EQ(all.size(), total);
}

// A scratch pool's blocks that a thread holds in its cache when it ends go
// back to the pool: a thread that comes later is handed them first. Were
// they lost with the thread, none of them would come out again.
TEST(FixedAlloc, AThreadsCachedScratchBlocksGoBackWhenItEnds) {
  CHCFixedAlloc* pool = TarnwickLib::_TempData1024B();
  const int n = 20;  // fewer than a cache holds, so all stay in the cache
  std::vector<void*> freedBefore, taken;
  std::thread([&] {
    for (int i = 0; i < n; ++i) freedBefore.push_back(pool->Alloc());
    for (void* p : freedBefore) pool->Free(p);
  }).join();
  std::thread([&] {
    for (int i = 0; i < n; ++i) taken.push_back(pool->Alloc());
    for (void* p : taken) pool->Free(p);
  }).join();
  const std::set<void*> before(freedBefore.begin(), freedBefore.end());
  int again = 0;
  for (void* p : taken) again += static_cast<int>(before.count(p));
  EXPECT_GE(again, 16) << "of the " << n << " blocks the ended thread held";
}

// A block a thread freed and kept for itself is back in its pool once the
// thread has ended: the pool hands it out next, to any thread. (On Windows
// the thread's exit could not flush what it kept, and every block a thread
// held stayed out of its pool for good.)
TEST(FixedAlloc, BlocksOfAnEndedThreadReturnToTheScratchPool) {
  for (CHCFixedAlloc* pool : {TarnwickLib::_TempDataStr64(), TarnwickLib::_TempDataStr512()}) {
    void* freed = nullptr;
    std::thread([&] {
      freed = pool->Alloc();
      pool->Free(freed);
    }).join();
    void* next = nullptr;
    std::thread([&] {
      next = pool->Alloc();
      pool->Free(next);
    }).join();
    EXPECT_EQ(next, freed) << "pool of " << pool->GetAllocSize() << "-byte blocks";
  }
}

}  // namespace
