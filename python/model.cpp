#include "bindings.h"
namespace tarnwick_python {
void BindModel(pybind11::module_&) {}
}
