#include "text.h"

#include <climits>
#include <cstring>
#include <vector>

#include "tarnwick/core.h"

namespace py = pybind11;

namespace tarnwick_python {

namespace {

using TarnwickLib::HCStringUtils::Ansi2Unicode;
using TarnwickLib::HCStringUtils::Unicode2Ansi;
using TarnwickLib::HCStringUtils::Unicode2UTF8;
using TarnwickLib::HCStringUtils::UTF82Unicode;

// Python's name of the code page, for the fallback decoding of bytes that are
// not text of it.
const char* CodecName() { return TarnwickLib::GetAnsiCodePage() == 65001 ? "utf-8" : "gbk"; }

// Wide text (NUL-terminated) of NUL-terminated text, through `convert`; false
// when the library's conversion fails.
template <class From, class To>
bool Convert(int (*convert)(const From*, To*, int), const From* in, std::vector<To>* out) {
  int needed = convert(in, nullptr, 0);
  if (needed <= 0) return false;
  out->assign(static_cast<std::size_t>(needed), To());
  return convert(in, out->data(), needed) > 0;
}

// One NUL-free segment of ANSI text as str.
py::str SegmentFromAnsi(const char* text, std::size_t size) {
  if (TarnwickLib::GetAnsiCodePage() == 65001) {
    // The library's conversion of valid UTF-8 is the identity, and invalid
    // bytes take the fallback below: decode them directly.
    PyObject* s = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(size), "replace");
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
  }
  std::string segment(text, size);
  std::vector<wchar_t> wide;
  std::vector<char> utf8;
  if (Convert(Ansi2Unicode, segment.c_str(), &wide) && Convert(Unicode2UTF8, wide.data(), &utf8)) {
    PyObject* s = PyUnicode_DecodeUTF8(
        utf8.data(), static_cast<Py_ssize_t>(std::strlen(utf8.data())), "replace");
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
  }
  PyObject* s = PyUnicode_Decode(segment.data(), static_cast<Py_ssize_t>(segment.size()),
                                 CodecName(), "replace");
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

}  // namespace

std::string ToAnsi(py::handle text, const char* what) {
  if (py::isinstance<py::bytes>(text)) {
    std::string raw = text.cast<std::string>();
    if (raw.find('\0') != std::string::npos) {
      throw py::value_error(std::string(what) + " holds a NUL byte");
    }
    return raw;
  }
  if (!py::isinstance<py::str>(text)) {
    throw py::type_error(std::string(what) + " must be str or bytes");
  }
  std::string utf8 = text.cast<std::string>();
  if (utf8.find('\0') != std::string::npos) {
    throw py::value_error(std::string(what) + " holds a NUL character");
  }
  // UTF-8 to UTF-8 through wide text is the identity on the valid UTF-8 that
  // every str encodes to: skip the copies (four bytes a character each way).
  if (TarnwickLib::GetAnsiCodePage() == 65001) return utf8;
  if (utf8.size() >= static_cast<std::size_t>(INT_MAX / 4)) {
    throw py::value_error(std::string(what) + " is too long for the library's conversions");
  }
  std::vector<wchar_t> wide, back;
  std::vector<char> ansi;
  if (!Convert(UTF82Unicode, utf8.c_str(), &wide) || !Convert(Unicode2Ansi, wide.data(), &ansi) ||
      !Convert(Ansi2Unicode, ansi.data(), &back) || back != wide) {
    throw py::value_error(std::string(what) + " holds characters that code page " +
                          std::to_string(TarnwickLib::GetAnsiCodePage()) + " cannot represent");
  }
  return std::string(ansi.data());
}

py::str FromAnsi(const char* text, std::size_t size) {
  if (text == nullptr || size == 0) return py::str("");
  // The conversions take NUL-terminated text: convert between the NULs.
  py::list parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || text[i] == '\0') {
      parts.append(i > start ? SegmentFromAnsi(text + start, i - start) : py::str(""));
      start = i + 1;
    }
  }
  if (parts.size() == 1) return parts[0].cast<py::str>();
  return py::str("\0", 1).attr("join")(parts);
}

py::str FromAnsi(const char* text) {
  return FromAnsi(text, text != nullptr ? std::strlen(text) : 0);
}

std::string LibraryMessage(const char* text) {
  if (text == nullptr) return std::string();
  std::size_t size = std::strlen(text);
  PyObject* s = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(size), "strict");
  if (s == nullptr) {
    PyErr_Clear();
    s = PyUnicode_Decode(text, static_cast<Py_ssize_t>(size), "gbk", "replace");
  }
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s).cast<std::string>();
}

}  // namespace tarnwick_python
