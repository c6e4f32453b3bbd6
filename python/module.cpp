// The extension tarnwick._tarnwick; the package tarnwick/ re-exports it.
#include "bindings.h"
#include "tarnwick/core.h"

namespace py = pybind11;

PYBIND11_MODULE(_tarnwick, m) {
  m.doc() = "Tarnwick's geodesy, geometry models, JSON dialect and package files.";
  // Python text is Unicode: the library's strings are UTF-8 unless the
  // program asks for GBK.
  TarnwickLib::SetAnsiCodePage(65001);
  m.def(
      "set_ansi_code_page",
      [](int codePage) {
        if (!TarnwickLib::SetAnsiCodePage(codePage))
          throw py::value_error("the code page must be 65001 or 936");
      },
      py::arg("code_page"),
      "set_ansi_code_page(code_page): the code page of the library's 8-bit text, 65001 (UTF-8, the "
      "module's default) or 936 (GBK). Python str is converted to and from it; bytes pass "
      "unchanged. "
      "Set it before making models, JSON text or package strings.");
  m.def(
      "ansi_code_page", &TarnwickLib::GetAnsiCodePage,
      "ansi_code_page() -> int: the current code page of the library's 8-bit text (65001 or 936).");

  // Classes and submodules are named as users reach them (tarnwick.geodesy,
  // tarnwick.Model), not after the extension that defines them.
  m.attr("__name__") = "tarnwick";
  py::module_ geodesy = m.def_submodule("geodesy");
  tarnwick_python::BindGeodesy(geodesy);
  py::module_ json = m.def_submodule("json");
  tarnwick_python::BindJson(json);
  py::module_ package = m.def_submodule("package");
  tarnwick_python::BindPackage(package);
  tarnwick_python::BindModel(m);
  m.attr("__name__") = "tarnwick._tarnwick";
}
