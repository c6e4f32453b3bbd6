#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/string_helpers.h"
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

// Runs `body` on a thread of its own, which has ended when this returns.
template <typename F>
void OnEndedThread(F body) {
  std::thread(body).join();
}

// A thread keeps the scratch blocks it frees for itself, so another thread
// is not handed them while it lives; when it ends they go back to their
// pool, the block it freed last first, and a later thread is handed every
// one of them. Were they lost with the thread (on Windows the compiler's
// thread-local variables are released before an exit flush can read them),
// none would come out again.
TEST(FixedAlloc, BlocksCachedByAnEndedThreadReturnToTheScratchPool) {
  const struct {
    CHCFixedAlloc* pool;
    int blocks;  // freed by the thread; 32 fill its cache
  } cases[] = {{TarnwickLib::_TempDataStr64(), 1},
               {TarnwickLib::_TempDataStr512(), 1},
               {TarnwickLib::_TempData1024B(), 20},
               {TarnwickLib::_TempData1024B(), 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.blocks) + " blocks of " + std::to_string(c.pool->GetAllocSize()) +
                 " bytes");
    std::mutex m;
    std::condition_variable cv;
    bool freed = false, checked = false;
    std::vector<void*> cached;
    std::thread owner([&] {
      for (int i = 0; i < c.blocks; ++i) cached.push_back(c.pool->Alloc());
      for (void* p : cached) c.pool->Free(p);
      std::unique_lock<std::mutex> lock(m);
      freed = true;
      cv.notify_all();
      cv.wait(lock, [&] { return checked; });
    });
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return freed; });
    }
    const std::set<void*> held(cached.begin(), cached.end());
    std::vector<void*> meanwhile;
    for (int i = 0; i < c.blocks; ++i) meanwhile.push_back(c.pool->Alloc());
    for (void* p : meanwhile) EXPECT_EQ(held.count(p), 0u) << "handed out while its thread lives";
    {
      std::lock_guard<std::mutex> lock(m);
      checked = true;
      cv.notify_all();
    }
    owner.join();

    std::vector<void*> later;
    OnEndedThread([&] {
      for (int i = 0; i < c.blocks; ++i) later.push_back(c.pool->Alloc());
      for (void* p : later) c.pool->Free(p);
    });
    EXPECT_EQ(later.front(), cached.back()) << "the block freed last comes out first";
    EXPECT_EQ(std::set<void*>(later.begin(), later.end()), held);
    for (void* p : meanwhile) c.pool->Free(p);
  }
}

// Once a thread's end has given its blocks back, what the thread still
// frees or allocates (here a thread_local object built before the thread's
// first string, so destroyed after its end flushed the cache) goes to the
// pool itself: nothing is kept for a thread that has ended, and the block of
// the last string freed is the next one handed out, to any thread.
std::atomic<const void*> g_lateBlock{nullptr};
std::atomic<bool> g_lateStringsWorked{false};
struct MakesStringsWhenDestroyed {
  ~MakesStringsWhenDestroyed() {
    TarnwickLib::CHCString freedLast('x', 100);
    TarnwickLib::CHCString copy = freedLast;
    copy += "!";
    g_lateStringsWorked = copy.GetLength() == 101 && copy[100] == '!' && freedLast[99] == 'x';
    g_lateBlock = tarnwick_test::Header(freedLast);
  }
  void Touch() {}
};

TEST(FixedAlloc, StringsMadeAfterAThreadsEndGoToThePoolItself) {
  OnEndedThread([] {
    thread_local MakesStringsWhenDestroyed late;
    late.Touch();
    TarnwickLib::CHCString first('z', 100);  // makes the thread's cache
  });
  EXPECT_TRUE(g_lateStringsWorked.load());
  ASSERT_NE(g_lateBlock.load(), nullptr);
  void* next = nullptr;
  OnEndedThread([&] {
    next = TarnwickLib::_TempDataStr128()->Alloc();
    TarnwickLib::_TempDataStr128()->Free(next);
  });
  EXPECT_EQ(next, g_lateBlock.load());
}

// FreeAll on a scratch pool frees the chunks of the blocks that threads keep:
// a thread whose cache was filled before drops it unused, also when it ends
// later, so no block of a freed chunk is handed out again (AddressSanitizer
// sees the writes) and no block is handed out twice.
TEST(FixedAlloc, FreeAllMakesLiveCachesDropTheirBlocks) {
  CHCFixedAlloc* pool = TarnwickLib::_TempData1024B();
  const unsigned size = pool->GetAllocSize();
  std::mutex m;
  std::condition_variable cv;
  int step = 0;  // 1: the thread's cache is full; 2: FreeAll is done
  std::set<void*> after;
  bool distinct = true;
  std::thread owner([&] {
    std::vector<void*> blocks;
    for (int i = 0; i < 32; ++i) blocks.push_back(pool->Alloc());
    for (void* p : blocks) pool->Free(p);
    std::unique_lock<std::mutex> lock(m);
    step = 1;
    cv.notify_all();
    cv.wait(lock, [&] { return step == 2; });
    for (int i = 0; i < 48; ++i) {
      void* p = pool->Alloc();
      std::memset(p, 0x5A, size);
      distinct = after.insert(p).second && distinct;
    }
    for (int i = 0; i < 40; ++i) pool->Free(*after.begin()), after.erase(after.begin());
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return step == 1; });
    pool->FreeAll();
    step = 2;
    cv.notify_all();
  }
  owner.join();
  EXPECT_TRUE(distinct) << "a block handed out twice after FreeAll";
  // The thread ended holding its 40 blocks and 8 more taken: now a thread
  // takes 96, never one of the 8, and writes each.
  OnEndedThread([&] {
    std::vector<void*> blocks;
    for (int i = 0; i < 96; ++i) {
      void* p = pool->Alloc();
      std::memset(p, 0xA5, size);
      EXPECT_EQ(after.count(p), 0u) << "a block still held was handed out";
      blocks.push_back(p);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (void* p : blocks) pool->Free(p);
  });
  for (void* p : after) pool->Free(p);
}

}  // namespace
