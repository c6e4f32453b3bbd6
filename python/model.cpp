// tarnwick.Model: a geometry model in its stored form (the scene description
// text and the packed buffer), built from NumPy arrays, with every accessor's
// elements as a read-only NumPy view into the model's own bytes.
//
// A Model does not change once made (every way of making one is a
// constructor), so the views it hands out stay valid for as long as they
// keep the Model alive, which they do through their base.
#include "model.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bindings.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"
#include "text.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tarnwick_python {

namespace {

using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFNode;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CglTFPrimitiveAttributes;
using TarnwickLib::CHCGeoModel;
using TarnwickLib::CHCObjPtr;
using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;

// ---- Element layout ----------------------------------------------------------------

struct ComponentKind {
  int type;
  const char* dtype;  // little-endian, as the buffer stores it
  // Size of one component; AccessorData multiplies by it to find where the elements end.
  int bytes;
};
const ComponentKind kComponents[] = {
    {CglTFAccessor::eByte, "i1", 1},         {CglTFAccessor::eUnsignedByte, "u1", 1},
    {CglTFAccessor::eShort, "<i2", 2},       {CglTFAccessor::eUnsignedShort, "<u2", 2},
    {CglTFAccessor::eUnsignedInt, "<u4", 4}, {CglTFAccessor::eFloat, "<f4", 4}};
// This table and the next are indexed by the EType value, 0 for SCALAR up to 6 for MAT4, so their
// entries must stay in the enum's order. Matrices count every element: MAT3 is 3 * 3 = 9.
const char* const kTypeNames[] = {"SCALAR", "VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};
const int kTypeComponents[] = {1, 2, 3, 4, 4, 9, 16};

// Returns nullptr for a code without a row, which callers treat as data whose layout is unknown.
const ComponentKind* FindComponent(int type) {
  for (const ComponentKind& kind : kComponents) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

// A type outside the enum's range gives 0, which callers take as "no layout", rather than an index
// past the table's end.
int ComponentsOf(CglTFAccessor::EType type) {
  return type >= CglTFAccessor::eScalar && type <= CglTFAccessor::eMat4 ? kTypeComponents[type] : 0;
}

// ---- Reading -----------------------------------------------------------------------------

CglTFAccessor& FindAccessor(const Model& m, py::handle name) {
  std::string id = ToAnsi(name, "the accessor id");
  CglTFAccessor* a = m.model->constAccessors()->GetAccessor(id.c_str());
  if (a == nullptr) throw py::key_error("no accessor " + py::repr(name).cast<std::string>());
  return *a;
}

// Read-only bytes of the model that keep `self` alive.
py::array View(py::handle self, const py::dtype& dtype, std::vector<py::ssize_t> shape,
               const void* data) {
  // NumPy gets a real address even when there are no bytes: with a null pointer pybind11 would
  // allocate an array of its own instead of wrapping memory. The byte must not be read, so a null
  // `data` has to come with a shape of zero elements.
  static const unsigned char kNothing = 0;
  // Passing `self` as the base is what makes this a view: pybind11 copies the data when no base is
  // given. The array then holds a reference to the Model, so the bytes live at least as long as
  // the view. Empty strides mean tightly packed elements in C order.
  py::array view(dtype, std::move(shape), {}, data != nullptr ? data : &kNothing, self);
  // pybind11 marks an array over such memory as writable, so the flag is cleared before the view
  // is handed out; otherwise Python code could change the model in place.
  view.attr("flags").attr("writeable") = false;
  return view;
}

// Takes the Python object and not a const Model&, because the view needs it as its base. The
// layout and the byte range are checked before a pointer to the elements is formed.
py::array AccessorData(py::object self, py::object name) {
  const Model& m = self.cast<const Model&>();
  const CglTFAccessor& a = FindAccessor(m, name);
  std::string what = "accessor " + py::repr(name).cast<std::string>();
  const ComponentKind* kind = FindComponent(a.DataComponentType());
  const int components = ComponentsOf(a.DataType());
  if (kind == nullptr || components == 0) {
    throw py::value_error(what + " has component type " + std::to_string(a.DataComponentType()) +
                          " and type " + std::to_string(a.DataType()) +
                          ", which have no element layout");
  }
  const CglTFBufferView* v = m.model->constBufferViews()->GetBufferView(a.BufferView());
  if (v == nullptr)
    throw py::value_error(what + " names the missing buffer view " +
                          FromAnsi(a.BufferView()).cast<std::string>());
  const long long count = a.DataCount(), offset = a.ByteOffset();
  // Computed in 64 bits, since the byte count can exceed an int. Three VEC3 floats at offset 12
  // end at 12 + 3 * 3 * 4 = 48, so the buffer view needs at least 48 bytes.
  const long long end = offset + count * components * kind->bytes;
  if (count < 0 || offset < 0 || end > v->ByteLen()) {
    throw py::value_error(what + " does not fit inside its buffer view (" + std::to_string(count) +
                          " elements at byte " + std::to_string(offset) + ", the view has " +
                          std::to_string(v->ByteLen()) + " bytes)");
  }
  std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(count)};
  if (a.DataType() != CglTFAccessor::eScalar) shape.push_back(components);
  const unsigned char* bytes = static_cast<const unsigned char*>(v->Data());
  // `end` is 0 only for no elements at offset 0, the one case where the buffer view may itself be
  // empty and have no data to point into; View then substitutes its own address.
  return View(self, py::dtype(kind->dtype), shape, end > 0 ? bytes + offset : nullptr);
}

// Describes an accessor without checking it against its buffer view, so it also works for one that
// accessor() refuses. An unknown type comes back as its number, and bounds that are absent or
// cannot be decoded come back as None.
py::dict AccessorInfo(const Model& m, py::object name) {
  const CglTFAccessor& a = FindAccessor(m, name);
  py::dict info;
  info["buffer_view"] = FromAnsi(a.BufferView());
  info["byte_offset"] = a.ByteOffset();
  info["component_type"] = static_cast<int>(a.DataComponentType());
  info["count"] = a.DataCount();
  const int type = a.DataType();
  info["type"] =
      type >= 0 && type <= 6 ? py::object(py::str(kTypeNames[type])) : py::object(py::int_(type));
  const ComponentKind* kind = FindComponent(a.DataComponentType());
  const int components = ComponentsOf(a.DataType());
  for (const char* bound : {"min", "max"}) {
    const void* values = bound[1] == 'i' ? a.minValue() : a.maxValue();
    if (values == nullptr || kind == nullptr || components == 0) {
      info[bound] = py::none();
      continue;
    }
    py::list list;
    // The bounds are stored in the accessor's own component type, so they are read with the same
    // dtype as its elements.
    py::array element(py::dtype(kind->dtype), {components}, {}, values);  // a copy
    for (py::handle v : element) list.append(v.attr("item")());
    info[bound] = list;
  }
  return info;
}

// Lists ids in container order. Callers pass the container's own Item method, so one template
// serves buffer views, accessors, meshes and nodes.
template <class Container, class Item>
py::list Names(const Container* c, Item* (Container::*item)(int) const) {
  py::list names;
  for (int i = 0; i < c->Count(); ++i) names.append(FromAnsi((c->*item)(i)->Name()));
  return names;
}

// ---- The stored form -------------------------------------------------------------------

std::string BytesOf(py::handle data, const char* what) {
  if (py::isinstance<py::str>(data))
    throw py::type_error(std::string(what) + " must be bytes-like, not str");
  py::buffer buffer = py::reinterpret_borrow<py::buffer>(data);
  // memoryview accepts any object with the buffer protocol and bytes() flattens it, so a strided
  // array slice works too. The result is a private copy that later changes to, say, a bytearray
  // cannot reach.
  py::object bytes = py::module_::import("builtins").attr("bytes")(py::memoryview(buffer));
  return bytes.cast<std::string>();
}

}  // namespace

// Parses the text into a tree, then lets the model load itself from tree and buffer. The Python
// arguments are converted first, so both steps run on C++ copies with the GIL released; failures
// are only recorded there and raised once the GIL is held again.
Model FromStored(py::object json, py::object buffer) {
  std::string text = ToAnsi(json, "the scene description");
  std::string data = BytesOf(buffer, "the buffer");
  if (data.size() > static_cast<std::size_t>(INT_MAX))
    throw py::value_error("the buffer has more than 2^31-1 bytes");
  CMyJsonObj tree;
  Model m;
  bool treeLoaded, loaded = false;
  {
    py::gil_scoped_release release;
    treeLoaded = tree.Load(text.c_str());
    if (treeLoaded)
      loaded = m.model->LoadFromJson(&tree, data.data(), static_cast<int>(data.size()));
  }
  if (!treeLoaded)
    throw py::value_error("the scene description is not JSON of the library's dialect: " +
                          LibraryMessage(tree.GetErrMsg()));
  if (!loaded) throw py::value_error(LibraryMessage(m.model->GetErrorMsg()));
  return m;
}

namespace {

py::tuple ToStored(const Model& m, bool formatted) {
  CMyJsonObj tree;
  void* data = nullptr;
  int length = 0;
  if (!m.model->SaveToJson(&tree, data, length))
    throw py::value_error("the model's views no longer tile one buffer");
  unsigned char* bytes = static_cast<unsigned char*>(data);
  // py::bytes copies, so the array that SaveToJson allocated, and that this function has to free,
  // can go right after.
  py::bytes buffer(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  delete[] bytes;
  CHCString text = tree.CreateJson(formatted);
  return py::make_tuple(
      py::bytes(static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength())),
      buffer);
}

}  // namespace

py::object ReadFile(const py::object& path) {
  // Python's own open() takes the path, so str, bytes and path objects work alike and failures
  // arrive as OSError.
  py::object file = py::module_::import("builtins").attr("open")(path, "rb");
  try {
    py::object bytes = file.attr("read")();
    file.attr("close")();
    return bytes;
  } catch (...) {
    file.attr("close")();
    throw;
  }
}

void WriteFile(const py::object& path, const py::object& bytes) {
  py::object file = py::module_::import("builtins").attr("open")(path, "wb");
  try {
    file.attr("write")(bytes);
  } catch (...) {
    file.attr("close")();
    throw;
  }
  // close() flushes buffered data and can itself fail, for example on a full disk. Being outside
  // the try block, that error reaches the caller without a second close().
  file.attr("close")();
}

// Appends the suffix and replaces nothing: the stem "tile.v1" gives "tile.v1.json". os.fspath()
// yields str or bytes, and Python refuses to add one to the other, so the suffix is made in the
// stem's type.
py::object Stem(py::handle stem, const char* suffix) {
  py::object s = py::module_::import("os").attr("fspath")(stem);
  return s + (py::isinstance<py::bytes>(s) ? py::object(py::bytes(suffix))
                                           : py::object(py::str(suffix)));
}

namespace {

// ---- Building ------------------------------------------------------------------------------

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// An (n, width) float32 array of finite values, or ValueError.
FloatArray Vertices(py::handle values, py::ssize_t width, const char* what) {
  FloatArray a(py::reinterpret_borrow<py::object>(values));
  if (a.ndim() != 2 || a.shape(1) != width) {
    throw py::value_error(std::string(what) + " must have the shape (n, " + std::to_string(width) +
                          ")");
  }
  const float* p = a.data();
  // Tested after the conversion to float32, so a finite double such as 1e39, which becomes
  // infinite in float32, is caught too. Non-finite values would also spoil the min and max
  // computed later.
  for (py::ssize_t i = 0; i < a.size(); ++i) {
    if (!std::isfinite(p[i]))
      throw py::value_error(std::string(what) + " must be finite (as float32)");
  }
  return a;
}

// Copies `size` bytes into a new buffer view and returns the view's id. The copy is needed because
// the callers' arrays and vectors are gone once from_arrays returns, while the model keeps using
// the bytes.
const char* AddView(CHCGeoModel& model, const void* bytes, std::size_t size,
                    CglTFBufferView::ETarget target) {
  unsigned char* copy = new unsigned char[size > 0 ? size : 1];
  if (size > 0) std::memcpy(copy, bytes, size);
  // The cast to int cannot truncate, because FromArrays has already held the sum of all views to
  // INT_MAX.
  return model.BufferViews()->AddBufferView(
      new CglTFBufferView(copy, static_cast<int>(size), true, target));
}

// Stores an (n, width) array as a buffer view with an accessor over it and returns the accessor's
// id. Bounds are kept per column: the rows (1, 5, 0) and (3, 2, 0) give min (1, 2, 0) and max (3,
// 5, 0).
const char* AddFloatAccessor(CHCGeoModel& model, const FloatArray& a, CglTFAccessor::EType type) {
  const py::ssize_t n = a.shape(0), width = a.shape(1);
  // Both bounds start from the first row, so there must be one; FromArrays rejects empty positions
  // and requires the other arrays to match their length.
  std::vector<float> lo(a.data(), a.data() + width), hi = lo;
  for (py::ssize_t i = 0; i < n; ++i) {
    for (py::ssize_t k = 0; k < width; ++k) {
      lo[k] = std::fmin(lo[k], a.data()[i * width + k]);
      hi[k] = std::fmax(hi[k], a.data()[i * width + k]);
    }
  }
  const char* view = AddView(model, a.data(), static_cast<std::size_t>(a.size()) * sizeof(float),
                             CglTFBufferView::eArrayBuffer);
  return model.Accessors()->AddAccessor(new CglTFAccessor(
      view, 0, CglTFAccessor::eFloat, static_cast<int>(n), type, lo.data(), hi.data()));
}

// Narrows the indices to T, which must agree with `type`, since AccessorData decodes the bytes by
// the component type alone. The caller picks T wide enough for the largest index and never passes
// an empty list, as the bounds start from packed[0].
template <class T>
const char* AddIndexAccessor(CHCGeoModel& model, const std::vector<long long>& indices,
                             CglTFAccessor::EComponentType type) {
  std::vector<T> packed(indices.begin(), indices.end());
  T lo = packed[0], hi = packed[0];
  for (T i : packed) {
    lo = std::min(lo, i);
    hi = std::max(hi, i);
  }
  const char* view = AddView(model, packed.data(), packed.size() * sizeof(T),
                             CglTFBufferView::eElementArrayBuffer);
  return model.Accessors()->AddAccessor(new CglTFAccessor(
      view, 0, type, static_cast<int>(packed.size()), CglTFAccessor::eScalar, &lo, &hi));
}

// Returns the indices flattened row by row, so an (m, 3) array of triangles and the same numbers
// in a flat list give the same result.
std::vector<long long> Indices(py::handle values, py::ssize_t vertices) {
  py::array raw(py::reinterpret_borrow<py::object>(values));
  const char kind = raw.dtype().kind();
  // An empty Python list becomes a float64 array, so emptiness is let through here and gets its
  // own message below. Floats are refused rather than truncated, and so are booleans.
  if (kind != 'i' && kind != 'u' && raw.size() > 0)
    throw py::value_error("indices must be integers");
  py::array_t<long long, py::array::c_style | py::array::forcecast> a(raw);
  if (a.size() == 0) throw py::value_error("indices must not be empty");
  std::vector<long long> out(a.data(), a.data() + a.size());
  // A uint64 value of 2^63 or more has turned negative in the cast to long long, so the lower
  // bound catches it as well as ordinary negative indices.
  for (long long i : out) {
    if (i < 0 || i >= vertices) {
      throw py::value_error("index " + std::to_string(i) + " is outside the " +
                            std::to_string(vertices) + " vertices");
    }
  }
  return out;
}

// Converts and checks the arrays first and builds the model only afterwards, so a wrong shape or
// index raises before any part of the model is allocated. The accessors come first, then the mesh,
// the node and the scene, joined by the ids that the Add methods return.
Model FromArrays(py::object positions, py::object normals, py::object texcoords, py::object indices,
                 int mode, py::object material, py::object matrix) {
  FloatArray p = Vertices(positions, 3, "positions");
  const py::ssize_t n = p.shape(0);
  if (n == 0) throw py::value_error("positions must hold at least one vertex");
  // (An empty py::array_t is a real array: presence is kept apart.)
  const bool hasNormals = !normals.is_none(), hasTexcoords = !texcoords.is_none();
  FloatArray nrm, tex;
  if (hasNormals) nrm = Vertices(normals, 3, "normals");
  if (hasTexcoords) tex = Vertices(texcoords, 2, "texcoords");
  if ((hasNormals && nrm.shape(0) != n) || (hasTexcoords && tex.shape(0) != n)) {
    throw py::value_error("normals and texcoords must have as many rows as positions");
  }
  std::vector<long long> index;
  if (!indices.is_none()) index = Indices(indices, n);
  std::vector<double> frame;
  if (!matrix.is_none()) {
    py::array_t<double, py::array::c_style | py::array::forcecast> m(
        py::reinterpret_borrow<py::object>(matrix));
    if (m.size() != 16)
      throw py::value_error("matrix must hold 16 numbers (column-major, as a glTF node's)");
    // The values are taken in C order, so an ordinary 4x4 array with its translation in the last
    // column has to be transposed first to end up column-major.
    frame.assign(m.data(), m.data() + 16);
  }
  std::string materialId = material.is_none() ? std::string() : ToAnsi(material, "the material id");
  // The packed buffer must stay within 2^31-1 bytes.
  const bool wide = !index.empty() && *std::max_element(index.begin(), index.end()) >= 65535;
  // Summed in 64 bits before anything is copied. 1000 vertices with normals and texcoords and 3000
  // narrow indices need 12000 + 12000 + 8000 + 6000 = 38000 bytes.
  long long total = n * 12LL + (hasNormals ? n * 12LL : 0) + (hasTexcoords ? n * 8LL : 0) +
                    static_cast<long long>(index.size()) * (wide ? 4 : 2);
  if (total > INT_MAX) throw py::value_error("the model's buffer would exceed 2^31-1 bytes");

  Model m;
  CHCGeoModel& model = *m.model;
  CglTFPrimitiveAttributes* attributes = new CglTFPrimitiveAttributes;
  CglTFPrimitive* primitive = new CglTFPrimitive;
  primitive->SetAttributes(attributes);
  CglTFMesh* mesh = new CglTFMesh;
  mesh->AddPrimitive(primitive);
  attributes->AddPosition(AddFloatAccessor(model, p, CglTFAccessor::eVec3), "POSITION");
  if (hasNormals)
    attributes->AddNormal(AddFloatAccessor(model, nrm, CglTFAccessor::eVec3), "NORMAL");
  if (hasTexcoords)
    attributes->AddTexcoord(AddFloatAccessor(model, tex, CglTFAccessor::eVec2), "TEXCOORD_0");
  if (!index.empty()) {
    // Index 65535 would fit in 16 bits, but glTF keeps the largest value of an index type free
    // because it means primitive restart, so a mesh that reaches it uses 32 bits.
    primitive->SetIndices(
        wide ? AddIndexAccessor<unsigned int>(model, index, CglTFAccessor::eUnsignedInt)
             : AddIndexAccessor<unsigned short>(model, index, CglTFAccessor::eUnsignedShort));
  }
  primitive->SetMaterial(materialId.c_str());
  primitive->SetMode(static_cast<CglTFPrimitive::EMode>(mode));
  const char* meshId = model.Meshes()->AddMesh(mesh);
  CglTFNode* node = new CglTFNode;
  node->AddMesh(meshId);
  if (!frame.empty()) node->SetMatrix(frame.data());
  // Being in Nodes() does not make a node part of the scene; adding its id to the scene makes it a
  // root.
  model.Scene()->AddNode(model.Nodes()->AddNode(node));
  return m;
}

}  // namespace

void BindModel(py::module_& top) {
  py::class_<Model> model(
      top, "Model",
      "A geometry model: buffer views, accessors, meshes, nodes and a scene over one packed "
      "buffer, as the library loads and saves them. A Model does not change once made; its "
      "accessor arrays are read-only views of its own bytes and keep it alive.");
  model.def(py::init<>(), "Model(): an empty model.")
      .def_static(
          "from_bytes", &FromStored, "json"_a, "buffer"_a,
          "Model.from_bytes(json, buffer) -> Model\n\n"
          "Loads the stored form: the scene description text (str, or bytes in the ANSI code page) "
          "and the packed buffer (bytes-like). ValueError with the library's message when either "
          "does not load.")
      .def_static(
          "load",
          [](py::object stem) {
            return FromStored(ReadFile(Stem(stem, ".json")), ReadFile(Stem(stem, ".bin")));
          },
          "stem"_a,
          "Model.load(stem) -> Model\n\n"
          "Loads STEM.json and STEM.bin, the files the tool's model commands read and write. "
          "OSError "
          "when a file cannot be read, ValueError when they do not load.")
      .def("to_bytes", &ToStored, "formatted"_a = true,
           "to_bytes(formatted=True) -> (bytes, bytes)\n\n"
           "The stored form: the scene description text as the library's writer makes it "
           "(formatted, "
           "as the tool writes STEM.json, or compact) and the packed buffer. ValueError when the "
           "views "
           "no longer tile one buffer.")
      .def(
          "save",
          [](const Model& m, py::object stem, bool formatted) {
            // Both parts are built in memory before the first file is opened, so a model that
            // cannot be stored leaves existing files untouched. A write error midway leaves the
            // files written so far.
            py::tuple stored = ToStored(m, formatted);
            WriteFile(Stem(stem, ".json"), stored[0]);
            WriteFile(Stem(stem, ".bin"), stored[1]);
            for (const auto& file : m.sideFiles)
              WriteFile(Stem(stem, file.first.c_str()), py::bytes(file.second));
          },
          "stem"_a, "formatted"_a = true,
          "save(stem, formatted=True): writes STEM.json and STEM.bin (and the tables of an "
          "import).")
      .def_static(
          "from_arrays", &FromArrays, "positions"_a, "normals"_a = py::none(),
          "texcoords"_a = py::none(), "indices"_a = py::none(), "mode"_a = 4,
          "material"_a = py::none(), "matrix"_a = py::none(),
          "Model.from_arrays(positions, normals=None, texcoords=None, indices=None, mode=4, "
          "material=None, matrix=None) -> Model\n\n"
          "A model of one mesh with one primitive in one node, with the library's ids (bv_0, "
          "ar_0, mesh_0, node_0, ...). positions and normals are (n, 3) arrays, texcoords (n, 2), "
          "stored as float32 (m for positions when the model is in metres); indices any integer "
          "array of vertex numbers, stored as uint16, or as uint32 once an index reaches 65535; "
          "mode the "
          "glTF primitive mode (4: triangles); material the material id; matrix the node's 16 "
          "values, column-major (for example enu_matrix(...).T.ravel()). Positions, normals and "
          "texture coordinates get min and max. ValueError for wrong shapes, non-finite values or "
          "indices outside the vertices.")
      .def_property_readonly(
          "buffer_views",
          [](const Model& m) {
            return Names(m.model->constBufferViews(), &TarnwickLib::CglTFBufferViews::Item);
          },
          "Ids of the buffer views, in buffer order.")
      .def_property_readonly(
          "accessors",
          [](const Model& m) {
            return Names(m.model->constAccessors(), &TarnwickLib::CglTFAccessors::Item);
          },
          "Ids of the accessors.")
      .def_property_readonly(
          "meshes",
          [](const Model& m) {
            return Names(m.model->constMeshes(), &TarnwickLib::CglTFMeshes::Item);
          },
          "Ids of the meshes.")
      .def_property_readonly(
          "nodes",
          [](const Model& m) {
            return Names(m.model->constNodes(), &TarnwickLib::CglTFNodes::Item);
          },
          "Ids of the nodes.")
      .def_property_readonly(
          "scene",
          [](const Model& m) {
            py::list ids;
            for (int i = 0; i < m.model->constScene()->Count(); ++i)
              ids.append(FromAnsi(m.model->constScene()->Item(i)));
            return ids;
          },
          "Ids of the scene's root nodes.")
      .def("accessor", &AccessorData, "id"_a,
           "accessor(id) -> numpy.ndarray\n\n"
           "The accessor's elements as a read-only view of the model's buffer (no copy): shape "
           "(count,) "
           "for SCALAR, else (count, components) with a matrix's components column-major; dtype "
           "from "
           "the component type (int8, uint8, int16, uint16, uint32, float32, little-endian). Ids "
           "match "
           "ignoring case. KeyError for an unknown id, ValueError when the accessor does not fit "
           "its view.")
      .def("accessor_info", &AccessorInfo, "id"_a,
           "accessor_info(id) -> dict: buffer_view, byte_offset (bytes), component_type "
           "(5120..5126), "
           "count (elements), type ('SCALAR' .. 'MAT4') and min and max (lists, or None).")
      .def(
          "buffer_view",
          [](py::object self, py::object name) {
            const Model& m = self.cast<const Model&>();
            const CglTFBufferView* v =
                m.model->constBufferViews()->GetBufferView(ToAnsi(name, "the view id").c_str());
            if (v == nullptr)
              throw py::key_error("no buffer view " + py::repr(name).cast<std::string>());
            // A length of zero or below gives an empty array, since a NumPy dimension cannot be
            // negative.
            return View(self, py::dtype("u1"),
                        {static_cast<py::ssize_t>(v->ByteLen() > 0 ? v->ByteLen() : 0)}, v->Data());
          },
          "id"_a,
          "buffer_view(id) -> numpy.ndarray: the view's bytes (uint8), a read-only view without a "
          "copy.")
      .def_property_readonly(
          "tables",
          [](const Model& m) {
            // Built anew on each access, so changing the returned dict does not affect the model.
            py::dict tables;
            for (const auto& file : m.sideFiles)
              tables[py::str(file.first)] = py::bytes(file.second);
            return tables;
          },
          "The batch and feature tables an import found, as the files the tool's model import "
          "writes "
          "beside the model: {suffix: bytes} ('.tables.json', '.tables.0.bin', ...); save() writes "
          "them too. Empty for other models.")
      .def("__repr__", [](const Model& m) {
        return "<tarnwick.Model: " + std::to_string(m.model->constBufferViews()->Count()) +
               " buffer views, " + std::to_string(m.model->constAccessors()->Count()) +
               " accessors, " + std::to_string(m.model->constMeshes()->Count()) + " meshes, " +
               std::to_string(m.model->constNodes()->Count()) + " nodes>";
      });
  BindModelInterchange(model);
}

}  // namespace tarnwick_python
