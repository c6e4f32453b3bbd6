// JSON: Load of the scene beside RapidJSON, nlohmann::json and simdjson;
// compact CreateJson beside RapidJSON's Writer and nlohmann's dump; the
// "%.15f" number text beside snprintf; the memory of a loaded tree.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "bench/inputs.h"
#include "json/number_format.h"
#include "tarnwick/json.h"

using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;

namespace {

void SetSceneBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bench::SceneText().size()));
}

// ---- Load -------------------------------------------------------------------

void BM_JsonLoad_Tarnwick(benchmark::State& state) {
  const std::string& text = bench::SceneText();
  for (auto _ : state) {
    CMyJsonObj obj;
    if (!obj.Load(text.c_str())) state.SkipWithError("Load failed");
    benchmark::DoNotOptimize(obj.ValueCount());
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonLoad_Tarnwick)->Unit(benchmark::kMillisecond);

void BM_JsonLoad_RapidJSON(benchmark::State& state) {
  const std::string& text = bench::SceneText();
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    if (doc.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.MemberCount());
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonLoad_RapidJSON)->Unit(benchmark::kMillisecond);

void BM_JsonLoad_nlohmann(benchmark::State& state) {
  const std::string& text = bench::SceneText();
  for (auto _ : state) {
    nlohmann::json doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc.size());
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonLoad_nlohmann)->Unit(benchmark::kMillisecond);

void BM_JsonLoad_simdjson(benchmark::State& state) {
  const std::string& text = bench::SceneText();
  simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element doc;
    if (parser.parse(padded).get(doc)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc);
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonLoad_simdjson)->Unit(benchmark::kMillisecond);

// A small text loaded and destroyed again and again: what a Load costs
// beyond its text (its tables, its first arena page).
const char kSmallText[] =
    "{\"a\":1,\"b\":\"s\",\"c\":[1,2,{\"d\":true}],\"o\":{\"x\":1,\"y\":[3]}}";

void BM_JsonLoadSmall_Tarnwick(benchmark::State& state) {
  for (auto _ : state) {
    CMyJsonObj obj;
    if (!obj.Load(kSmallText)) state.SkipWithError("Load failed");
    benchmark::DoNotOptimize(obj.ValueCount());
  }
}
BENCHMARK(BM_JsonLoadSmall_Tarnwick);

void BM_JsonLoadSmall_RapidJSON(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(kSmallText);
    if (doc.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.MemberCount());
  }
}
BENCHMARK(BM_JsonLoadSmall_RapidJSON);

