/*
 * Works out how several double arrays line up point by point and prepares the arrays that receive
 * the results. BroadcastShapes has to run first, because its shape sizes what NewOutput allocates.
 * Its byte strides let Apply walk the inputs in place, and Result looks at the same shape to
 * choose between an array and a scalar.
 */
#include "geodesy_arrays.h"

#include <string>

namespace py = pybind11;

namespace tarnwick_python {

namespace {

std::string ShapeText(const DoubleArray& a) {
  std::string text = "(";
  for (py::ssize_t d = 0; d < a.ndim(); ++d) {
    text += (d > 0 ? "," : "") + std::to_string(a.shape(d));
  }
  return text + (a.ndim() == 1 ? ",)" : ")");
}

}  // namespace

Broadcast BroadcastShapes(const std::vector<DoubleArray>& inputs) {
  Broadcast b;
  std::size_t ndim = 0;
  for (const DoubleArray& in : inputs) ndim = std::max(ndim, static_cast<std::size_t>(in.ndim()));
  b.shape.assign(ndim, 1);
  for (const DoubleArray& in : inputs) {
    // Shapes are aligned at their last dimension, so (3,) and (2,1) give (2,3). A length of 0 is
    // no special case: (0,) with (1,) gives (0,).
    const std::size_t offset = ndim - static_cast<std::size_t>(in.ndim());
    for (py::ssize_t d = 0; d < in.ndim(); ++d) {
      py::ssize_t& common = b.shape[offset + static_cast<std::size_t>(d)];
      const py::ssize_t n = in.shape(d);
      if (n == common || n == 1) continue;
      if (common != 1) {
        std::string shapes;
        for (const DoubleArray& each : inputs) shapes += " " + ShapeText(each);
        throw py::value_error("operands could not be broadcast together with shapes" + shapes);
      }
      common = n;
    }
  }
  for (py::ssize_t n : b.shape) b.size *= static_cast<std::size_t>(n);
  for (const DoubleArray& in : inputs) {
    std::vector<py::ssize_t> strides(ndim, 0);
    const std::size_t offset = ndim - static_cast<std::size_t>(in.ndim());
    for (py::ssize_t d = 0; d < in.ndim(); ++d) {
      if (in.shape(d) != 1) strides[offset + static_cast<std::size_t>(d)] = in.strides(d);
    }
    b.strides.push_back(std::move(strides));
  }
  return b;
}

DoubleArray NewOutput(const std::vector<py::ssize_t>& shape,
                      const std::vector<py::ssize_t>& trailing) {
  std::vector<py::ssize_t> full = shape;
  full.insert(full.end(), trailing.begin(), trailing.end());
  return DoubleArray(full);
}

py::object Result(const DoubleArray& out, const Broadcast& b, bool trailing) {
  // Indexing a zero-dimensional array with an empty tuple yields its one element.
  if (b.shape.empty() && !trailing) return out[py::tuple()];
  return out;
}

}  // namespace tarnwick_python
