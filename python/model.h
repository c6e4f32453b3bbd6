// The Python Model and what its two sources share.
#ifndef TARNWICK_PYTHON_MODEL_H_
#define TARNWICK_PYTHON_MODEL_H_

#include <pybind11/pybind11.h>

#include <string>
#include <utility>
#include <vector>

#include "tarnwick/gltf.h"

namespace tarnwick_python {

struct Model {
  TarnwickLib::CHCObjPtr<TarnwickLib::CHCGeoModel> model = TarnwickLib::CHCGeoModel::Create();
  // Files an import writes beside the stored form: (suffix, bytes).
  std::vector<std::pair<std::string, std::string>> sideFiles;
};

// Loads the stored form (text: str or bytes; buffer: bytes-like). Throws
// ValueError with the library's message.
Model FromStored(pybind11::object json, pybind11::object buffer);

// Whole files through Python's own I/O, so that failures are its OSErrors.
pybind11::object ReadFile(const pybind11::object& path);
void WriteFile(const pybind11::object& path, const pybind11::object& bytes);
// os.fspath(stem) + suffix, as str or bytes like the stem.
pybind11::object Stem(pybind11::handle stem, const char* suffix);

// Import and export through the interchange library.
void BindModelInterchange(pybind11::class_<Model>& model);

}  // namespace tarnwick_python

#endif  // TARNWICK_PYTHON_MODEL_H_
