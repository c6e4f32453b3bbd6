// Geometry model: the cost of adding n unnamed items (ids must stay linear in
// n), buffer bytes through SaveToJson and LoadFromJson beside memcpy, and the
// memory LoadFromJson takes for a large buffer.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/alloc_count.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

using namespace TarnwickLib;

namespace {

// ---- Adding n unnamed items ---------------------------------------------------

template <class Add>
void AddItems(benchmark::State& state, Add add) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    for (int i = 0; i < n; ++i) add(model.get());
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

// One unnamed item of each kind, made, and added to a model.
CglTFBufferView* MakeView() {
  return new CglTFBufferView(nullptr, 0, false, CglTFBufferView::eTargetNone);
}
CglTFAccessor* MakeAccessor() { return new CglTFAccessor(); }
CglTFMesh* MakeMesh() { return new CglTFMesh(); }
CglTFNode* MakeNode() { return new CglTFNode(); }
void AddView(CHCGeoModel* m) { m->BufferViews()->AddBufferView(MakeView()); }
void AddAccessor(CHCGeoModel* m) { m->Accessors()->AddAccessor(MakeAccessor()); }
void AddMesh(CHCGeoModel* m) { m->Meshes()->AddMesh(MakeMesh()); }
void AddNode(CHCGeoModel* m) { m->Nodes()->AddNode(MakeNode()); }

void BM_AddViews(benchmark::State& state) { AddItems(state, AddView); }
void BM_AddAccessors(benchmark::State& state) { AddItems(state, AddAccessor); }
void BM_AddMeshes(benchmark::State& state) { AddItems(state, AddMesh); }
void BM_AddNodes(benchmark::State& state) { AddItems(state, AddNode); }
// The reference for the ratio: only making the n accessors the benchmarks
// above hand over (the caller's part of each addition), kept in a vector.
void BM_NewAccessors(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<CglTFAccessor*> made;
  made.reserve(static_cast<std::size_t>(n));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) made.push_back(new CglTFAccessor());
    state.PauseTiming();
    for (CglTFAccessor* a : made) delete a;
    made.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_NewAccessors)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The calling thread's CPU time in milliseconds, as the runs above count it.
double ThreadMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The ratio of 100,000 additions to 10,000, both sizes timed within each
// iteration so that the machine's load changes both alike. Every timed
// round is preceded by an untimed one of the same size, so that each starts
// from the heap a round of its own size leaves behind, as in the runs of one
// size above. Reports the median time of each size over the iterations and
// their ratio. `round(n)` does one round and returns its timed part in ms.
template <class Round>
void ReportRatio(benchmark::State& state, Round round) {
  std::vector<double> small, large;
  for (auto _ : state) {
    round(10000);
    small.push_back(round(10000));
    round(100000);
    large.push_back(round(100000));
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double t10 = median(small), t100 = median(large);
  state.counters["ms_10000"] = t10;
  state.counters["ms_100000"] = t100;
  state.counters["ratio"] = t100 / t10;
}

// A fresh model each round; its destruction is not timed.
template <class Add>
void AddRatio(benchmark::State& state, Add add) {
  ReportRatio(state, [&](int n) {
    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    const double start = ThreadMs();
    for (int i = 0; i < n; ++i) add(model.get());
    const double stop = ThreadMs();
    model.reset();
    return stop - start;
  });
}
void BM_AddRatio_Views(benchmark::State& state) { AddRatio(state, AddView); }
void BM_AddRatio_Accessors(benchmark::State& state) { AddRatio(state, AddAccessor); }
void BM_AddRatio_Meshes(benchmark::State& state) { AddRatio(state, AddMesh); }
void BM_AddRatio_Nodes(benchmark::State& state) { AddRatio(state, AddNode); }
// The caller's part alone, for reference: the n accessors made (and then
// deleted, untimed).
void BM_AddRatio_NewAccessors(benchmark::State& state) {
  ReportRatio(state, [](int n) {
    std::vector<CglTFAccessor*> made;
    made.reserve(static_cast<std::size_t>(n));
    const double start = ThreadMs();
    for (int i = 0; i < n; ++i) made.push_back(new CglTFAccessor());
    const double stop = ThreadMs();
    for (CglTFAccessor* a : made) delete a;
    return stop - start;
  });
}
// The library's part alone: the n items are made first (untimed), then
// handed to the model (timed), so the ratio is that of the containers' own
// work on items just made.
template <class Item, class Put>
void AddMadeRatio(benchmark::State& state, Item* (*make)(), Put put) {
  ReportRatio(state, [&](int n) {
    std::vector<Item*> made;
    made.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) made.push_back(make());
    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    const double start = ThreadMs();
    for (Item* item : made) put(model.get(), item);
    const double stop = ThreadMs();
    model.reset();
    return stop - start;
  });
}
void BM_AddMadeRatio_Views(benchmark::State& state) {
  AddMadeRatio(state, MakeView,
               [](CHCGeoModel* m, CglTFBufferView* v) { m->BufferViews()->AddBufferView(v); });
}
void BM_AddMadeRatio_Accessors(benchmark::State& state) {
  AddMadeRatio(state, MakeAccessor,
               [](CHCGeoModel* m, CglTFAccessor* a) { m->Accessors()->AddAccessor(a); });
}
void BM_AddMadeRatio_Meshes(benchmark::State& state) {
  AddMadeRatio(state, MakeMesh, [](CHCGeoModel* m, CglTFMesh* x) { m->Meshes()->AddMesh(x); });
}
void BM_AddMadeRatio_Nodes(benchmark::State& state) {
  AddMadeRatio(state, MakeNode, [](CHCGeoModel* m, CglTFNode* x) { m->Nodes()->AddNode(x); });
}
BENCHMARK(BM_AddMadeRatio_Views)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddMadeRatio_Accessors)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddMadeRatio_Meshes)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddMadeRatio_Nodes)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRatio_NewAccessors)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRatio_Views)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRatio_Accessors)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRatio_Meshes)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRatio_Nodes)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddViews)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAccessors)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddMeshes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddNodes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- Buffer bytes through SaveToJson and LoadFromJson ---------------------------

