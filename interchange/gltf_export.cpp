// The export writes glTF 1.0 (objects keyed by id) or glTF 2.0 (arrays, the
// ids kept as "name") from one layout of the bytes (export_layout.h). Each
// accessor's min and max are taken from its data, as readers check them.
// The JSON is written with nlohmann::json in insertion order, so the same
// model always gives the same bytes.
#include "interchange/gltf_export.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "interchange/base64.h"
#include "interchange/error.h"
#include "interchange/export_fixes.h"
#include "interchange/export_layout.h"
#include "interchange/framing.h"
#include "interchange/gltf_tables.h"
#include "interchange/model_check.h"
#include "interchange/stored_model.h"
#include "interchange/text.h"

#ifndef TARNWICK_TOOL_VERSION
// Used when the build defines no version. The value has to be a string literal, because kGenerator
// joins it to the text before it at compile time.
#define TARNWICK_TOOL_VERSION "0"
#endif

namespace tarnwick_interchange {

namespace {

using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFNode;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CHCGeoModel;
using Json = nlohmann::ordered_json;

// The id given to primitives that name no material. Only a glTF 1.0 export writes it, and a model
// material of the same id would share its entry.
const char kDefaultMaterial[] = "tarnwick_default";
// KHR_binary_glTF fixes this id for the buffer that lives in the file's body, so it must not
// change. The text form of glTF 1.0 uses the same id.
const char kBinaryBuffer[] = "binary_glTF";
const char kGenerator[] = "tarnwick " TARNWICK_TOOL_VERSION;

// A null name becomes an empty string, so optional names can be passed without a check.
std::string Utf8(const char* text) { return CodePageToUtf8(text != nullptr ? text : ""); }

// Reads exactly `count` doubles from `values`; the caller vouches that there are that many.
Json NumberArray(const double* values, int count) {
  Json out = Json::array();
  for (int i = 0; i < count; ++i) out.push_back(values[i]);
  return out;
}

// The semantic an attribute keeps in the export. An attribute of a form the
// standard does not give its name (such as normals packed into two bytes
// for a custom shader), and in glTF 2.0 every name the standard does not
// know, becomes application specific with a leading underscore, so that
// readers do not take the bytes for what the standard name promises.
// `normalized` tells a glTF 2.0 reader that integer texture coordinates and
// colours stand for [0, 1] (normals and tangents for [-1, 1]). Integer
// positions, normals, tangents and signed texture coordinates are glTF 2.0
// only with KHR_mesh_quantization, which `quantized` asks for. The stored
// form does not keep an accessor's normalized flag, so it is set by what the
// semantic allows: never for positions, always for the others.
std::string ExportSemantic(const std::string& semantic, const CglTFAccessor& a, int version,
                           bool* normalized, bool* quantized) {
  int ct = a.DataComponentType();
  bool isFloat = ct == kFloat;
  bool unsignedInt = ct == kUnsignedByte || ct == kUnsignedShort;
  bool signedInt = ct == kByte || ct == kShort;
  bool v2 = version == 2;
  CglTFAccessor::EType t = a.DataType();
  bool vec3 = t == CglTFAccessor::eVec3, vec4 = t == CglTFAccessor::eVec4;
  auto starts = [&](const char* prefix) {
    return semantic.compare(0, std::string(prefix).size(), prefix) == 0;
  };
  *normalized = false;
  *quantized = false;
  // Whether the accessor's type and component type are ones the standard allows for this semantic
  // in this version. If not, the name gets an underscore: a NORMAL of two unsigned bytes leaves as
  // "_NORMAL".
  bool fits;
  // Names that are already application specific pass unchanged in both versions, so no second
  // underscore is added.
  if (semantic[0] == '_') {
    fits = true;
  } else if (semantic == "POSITION") {
    // `normalized` stays false here, so an integer position of 300 means 300 and not a fraction of
    // the type's range.
    fits = vec3 && (isFloat || (v2 && (signedInt || unsignedInt)));
    *quantized = fits && !isFloat;
  } else if (semantic == "NORMAL" || (v2 && semantic == "TANGENT")) {
    // Unsigned integers are refused because directions need negative values. In glTF 1.0 TANGENT
    // does not reach this branch and falls through to the last one, which keeps its name.
    fits = (semantic == "NORMAL" ? vec3 : vec4) && (isFloat || (v2 && signedInt));
    *quantized = *normalized = fits && !isFloat;
  } else if (starts("TEXCOORD_")) {
    // Unsigned texture coordinates are core glTF 2.0 and need only the normalized flag, by which a
    // byte of 255 reads as 1.0. Signed ones need the extension as well.
    fits = t == CglTFAccessor::eVec2 && (isFloat || (v2 && (unsignedInt || signedInt)));
    *normalized = fits && !isFloat;
    *quantized = fits && signedInt;
  } else if (starts("COLOR_")) {
    fits = (vec3 || vec4) && (isFloat || (version == 2 && unsignedInt));
    *normalized = fits && !isFloat;
  } else if (version == 2 && starts("JOINTS_")) {
    // Joint numbers are indices, so they must be integers and are never marked normalized.
    fits = vec4 && unsignedInt;
  } else if (version == 2 && starts("WEIGHTS_")) {
    fits = vec4 && (isFloat || unsignedInt);
    *normalized = fits && !isFloat;
  } else {
    // glTF 1.0 keeps names that no branch above knows, while glTF 2.0 turns a name such as
    // BINORMAL into _BINORMAL.
    fits = version == 1;
  }
  return fits ? semantic : "_" + semantic;
}

// Serves one export. Run first numbers the meshes, materials, accessors and nodes, then builds the
// JSON from those numbers and from the layout of the bytes. A second Run on the same object would
// add the kept meshes again. The model is held by reference and pointers into it serve as map
// keys, so it must outlive the exporter unchanged.
class Exporter {
 public:
  // Members are initialised in the order they are declared, not in the order of this list. Since
  // fixes_ is made with a pointer to notes_, and layout_ with a pointer to fixes_, the
  // declarations must stay in the order notes_, fixes_, layout_.
  Exporter(const CHCGeoModel& model, const ExportOptions& options,
           std::vector<std::string>* warnings)
      : model_(model),
        options_(options),
        warnings_(warnings),
        fixes_(options.gltfVersion == 2 ? FixesForVersion2(model, &notes_) : ExportFixes()),
        layout_(LayOut(model, options.gltfVersion, &fixes_)) {
    for (const std::string& note : notes_) Warn(note);
  }

