/*
 * Turns quantized integer vertex data into packed floats through a decode matrix, and finds the
 * per-component range of such floats. FloatBounds reads the layout that DecodeQuantized writes,
 * tightly packed elements of n floats, so the output of one can feed the other. Both derive the
 * element count from the byte length and ignore a partial element at the end.
 */
#include "interchange/accessor_decode.h"

#include <cstring>

#include "interchange/gltf_tables.h"

namespace tarnwick_interchange {

std::string DecodeQuantized(const std::vector<double>& m, int componentType, int components,
                            const std::string& raw) {
  const std::size_t n = static_cast<std::size_t>(components), n1 = n + 1;
  const int bytes = ComponentBytes(componentType);
  const std::size_t elementBytes = static_cast<std::size_t>(bytes) * n;
  const std::size_t count = elementBytes == 0 ? 0 : raw.size() / elementBytes;
  std::string decoded(count * n * sizeof(float), '\0');
  for (std::size_t e = 0; e < count; ++e) {
    const unsigned char* q = reinterpret_cast<const unsigned char*>(raw.data()) + e * elementBytes;
    for (std::size_t r = 0; r < n; ++r) {
      // Column n holds the translation. For n = 3 a column has 4 entries, so v starts at m[12 + r]
      // and input component c is scaled by m[4c + r]; the bottom row is never read.
      double v = m[n * n1 + r];
      for (std::size_t c = 0; c < n; ++c)
        v += m[c * n1 + r] * ReadComponent(q + c * static_cast<std::size_t>(bytes), componentType);
      WriteComponent(v, kFloat,
                     reinterpret_cast<unsigned char*>(&decoded[(e * n + r) * sizeof(float)]));
    }
  }
  return decoded;
}

void FloatBounds(const std::string& packed, int components, std::vector<double>* min,
                 std::vector<double>* max) {
  const std::size_t n = static_cast<std::size_t>(components);
  const std::size_t count = n == 0 ? 0 : packed.size() / (sizeof(float) * n);
  min->assign(count == 0 ? 0 : n, 0);
  max->assign(count == 0 ? 0 : n, 0);
  for (std::size_t e = 0; e < count; ++e) {
    for (std::size_t c = 0; c < n; ++c) {
      float f;
      std::memcpy(&f, &packed[(e * n + c) * sizeof(float)], sizeof f);
      // The first element seeds both bounds; otherwise the zeros from assign would win, as the
      // minimum of 2 and 5.
      if (e == 0 || f < (*min)[c]) (*min)[c] = f;
      if (e == 0 || f > (*max)[c]) (*max)[c] = f;
    }
  }
}

}  // namespace tarnwick_interchange
