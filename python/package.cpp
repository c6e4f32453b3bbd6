// tarnwick.package: package files through the library's stream. The file
// layer's errors (FileError) become OSError with their errno; a read that
// finds too few bytes, or a string header that does not fit the file,
// becomes TruncatedError (a ValueError and an EOFError); arguments a value
// cannot hold become ValueError.
#include "tarnwick/package.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "bindings.h"
#include "text.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tarnwick_python {

namespace {

using TarnwickLib::CString;
using TarnwickLib::FileError;
using TarnwickLib::IPackageReadWrite;

// tarnwick.package.TruncatedError, kept for the life of the process.
py::handle g_truncated;

// Sets the Python error first and then throws error_already_set, which picks up the pending error.
// BindPackage must have created g_truncated before this runs.
[[noreturn]] void Truncated(const char* what) {
  PyErr_SetString(g_truncated.ptr(),
                  (std::string("too few bytes left in the package file for ") + what).c_str());
  throw py::error_already_set();
}

// OSError is called with (number, message) instead of being set from a string, because its
// constructor chooses the subclass from the errno: ENOENT gives FileNotFoundError, EACCES gives
// PermissionError. The error is therefore set with the type of the object that came back.
[[noreturn]] void RaiseOSError(int number, const std::string& message) {
  py::object error = py::reinterpret_borrow<py::object>(PyExc_OSError)(number, message);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// A Python int as a value of [low, high], or ValueError.
long long IntIn(py::handle v, long long low, long long high, const char* what) {
  // bool is refused although Python counts it as an int. Objects with __index__, such as NumPy
  // integers, pass; a float has no __index__ and gets TypeError.
  if (PyBool_Check(v.ptr()) || !PyIndex_Check(v.ptr()))
    throw py::type_error(std::string(what) + " must be an int");
  py::int_ integer = py::reinterpret_steal<py::int_>(PyNumber_Index(v.ptr()));
  if (!integer) throw py::error_already_set();
  int overflow = 0;
  // A result of -1 is ambiguous: it is a valid value, an error, or an overflow. Only a pending
  // exception marks the error. For 2**63 the call returns -1 with overflow set to 1 and no
  // exception, so the range check below reports it as ValueError.
  long long n = PyLong_AsLongLongAndOverflow(integer.ptr(), &overflow);
  if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || n < low || n > high) {
    throw py::value_error(std::string(what) + " must lie in " + std::to_string(low) + ".." +
                          std::to_string(high));
  }
  return n;
}

// The unsigned counterpart of IntIn, with 0 as the fixed lower bound and the same rules for which
// objects count as an int.
unsigned long long UIntIn(py::handle v, unsigned long long high, const char* what) {
  if (PyBool_Check(v.ptr()) || !PyIndex_Check(v.ptr()))
    throw py::type_error(std::string(what) + " must be an int");
  py::int_ integer = py::reinterpret_steal<py::int_>(PyNumber_Index(v.ptr()));
  if (!integer) throw py::error_already_set();
  // Negative numbers and those beyond 64 bits raise OverflowError here, so -1 fails at this call.
  // A value such as 2**32 converts without error and is caught by the comparison with high when
  // high is UINT_MAX.
  unsigned long long n = PyLong_AsUnsignedLongLong(integer.ptr());
  if (PyErr_Occurred()) {
    // The OverflowError is dropped so that the caller sees one ValueError with the allowed range,
    // whichever way the number was out of range.
    PyErr_Clear();
    throw py::value_error(std::string(what) + " must lie in 0.." + std::to_string(high));
  }
  if (n > high)
    throw py::value_error(std::string(what) + " must lie in 0.." + std::to_string(high));
  return n;
}

// One open package stream; closing deletes the library's stream.
class Stream {
 public:
  // Takes ownership of the library's stream. The path is kept in the ANSI code page, for error
  // messages and repr.
  Stream(IPackageReadWrite* stream, std::string path) : stream_(stream), path_(std::move(path)) {}
  // A Stream that Python drops without calling close() still gives up its file here.
  ~Stream() { Close(); }