  std::string Run() {
    FindMaterialsAndMeshes();
    Json doc = options_.gltfVersion == 1 ? Version1() : Version2();
    // An indent of -1 gives compact text on one line. With the strict handler a string that is not
    // valid UTF-8 makes dump throw rather than be silently altered.
    std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::strict);
    if (!options_.binary) return text;
    // An empty body in glTF 2.0 yields no BIN chunk, which agrees with Version2 writing no
    // "buffers" in that case.
    return WriteGlb(options_.gltfVersion, text,
                    options_.gltfVersion == 1 || !layout_.body.empty() ? layout_.body : "");
  }

 private:
  void Warn(const std::string& message) {
    if (warnings_ != nullptr) warnings_->push_back(message);
  }

  // The callers use the result without testing for null. They rely on ExportGltf having run
  // CheckModel, which turns away models with broken references.
  const CglTFAccessor* Accessor(const char* id) const {
    return model_.constAccessors()->GetAccessor(id);
  }

  void FindMaterialsAndMeshes() {
    for (int m = 0; m < model_.constMeshes()->Count(); ++m) {
      const CglTFMesh* mesh = model_.constMeshes()->Item(m);
      int kept = 0;
      for (int p = 0; p < mesh->Count(); ++p) kept += Kept(mesh, p) ? 1 : 0;
      // Handles meshes that had primitives and lost them all to the fixes. The test for Count()
      // leaves meshes that were empty from the start to the next warning, whose text suits them.
      if (kept == 0 && mesh->Count() != 0 && mesh->BlockName() == nullptr) {
        Warn("mesh \"" + Utf8(mesh->Name()) + "\" has no primitive that draws anything: left out");
        continue;
      }
      // A mesh that names a geometry block is left out even if it also has primitives.
      if (mesh->BlockName() != nullptr || mesh->Count() == 0) {
        Warn(std::string("mesh \"") + Utf8(mesh->Name()) + "\" has no primitives of its own" +
             (mesh->BlockName() != nullptr ? " (geometry block \"" + Utf8(mesh->BlockName()) + "\")"
                                           : "") +
             ": left out");
        continue;
      }
      // The number must equal the mesh's position in keptMeshes_, because Version2 writes the
      // meshes in that order and nodes refer to them by this number.
      meshIndex_[mesh] = static_cast<int>(meshIndex_.size());
      keptMeshes_.push_back(mesh);
      for (int p = 0; p < mesh->Count(); ++p) {
        // A material used only by primitives that are left out is not written either.
        if (!Kept(mesh, p)) continue;
        // glTF 1.0 asks every primitive for a material; 2.0 has a default.
        bool none = *mesh->Item(p)->Material() == '\0';
        if (none && options_.gltfVersion == 2) continue;
        std::string id = none ? kDefaultMaterial : Utf8(mesh->Item(p)->Material());
        // Materials are numbered by first use: primitives with materials a, b, a give a the number
        // 0 and b the number 1, and the third adds nothing.
        if (materialIndex_.count(id) == 0) {
          materialIndex_[id] = static_cast<int>(materials_.size());
          materials_.push_back(id);
        }
      }
    }
    // An accessor can occur twice in the layout, once as itself and once as a copy for indices, so
    // each form has its own map. The position i is also the number in the glTF 2.0 "accessors"
    // array, which is written in this same order.
    for (std::size_t i = 0; i < layout_.accessors.size(); ++i) {
      const OutAccessor& out = layout_.accessors[i];
      (out.indexCopy ? indexCopyIndex_ : accessorIndex_)[out.accessor] = static_cast<int>(i);
    }
    for (int i = 0; i < model_.constNodes()->Count(); ++i)
      nodeIndex_[model_.constNodes()->Item(i)] = i;
  }

