// Model.import_file and Model.export: standard glTF and tiles through the
// interchange library the tool uses, whose errors become ValueError; the
// files themselves are read and written by Python (OSError).
#include <string>
#include <vector>

#include "interchange/error.h"
#include "interchange/gltf_export.h"
#include "interchange/gltf_import.h"
#include "model.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tarnwick_python {

namespace {

// Emits one UserWarning per message, in list order. The Python C API is used here, so the GIL must
// be held: both callers call it after the block that releases the GIL has ended.
void Warn(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1);
}

// Python reads the main file, and the library gets its bytes with the file name and folder, both
// encoded by os.fsencode so that str and bytes paths end up in the same form.
Model Import(py::object path, bool allowOutsideFiles) {
  py::module_ os = py::module_::import("os");
  py::object fspath = os.attr("fspath")(path);
  py::object bytes = ReadFile(fspath);
  std::string name = os.attr("fsencode")(fspath).cast<std::string>();
  // abspath comes first because dirname of a bare name such as "a.gltf" is empty; this way the
  // folder is the current directory.
  std::string dir =
      os.attr("fsencode")(os.attr("path").attr("dirname")(os.attr("path").attr("abspath")(fspath)))
          .cast<std::string>();
  // The bytes are copied out of the Python object because the import below runs without the GIL
  // and must not touch Python objects.
  std::string content = bytes.cast<std::string>();
  tarnwick_interchange::ImportOptions options;
  options.allowOutsideFiles = allowOutsideFiles;
  tarnwick_interchange::ImportResult result;
  try {
    // The GIL is taken back when this scope ends, also while an Error unwinds, so the handler and
    // everything after it run with the GIL held.
    py::gil_scoped_release release;
    result = tarnwick_interchange::ImportAssetBytes(content, name, dir, options);
  } catch (const tarnwick_interchange::Error& e) {
    throw py::value_error(e.what());
  }
  // The result goes through the same loader as a stored model, so a form it refuses also ends as
  // ValueError.
  Model m = FromStored(py::bytes(result.json), py::bytes(result.buffer));
  for (const tarnwick_interchange::SideFile& file : result.sideFiles)
    m.sideFiles.emplace_back(file.suffix, file.bytes);
  Warn(result.warnings);
  return m;
}

// Serves both export_bytes and export. The version is checked before any work starts, and warnings
// are issued only once the export has succeeded.
py::bytes Export(const Model& m, int version, bool binary) {
  if (version != 1 && version != 2) throw py::value_error("gltf_version must be 1 or 2");
  tarnwick_interchange::ExportOptions options;
  options.gltfVersion = version;
  options.binary = binary;
  std::vector<std::string> warnings;
  std::string bytes;
  try {
    py::gil_scoped_release release;
    bytes = tarnwick_interchange::ExportGltf(*m.model, options, &warnings);
  } catch (const tarnwick_interchange::Error& e) {
    throw py::value_error(e.what());
  }
  Warn(warnings);
  return py::bytes(bytes);
}

}  // namespace

void BindModelInterchange(py::class_<Model>& model) {
  model
      .def_static(
          "import_file", &Import, "path"_a, "allow_outside_files"_a = false,
          "Model.import_file(path, allow_outside_files=False) -> Model\n\n"
          "Imports a glTF 1.0 or 2.0 asset (.gltf, .glb) or tile content (.b3dm, .i3dm, .cmpt) as "
          "the tool's model import does; files its URIs name must lie inside its folder unless "
          "allow_outside_files. What the model cannot hold comes as UserWarning, batch and feature "
          "tables in Model.tables. OSError when the file cannot be read, ValueError when it cannot "
          "be imported.")
      .def("export_bytes", &Export, "gltf_version"_a = 2, "binary"_a = true,
           "export_bytes(gltf_version=2, binary=True) -> bytes\n\n"
           "The model as a glTF file, 2.0 or 1.0: a GLB, or a .gltf text with the buffer inside as "
           "a data "
           "URI. Changes the export makes come as UserWarning. ValueError for a model with broken "
           "references.")
      .def(
          "export",
          [](const Model& m, py::object path, int version, py::object binary) {
            py::object fspath = py::module_::import("os").attr("fspath")(path);
            bool glb;
            if (binary.is_none()) {
              // fsdecode lets a bytes path be compared with a str suffix, and lower ignores case:
              // "A.GLTF" gives text, while "a.glb" and "a" give a GLB.
              py::object lower = py::module_::import("os").attr("fsdecode")(fspath).attr("lower")();
              glb = !lower.attr("endswith")(".gltf").cast<bool>();
            } else {
              glb = binary.cast<bool>();
            }
            // Export finishes before WriteFile is called, so a model that cannot be exported
            // leaves an existing file at path as it was.
            WriteFile(fspath, Export(m, version, glb));
          },
          "path"_a, "gltf_version"_a = 2, "binary"_a = py::none(),
          "export(path, gltf_version=2, binary=None): writes export_bytes() to path; binary None "
          "means a "
          "GLB unless the path ends in .gltf.");
}

}  // namespace tarnwick_python