// Load alone: the tree is destroyed outside the timing, so that load and
// destruction can be told apart (BM_JsonLoad_Tarnwick times both, as the
// peers' figures do).
void BM_JsonLoad_TarnwickWithoutDestroy(benchmark::State& state) {
  const std::string& text = bench::SceneText();
  for (auto _ : state) {
    CMyJsonObj* obj = new CMyJsonObj();
    if (!obj->Load(text.c_str())) state.SkipWithError("Load failed");
    benchmark::DoNotOptimize(obj->ValueCount());
    state.PauseTiming();
    delete obj;
    state.ResumeTiming();
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonLoad_TarnwickWithoutDestroy)->Unit(benchmark::kMillisecond);

// ---- CreateJson, compact ------------------------------------------------------

void BM_JsonWrite_Tarnwick(benchmark::State& state) {
  CMyJsonObj obj;
  obj.Load(bench::SceneText().c_str());
  for (auto _ : state) {
    CHCString text = obj.CreateJson(false);
    benchmark::DoNotOptimize(text.GetLength());
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonWrite_Tarnwick)->Unit(benchmark::kMillisecond);

// The formatted text (TABs and line feeds), which has no peer here.
void BM_JsonWrite_TarnwickFormatted(benchmark::State& state) {
  CMyJsonObj obj;
  obj.Load(bench::SceneText().c_str());
  for (auto _ : state) {
    CHCString text = obj.CreateJson(true);
    benchmark::DoNotOptimize(text.GetLength());
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonWrite_TarnwickFormatted)->Unit(benchmark::kMillisecond);

void BM_JsonWrite_RapidJSON(benchmark::State& state) {
  rapidjson::Document doc;
  doc.Parse(bench::SceneText().c_str());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetSize());
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonWrite_RapidJSON)->Unit(benchmark::kMillisecond);

void BM_JsonWrite_nlohmann(benchmark::State& state) {
  nlohmann::json doc = nlohmann::json::parse(bench::SceneText());
  for (auto _ : state) {
    std::string text = doc.dump();
    benchmark::DoNotOptimize(text.size());
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonWrite_nlohmann)->Unit(benchmark::kMillisecond);

// ---- Clone of a loaded scene -----------------------------------------------------
// The first Clone of a freshly loaded tree, and its destruction: the clone's
// texts share the source's, which pays for giving each loaded text its
// string buffer once.

void BM_JsonClone_Tarnwick(benchmark::State& state) {
  const std::string& text = bench::SceneText();
  for (auto _ : state) {
    state.PauseTiming();
    CMyJsonObj* obj = new CMyJsonObj();
    if (!obj->Load(text.c_str())) state.SkipWithError("Load failed");
    state.ResumeTiming();
    CMyJsonObj* copy = obj->Clone();
    benchmark::DoNotOptimize(copy->ValueCount());
    delete copy;
    state.PauseTiming();
    delete obj;
    state.ResumeTiming();
  }
  SetSceneBytes(state);
}
BENCHMARK(BM_JsonClone_Tarnwick)->Unit(benchmark::kMillisecond);

// ---- Memory of a loaded scene -------------------------------------------------
// Peak heap bytes while loading and holding the tree (the text not counted).

template <class Load>
void MeasurePeak(benchmark::State& state, Load load) {
  std::size_t peak = 0;
  bench::SceneText();  // made before counting starts
  for (auto _ : state) {
    bench::StartCounting();
    load();
    peak = bench::StopCounting();
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["x_text"] = static_cast<double>(peak) / bench::SceneText().size();
}

void BM_JsonMemory_Tarnwick(benchmark::State& state) {
  MeasurePeak(state, [] {
    CMyJsonObj obj;
    obj.Load(bench::SceneText().c_str());
  });
}
BENCHMARK(BM_JsonMemory_Tarnwick)->Iterations(1)->Unit(benchmark::kMillisecond);

// A loaded scene and its clone, held together.
void BM_JsonMemory_TarnwickWithClone(benchmark::State& state) {
  MeasurePeak(state, [] {
    CMyJsonObj obj;
    obj.Load(bench::SceneText().c_str());
    std::unique_ptr<CMyJsonObj> copy(obj.Clone());
    benchmark::DoNotOptimize(copy->ValueCount());
  });
}
BENCHMARK(BM_JsonMemory_TarnwickWithClone)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JsonMemory_RapidJSON(benchmark::State& state) {
  MeasurePeak(state, [] {
    rapidjson::Document doc;
    doc.Parse(bench::SceneText().c_str());
  });
}
BENCHMARK(BM_JsonMemory_RapidJSON)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JsonMemory_nlohmann(benchmark::State& state) {
  MeasurePeak(state, [] { nlohmann::json doc = nlohmann::json::parse(bench::SceneText()); });
}
BENCHMARK(BM_JsonMemory_nlohmann)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- "%.15f" number text --------------------------------------------------------

// Numbers as a scene holds them (coordinates, matrix entries, counts) plus
// random bit patterns over the whole double range.
const std::vector<double>& Numbers() {
  static const std::vector<double> numbers = [] {
    bench::Random r(99);
    std::vector<double> v;
    for (int i = 0; i < 4096; ++i) {
      switch (i % 4) {
        case 0:
          v.push_back(r.Uniform(-1000.0, 1000.0));
          break;
        case 1:
          v.push_back(r.Uniform(-1.0, 1.0));
          break;
        case 2:
          v.push_back(static_cast<double>(r.Next() % 100000));
          break;
        default: {
          std::uint64_t bits = (static_cast<std::uint64_t>(r.Next()) << 32) | r.Next();
          bits =
              (bits & ~(0x7FFULL << 52)) | (static_cast<std::uint64_t>(900 + r.Next() % 260) << 52);
          double d;
          std::memcpy(&d, &bits, sizeof d);
          v.push_back(d);
        }
      }
    }
    return v;
  }();
  return numbers;
}

// snprintf's text with the writer's trimming, for the exactness check.
int TrimmedPrintf(double d, char* out, int size) {
  int n = std::snprintf(out, static_cast<std::size_t>(size), "%.15f", d);
  if (std::strchr(out, '.') != nullptr) {
    while (out[n - 1] == '0') --n;
    if (out[n - 1] == '.') --n;
  }
  return n;
}

void BM_Number_Tarnwick(benchmark::State& state) {
  const std::vector<double>& numbers = Numbers();
  char mine[TarnwickLib::json::kNumberTextSize];
  char theirs[400];
  for (double d : numbers) {
    int a = TarnwickLib::json::FormatNumber(d, mine);
    int b = TrimmedPrintf(d, theirs, sizeof theirs);
    if (a != b || std::memcmp(mine, theirs, static_cast<std::size_t>(a)) != 0) {
      state.SkipWithError("number text differs from the C library's");
      return;
    }
  }
  for (auto _ : state) {
    for (double d : numbers) benchmark::DoNotOptimize(TarnwickLib::json::FormatNumber(d, mine));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * numbers.size());
}
BENCHMARK(BM_Number_Tarnwick);

void BM_Number_snprintf(benchmark::State& state) {
  const std::vector<double>& numbers = Numbers();
  char out[400];
  for (auto _ : state) {
    for (double d : numbers) benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%.15f", d));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * numbers.size());
}
BENCHMARK(BM_Number_snprintf);

}  // namespace