  // Takes the smallest and largest value of each component by reading the laid out bytes, not the
  // model's buffer, so the bounds describe what the file holds. The accessor's entry gets no
  // bounds when it has no elements or is of an unknown type.
  void Bounds(Json* accessor, const OutAccessor& out) {
    const CglTFAccessor& a = *out.accessor;
    const OutView& view = layout_.views[static_cast<std::size_t>(out.view)];
    int components = ComponentsOf(a.DataType());
    int bytes = ComponentBytes(out.componentType);
    if (a.DataCount() <= 0 || components == 0 || bytes == 0) return;
    // A stride of 0 means that the elements follow each other without gaps.
    long long step = view.stride != 0 ? view.stride : out.elementBytes;
    int rows = components == 4 ? 2 : components == 9 ? 3 : 4;  // of a matrix
    // With a view at 100, an accessor offset of 12 and a stride of 24, element 2 starts at 100 +
    // 12 + 2 * 24 = 160.
    const unsigned char* data =
        reinterpret_cast<const unsigned char*>(layout_.body.data()) + view.offset + out.offset;
    // `seen` marks the components that have had a value, so the starting zeros do not count as
    // data. A component that is NaN in every element keeps 0 for both bounds.
    std::vector<double> lo(static_cast<std::size_t>(components), 0), hi(lo);
    std::vector<bool> seen(lo.size(), false);
    for (int e = 0; e < a.DataCount(); ++e) {
      for (int c = 0; c < components; ++c) {
        // Matrix columns may be padded, so a component is found by column and row. For a 3x3
        // matrix of bytes with columnBytes 4, component 5 is column 1, row 2 and lies at 1 * 4 + 2
        // = 6, where tight packing would put it at 5.
        long long at = out.columnBytes != 0 ? c / rows * out.columnBytes + c % rows * bytes
                                            : static_cast<long long>(c) * bytes;
        double v = ReadComponent(data + e * step + at, out.componentType);
        if (std::isnan(v)) continue;  // NaN sets no bound
        std::size_t k = static_cast<std::size_t>(c);
        if (!seen[k] || v < lo[k]) lo[k] = v;
        if (!seen[k] || v > hi[k]) hi[k] = v;
        seen[k] = true;
      }
    }
    (*accessor)["max"] = NumberArray(hi.data(), components);
    (*accessor)["min"] = NumberArray(lo.data(), components);
  }

