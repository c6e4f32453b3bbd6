// Trees on several threads: built on one thread and destroyed on another, by
// threads that live on and by threads that end, and side by side.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "json/heap_figures.h"
#include "tarnwick/json.h"

namespace TarnwickLib {
namespace {

// A tree of about 20,000 values.
const std::string& Text() {
  static const std::string text = [] {
    std::string t = "{";
    for (int i = 0; i < 2000; ++i) {
      t += "\"k" + std::to_string(i) + "\":{\"a\":[1,2,3,4,5,6],\"s\":\"v" +
           std::to_string(i % 97) + "\",\"b\":true},";
    }
    return t + "}";
  }();
  return text;
}

std::string Compact(const CMyJsonObj& o) {
  CHCString s = o.CreateJson(false);
  return std::string(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
}

// One thread loads trees and hands each to another that destroys it, both
// living on; then pairs of threads that end after each tree. Between rounds
// no tree is alive, and the memory in use must stay where it was after the
// first rounds: what the destroying thread frees has to reach the loading
// thread again, also from a thread that has ended.
TEST(JsonThreads, TreesMovedBetweenThreadsDoNotGrowMemory) {
  const std::string expected = [] {
    CMyJsonObj o;
    EXPECT_TRUE(o.Load(Text().c_str()));
    return Compact(o);
  }();
  std::mutex lock;
  std::condition_variable changed;
  CMyJsonObj* handed = nullptr;
  bool done = false;
  const int rounds = 40;
  std::vector<std::size_t> liveThreads, endingThreads;

  // A first tree on a thread that ends, so that whatever a thread leaves
  // behind when it ends is in the figures from the start.
  std::thread([] {
    CMyJsonObj tree;
    EXPECT_TRUE(tree.Load(Text().c_str()));
  }).join();
  std::thread consumer([&] {
    {
      CMyJsonObj first;
      EXPECT_TRUE(first.Load("{\"b\":2}"));
    }
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      changed.wait(guard, [&] { return handed != nullptr || done; });
      if (handed == nullptr) return;
      delete handed;
      handed = nullptr;
      changed.notify_all();
    }
  });
  std::thread producer([&] {
    for (int i = 0; i < rounds; ++i) {
      CMyJsonObj* tree = new CMyJsonObj();
      EXPECT_TRUE(tree->Load(Text().c_str()));
      if (i % 10 == 0) {
        EXPECT_EQ(Compact(*tree), expected);
      }
      std::unique_lock<std::mutex> guard(lock);
      handed = tree;
      changed.notify_all();
      changed.wait(guard, [&] { return handed == nullptr; });
      liveThreads.push_back(HeapInUse());
    }
    std::lock_guard<std::mutex> guard(lock);
    done = true;
    changed.notify_all();
  });
  producer.join();
  consumer.join();

  for (int i = 0; i < rounds; ++i) {
    CMyJsonObj* tree = nullptr;
    std::thread([&] {
      tree = new CMyJsonObj();
      EXPECT_TRUE(tree->Load(Text().c_str()));
    }).join();
    std::thread([&] { delete tree; }).join();
    endingThreads.push_back(HeapInUse());
  }

  if (!HEAP_FIGURES_MEANINGFUL) GTEST_SKIP() << "the C library gives no heap figures here";
  // A tree takes about 1 MB; memory that never came back would add up to a
  // whole tree per round.
  for (int i = 10; i < rounds; ++i) {
    EXPECT_LT(liveThreads[i], liveThreads[9] + 256 * 1024) << "threads that live on, round " << i;
    EXPECT_LT(endingThreads[i], endingThreads[9] + 256 * 1024) << "threads that end, round " << i;
  }
}

// Threads that load, copy, write and destroy trees side by side.
TEST(JsonThreads, TreesSideBySide) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 5; ++i) {
        CMyJsonObj a;
        ASSERT_TRUE(a.Load(Text().c_str()));
        CMyJsonObj* b = a.Clone();
        EXPECT_EQ(Compact(*b), Compact(a));
        delete b;
      }
    });
  }
  for (std::thread& t : threads) t.join();
}

// A tree that outlives main: destroyed with the statics, after the main
// thread's own memory was handed back.
CMyJsonObj g_lastTree;

TEST(JsonThreads, StaticTreeIsDestroyedAtExit) {
  ASSERT_TRUE(g_lastTree.Load(Text().c_str()));
  EXPECT_EQ(g_lastTree.ValueCount(), 2000);
}

}  // namespace
}  // namespace TarnwickLib
