// tarnwick.json: the library's JSON dialect between text and Python values.
//
// Values map as: empty <-> None, string <-> str, number (a double) <-> float,
// boolean <-> bool, array <-> list, object <-> dict, or Pairs (a list of
// (key, value) tuples that keeps repeated keys and their order).
#include "tarnwick/json.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bindings.h"
#include "text.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tarnwick_python {

namespace {

using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

// Taken from the reader, so that dumps() refuses nesting that Load would not accept back.
const int kMaxDepth = CMyJsonObj::kMaxDepth;

// The class tarnwick.json.Pairs, kept for the life of the process (a Python
// object in a static would be released after the interpreter has gone).
py::handle g_pairs;

// ---- Tree to Python --------------------------------------------------------------

py::object ObjectToPython(const CMyJsonObj& obj, bool pairs);

// Converts one node by testing its kind, recursing into objects and arrays. A node that matches
// none of the tests, the empty value included, ends as None at the bottom. `pairs` is passed down
// unchanged, so one call to loads() gives objects the same form at every depth.
py::object ValueToPython(const CMyJsonValue& value, bool pairs) {
  if (value.IsStr()) return FromAnsi(value.ValueStr());
  if (value.IsNumber()) return py::float_(value.ValueNumber());
  if (value.IsBool()) return py::bool_(value.ValueBool());
  if (value.IsObj()) return ObjectToPython(*value.ValueObj(), pairs);
  if (value.IsArr()) {
    const int n = value.ValueArrLength();
    py::list items(n);
    for (int i = 0; i < n; ++i) items[i] = ValueToPython(*value.ValueArrItem(i), pairs);
    return items;
  }
  return py::none();
}

// Load limits nesting to kMaxDepth, so the recursion is bounded.
py::object ObjectToPython(const CMyJsonObj& obj, bool pairs) {
  const int n = obj.ValueCount();
  py::list members;
  py::dict dict;
  for (int i = 0; i < n; ++i) {
    CHCString key;
    CMyJsonValue* value = nullptr;
    obj.Item(i, key, value);
    py::str name =
        FromAnsi(static_cast<const char*>(key), static_cast<std::size_t>(key.GetLength()));
    py::object item = value != nullptr ? ValueToPython(*value, pairs) : py::none();
    if (pairs) {
      members.append(py::make_tuple(name, item));
    } else {
      // Plain assignment would overwrite silently: {"a":1,"a":2} would come out as {"a":2}. The
      // test compares the converted keys, as the dict itself does.
      if (dict.contains(name)) {
        throw py::value_error(
            "repeated key " + py::repr(name).cast<std::string>() +
            ": a dict would keep one of its values; loads(..., pairs=True) keeps them all");
      }
      dict[name] = item;
    }
  }
  // Calling the class copies the gathered list into a Pairs, the type by which dumps() later tells
  // an object from a plain array.
  if (pairs) return g_pairs(members);
  return dict;
}

// ---- Python to tree ------------------------------------------------------------------

struct WriteOptions {
  bool allowNan;
};

std::unique_ptr<CMyJsonObj> ObjectFromPython(py::handle value, const WriteOptions& o, int depth);

// Subclasses of dict and of Pairs count too. Needs g_pairs, so BindJson must have run.
bool IsObject(py::handle value) {
  return py::isinstance<py::dict>(value) || py::isinstance(value, g_pairs);
}

// Does not return: callers rely on the throw to stop the recursion, which is also what ends a list
// that contains itself.
void TooDeep() {
  throw py::value_error("more than " + std::to_string(kMaxDepth) +
                        " nested objects and arrays (or a container that holds itself): the text "
                        "would not load again");
}

double NumberFromPython(py::handle value, const WriteOptions& o) {
  double number;
  // Anything with __index__, such as a NumPy integer, becomes an exact int first and is then
  // rounded to the nearest double: 9007199254740993 (2^53+1) turns into 9007199254740992. Other
  // values are converted as floats.
  if (PyLong_Check(value.ptr()) || PyIndex_Check(value.ptr())) {
    py::int_ integer = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!integer) throw py::error_already_set();
    number = PyLong_AsDouble(integer.ptr());
    // -1.0 is both the error return of PyLong_AsDouble and a legitimate result, so only a pending
    // Python error tells them apart. An int beyond the double range, such as 10**400, surfaces
    // here as OverflowError.
    if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  } else {
    number = value.cast<double>();
  }
  if (!o.allowNan && !std::isfinite(number)) {
    throw py::value_error("the number " + py::repr(value).cast<std::string>() +
                          " is not finite: it is written as inf or nan and reads back as 0 "
                          "(allow_nan=True writes it)");
  }
  return number;
}