  // A matrix excludes the three separate properties, as glTF allows only one of the two forms on a
  // node. Absent parts are not written, and readers then assume the identity.
  static void Transform(Json* out, const CglTFNode& node) {
    if (node.Matrix() != nullptr) {
      (*out)["matrix"] = NumberArray(node.Matrix(), 16);
      return;
    }
    if (node.Rotation() != nullptr) (*out)["rotation"] = NumberArray(node.Rotation()->v, 4);
    if (node.Scale() != nullptr) (*out)["scale"] = NumberArray(node.Scale()->v, 3);
    if (node.Translation() != nullptr)
      (*out)["translation"] = NumberArray(node.Translation()->v, 3);
  }

  // Transform drops the separate parts silently, being static and without access to the warnings,
  // so both versions call this once for each model node.
  void WarnMatrixAndTrs(const CglTFNode& node) {
    if (node.Matrix() != nullptr &&
        (node.Translation() != nullptr || node.Rotation() != nullptr || node.Scale() != nullptr)) {
      Warn("node \"" + Utf8(node.Name()) +
           "\" has a matrix and translation, rotation or scale: only the matrix "
           "is exported");
    }
  }

  // ---- glTF 1.0 -------------------------------------------------------

  Json Version1() {
    // References in glTF 1.0 are ids, so apart from the test for kept meshes in MeshesOf the
    // number maps are not needed here.
    Json doc = Json::object();
    Json accessors = Json::object();
    bool uintIndices = false;
    for (const OutAccessor& out : layout_.accessors) {
      const CglTFAccessor& a = *out.accessor;
      const OutView& view = layout_.views[static_cast<std::size_t>(out.view)];
      Json j = Json::object();
      j["bufferView"] = Utf8(view.name.c_str());
      j["byteOffset"] = out.offset;
      // glTF 1.0 keeps the stride on the accessor, and 0 there means tightly packed. In glTF 2.0
      // it moves to the buffer view.
      j["byteStride"] = view.stride;
      j["componentType"] = static_cast<int>(a.DataComponentType());
      j["count"] = a.DataCount();
      j["type"] = TypeName(a.DataType());
      Bounds(&j, out);
      accessors[Utf8(a.Name())] = j;
      if (view.use == kIndices && static_cast<int>(a.DataComponentType()) == kUnsignedInt)
        uintIndices = true;
    }
    doc["accessors"] = accessors;
    doc["asset"] = {{"generator", kGenerator}, {"version", "1.0"}};
    Json views = Json::object();
    for (const OutView& v : layout_.views) {
      Json j = {{"buffer", kBinaryBuffer}, {"byteLength", v.length}, {"byteOffset", v.offset}};
      // A view that is used neither for indices nor for attributes gets no target.
      if (v.use == kIndices) j["target"] = static_cast<int>(CglTFBufferView::eElementArrayBuffer);
      if (v.use == kAttribute) j["target"] = static_cast<int>(CglTFBufferView::eArrayBuffer);
      views[Utf8(v.name.c_str())] = j;
    }
    doc["bufferViews"] = views;
    Json buffer = {{"byteLength", layout_.body.size()}, {"type", "arraybuffer"}};
    // A glTF 1.0 buffer must have a uri even when its bytes are in the binary body, so the binary
    // form carries an empty data URI that readers of the extension ignore.
    buffer["uri"] = options_.binary ? std::string("data:,") : MakeDataUri(layout_.body);
    doc["buffers"] = {{kBinaryBuffer, buffer}};
    Json used = Json::array();
    if (options_.binary) used.push_back("KHR_binary_glTF");
    // Readers of glTF 1.0 need WebGL's extension for 32-bit indices.
    if (uintIndices) used.push_back("OES_element_index_uint");
    if (!used.empty()) doc["extensionsUsed"] = used;
    Json materials = Json::object();
    for (const std::string& id : materials_) {
      materials[id] = {{"name", id}, {"values", {{"diffuse", {0.8, 0.8, 0.8, 1.0}}}}};
    }
    doc["materials"] = materials;
    Json meshes = Json::object();
    for (const CglTFMesh* mesh : keptMeshes_) {
      Json primitives = Json::array();
      for (int p = 0; p < mesh->Count(); ++p) primitives.push_back(Primitive(mesh, p, 1));
      meshes[Utf8(mesh->Name())] = {{"primitives", primitives}};
    }
    doc["meshes"] = meshes;
    Json nodes = Json::object();
    for (int n = 0; n < model_.constNodes()->Count(); ++n) {
      const CglTFNode* node = model_.constNodes()->Item(n);
      WarnMatrixAndTrs(*node);
      Json j = Json::object();
      Json children = Json::array();
      for (int i = 0; i < node->ChildrenCount(); ++i)
        children.push_back(Utf8(node->GetChildren(i)));
      j["children"] = children;
      Transform(&j, *node);
      Json nodeMeshes = Json::array();
      for (const CglTFMesh* mesh : MeshesOf(*node)) nodeMeshes.push_back(Utf8(mesh->Name()));
      j["meshes"] = nodeMeshes;
      nodes[Utf8(node->Name())] = j;
    }
    doc["nodes"] = nodes;
    doc["scene"] = "defaultScene";
    Json roots = Json::array();
    for (int i = 0; i < model_.constScene()->Count(); ++i) {
      roots.push_back(Utf8(model_.constNodes()->GetNode(model_.constScene()->Item(i))->Name()));
    }
    doc["scenes"] = {{"defaultScene", {{"nodes", roots}}}};
    return doc;
  }