  // A null stream_ is the closed state, so a second call returns at once. The library closes the
  // stream before it is deleted, and the pointer is cleared last so that Closed and Get see the
  // new state.
  void Close() {
    if (stream_ == nullptr) return;
    TarnwickLib::_Tarnwick(nullptr)->Close(stream_);
    delete stream_;
    stream_ = nullptr;
  }
  bool Closed() const { return stream_ == nullptr; }

  // Reads, writes, seeks, truncation and length go through this check, so after Close they raise
  // OSError with EBADF and do not reach the deleted stream. close, closed and repr do without it
  // and keep working.
  IPackageReadWrite& Get() const {
    if (stream_ == nullptr) RaiseOSError(EBADF, "the package stream is closed");
    return *stream_;
  }
  const std::string& Path() const { return path_; }

 private:
  IPackageReadWrite* stream_;
  std::string path_;
};

// os.fspath accepts str, bytes and path objects; ToAnsi then gives the 8-bit name that the
// library's Open takes.
std::unique_ptr<Stream> Open(py::object path, bool create) {
  py::object fspath = py::module_::import("os").attr("fspath")(path);
  std::string name = ToAnsi(fspath, "the path");
  IPackageReadWrite* stream = TarnwickLib::_Tarnwick(nullptr)->Open(CString(name.c_str()), create);
  // A null stream brings no error number with it, so the errno follows the mode: ENOENT when
  // opening for reading, which Python shows as FileNotFoundError, and EACCES when creating, shown
  // as PermissionError.
  if (stream == nullptr) {
    RaiseOSError(create ? EACCES : ENOENT, "cannot open package file " +
                                               py::repr(fspath).cast<std::string>() +
                                               (create ? " for writing" : " for reading"));
  }
  return std::unique_ptr<Stream>(new Stream(stream, name));
}

// The library takes one pointer and one byte count, so the buffer must lie in memory without gaps
// and in row order. These checks come before anything is written.
void WriteData(Stream& s, py::buffer data) {
  py::buffer_info info = data.request();
  if (info.ndim > 1) {
    // Walks from the last dimension to the first, where each stride must equal the byte size of
    // everything inside it. A 2 x 3 array of 8-byte doubles needs strides 8 and then 24; its
    // transpose or a column slice is refused.
    for (py::ssize_t d = info.ndim - 1, expected = info.itemsize; d >= 0; --d) {
      if (info.strides[d] != expected)
        throw py::value_error("write_data needs a contiguous buffer");
      expected *= info.shape[d];
    }
  } else if (info.ndim == 1 && info.strides[0] != info.itemsize && info.shape[0] > 1) {
    throw py::value_error("write_data needs a contiguous buffer");
  }
  // info.size counts elements, not bytes: 1000 doubles make 8000 bytes. The limit that follows is
  // there because the library's count is an int, and a larger size would not survive the cast.
  const py::ssize_t size = info.size * info.itemsize;
  if (size > INT_MAX) throw py::value_error("write_data writes at most 2^31-1 bytes at once");
  if (!s.Get().WriteData(info.ptr, static_cast<int>(size))) {
    RaiseOSError(EIO, "writing " + std::to_string(size) + " bytes to " + s.Path() + " failed");
  }
}

// Returns exactly size bytes or raises, never a shorter result. The two size checks keep the later
// cast to int within range.
py::bytes ReadData(Stream& s, py::ssize_t size) {
  if (size < 0) throw py::value_error("read_data needs a size of at least 0");
  if (size > INT_MAX) throw py::value_error("read_data reads at most 2^31-1 bytes at once");
  IPackageReadWrite& stream = s.Get();
  // A size from a damaged file must not make us allocate beyond the file:
  // what cannot be in the file is read as far as it goes and refused.
  const unsigned long long length = stream.GetLength();
  // The buffer is capped by the whole file length, not by what is left after the position. With a
  // 10-byte file and size 1000, it holds 10 bytes.
  std::string buffer(static_cast<std::size_t>(std::min<unsigned long long>(
                         static_cast<unsigned long long>(size), length)),
                     '\0');
  bool ok = stream.ReadData(&buffer[0], static_cast<int>(buffer.size()));
  // Two cases end here. A request larger than the file has a capped buffer, so the sizes differ
  // even if the read succeeded; a request that fits the file but not the rest after the position
  // shows as a failed read.
  if (!ok || buffer.size() != static_cast<std::size_t>(size)) Truncated("the block");
  return py::bytes(buffer);
}

// T is deduced from the library method passed in, so the variable has the width that method fills.
// A closed stream raises OSError from Get before the read, and a failed read raises TruncatedError
// naming the value.
template <class T>
T ReadValue(Stream& s, bool (IPackageReadWrite::*read)(T*), const char* what) {
  T v{};
  if (!(s.Get().*read)(&v)) Truncated(what);
  return v;
}

// Refuses finite values a float cannot hold, such as 1e39, before the cast, whose result C++
// leaves undefined for them. Infinities and NaN pass through as they are, and other values are
// rounded to float precision.
float ToFloat32(double v) {
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
    throw py::value_error("the value is beyond the range of a 32-bit float");
  }
  return static_cast<float>(v);
}

}  // namespace

