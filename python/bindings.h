// The parts of the module, each bound in its own source.
#ifndef TARNWICK_PYTHON_BINDINGS_H_
#define TARNWICK_PYTHON_BINDINGS_H_

#include <pybind11/pybind11.h>

namespace tarnwick_python {

void BindGeodesy(pybind11::module_& geodesy);
void BindJson(pybind11::module_& json);
void BindPackage(pybind11::module_& package);
void BindModel(pybind11::module_& top);

}  // namespace tarnwick_python

#endif  // TARNWICK_PYTHON_BINDINGS_H_