  // The meshes of a node that are really exported, in the node's order. Names that find no mesh
  // and meshes that were left out are skipped, so a node cannot refer to something absent from the
  // file. The order matters to Nodes2, which keeps the first one on the node itself.
  std::vector<const CglTFMesh*> MeshesOf(const CglTFNode& node) const {
    std::vector<const CglTFMesh*> out;
    for (int i = 0; i < node.MeshCount(); ++i) {
      const CglTFMesh* mesh = model_.constMeshes()->GetMesh(node.GetMesh(i));
      if (mesh != nullptr && meshIndex_.count(mesh) != 0) out.push_back(mesh);
    }
    return out;
  }

  // Whether primitive `p` of `mesh` is written (glTF 2.0 leaves out those
  // that draw nothing).
  bool Kept(const CglTFMesh* mesh, int p) const {
    return fixes_.leftOutPrimitives.count(std::make_pair(mesh, p)) == 0;
  }

  // Builds one primitive, with ids as references for version 1 and array positions for version 2.
  // It also records in quantization_, normalized_ and renamed_ what it finds out about the
  // attributes, so it has to run before anything that reads those members.
  Json Primitive(const CglTFMesh* mesh, int p, int version) {
    const CglTFPrimitive& primitive = *mesh->Item(p);
    auto dropped = fixes_.droppedAttributes.find(std::make_pair(mesh, p));
    Json attributes = Json::object();
    for (const auto& attribute : AttributesOf(primitive.Attributes())) {
      if (dropped != fixes_.droppedAttributes.end() && dropped->second.count(attribute.first) != 0)
        continue;
      const CglTFAccessor* a = Accessor(attribute.second.c_str());
      bool normalized = false, quantized = false;
      std::string semantic = ExportSemantic(attribute.first, *a, version, &normalized, &quantized);
      // Once set this stays set: a single quantized attribute is enough for the whole file to need
      // the extension.
      quantization_ = quantization_ || quantized;
      if (semantic != attribute.first) {
        // The text itself is the key, so the same change met in several primitives is counted
        // instead of listed again.
        renamed_[attribute.first + " (" + TypeName(a->DataType()) + " of component type " +
                 std::to_string(static_cast<int>(a->DataComponentType())) + ") exported as " +
                 semantic]++;
      }
      if (normalized) normalized_.insert(a);
      if (version == 1) {
        attributes[semantic] = Utf8(a->Name());
      } else {
        attributes[semantic] = accessorIndex_[a];
      }
    }
    Json j = Json::object();
    j["attributes"] = attributes;
    std::string material =
        *primitive.Material() != '\0' ? Utf8(primitive.Material()) : kDefaultMaterial;
    if (*primitive.Indices() != '\0') {
      const CglTFAccessor* indices = Accessor(primitive.Indices());
      if (version == 1) {
        j["indices"] = Utf8(indices->Name());
      } else {
        // When the layout made a copy for indices, the copy is used: an accessor at position 3
        // whose copy is at 7 gives 7 here, while attributes still refer to 3.
        j["indices"] = indexCopyIndex_.count(indices) != 0 ? indexCopyIndex_[indices]
                                                           : accessorIndex_[indices];
      }
    }
    if (version == 1) {
      j["material"] = material;
    } else if (*primitive.Material() != '\0') {
      j["material"] = materialIndex_[material];
    }
    j["mode"] = static_cast<int>(primitive.Mode());
    return j;
  }