// Runs once while the module loads. The exception class and the translator are set up before the
// Stream methods and open are bound, because those methods rely on both.
void BindPackage(py::module_& m) {
  m.doc() =
      "Package files: a plain sequence of typed little-endian values, written and read through the "
      "library's stream. open() gives a Stream; its write_.../read_... methods pair up in order "
      "(write_value1 with read_value1, ...). OSError for the file layer (with its errno), "
      "TruncatedError when fewer bytes are left than a value needs, ValueError for values a field "
      "cannot hold.";

  // These become the class attributes of TruncatedError. __module__ makes tracebacks and repr show
  // it under tarnwick.package.
  py::dict attributes;
  attributes["__doc__"] =
      "Fewer bytes are left in the package file than the value needs, or a string's byte count "
      "does "
      "not fit the file. Both a ValueError and an EOFError.";
  attributes["__module__"] = "tarnwick.package";
  // Calling type() with two bases lets callers catch the error as ValueError or as EOFError.
  // release() gives up the reference without decrementing it, so no destructor of a global touches
  // Python after the interpreter has shut down.
  g_truncated =
      py::module_::import("builtins")
          .attr("type")("TruncatedError",
                        py::make_tuple(py::handle(PyExc_ValueError), py::handle(PyExc_EOFError)),
                        attributes)
          .release();
  m.attr("TruncatedError") = g_truncated;

  // Turns exceptions that leave the library's calls into Python errors. Types not caught here,
  // such as py::value_error, leave the lambda again and pybind11 passes them to its other
  // translators.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const FileError& e) {
      // Builds the error as RaiseOSError does, but only sets it: a translator reports by leaving a
      // Python error pending and returning.
      py::object error =
          py::reinterpret_borrow<py::object>(PyExc_OSError)(e.ErrorNumber(), e.what());
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    } catch (const char* message) {
      PyErr_SetString(PyExc_MemoryError, message);
    }
  });

  // The default holder is a unique_ptr, which matches what Open returns, so the Python object owns
  // the Stream. __enter__ returns a reference to that same object, and __exit__ closes it whether
  // or not the with block raised, without suppressing the exception.
  py::class_<Stream>(
      m, "Stream",
      "An open package file. Positions and lengths are in bytes; the position starts at 0 "
      "and advances by what each operation writes or reads. A context manager: leaving "
      "the with block closes it. Every operation on a closed stream raises OSError (EBADF).")
      .def("close", &Stream::Close, "close(): closes the file; closing again does nothing.")
      .def_property_readonly("closed", &Stream::Closed, "True once close() was called.")
      .def(
          "__enter__", [](Stream& s) -> Stream& { return s; }, py::return_value_policy::reference)
      .def("__exit__", [](Stream& s, py::args) { s.Close(); })
      .def(
          "truncate", [](Stream& s) { return s.Get().Truncate(); },
          "truncate() -> int: empties the file and returns the new position, 0. OSError for a file "
          "opened for reading.")
      .def(
          "seek_to_begin", [](Stream& s) { return s.Get().SeekToBegin(); },
          "seek_to_begin() -> int: moves to byte 0 and returns it.")
      .def(
          "length", [](Stream& s) { return s.Get().GetLength(); },
          "length() -> int: the file length in bytes.")
      .def("write_data", &WriteData, "data"_a,
           "write_data(data): writes the bytes of a contiguous buffer (bytes, bytearray, "
           "memoryview, "
           "NumPy array) unchanged, at most 2^31-1 bytes. OSError when the write fails.")
      .def("read_data", &ReadData, "size"_a,
           "read_data(size) -> bytes: reads exactly size bytes. TruncatedError when fewer are left "
           "(the "
           "position is then past what was there).")
      .def(
          "write_value1",
          [](Stream& s, py::object v) {
            // The value arrives as a Python object so that IntIn decides: 2**31 gives a ValueError
            // naming the range, and the cast to int cannot lose anything. The other integer
            // writers follow the same pattern.
            s.Get().WriteValue1(static_cast<int>(IntIn(v, INT_MIN, INT_MAX, "value1")));
          },
          "v"_a, "write_value1(v): a 32-bit signed integer, 4 bytes little-endian.")
      .def(
          "write_value2",
          [](Stream& s, py::object v) {
            s.Get().WriteValue2(static_cast<int>(IntIn(v, INT_MIN, INT_MAX, "value2")));
          },
          "v"_a,
          "write_value2(v): a 32-bit signed integer, 4 bytes; note that read_value2 reads 1 byte, "
          "so read "
          "it back with a 4-byte read such as read_value1.")
      .def(
          "write_value3", [](Stream& s, double v) { s.Get().WriteValue3(ToFloat32(v)); }, "v"_a,
          "write_value3(v): a 32-bit float, 4 bytes. ValueError for a finite value beyond its "
          "range.")
      .def(
          "write_value4", [](Stream& s, double v) { s.Get().WriteValue4(v); }, "v"_a,
          "write_value4(v): a 64-bit double, 8 bytes.")
      .def(
          "write_value5",
          [](Stream& s, py::object v) {
            s.Get().WriteValue5(static_cast<int>(IntIn(v, INT_MIN, INT_MAX, "value5")));
          },
          "v"_a, "write_value5(v): a 32-bit signed integer, 4 bytes.")
      .def(
          "write_string",
          [](Stream& s, py::object text) {
            // Only the conversion to the code page happens here; the flag, the byte count and the
            // reversed order are left to the library's WriteString.
            s.Get().WriteString(CString(ToAnsi(text, "the string").c_str()));
          },
          "text"_a,
          "write_string(text): flag 0, the byte count n (4 bytes, terminator included) and the "
          "text "
          "in the ANSI code page with its characters in reverse order, then a NUL. str is "
          "converted to "
          "the code page (ValueError for characters it lacks or a NUL), bytes are written as "
          "given.")
      .def(
          "write_value7",
          [](Stream& s, py::object v) {
            // A negative number is refused instead of wrapping, so -1 does not end up in the file
            // as 4294967295.
            s.Get().WriteValue7(static_cast<unsigned int>(UIntIn(v, UINT_MAX, "value7")));
          },
          "v"_a, "write_value7(v): a 32-bit unsigned integer, 4 bytes.")
      .def(
          "write_value8",
          [](Stream& s, py::object v) {
            // The bounds are the whole range of long long, so only IntIn's overflow flag can
            // reject an int here.
            s.Get().WriteValue8(IntIn(v, LLONG_MIN, LLONG_MAX, "value8"));
          },
          "v"_a, "write_value8(v): a 64-bit signed integer, 8 bytes.")
      .def(
          "write_value9",
          [](Stream& s, py::object v) {
            // Signed and unsigned spellings of a byte are both accepted and masked to the same
            // bits: 200 and -56 are both stored as 0xC8, which read_value9 returns as -56.
            s.Get().WriteValue9(static_cast<char>(
                static_cast<unsigned char>(IntIn(v, -128, 255, "value9") & 0xFF)));
          },
          "v"_a, "write_value9(v): one byte, -128..255 (read back as -128..127).")
      .def(
          "write_value10",
          [](Stream& s, py::object v) {
            s.Get().WriteValue10(static_cast<int>(IntIn(v, INT_MIN, INT_MAX, "value10")));
          },
          "v"_a, "write_value10(v): a 32-bit signed integer, 4 bytes.")
      .def(
          "read_value1",
          [](Stream& s) {
            return ReadValue(s, &IPackageReadWrite::ReadValue1, "value1 (4 bytes)");
          },
          "read_value1() -> int: a 32-bit signed integer (4 bytes).")
      .def(
          "read_value2",
          [](Stream& s) {
            // Widened to int so that Python receives a number whatever byte type the library uses.
            return static_cast<int>(
                ReadValue(s, &IPackageReadWrite::ReadValue2, "value2 (1 byte)"));
          },
          "read_value2() -> int: one unsigned byte, 0..255.")
      .def(
          "read_value3",
          [](Stream& s) {
            // Python floats are doubles, so a value comes back with float precision: 0.1 written
            // with write_value3 reads as 0.10000000149011612.
            return ReadValue(s, &IPackageReadWrite::ReadValue3, "value3 (4 bytes)");
          },
          "read_value3() -> float: a 32-bit float (4 bytes).")
      .def(
          "read_value4",
          [](Stream& s) {
            return ReadValue(s, &IPackageReadWrite::ReadValue4, "value4 (8 bytes)");
          },
          "read_value4() -> float: a 64-bit double (8 bytes).")
      .def(
          "read_value5",
          [](Stream& s) {
            return ReadValue(s, &IPackageReadWrite::ReadValue5, "value5 (4 bytes)");
          },
          "read_value5() -> int: a 32-bit signed integer (4 bytes).")
      .def(
          "read_string",
          [](Stream& s, bool raw) -> py::object {
            // bytes points into text, which lives until the lambda returns; both results are built
            // before that. The length is taken from the CString instead of being searched for in
            // the bytes.
            CString text;
            if (!s.Get().ReadString(text)) Truncated("the string");
            const char* bytes = static_cast<const char*>(text);
            const std::size_t size = static_cast<std::size_t>(text.GetLength());
            // The raw form skips decoding, for text that is not valid in the current code page or
            // that the caller wants to decode itself.
            if (raw) return py::bytes(bytes, size);
            return FromAnsi(bytes, size);
          },
          "raw"_a = false,
          "read_string(raw=False) -> str | bytes: a string in the layout of write_string, or one "
          "with a "
          "non-zero flag (UTF-16LE text, converted to the code page). str decoded from the ANSI "
          "code "
          "page, or with raw=True its bytes. TruncatedError when the header is cut off or its byte "
          "count is below 1 or beyond the file.")
      .def(
          "read_value7",
          [](Stream& s) {
            // The same four bytes FF FF FF FF give 4294967295 here and -1 from read_value1.
            return ReadValue(s, &IPackageReadWrite::ReadValue7, "value7 (4 bytes)");
          },
          "read_value7() -> int: a 32-bit unsigned integer (4 bytes).")
      .def(
          "read_value8",
          [](Stream& s) {
            return ReadValue(s, &IPackageReadWrite::ReadValue8, "value8 (8 bytes)");
          },
          "read_value8() -> int: a 64-bit signed integer (8 bytes).")
      .def(
          "read_value9",
          [](Stream& s) {
            // The signedness of plain char depends on the platform, so the cast to signed char
            // fixes the range. The cast to int matters as well: pybind11 would turn a char into a
            // one-character str.
            return static_cast<int>(static_cast<signed char>(
                ReadValue(s, &IPackageReadWrite::ReadValue9, "value9 (1 byte)")));
          },
          "read_value9() -> int: one signed byte, -128..127.")
      .def(
          "read_value10",
          [](Stream& s) {
            return ReadValue(s, &IPackageReadWrite::ReadValue10, "value10 (4 bytes)");
          },
          "read_value10() -> int: a 32-bit signed integer (4 bytes).")
      .def("__repr__", [](const Stream& s) {
        // Uses only the path and Closed(), so it also works after close(). py::repr adds the
        // quotes, giving for example <tarnwick.package.Stream 'a.bin' closed>.
        return "<tarnwick.package.Stream " +
               py::repr(FromAnsi(s.Path().c_str())).cast<std::string>() +
               (s.Closed() ? " closed>" : ">");
      });

  // The new Stream passes to the Python object that open returns, so the file stays open until
  // close(), the end of a with block, or the release of that object.
  m.def(
      "open", &Open, "path"_a, "create"_a = false,
      "open(path, create=False) -> Stream\n\n"
      "Opens a package file (str, bytes or os.PathLike; str in the ANSI code page). With create "
      "the "
      "file is created or emptied and opened for reading and writing; without it an existing file "
      "is opened for reading only. OSError when it cannot be opened.");
}

}  // namespace tarnwick_python
