// Eight threads at once copy, modify and release strings that share buffers,
// hand strings to each other through a locked mailbox (so a buffer made on
// one thread is released on another), and allocate blocks straight from the
// scratch pools. Run under ThreadSanitizer by .ci/checks/10-tsan.sh; in a
// plain build it checks that no block is handed out twice and that every
// shared source keeps its text and ends with one reference.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tarnwick/core.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

using TarnwickLib::CHCFixedAlloc;
using TarnwickLib::CHCGeoModel;
using TarnwickLib::CHCObjPtr;
using TarnwickLib::CHCString;
using TarnwickLib::CHCStringData;
using TarnwickLib::CMyJsonObj;

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 10000;

int Refs(const CHCString& s) {
  return (reinterpret_cast<const CHCStringData*>(static_cast<const char*>(s)) - 1)->nRefs;
}

// Sources of every buffer kind: the four pools and the heap.
std::vector<std::string> SourceTexts() {
  std::vector<std::string> texts;
  for (int length : {1, 10, 64, 65, 200, 300, 512, 513, 2000}) {
    std::string t;
    for (int i = 0; i < length; ++i) t += static_cast<char>('a' + (i * 7 + length) % 26);
    texts.push_back(t);
  }
  return texts;
}

// Strings parked for another thread to pick up.
class Mailbox {
 public:
  // Leaves `s` in the box and takes what was there.
  void Swap(int slot, CHCString& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    CHCString parked = slots_[slot];
    slots_[slot] = s;
    s = parked;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (CHCString& s : slots_) s.Empty();
  }

 private:
  std::mutex mutex_;
  CHCString slots_[kThreads];
};

// A pool block stamped with its owner and round, checked before it is freed:
// a block handed out twice would carry another thread's stamp.
struct Stamp {
  std::uint32_t thread;
  std::uint32_t round;
};

void StampBlock(void* block, std::size_t size, Stamp stamp) {
  for (std::size_t at = 0; at + sizeof stamp <= size; at += sizeof stamp) {
    std::memcpy(static_cast<char*>(block) + at, &stamp, sizeof stamp);
  }
}

bool BlockHasStamp(const void* block, std::size_t size, Stamp stamp) {
  for (std::size_t at = 0; at + sizeof stamp <= size; at += sizeof stamp) {
    if (std::memcmp(static_cast<const char*>(block) + at, &stamp, sizeof stamp) != 0) return false;
  }
  return true;
}

CHCFixedAlloc* PoolFor(int k) {
  switch (k % 5) {
    case 0:
      return TarnwickLib::_TempDataStr64();
    case 1:
      return TarnwickLib::_TempData128B();
    case 2:
      return TarnwickLib::_TempDataStr256();
    case 3:
      return TarnwickLib::_TempData512B();
    default:
      return TarnwickLib::_TempData1024B();
  }
}