  // A rename counted once is reported plainly; one counted three times ends in "(3 times)". The
  // map is sorted by text, so the order of the lines does not vary.
  void ReportRenames() {
    for (const auto& entry : renamed_) {
      Warn("attribute " + entry.first +
           (entry.second > 1 ? " (" + std::to_string(entry.second) + " times)" : ""));
    }
  }

  // ---- glTF 2.0 -------------------------------------------------------

  Json Version2() {
    Json doc = Json::object();
    doc["asset"] = {{"generator", kGenerator}, {"version", "2.0"}};
    // Only one scene is written, so its number is always 0.
    doc["scene"] = 0;
    Json roots = Json::array();
    for (int i = 0; i < model_.constScene()->Count(); ++i) {
      roots.push_back(nodeIndex_[model_.constNodes()->GetNode(model_.constScene()->Item(i))]);
    }
    // Json::array is spelled out because a braced list of pairs alone would become an object, and
    // "scenes" must be an array.
    doc["scenes"] = Json::array({{{"nodes", roots}}});
    doc["nodes"] = Nodes2();
    // The meshes come before the accessors because Primitive fills normalized_, which the accessor
    // loop reads.
    Json meshes = Json::array();
    for (const CglTFMesh* mesh : keptMeshes_) {
      Json primitives = Json::array();
      for (int p = 0; p < mesh->Count(); ++p) {
        if (Kept(mesh, p)) primitives.push_back(Primitive(mesh, p, 2));
      }
      meshes.push_back({{"name", Utf8(mesh->Name())}, {"primitives", primitives}});
    }
    // glTF 2.0 does not allow this array to be empty, so the member is left out instead.
    if (!meshes.empty()) doc["meshes"] = meshes;
    Json materials = Json::array();
    for (const std::string& id : materials_) {
      // metallicFactor is written because its default is 1, which would show the plain grey as
      // metal.
      materials.push_back({{"name", id},
                           {"pbrMetallicRoughness",
                            {{"baseColorFactor", {0.8, 0.8, 0.8, 1.0}}, {"metallicFactor", 0.0}}}});
    }
    if (!materials.empty()) doc["materials"] = materials;
    Json accessors = Json::array();
    for (const OutAccessor& out : layout_.accessors) {
      const CglTFAccessor& a = *out.accessor;
      Json j = Json::object();
      // The copy comes from the same accessor and would otherwise carry the same name as the
      // original.
      j["name"] = Utf8(a.Name()) + (out.indexCopy ? "#indices" : "");
      j["bufferView"] = out.view;
      if (out.offset != 0) j["byteOffset"] = out.offset;
      // The type comes from the layout and not from the model's accessor, since it describes the
      // bytes in the body; Bounds reads them by the same type.
      j["componentType"] = out.componentType;
      if (normalized_.count(&a) != 0) j["normalized"] = true;
      j["count"] = a.DataCount();
      j["type"] = TypeName(a.DataType());
      Bounds(&j, out);
      accessors.push_back(j);
    }
    if (!accessors.empty()) doc["accessors"] = accessors;
    Json views = Json::array();
    for (const OutView& v : layout_.views) {
      Json j = {{"name", Utf8(v.name.c_str())},
                {"buffer", 0},
                {"byteOffset", v.offset},
                {"byteLength", v.length}};
      // Only vertex attributes may have a byteStride in glTF 2.0. It is written even for tightly
      // packed data, as glTF 2.0 demands it once several accessors share a view.
      if (v.use == kAttribute) j["byteStride"] = v.stride != 0 ? v.stride : v.elementBytes;
      if (v.use == kIndices) j["target"] = static_cast<int>(CglTFBufferView::eElementArrayBuffer);
      if (v.use == kAttribute) j["target"] = static_cast<int>(CglTFBufferView::eArrayBuffer);
      views.push_back(j);
    }
    if (!views.empty()) doc["bufferViews"] = views;
    if (!layout_.body.empty()) {
      Json buffer = {{"byteLength", layout_.body.size()}};
      // In a .glb the first buffer has no uri, which tells readers to take the BIN chunk.
      if (!options_.binary) buffer["uri"] = MakeDataUri(layout_.body);
      doc["buffers"] = Json::array({buffer});
    }
    if (quantization_) {
      doc["extensionsUsed"] = Json::array({"KHR_mesh_quantization"});
      // Listed as required too, since a reader without the extension could not use the integer
      // attributes.
      doc["extensionsRequired"] = Json::array({"KHR_mesh_quantization"});
    }
    ReportRenames();
    return doc;
  }

