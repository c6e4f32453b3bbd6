#include "bindings.h"
namespace tarnwick_python {}
void tarnwick_python::BindJson(pybind11::module_&) {}
void tarnwick_python::BindPackage(pybind11::module_&) {}
void tarnwick_python::BindModel(pybind11::module_&) {}
