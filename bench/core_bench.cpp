// Core: CHCString beside std::string (8, 32 and 600 bytes, ASCII and GBK) and
// the scratch pools beside malloc under 8 threads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/inputs.h"
#include "tarnwick/core.h"

using TarnwickLib::CHCString;

namespace {

// Takes the byte length from range(0) and the encoding from range(1), nonzero meaning GBK. These
// positions must agree with the order in which StringArgs passes its arguments.
std::string Text(const benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  return state.range(1) ? bench::GbkText(length) : bench::AsciiText(length);
}

void StringArgs(benchmark::internal::Benchmark* b) {
  // Six combinations of encoding and length; the same list serves both string classes, so their
  // rows compare one to one.
  for (int gbk : {0, 1})
    for (int length : {8, 32, 600}) b->Args({length, gbk});
  b->ArgNames({"len", "gbk"});
}

// A copy of a held string, destroyed again.
void BM_StringCopy_Tarnwick(benchmark::State& state) {
  const CHCString held(Text(state).c_str());
  for (auto _ : state) {
    CHCString copy(held);
    // Letting the address escape keeps the compiler from removing a copy that nothing reads.
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(BM_StringCopy_Tarnwick)->Apply(StringArgs);

void BM_StringCopy_std(benchmark::State& state) {
  const std::string held = Text(state);
  for (auto _ : state) {
    std::string copy(held);
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(BM_StringCopy_std)->Apply(StringArgs);

// Construction from characters, one copy, both destroyed.
void BM_StringMake_Tarnwick(benchmark::State& state) {
  const std::string text = Text(state);
  for (auto _ : state) {
    CHCString made(text.c_str());
    CHCString copy(made);
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(BM_StringMake_Tarnwick)->Apply(StringArgs);

void BM_StringMake_std(benchmark::State& state) {
  const std::string text = Text(state);
  for (auto _ : state) {
    // Passing c_str() instead of text makes std::string find the length itself, as CHCString must
    // from its bare pointer.
    std::string made(text.c_str());
    std::string copy(made);
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(BM_StringMake_std)->Apply(StringArgs);

// ---- Pools under 8 threads ------------------------------------------------------
// Each thread takes 32 blocks of 64 bytes and gives them back, over and over.

constexpr int kBurst = 32;

void BM_Pool_Tarnwick(benchmark::State& state) {
  TarnwickLib::CHCFixedAlloc* pool = TarnwickLib::_TempData64B();
  void* blocks[kBurst];
  for (auto _ : state) {
    // All 32 blocks are held before the first goes back, so 8 threads can have up to 256 out at
    // once.
    for (void*& b : blocks) b = pool->Alloc();
    benchmark::DoNotOptimize(blocks);
    for (void* b : blocks) pool->Free(b);
  }
  // One item is one block taken and returned; the library adds up the counts of all threads.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBurst);
}
// Wall-clock time makes the 8-thread rate a combined throughput, to be set against the uncontended
// single-thread run.
BENCHMARK(BM_Pool_Tarnwick)->Threads(1)->Threads(8)->UseRealTime();

void BM_Pool_malloc(benchmark::State& state) {
  void* blocks[kBurst];
  for (auto _ : state) {
    for (void*& b : blocks) b = std::malloc(64);
    benchmark::DoNotOptimize(blocks);
    for (void* b : blocks) std::free(b);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBurst);
}
BENCHMARK(BM_Pool_malloc)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