  // glTF 2.0 nodes hold one mesh each: a node of several meshes keeps the
  // first and gets a child node for each further one.
  Json Nodes2() {
    Json nodes = Json::array();
    std::vector<Json> extra;
    // The number the next added child node will get. With 5 model nodes, a node of meshes A, B and
    // C keeps A and gets children 5 and 6 for B and C. It must advance together with `extra`,
    // whose order gives the children their places.
    int next = model_.constNodes()->Count();
    for (int n = 0; n < model_.constNodes()->Count(); ++n) {
      const CglTFNode* node = model_.constNodes()->Item(n);
      WarnMatrixAndTrs(*node);
      Json j = Json::object();
      j["name"] = Utf8(node->Name());
      Json children = Json::array();
      for (int i = 0; i < node->ChildrenCount(); ++i) {
        children.push_back(nodeIndex_[model_.constNodes()->GetNode(node->GetChildren(i))]);
      }
      std::vector<const CglTFMesh*> meshes = MeshesOf(*node);
      for (std::size_t m = 1; m < meshes.size(); ++m) {
        // The child has no transform of its own, so its mesh is placed just as the parent's is.
        extra.push_back({{"name", Utf8(node->Name()) + "#" + Utf8(meshes[m]->Name())},
                         {"mesh", meshIndex_[meshes[m]]}});
        children.push_back(next++);
      }
      if (!children.empty()) j["children"] = children;
      Transform(&j, *node);
      if (!meshes.empty()) j["mesh"] = meshIndex_[meshes[0]];
      nodes.push_back(j);
    }
    // The added nodes go behind all the model's nodes, so the numbers in nodeIndex_ remain true.
    for (Json& j : extra) nodes.push_back(j);
    return nodes;
  }

  const CHCGeoModel& model_;
  ExportOptions options_;
  std::vector<std::string>* warnings_;
  std::vector<std::string> notes_;  // what the fixes change
  ExportFixes fixes_;
  Layout layout_;
  // The containers keyed by pointer are only looked up, never walked through: their order depends
  // on memory addresses and would make the output differ between runs. The order in the file comes
  // from the vectors and the model.
  std::map<const CglTFMesh*, int> meshIndex_;
  std::vector<const CglTFMesh*> keptMeshes_;
  // Keyed by the UTF-8 id, so lookups must convert the name first; the value is the position in
  // materials_.
  std::map<std::string, int> materialIndex_;
  std::vector<std::string> materials_;
  std::map<const CglTFAccessor*, int> accessorIndex_;
  std::map<const CglTFAccessor*, int> indexCopyIndex_;  // copies of accessors used as indices
  std::map<const CglTFNode*, int> nodeIndex_;
  std::map<std::string, int> renamed_;
  std::set<const CglTFAccessor*> normalized_;
  bool quantization_ = false;  // an attribute needs KHR_mesh_quantization
};

}  // namespace

std::string ExportGltf(const CHCGeoModel& model, const ExportOptions& options,
                       std::vector<std::string>* warnings) {
  // Checked first because the exporter treats any version other than 1 as 2.
  if (options.gltfVersion != 1 && options.gltfVersion != 2) {
    throw Error("glTF version " + std::to_string(options.gltfVersion) +
                " cannot be written: 1 or 2");
  }
  // Must come before the Exporter is made, whose lookups by id are used without null checks.
  std::vector<std::string> problems = CheckModel(model);
  if (!problems.empty()) {
    throw Error(problems[0] + " (" + std::to_string(problems.size()) +
                " problems; 'tarnwick model info' lists them)");
  }
  return Exporter(model, options, warnings).Run();
}

std::string ExportStoredModel(const std::string& stem, const ExportOptions& options,
                              std::vector<std::string>* warnings) {
  StoredModel stored;
  LoadStoredModel(stem, &stored);
  // Only errors of the export get the stem put in front here; those of LoadStoredModel above pass
  // through as they are.
  try {
    return ExportGltf(*stored.model, options, warnings);
  } catch (const Error& e) {
    throw Error(stem + ": " + e.what());
  }
}

}  // namespace tarnwick_interchange