// Builds the tree node for one Python value. `depth` is the level of the container that holds the
// value, 1 for the outermost object. With a limit of 3, a container inside level 2 is still
// accepted as level 3, and one inside level 3 is refused.
std::unique_ptr<CMyJsonValue> ValueFromPython(py::handle value, const WriteOptions& o, int depth) {
  if (value.is_none()) return std::unique_ptr<CMyJsonValue>(new CMyJsonValue());
  // bool is a subclass of int in Python, so this test has to come before the numeric one, or True
  // would be written as 1.
  if (PyBool_Check(value.ptr()))
    return std::unique_ptr<CMyJsonValue>(new CMyJsonValue(value.ptr() == Py_True));
  if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value)) {
    return std::unique_ptr<CMyJsonValue>(new CMyJsonValue(ToAnsi(value, "a JSON string").c_str()));
  }
  // Must precede the list test: Pairs derives from list and would otherwise be written as an array
  // of two-item arrays.
  if (IsObject(value)) {
    if (depth >= kMaxDepth) TooDeep();
    return std::unique_ptr<CMyJsonValue>(
        new CMyJsonValue(ObjectFromPython(value, o, depth + 1).release()));
  }
  if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
    if (depth >= kMaxDepth) TooDeep();
    py::sequence items = py::reinterpret_borrow<py::sequence>(value);
    // Holds the items while later ones are still being converted, so an exception halfway through
    // frees those already built.
    std::vector<std::unique_ptr<CMyJsonValue>> owned;
    owned.reserve(items.size());
    for (py::handle item : items) owned.push_back(ValueFromPython(item, o, depth + 1));
    if (owned.size() > static_cast<std::size_t>(INT_MAX))
      throw py::value_error("too many array items");
    std::vector<CMyJsonValue*> raw;
    raw.reserve(owned.size());
    for (auto& item : owned) raw.push_back(item.get());
    std::unique_ptr<CMyJsonValue> array(new CMyJsonValue(raw.data(), static_cast<int>(raw.size())));
    for (auto& item : owned) item.release();  // the array holds them now
    return array;
  }
  if (PyLong_Check(value.ptr()) || PyIndex_Check(value.ptr()) || PyFloat_Check(value.ptr()) ||
      py::hasattr(value, "__float__")) {
    return std::unique_ptr<CMyJsonValue>(new CMyJsonValue(NumberFromPython(value, o)));
  }
  throw py::type_error(
      "cannot write a value of type " +
      py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>() +
      " as JSON: use None, bool, int, float, str, bytes, list, tuple, dict or Pairs");
}

// Adds one member to `obj`. `depth` is the level of `obj` itself and is handed on as it is;
// ValueFromPython adds one when the member is a container.
void AddMember(CMyJsonObj* obj, py::handle key, py::handle value, const WriteOptions& o,
               int depth) {
  if (!py::isinstance<py::str>(key) && !py::isinstance<py::bytes>(key)) {
    throw py::type_error("JSON keys must be str or bytes, not " +
                         py::str(py::type::handle_of(key).attr("__name__")).cast<std::string>());
  }
  std::string name = ToAnsi(key, "a JSON key");
  // The value is complete before release() gives up ownership, so a failed conversion leaves `obj`
  // without the member and nothing to free.
  obj->AddItem(name.c_str(), ValueFromPython(value, o, depth).release());
}

