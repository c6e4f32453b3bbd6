// Text between Python and the library: Python str is Unicode, the library's
// strings are 8-bit text in the process's ANSI code page. Both directions go
// through the library's own conversions (HCStringUtils), by way of wide text.
#ifndef TARNWICK_PYTHON_TEXT_H_
#define TARNWICK_PYTHON_TEXT_H_

#include <pybind11/pybind11.h>

#include <string>

namespace tarnwick_python {

// The ANSI bytes of a str, or the bytes of a bytes object unchanged. Throws
// ValueError when the text holds a NUL (the library's strings end at the
// first) or a character the ANSI code page cannot represent (the library would
// write '?' in its place), TypeError for anything else.
std::string ToAnsi(pybind11::handle text, const char* what);

// A str from `size` ANSI bytes. Bytes that are not text of the code page
// become U+FFFD.
pybind11::str FromAnsi(const char* text, std::size_t size);
pybind11::str FromAnsi(const char* text);

// A message the library wrote (always GBK, whatever the code page) as str.
std::string LibraryMessage(const char* text);

}  // namespace tarnwick_python

#endif  // TARNWICK_PYTHON_TEXT_H_