constexpr int kViewBytes = 1 << 20;

const std::vector<unsigned char>& Bytes(int megabytes) {
  static std::vector<unsigned char> bytes;
  if (bytes.size() < static_cast<std::size_t>(megabytes) * kViewBytes) {
    bytes.resize(static_cast<std::size_t>(megabytes) * kViewBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<unsigned char>(i * 131 >> 3);
  }
  return bytes;
}

// A model of `megabytes` views of 1 MB each, borrowing the bytes.
CHCObjPtr<CHCGeoModel> ModelOf(int megabytes) {
  const std::vector<unsigned char>& bytes = Bytes(megabytes);
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  for (int i = 0; i < megabytes; ++i) {
    void* at = const_cast<unsigned char*>(bytes.data()) + static_cast<std::size_t>(i) * kViewBytes;
    model->BufferViews()->AddBufferView(
        new CglTFBufferView(at, kViewBytes, false, CglTFBufferView::eArrayBuffer));
  }
  return model;
}

constexpr int kMegabytes = 64;

void BM_ModelSave(benchmark::State& state) {
  CHCObjPtr<CHCGeoModel> model = ModelOf(kMegabytes);
  for (auto _ : state) {
    CMyJsonObj json;
    void* data = nullptr;
    int len = 0;
    if (!model->SaveToJson(&json, data, len)) state.SkipWithError("save failed");
    delete[] static_cast<unsigned char*>(data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMegabytes * kViewBytes);
}
BENCHMARK(BM_ModelSave)->Unit(benchmark::kMillisecond);

void BM_ModelLoad(benchmark::State& state) {
  CHCObjPtr<CHCGeoModel> source = ModelOf(kMegabytes);
  CMyJsonObj json;
  void* data = nullptr;
  int len = 0;
  source->SaveToJson(&json, data, len);
  for (auto _ : state) {
    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    if (!model->LoadFromJson(&json, data, len)) state.SkipWithError("load failed");
  }
  delete[] static_cast<unsigned char*>(data);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMegabytes * kViewBytes);
}
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond);

// memcpy into a buffer already touched, and into a fresh new[] buffer (what
// a save or load must do, page faults included).
void BM_Memcpy_warm(benchmark::State& state) {
  const std::vector<unsigned char>& bytes = Bytes(kMegabytes);
  std::vector<unsigned char> out(bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMegabytes * kViewBytes);
}
BENCHMARK(BM_Memcpy_warm)->Unit(benchmark::kMillisecond);

void BM_Memcpy_fresh(benchmark::State& state) {
  const std::vector<unsigned char>& bytes = Bytes(kMegabytes);
  for (auto _ : state) {
    unsigned char* out = new unsigned char[bytes.size()];
    std::memcpy(out, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(out);
    delete[] out;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMegabytes * kViewBytes);
}
BENCHMARK(BM_Memcpy_fresh)->Unit(benchmark::kMillisecond);

// ---- Memory of LoadFromJson on a 100 MB buffer ------------------------------------

void BM_ModelLoadMemory(benchmark::State& state) {
  const int megabytes = 100;
  CHCObjPtr<CHCGeoModel> source = ModelOf(megabytes);
  CMyJsonObj json;
  void* data = nullptr;
  int len = 0;
  source->SaveToJson(&json, data, len);
  source.reset();
  std::size_t peak = 0;
  for (auto _ : state) {
    bench::StartCounting();
    {
      CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
      model->LoadFromJson(&json, data, len);
    }
    peak = bench::StopCounting();
  }
  delete[] static_cast<unsigned char*>(data);
  state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["x_buffer"] =
      static_cast<double>(peak) / (static_cast<double>(megabytes) * kViewBytes);
}
BENCHMARK(BM_ModelLoadMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
