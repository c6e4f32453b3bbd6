// Strings that share a buffer may be copied and released on different
// threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/string_helpers.h"
#include "tarnwick/core.h"

using TarnwickLib::CHCString;

namespace {

TEST(StringThreads, SharedBufferCopiedAndReleasedConcurrently) {
  const CHCString source("a string shared by every thread");
  constexpr int kThreads = 8, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&source, t] {
      for (int i = 0; i < kRounds; ++i) {
        CHCString copy(source);
        CHCString other;
        other = copy;
        if (i % 7 == t % 7) other.MakeUpper();  // copy before write
        other += "!";
        CHCString pooled('x', 1 + (i % 600));
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(tarnwick_test::Refs(source), 1);
  EXPECT_STREQ(source, "a string shared by every thread");
}

}  // namespace
