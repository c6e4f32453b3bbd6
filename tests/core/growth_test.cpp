// The one growth rule of the library's lists, seen in both kinds of list that
// use it: the member lists of JSON objects and the glTF containers' vectors. Each
// must pass through the same capacities: doubling from 8 up to 16,384, then
// steps of 16,384.
#include "core/growth.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "gltf/names.h"
#include "json/record.h"

namespace {

using TarnwickLib::core::GrowthStep;

const std::vector<std::size_t> kCapacities = {8,    16,   32,   64,    128,   256,   512,  1024,
                                              2048, 4096, 8192, 16384, 32768, 49152, 65536};

// The capacities a list passes through while `push` appends one item at a
// time, up to the last of kCapacities.
template <class Push, class Capacity>
std::vector<std::size_t> CapacitiesSeen(Push push, Capacity capacity) {
  std::vector<std::size_t> seen;
  while (seen.size() < kCapacities.size()) {
    push();
    if (seen.empty() || capacity() != seen.back()) seen.push_back(capacity());
  }
  return seen;
}

TEST(Growth, StepIsAtLeast8AndAtMost16384) {
  const struct {
    std::size_t count, step;
  } cases[] = {{0, 8}, {7, 8}, {8, 8}, {9, 9}, {16383, 16383}, {16384, 16384}, {100000, 16384}};
  for (const auto& c : cases) EXPECT_EQ(c.step, GrowthStep(c.count)) << "count " << c.count;
}

TEST(Growth, JsonObjectsGrowByTheRule) {
  TarnwickLib::CMyJsonObj object;
  const auto capacity = [&] {
    return static_cast<std::size_t>(
        TarnwickLib::json::MemberCapacity(TarnwickLib::json::Rec(&object)));
  };
  EXPECT_EQ(0u, capacity()) << "no storage before the first member";
  EXPECT_EQ(kCapacities, CapacitiesSeen([&] { object.AddItem("k", 1); }, capacity));
}

TEST(Growth, ModelListsGrowByTheRule) {
  std::vector<int> list;
  EXPECT_EQ(kCapacities, CapacitiesSeen([&] { TarnwickLib::gltf::Append(list, 1); },
                                        [&] { return list.capacity(); }));
}

}  // namespace
