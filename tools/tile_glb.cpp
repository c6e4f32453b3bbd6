// Only what a tile's content needs is written: the accessors that primitives
// use, each in a view of its own that starts at a multiple of 4 in the
// buffer; vertex elements whose size is not a multiple of 4 are padded to
// the next one (with byteStride), as glTF 2.0 asks of vertex data. POSITION
// carries its exact min and max taken from the data. Each material id
// becomes a plain metallic-roughness material named after it.
//
// Binary glTF 2.0 (all numbers 32-bit little-endian):
//   "glTF" | 2 | length of the file
//   | JSON chunk: length | "JSON" | text padded with spaces to a multiple of 4
//   | BIN chunk:  length | "BIN\0" | buffer padded with zeros to a multiple of 4
#include "tile_glb.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common.h"
#include "model_check.h"

namespace tarnwick_tool {

namespace {

using Json = nlohmann::ordered_json;
using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFNode;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CglTFPrimitiveAttributes;
using TarnwickLib::CHCGeoModel;

const std::uint32_t kTargetVertices = 34962, kTargetIndices = 34963;

void Pad(std::string* bytes, char fill) {
  while (bytes->size() % 4 != 0) bytes->push_back(fill);
}

void PutU32(std::string* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool IsStandardSemantic(const std::string& name, const CglTFAccessor& a) {
  CglTFAccessor::EComponentType c = a.DataComponentType();
  CglTFAccessor::EType t = a.DataType();
  if (name == "POSITION" || name == "NORMAL")
    return c == CglTFAccessor::eFloat && t == CglTFAccessor::eVec3;
  if (name.compare(0, 9, "TEXCOORD_") == 0 && name.size() > 9 &&
      name.find_first_not_of("0123456789", 9) == std::string::npos) {
    return t == CglTFAccessor::eVec2 &&
           (c == CglTFAccessor::eFloat || c == CglTFAccessor::eUnsignedByte ||
            c == CglTFAccessor::eUnsignedShort);
  }
  return false;
}

class Writer {
 public:
  Writer(const CHCGeoModel& model, const std::string& placedRoot, bool zUp, const double* rtcCenter)
      : model_(model), placedRoot_(placedRoot), zUp_(zUp), rtcCenter_(rtcCenter) {}

  std::string Write() {
    Json gltf;
    gltf["asset"] = {{"version", "2.0"}, {"generator", "tarnwick " TARNWICK_TOOL_VERSION}};
    gltf["scene"] = 0;
    WriteMeshes();
    WriteNodes();
    Json roots = Json::array();
    for (int i = 0; i < model_.constScene()->Count(); ++i) {
      roots.push_back(nodeIndex_.at(model_.constScene()->Item(i)));
    }
    if (rtcCenter_ != nullptr) {
      // The centre is in the tile's z-up frame; inside the content it is y-up.
      const double* c = rtcCenter_;
      Json rtc = {{"name", "rtc_center"}, {"translation", {c[0], c[2], -c[1]}}};
      if (!roots.empty()) rtc["children"] = roots;
      nodes_.push_back(rtc);
      roots = Json::array({nodes_.size() - 1});
    }
    if (zUp_) {
      Json turn = {{"name", "z_up_to_y_up"},
                   {"matrix", {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}}};
      if (!roots.empty()) turn["children"] = roots;
      nodes_.push_back(turn);
      roots = Json::array({nodes_.size() - 1});
    }
    Json scene = Json::object();
    if (!roots.empty()) scene["nodes"] = roots;
    gltf["scenes"] = Json::array({scene});
    gltf["nodes"] = nodes_;
    if (!meshes_.empty()) gltf["meshes"] = meshes_;
    if (!materials_.empty()) gltf["materials"] = materials_;
    if (!accessors_.empty()) {
      gltf["accessors"] = accessors_;
      gltf["bufferViews"] = views_;
      gltf["buffers"] = Json::array({{{"byteLength", bin_.size()}}});
    }
    return Frame(gltf.dump());
  }

 private:
  std::string Frame(std::string text) const {
    Pad(&text, ' ');
    std::string bin = bin_;
    Pad(&bin, '\0');
    std::string out;
    std::size_t total = 12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size());
    if (total > 0xFFFFFFFFu) throw ToolError("the model is too large for a binary glTF file");
    out.append("glTF");
    PutU32(&out, 2);
    PutU32(&out, static_cast<std::uint32_t>(total));
    PutU32(&out, static_cast<std::uint32_t>(text.size()));
    out.append("JSON");
    out += text;
    if (!bin.empty()) {
      PutU32(&out, static_cast<std::uint32_t>(bin.size()));
      out.append("BIN", 4);  // with its NUL
      out += bin;
    }
    return out;
  }

  // The index of accessor `id` in the output, written on first use.
  int Accessor(const std::string& id, bool indices, bool bounds) {
    auto found = accessorIndex_.find(id);
    if (found != accessorIndex_.end()) return found->second;
    const CglTFAccessor* a = model_.constAccessors()->GetAccessor(id.c_str());
    const CglTFBufferView* v = model_.constBufferViews()->GetBufferView(a->BufferView());
    long long element = ElementBytes(*a), count = a->DataCount();
    if (count < 1) throw ToolError(std::string("accessor ") + id + ": no elements");
    long long stride = indices ? element : (element + 3) / 4 * 4;
    const unsigned char* data = static_cast<const unsigned char*>(v->Data()) + a->ByteOffset();
    Pad(&bin_, '\0');
    std::size_t start = bin_.size();
    for (long long i = 0; i < count; ++i) {
      bin_.append(reinterpret_cast<const char*>(data + i * element),
                  static_cast<std::size_t>(element));
      bin_.append(static_cast<std::size_t>(stride - element), '\0');
    }
    Json view = {{"buffer", 0}, {"byteOffset", start}, {"byteLength", bin_.size() - start}};
    if (stride != element) view["byteStride"] = stride;
    view["target"] = indices ? kTargetIndices : kTargetVertices;
    views_.push_back(view);

    Json out = {{"name", id},
                {"bufferView", views_.size() - 1},
                {"componentType", static_cast<int>(a->DataComponentType())},
                {"count", count},
                {"type", TypeName(a->DataType())}};
    if (bounds) {
      int n = ComponentsOf(a->DataType());
      int bytes = ComponentBytes(a->DataComponentType());
      std::vector<double> lo(n), hi(n);
      for (long long i = 0; i < count; ++i) {
        for (int k = 0; k < n; ++k) {
          double x = ReadComponent(data + i * element + k * bytes, a->DataComponentType());
          if (i == 0 || x < lo[k]) lo[k] = x;
          if (i == 0 || x > hi[k]) hi[k] = x;
        }
      }
      out["min"] = lo;
      out["max"] = hi;
    }
    accessors_.push_back(out);
    return accessorIndex_[id] = static_cast<int>(accessors_.size() - 1);
  }

  int Material(const std::string& id) {
    auto found = materialIndex_.find(id);
    if (found != materialIndex_.end()) return found->second;
    materials_.push_back({{"name", id},
                          {"pbrMetallicRoughness",
                           {{"baseColorFactor", {0.8, 0.8, 0.8, 1.0}},
                            {"metallicFactor", 0.0},
                            {"roughnessFactor", 1.0}}}});
    return materialIndex_[id] = static_cast<int>(materials_.size() - 1);
  }

  void AddAttributes(const CglTFPrimitiveAttributes& set, Json* attributes) {
    typedef void (CglTFPrimitiveAttributes::*Getter)(int, const char**, const char**) const;
    struct Kind {
      int (CglTFPrimitiveAttributes::*count)() const;
      Getter get;
    };
    const Kind kinds[] = {
        {&CglTFPrimitiveAttributes::PositionAccessorCount,
         &CglTFPrimitiveAttributes::GetPositionAccessor},
        {&CglTFPrimitiveAttributes::NormalAccessorCount,
         &CglTFPrimitiveAttributes::GetNormalAccessor},
        {&CglTFPrimitiveAttributes::TexcoordAccessorCount,
         &CglTFPrimitiveAttributes::GetTexcoordAccessor},
    };
    for (const Kind& kind : kinds) {
      for (int i = 0; i < (set.*kind.count)(); ++i) {
        const char* id = nullptr;
        const char* name = nullptr;
        (set.*kind.get)(i, &id, &name);
        const CglTFAccessor* a = model_.constAccessors()->GetAccessor(id);
        std::string semantic = name ? name : "";
        if (!IsStandardSemantic(semantic, *a)) semantic = "_" + semantic;
        (*attributes)[semantic] = Accessor(id, false, semantic == "POSITION");
      }
    }
  }

  void WriteMeshes() {
    for (int m = 0; m < model_.constMeshes()->Count(); ++m) {
      const CglTFMesh* mesh = model_.constMeshes()->Item(m);
      Json primitives = Json::array();
      for (int p = 0; p < mesh->Count(); ++p) {
        const CglTFPrimitive* primitive = mesh->Item(p);
        Json attributes = Json::object();
        if (primitive->Attributes() != nullptr)
          AddAttributes(*primitive->Attributes(), &attributes);
        if (attributes.empty()) continue;
        Json out = {{"attributes", attributes}};
        if (primitive->Indices() != nullptr && primitive->Indices()[0] != '\0') {
          out["indices"] = Accessor(primitive->Indices(), true, false);
        }
        if (primitive->Material() != nullptr && primitive->Material()[0] != '\0') {
          out["material"] = Material(primitive->Material());
        }
        out["mode"] = static_cast<int>(primitive->Mode());
        primitives.push_back(out);
      }
      if (primitives.empty()) {
        Warn(std::string("mesh ") + mesh->Name() +
             ": no primitive with vertex data; left out of the tile");
        continue;
      }
      meshIndex_[mesh->Name()] = static_cast<int>(meshes_.size());
      meshes_.push_back({{"name", mesh->Name()}, {"primitives", primitives}});
    }
  }

  void WriteNodes() {
    const TarnwickLib::CglTFNodes* nodes = model_.constNodes();
    for (int i = 0; i < nodes->Count(); ++i) nodeIndex_[nodes->Item(i)->Name()] = i;
    nodes_ = Json::array();
    std::vector<Json> extra;  // nodes for a node's second and later meshes
    for (int i = 0; i < nodes->Count(); ++i) {
      const CglTFNode* node = nodes->Item(i);
      Json out = {{"name", node->Name()}};
      Json children = Json::array();
      for (int c = 0; c < node->ChildrenCount(); ++c)
        children.push_back(nodeIndex_.at(node->GetChildren(c)));
      std::vector<int> meshes;
      for (int k = 0; k < node->MeshCount(); ++k) {
        auto found = meshIndex_.find(node->GetMesh(k));
        if (found != meshIndex_.end()) meshes.push_back(found->second);
      }
      for (std::size_t k = 1; k < meshes.size(); ++k) {
        children.push_back(static_cast<int>(nodes->Count() + extra.size()));
        extra.push_back({{"name", std::string(node->Name()) + "_mesh_" + std::to_string(k)},
                         {"mesh", meshes[k]}});
      }
      if (!children.empty()) out["children"] = children;
      if (!meshes.empty()) out["mesh"] = meshes[0];
      if (node->Matrix() != nullptr) {
        if (placedRoot_ != node->Name())
          out["matrix"] = std::vector<double>(node->Matrix(), node->Matrix() + 16);
      } else {
        if (node->Translation() != nullptr) out["translation"] = Vector(node->Translation(), 3);
        if (node->Rotation() != nullptr) out["rotation"] = Vector(node->Rotation(), 4);
        if (node->Scale() != nullptr) out["scale"] = Vector(node->Scale(), 3);
      }
      nodes_.push_back(out);
    }
    for (Json& node : extra) nodes_.push_back(node);
  }

  template <typename V>
  static std::vector<double> Vector(const V* v, int n) {
    return std::vector<double>(v->v, v->v + n);
  }

  const CHCGeoModel& model_;
  std::string placedRoot_;
  bool zUp_;
  const double* rtcCenter_;
  std::string bin_;
  Json accessors_ = Json::array(), views_ = Json::array(), meshes_ = Json::array(),
       materials_ = Json::array();
  Json nodes_ = Json::array();
  std::map<std::string, int> accessorIndex_, materialIndex_, meshIndex_, nodeIndex_;
};

}  // namespace

std::string TileGlb(const CHCGeoModel& model, const std::string& placedRoot, bool zUp,
                    const double* rtcCenter) {
  return Writer(model, placedRoot, zUp, rtcCenter).Write();
}

}  // namespace tarnwick_tool
