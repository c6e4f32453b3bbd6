// Deterministic inputs shared by every benchmark: the same bytes on every run
// and for every library measured.
#ifndef TARNWICK_BENCH_INPUTS_H_
#define TARNWICK_BENCH_INPUTS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A small fixed-seed generator (64-bit LCG, top bits), independent of the
// standard library's distributions so the inputs never change.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // Uniform in [lo, hi).
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() / 2147483648.0); }

 private:
  std::uint64_t state_;
};

// A glTF-like scene description of about 10 MB: accessors with min and max
// arrays, buffer views, meshes with primitives, nodes with 16-number
// matrices, then deeply nested small objects and long strings. Plain JSON
// that every parser measured reads alike.
const std::string& SceneText();

struct LonLatH {
  double lon, lat, h;
};
// Points over China (lon 73..135, lat 18..54, h -100..5000 m).
const std::vector<LonLatH>& ChinaPoints();
// Points within 3 degrees of the central meridian 117 (lat 18..54).
const std::vector<LonLatH>& ZonePoints();
constexpr double kCentralMeridian = 117.0;

// Text of `length` bytes: ASCII letters, or GBK double-byte characters.
std::string AsciiText(int length);
std::string GbkText(int length);

}  // namespace bench

#endif  // TARNWICK_BENCH_INPUTS_H_
