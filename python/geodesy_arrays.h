// Point-wise conversions over NumPy arrays: the inputs (scalars, sequences or
// arrays of any shape and numeric dtype) are broadcast against each other as
// NumPy broadcasts, each output gets the broadcast shape (followed by a fixed
// trailing shape per point, such as 4x4), and the kernel runs once per point
// on raw doubles with the GIL released. No Python object is made per point.
#ifndef TARNWICK_PYTHON_GEODESY_ARRAYS_H_
#define TARNWICK_PYTHON_GEODESY_ARRAYS_H_

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstring>
#include <vector>

namespace tarnwick_python {

using DoubleArray = pybind11::array_t<double, pybind11::array::forcecast>;

// The broadcast of K inputs: the common shape, and per input the byte stride
// of each dimension of that shape (0 along the dimensions it is repeated in).
struct Broadcast {
  std::vector<pybind11::ssize_t> shape;
  std::vector<std::vector<pybind11::ssize_t>> strides;
  std::size_t size = 1;
};

// Throws ValueError, as NumPy words it, when the shapes do not broadcast.
Broadcast BroadcastShapes(const std::vector<DoubleArray>& inputs);

// A new C-contiguous double array of `shape` followed by `trailing`.
DoubleArray NewOutput(const std::vector<pybind11::ssize_t>& shape,
                      const std::vector<pybind11::ssize_t>& trailing);

// The result of one output: a NumPy scalar when every input was a scalar and
// the output has no trailing shape, else the array itself.
pybind11::object Result(const DoubleArray& out, const Broadcast& b, bool trailing);

// Runs kernel(const double in[K], double* out[M]) for every point, where
// out[m] addresses the point's `width[m]` doubles in output m. Outputs are
// returned as a tuple (or the one output alone when M is 1).
template <std::size_t K, std::size_t M, class Kernel>
pybind11::object Apply(const std::array<pybind11::handle, K>& args,
                       const std::array<std::vector<pybind11::ssize_t>, M>& trailing,
                       const Kernel& kernel) {
  std::vector<DoubleArray> inputs;
  inputs.reserve(K);
  // Converts what NumPy can convert, and raises NumPy's error for the rest.
  for (pybind11::handle arg : args)
    inputs.emplace_back(pybind11::reinterpret_borrow<pybind11::object>(arg));
  Broadcast b = BroadcastShapes(inputs);
  std::array<DoubleArray, M> outputs;
  std::array<pybind11::ssize_t, M> width;
  std::array<double*, M> base;
  for (std::size_t m = 0; m < M; ++m) {
    outputs[m] = NewOutput(b.shape, trailing[m]);
    width[m] = 1;
    for (pybind11::ssize_t d : trailing[m]) width[m] *= d;
    base[m] = outputs[m].mutable_data();
  }
  std::array<const char*, K> start;
  for (std::size_t k = 0; k < K; ++k) start[k] = reinterpret_cast<const char*>(inputs[k].data());
  {
    pybind11::gil_scoped_release release;
    const std::size_t ndim = b.shape.size();
    const pybind11::ssize_t inner = ndim > 0 ? b.shape[ndim - 1] : 1;
    std::array<pybind11::ssize_t, K> step;
    for (std::size_t k = 0; k < K; ++k) step[k] = ndim > 0 ? b.strides[k][ndim - 1] : 0;
    // An odometer over every dimension but the last; the last is the inner
    // loop.
    std::vector<pybind11::ssize_t> index(ndim > 0 ? ndim - 1 : 0, 0);
    std::size_t point = 0;
    while (point < b.size) {
      std::array<const char*, K> p = start;
      for (std::size_t d = 0; d < index.size(); ++d) {
        for (std::size_t k = 0; k < K; ++k) p[k] += index[d] * b.strides[k][d];
      }
      for (pybind11::ssize_t i = 0; i < inner; ++i, ++point) {
        double in[K];
        double* out[M];
        for (std::size_t k = 0; k < K; ++k) {
          std::memcpy(&in[k], p[k], sizeof(double));  // views may be unaligned
          p[k] += step[k];
        }
        for (std::size_t m = 0; m < M; ++m) out[m] = base[m] + point * width[m];
        kernel(in, out);
      }
      for (std::size_t d = index.size(); d-- > 0;) {
        if (++index[d] < b.shape[d]) break;
        index[d] = 0;
      }
    }
  }
  if (M == 1) return Result(outputs[0], b, !trailing[0].empty());
  pybind11::tuple result(M);
  for (std::size_t m = 0; m < M; ++m) result[m] = Result(outputs[m], b, !trailing[m].empty());
  return result;
}

}  // namespace tarnwick_python

#endif  // TARNWICK_PYTHON_GEODESY_ARRAYS_H_