TEST(ThreadStress, SharedStringsAndPoolsOnEightThreads) {
  const std::vector<std::string> texts = SourceTexts();
  std::vector<CHCString> sources;
  for (const std::string& t : texts) sources.emplace_back(t.c_str());
  Mailbox mailbox;
  CHCFixedAlloc shared(48, 16);  // one allocator that every thread uses
  std::atomic<int> faults(0);

  auto work = [&](int id) {
    std::vector<void*> held;
    std::vector<std::pair<CHCFixedAlloc*, Stamp>> owners;
    CHCString mine;
    for (int round = 0; round < kRounds; ++round) {
      const std::size_t which = static_cast<std::size_t>(round * 31 + id) % sources.size();
      const CHCString& source = sources[which];
      // Copies share; any change makes a private buffer first.
      CHCString copy(source);
      CHCString second = copy;
      switch (round % 6) {
        case 0:
          second.MakeUpper();
          break;
        case 1:
          second += "tail";
          break;
        case 2:
          second.Insert(0, 'x');
          break;
        case 3:
          second.Replace("a", "bb");
          break;
        case 4:
          second.LockBuffer();
          second.SetAt(0, '#');
          second.UnlockBuffer();
          break;
        default:
          second = second.Mid(1);
          break;
      }
      if (std::strcmp(copy, texts[which].c_str()) != 0) ++faults;
      // Hand a copy to whichever thread comes next; release what arrives.
      mine = (round % 2) ? copy : second;
      mailbox.Swap((id + round) % kThreads, mine);
      mine += static_cast<char>('0' + id);
      mine.Empty();

      // Blocks straight from the pools and the shared allocator.
      CHCFixedAlloc* pool = (round % 3 == 0) ? &shared : PoolFor(round + id);
      void* block = pool->Alloc();
      const Stamp stamp = {static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(round)};
      StampBlock(block, pool->GetAllocSize(), stamp);
      held.push_back(block);
      owners.push_back({pool, stamp});
      if (held.size() == 16 || round + 1 == kRounds) {
        for (std::size_t k = 0; k < held.size(); ++k) {
          CHCFixedAlloc* owner = owners[k].first;
          if (!BlockHasStamp(held[k], owner->GetAllocSize(), owners[k].second)) ++faults;
          owner->Free(held[k]);
        }
        held.clear();
        owners.clear();
      }
    }
  };

  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) threads.emplace_back(work, id);
  for (std::thread& t : threads) t.join();
  mailbox.Clear();

  EXPECT_EQ(faults.load(), 0);
  for (std::size_t k = 0; k < sources.size(); ++k) {
    EXPECT_STREQ(sources[k], texts[k].c_str()) << "source " << k;
    EXPECT_EQ(Refs(sources[k]), 1) << "source " << k;
  }
}

// Distinct trees and models on every thread: each thread loads its own tree
// and model (the first successful load in the process switches the load
// traces off while others may be tracing), and trees whose strings share text
// with another thread's tree change hands through a locked slot.
const char kScene[] =
    "{\"accessors\":{\"ar_0\":{\"bufferView\":\"bv_0\",\"byteOffset\":0,\"componentType\":5126,"
    "\"count\":1,\"type\":\"VEC3\"}},"
    "\"bufferViews\":{\"bv_0\":{\"buffer\":\"binary_glTF\",\"byteOffset\":0,\"byteLength\":12}},"
    "\"meshes\":{\"mesh_0\":{\"primitives\":[{\"attributes\":{\"POSITION\":\"ar_0\"},"
    "\"indices\":\"\",\"material\":\"m\",\"mode\":4}]}},"
    "\"nodes\":{\"node_0\":{\"children\":[],\"meshes\":[\"mesh_0\"]}},"
    "\"scenes\":{\"defaultScene\":{\"nodes\":[\"node_0\"]}}}";

std::atomic<int> g_traceLines(0);
void CountTrace(const char*, void*) { ++g_traceLines; }

TEST(ThreadStress, TreesAndModelsOnEightThreads) {
  TarnwickLib::SetDebugOutputSink(CountTrace, nullptr);
  const unsigned char buffer[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::mutex mutex;
  CMyJsonObj* parked = nullptr;  // owned by whichever thread holds the lock
  std::atomic<int> faults(0);
  auto work = [&](int id) {
    for (int round = 0; round < 200; ++round) {
      CMyJsonObj tree;
      if (!tree.Load(kScene)) ++faults;
      CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
      if (!model->LoadFromJson(&tree, buffer, sizeof buffer)) ++faults;
      CMyJsonObj saved;
      void* data = nullptr;
      int len = 0;
      model->SaveToJson(&saved, data, len);
      if (len != 12 || std::memcmp(data, buffer, 12) != 0) ++faults;
      delete[] static_cast<unsigned char*>(data);
      // The clone shares its strings' text with `tree`; it moves to the next
      // thread that comes by, and this thread frees what it finds.
      CMyJsonObj* clone = tree.Clone();
      {
        std::lock_guard<std::mutex> lock(mutex);
        std::swap(parked, clone);
      }
      if (clone != nullptr && clone->CreateJson(false).GetLength() == 0) ++faults;
      delete clone;
      if (saved.CreateJson(id % 2 == 0).IsEmpty()) ++faults;
    }
  };
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) threads.emplace_back(work, id);
  for (std::thread& t : threads) t.join();
  delete parked;
  TarnwickLib::SetDebugOutputSink(nullptr, nullptr);
  EXPECT_EQ(faults.load(), 0);
}

}  // namespace