std::unique_ptr<CMyJsonObj> ObjectFromPython(py::handle value, const WriteOptions& o, int depth) {
  std::unique_ptr<CMyJsonObj> obj(new CMyJsonObj);
  if (py::isinstance<py::dict>(value)) {
    for (auto item : py::reinterpret_borrow<py::dict>(value))
      AddMember(obj.get(), item.first, item.second, o, depth);
    return obj;
  }
  for (py::handle member : py::reinterpret_borrow<py::sequence>(value)) {
    // A two-character str is a sequence of length 2, so without the explicit test "ab" would pass
    // as key "a" with value "b". b"ab" does get past, but its first item is an int, which
    // AddMember rejects as a key.
    if (!py::isinstance<py::sequence>(member) || py::isinstance<py::str>(member) ||
        py::len(member) != 2) {
      throw py::type_error("every member of Pairs must be a (key, value) pair");
    }
    py::sequence pair = py::reinterpret_borrow<py::sequence>(member);
    AddMember(obj.get(), pair[0], pair[1], o, depth);
  }
  return obj;
}

}  // namespace

void BindJson(py::module_& m) {
  m.doc() =
      "The library's JSON dialect: loads() reads text as the library's reader does, dumps() writes "
      "it byte for byte as the library's writer (CreateJson) does.\n\n"
      "Values: empty <-> None, string <-> str, number <-> float (always a 64-bit double; ints are "
      "converted), boolean <-> bool, array <-> list (tuples are written as arrays), object <-> "
      "dict, "
      "or Pairs, a list of (key, value) tuples that keeps repeated keys and the members' order.";

  py::object list = py::module_::import("builtins").attr("list");
  py::dict attributes;
  attributes["__doc__"] =
      "A JSON object as a list of (key, value) tuples: repeated keys and the order of the members "
      "are kept. loads(..., pairs=True) gives every object in this form; dumps() writes it as an "
      "object (a plain list is an array).";
  attributes["__module__"] = "tarnwick.json";
  // Empty __slots__ keeps instances from carrying a __dict__, so a Pairs has no state besides its
  // items.
  attributes["__slots__"] = py::tuple();
  // Equivalent to a class statement deriving from list. release() gives up the reference without
  // dropping it, which is what keeps the bare handle valid.
  g_pairs = py::module_::import("builtins")
                .attr("type")("Pairs", py::make_tuple(list), attributes)
                .release();
  m.attr("Pairs") = g_pairs;

  m.def(
      "loads",
      [](py::object text, bool pairs) {
        std::string bytes = ToAnsi(text, "the JSON text");
        CMyJsonObj obj;
        bool loaded;
        {
          py::gil_scoped_release release;
          loaded = obj.Load(bytes.c_str());
        }
        if (!loaded) throw py::value_error(LibraryMessage(obj.GetErrMsg()));
        return ObjectToPython(obj, pairs);
      },
      "text"_a, "pairs"_a = false,
      "loads(text, pairs=False) -> dict | Pairs\n\n"
      "Reads an object text of the library's dialect (str, converted to the ANSI code page, or "
      "bytes "
      "in it) as the library's reader does: lenient about commas, a number is the longest leading "
      "decimal number of its token, text after the closing brace is not read. Objects become "
      "dicts, "
      "or with pairs=True Pairs lists. Raises ValueError with the reader's message for a text that "
      "does not load, and for a repeated key without pairs=True.");

  m.def(
      "dumps",
      [](py::object value, bool formatted, bool allowNan) {
        if (!IsObject(value))
          throw py::type_error("dumps() writes an object: pass a dict or Pairs");
        std::unique_ptr<CMyJsonObj> obj = ObjectFromPython(value, WriteOptions{allowNan}, 1);
        CHCString text;
        {
          py::gil_scoped_release release;
          // The tree holds no references to Python objects, so it can be both written and
          // destroyed without the GIL; freeing a large tree then does not block other threads.
          text = obj->CreateJson(formatted);
          obj.reset();
        }
        return FromAnsi(static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength()));
      },
      "value"_a, "formatted"_a = false, "allow_nan"_a = false,
      "dumps(value, formatted=False, allow_nan=False) -> str\n\n"
      "Writes a dict or Pairs exactly as the library's writer does (its text, encoded in the ANSI "
      "code "
      "page, is the writer's bytes). Compact: no blanks but one LF after each comma between the "
      "outermost members; formatted: one member per line, indented by TABs. Numbers as '%.15f' "
      "with "
      "trailing zeros removed (so 1e-16 is written 0). Raises ValueError for a number that is not "
      "finite (it would read back as 0) unless allow_nan, for more than 1000 levels of nesting, "
      "and "
      "for text the code page cannot represent; TypeError for other types and non-string keys.");
}

}  // namespace tarnwick_python
