// `model export`. The library's packed buffer has no padding, while glTF asks
// that every accessor start, both in its view and in the buffer, at a
// multiple of its component size. The export therefore lays the bytes out
// again: the accessors of one view that are used alike (as indices, as
// vertex attributes, or not at all) share one new view over the bytes they
// use, placed at a multiple of 4 in the buffer; an accessor whose offset in
// its view is itself misaligned gets a view of its own. Each accessor's
// min and max are taken from its data, as readers check them.
#include "gltf_export.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base64.h"
#include "commands.h"
#include "common.h"
#include "json_emitter.h"
#include "model_check.h"
#include "model_files.h"

namespace tarnwick_tool {

namespace {

using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFNode;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CglTFPrimitiveAttributes;
using TarnwickLib::CHCGeoModel;

// Stands for an empty material id. FindUses and WritePrimitive both substitute it, so the
// primitive's reference finds an entry in "materials".
const char kDefaultMaterial[] = "tarnwick_default";
// The buffer id that KHR_binary_glTF reserves for the body of a .glb. The .gltf form uses the same
// id, so the views are written alike for both.
const char kBinaryBuffer[] = "binary_glTF";

// Bits, not alternatives: an accessor used both ways collects 3, which LayOutViews treats as a
// case of its own.
enum Use { kUnused = 0, kIndices = 1, kAttribute = 2 };

// One view of the exported buffer.
struct OutView {
  // Also the key of the view in the JSON, hence unique; see UniqueViewName.
  std::string name;
  const CglTFBufferView* source = nullptr;
  // Relative to the start of the source view, with hi exclusive. A shared view widens this range
  // as accessors join it.
  long long lo = 0, hi = 0;  // the bytes of the source view it holds
  // Known only once Body has placed the view, as is the length. The length can exceed hi - lo when
  // elements are padded.
  long long offset = 0;      // where they go in the exported buffer
  long long length = 0;      // how many bytes they take there
  int use = kUnused;
  // For a vertex attribute whose elements are not a multiple of 4 bytes
  // long: each element is followed by padding up to `stride` bytes.
  long long stride = 0;
  // Set together with count and only for a padded view; Body needs both to copy element by
  // element.
  long long elementBytes = 0;
  int count = 0;
};

// The view index follows views_ through its reordering, and the offset is filled in only after all
// views have their final range.
struct OutAccessor {
  const CglTFAccessor* accessor = nullptr;
  int view = 0;             // index into the views
  long long offset = 0;     // byteOffset in that view
};

// The semantic an attribute keeps in the export. Positions, normals, texture
// coordinates and colours of a form the standard does not give them (such as
// normals packed into two bytes for a custom shader) become application
// specific, with a leading underscore, so that readers do not take the
// bytes for what the standard name promises.
std::string ExportSemantic(const std::string& semantic, const CglTFAccessor& a) {
  bool isFloat = a.DataComponentType() == CglTFAccessor::eFloat;
  CglTFAccessor::EType t = a.DataType();
  // Names outside the four families below keep this value and are exported unchanged.
  bool fits = true;
  if (semantic == "POSITION" || semantic == "NORMAL") {
    fits = isFloat && t == CglTFAccessor::eVec3;
  } else if (semantic.compare(0, 9, "TEXCOORD_") == 0) {
    fits = isFloat && t == CglTFAccessor::eVec2;
  } else if (semantic.compare(0, 6, "COLOR_") == 0) {
    fits = isFloat && (t == CglTFAccessor::eVec3 || t == CglTFAccessor::eVec4);
  }
  if (fits) return semantic;
  Warn("attribute " + semantic + " holds " + TypeName(t) + " of component type " +
       std::to_string(static_cast<int>(a.DataComponentType())) + ": exported as _" + semantic);
  return "_" + semantic;
}

// Writes one model as glTF 1.0 in stages that hand their results on through the members. FindUses
// collects how accessors are used and which materials are named; LayOutViews turns that into
// views_ and accessors_; Body copies the bytes and fixes the offsets; the Write methods then
// produce the JSON. An object serves for one Run, since the stages append to the members. The
// model is held by reference and must outlive it, and its ids must resolve.
class Exporter {
 public:
  explicit Exporter(const CHCGeoModel& model) : model_(model) {}

  // The order of the calls carries data. Uses must be known before the layout, and the layout
  // before the body.
  std::string Run(bool binary) {
    FindUses();
    LayOutViews();
    // Must precede WriteAccessors and WriteViews: it sets the offset and length of each view, and
    // the bounds of the accessors are read from these bytes.
    std::string body = Body();
    JsonEmitter json;
    json.BeginObject();
    WriteAccessors(json, body);
    WriteAsset(json);
    WriteViews(json);
    WriteBuffer(json, body, binary);
    if (binary) json.StringArray("extensionsUsed", {"KHR_binary_glTF"});
    WriteMaterials(json);
    // Must precede WriteNodes, which drops references to the meshes left out here.
    WriteMeshes(json);
    WriteNodes(json);
    json.Member("scene", "defaultScene");
    WriteScene(json);
    json.EndObject();
    return binary ? Glb(json.Text(), body) : json.Text();
  }

 private:
  const CglTFAccessor* Accessor(const char* id) const { return model_.constAccessors()->GetAccessor(id); }

  // Uses add up over all primitives, as several can share one accessor. An id without an accessor
  // is passed over.
  void MarkUse(const char* id, int use) {
    const CglTFAccessor* a = Accessor(id);
    if (a != nullptr) uses_[a] |= use;
  }

  // The three getters share this signature, which lets AttributesOf treat positions, normals and
  // texture coordinates in one loop.
  typedef void (CglTFPrimitiveAttributes::*GetEntry)(int, const char**, const char**) const;

  // Every attribute of a primitive as (semantic, accessor id), named as the
  // model saves them: an entry's own name, else POSITION / NORMAL for the
  // only unnamed entry of its list, else POSITION_n, NORMAL_n, TEXCOORD_n.
  static std::vector<std::pair<std::string, std::string>> AttributesOf(const CglTFPrimitiveAttributes* set) {
    std::vector<std::pair<std::string, std::string>> out;
    if (set == nullptr) return out;
    struct List {
      const char* base;
      bool numberAlways;
      int count;
      GetEntry get;
    };
    const List lists[] = {
        {"POSITION", false, set->PositionAccessorCount(), &CglTFPrimitiveAttributes::GetPositionAccessor},
        {"NORMAL", false, set->NormalAccessorCount(), &CglTFPrimitiveAttributes::GetNormalAccessor},
        {"TEXCOORD", true, set->TexcoordAccessorCount(), &CglTFPrimitiveAttributes::GetTexcoordAccessor}};
    for (const List& list : lists) {
      // A first pass counts the unnamed entries, because the name of the first one already depends
      // on whether more follow.
      int unnamed = 0;
      for (int i = 0; i < list.count; ++i) {
        const char* name = nullptr;
        (set->*list.get)(i, nullptr, &name);
        if (name == nullptr || *name == '\0') ++unnamed;
      }
      int n = 0;
      for (int i = 0; i < list.count; ++i) {
        const char* id = nullptr;
        const char* name = nullptr;
        (set->*list.get)(i, &id, &name);
        std::string semantic = name != nullptr ? name : "";
        if (semantic.empty()) {
          // Two unnamed positions become POSITION_0 and POSITION_1, a single one plain POSITION. A
          // single unnamed texture coordinate still becomes TEXCOORD_0. Named entries do not
          // advance n.
          semantic = !list.numberAlways && unnamed == 1 ? list.base : list.base + ("_" + std::to_string(n));
          ++n;
        }
        out.push_back(std::make_pair(semantic, id));
      }
    }
    return out;
  }

  // Fills uses_ and materials_ from every primitive of every mesh, including meshes that
  // WriteMeshes later leaves out.
  void FindUses() {
    for (int m = 0; m < model_.constMeshes()->Count(); ++m) {
      const CglTFMesh* mesh = model_.constMeshes()->Item(m);
      for (int p = 0; p < mesh->Count(); ++p) {
        const CglTFPrimitive* primitive = mesh->Item(p);
        if (*primitive->Indices() != '\0') MarkUse(primitive->Indices(), kIndices);
        for (const auto& attribute : AttributesOf(primitive->Attributes())) MarkUse(attribute.second.c_str(), kAttribute);
        materials_.insert(*primitive->Material() != '\0' ? primitive->Material() : kDefaultMaterial);
      }
    }
  }

  // The first view cut from "v" keeps that name, the next ones become "v_1" and "v_2". A suffixed
  // name that is already taken is skipped as well. Views are keys of a JSON object, so two equal
  // names would collide.
  std::string UniqueViewName(const std::string& base) {
    std::string name = base;
    for (int k = 1; usedViewNames_.count(name) != 0; ++k) name = base + "_" + std::to_string(k);
    usedViewNames_.insert(name);
    return name;
  }

  // Gives each accessor a view by one of three routes: a view of its own with padded elements, a
  // view shared with accessors of the same source and use, or a new view, which later ones may
  // join only if this accessor is aligned.
  void LayOutViews() {
    // From (source view, use) to the index in views_ of the view that further accessors can join.
    std::map<std::pair<const CglTFBufferView*, int>, int> groups;
    for (int i = 0; i < model_.constAccessors()->Count(); ++i) {
      const CglTFAccessor* a = model_.constAccessors()->Item(i);
      const CglTFBufferView* view = model_.constBufferViews()->GetBufferView(a->BufferView());
      int use = uses_.count(a) != 0 ? uses_[a] : kUnused;
      // The accessor then goes out in a view without a target.
      if (use == (kIndices | kAttribute)) use = kUnused;  // no one target fits both
      long long size = ElementBytes(*a) * a->DataCount();
      bool aligned = a->ByteOffset() % ComponentBytes(a->DataComponentType()) == 0;
      // Vertex attributes are read in steps of 4 bytes.
      long long element = ElementBytes(*a);
      // Three 2-byte components take 6 bytes, for example, and so need padding to 8.
      bool padded = use == kAttribute && element % 4 != 0;
      // An offset of 6 suits 2-byte components, yet a vertex attribute needs a multiple of 4 and
      // so counts as misaligned.
      if (use == kAttribute && a->ByteOffset() % 4 != 0) aligned = false;
      auto key = std::make_pair(view, use);
      int index;
      // Padded accessors share nothing, not even with one another, because a view has just one
      // element size and stride for Body to apply.
      if (padded) {
        OutView v;
        v.name = UniqueViewName(view->Name());
        v.source = view;
        v.use = use;
        v.lo = a->ByteOffset();
        v.hi = a->ByteOffset() + size;
        v.elementBytes = element;
        // Rounds up to a multiple of 4: 3 gives 4, 6 gives 8.
        v.stride = (element + 3) / 4 * 4;
        v.count = a->DataCount();
        index = static_cast<int>(views_.size());
        views_.push_back(v);
      } else if (aligned && groups.count(key) != 0) {
        index = groups[key];
        // Rounding the start down to 4 keeps every offset's remainder by 4. Indices at byte 14
        // give lo = 12 and offset 2, still a multiple of their 2-byte component. Bytes lying
        // between the members of a group are carried along.
        views_[index].lo = std::min(views_[index].lo, a->ByteOffset() / 4 * 4LL);
        views_[index].hi = std::max(views_[index].hi, a->ByteOffset() + size);
      } else {
        OutView v;
        v.name = UniqueViewName(view->Name());
        v.source = view;
        v.use = use;
        // A misaligned accessor starts its view exactly, so its offset there becomes 0.
        v.lo = aligned ? a->ByteOffset() / 4 * 4LL : a->ByteOffset();
        v.hi = a->ByteOffset() + size;
        index = static_cast<int>(views_.size());
        views_.push_back(v);
        // Misaligned views stay out of the map: an accessor joining one would be measured from an
        // uneven start.
        if (aligned) groups[key] = index;
      }
      OutAccessor out;
      out.accessor = a;
      out.view = index;
      accessors_.push_back(out);
    }
    // Not possible inside the loop, since a later accessor can still lower lo. One at byte 24
    // starts with lo = 24; if another at 12 joins the view, the first ends up with offset 12.
    for (OutAccessor& a : accessors_) a.offset = a.accessor->ByteOffset() - views_[a.view].lo;
    KeepViewOrder();
  }

  // The new views follow the order of the model's views, so that a model
  // that needs no padding comes back with the same buffer when imported.
  void KeepViewOrder() {
    std::map<const CglTFBufferView*, int> rank;
    for (int i = 0; i < model_.constBufferViews()->Count(); ++i) rank[model_.constBufferViews()->Item(i)] = i;
    std::vector<int> order(views_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Stable, so views cut from the same source keep the order in which they were made.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rank[views_[a].source] < rank[views_[b].source]; });
    std::vector<OutView> sorted;
    // The inverse of `order`, from old place to new. With order {2, 0, 1} it is {1, 2, 0}, and the
    // accessors pointing at old view 2 now point at 0.
    std::vector<int> newIndex(views_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      newIndex[order[i]] = static_cast<int>(i);
      sorted.push_back(views_[order[i]]);
    }
    views_.swap(sorted);
    for (OutAccessor& a : accessors_) a.view = newIndex[a.view];
  }

  // Builds the buffer and records in each view where its bytes went. Offsets refer to the start of
  // this string, so nothing may be put in front of it later.
  std::string Body() {
    std::string body;
    for (OutView& v : views_) {
      // Fills with zeros up to a multiple of 4: after 10 bytes the next view starts at 12.
      body.resize((body.size() + 3) / 4 * 4, '\0');
      v.offset = static_cast<long long>(body.size());
      const char* bytes = static_cast<const char*>(v.source->Data()) + v.lo;
      if (v.stride == 0) {
        body.append(bytes, static_cast<std::size_t>(v.hi - v.lo));
      } else {
        for (int e = 0; e < v.count; ++e) {
          body.append(bytes + e * v.elementBytes, static_cast<std::size_t>(v.elementBytes));
          // The last element is padded too, so the view takes exactly count * stride bytes.
          body.append(static_cast<std::size_t>(v.stride - v.elementBytes), '\0');
        }
      }
      // Taken before the next view is aligned, so the filler between views belongs to none.
      v.length = static_cast<long long>(body.size()) - v.offset;
    }
    // The trailing filler is part of the buffer and counts in its byteLength.
    body.resize((body.size() + 3) / 4 * 4, '\0');
    return body;
  }

  void WriteAccessors(JsonEmitter& json, const std::string& body) {
    json.Key("accessors");
    json.BeginObject();
    for (const OutAccessor& out : accessors_) {
      const CglTFAccessor& a = *out.accessor;
      json.Key(a.Name());
      json.BeginObject();
      json.Member("bufferView", views_[out.view].name);
      json.Member("byteOffset", static_cast<double>(out.offset));
      // Zero stands for tightly packed elements in glTF 1.0.
      json.Member("byteStride", static_cast<double>(views_[out.view].stride));
      json.Member("componentType", static_cast<double>(a.DataComponentType()));
      json.Member("count", static_cast<double>(a.DataCount()));
      json.Member("type", TypeName(a.DataType()));
      // The bounds need the real distance between elements, so a stride of 0 is replaced by the
      // element size.
      long long step = views_[out.view].stride != 0 ? views_[out.view].stride : ElementBytes(a);
      WriteBounds(json, a, reinterpret_cast<const unsigned char*>(body.data()) + views_[out.view].offset + out.offset,
                  step);
      json.EndObject();
    }
    json.EndObject();
  }

  // Scans the exported bytes, not the model's, so the bounds describe what a reader of the file
  // will find. In a padded view of three 2-byte components, component 1 of element 2 is read at 2
  // * 8 + 1 * 2 = 18.
  void WriteBounds(JsonEmitter& json, const CglTFAccessor& a, const unsigned char* data, long long step) {
    int components = ComponentsOf(a.DataType());
    int bytes = ComponentBytes(a.DataComponentType());
    // Without elements there is nothing to bound, and min and max are omitted.
    if (a.DataCount() == 0) return;
    // A component that holds nothing but NaN keeps these zeros as its bounds.
    std::vector<double> lo(components, 0), hi(components, 0);
    std::vector<bool> seen(components, false);
    for (int e = 0; e < a.DataCount(); ++e) {
      for (int c = 0; c < components; ++c) {
        double v = ReadComponent(data + e * step + c * bytes, a.DataComponentType());
        if (v != v) continue;  // NaN sets no bound
        // The first number sets both bounds, so the initial zeros do not leak in: 3, 5, 4 gives 3
        // and 5, not 0 and 5.
        if (!seen[c] || v < lo[c]) lo[c] = v;
        if (!seen[c] || v > hi[c]) hi[c] = v;
        seen[c] = true;
      }
    }
    json.NumberArray("max", hi.data(), components);
    json.NumberArray("min", lo.data(), components);
  }

  void WriteAsset(JsonEmitter& json) {
    json.Key("asset");
    json.BeginObject();
    json.Member("generator", "tarnwick " TARNWICK_TOOL_VERSION);
    // The 1.0 format is what makes accessors, views, meshes and nodes objects keyed by name here,
    // rather than arrays.
    json.Member("version", "1.0");
    json.EndObject();
  }

  void WriteViews(JsonEmitter& json) {
    json.Key("bufferViews");
    json.BeginObject();
    for (const OutView& v : views_) {
      json.Key(v.name);
      json.BeginObject();
      json.Member("buffer", kBinaryBuffer);
      json.Member("byteLength", static_cast<double>(v.length));
      json.Member("byteOffset", static_cast<double>(v.offset));
      // A view of unused or doubly used accessors matches neither line and gets no target.
      if (v.use == kIndices) json.Member("target", static_cast<double>(CglTFBufferView::eElementArrayBuffer));
      if (v.use == kAttribute) json.Member("target", static_cast<double>(CglTFBufferView::eArrayBuffer));
      json.EndObject();
    }
    json.EndObject();
  }

  void WriteBuffer(JsonEmitter& json, const std::string& body, bool binary) {
    json.Key("buffers");
    json.BeginObject();
    json.Key(kBinaryBuffer);
    json.BeginObject();
    json.Member("byteLength", static_cast<double>(body.size()));
    json.Member("type", "arraybuffer");
    // In a .glb the bytes follow the JSON, so the uri is only an empty placeholder; a .gltf
    // carries them inside the JSON as base64.
    json.Member("uri", binary ? std::string("data:,")
                              : "data:application/octet-stream;base64," +
                                    EncodeBase64(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
    json.EndObject();
    json.EndObject();
  }

  // A plain grey material for every material id a primitive names: the
  // model keeps only the ids.
  void WriteMaterials(JsonEmitter& json) {
    static const double kGrey[] = {0.8, 0.8, 0.8, 1.0};
    json.Key("materials");
    json.BeginObject();
    for (const std::string& id : materials_) {
      json.Key(id);
      json.BeginObject();
      json.Member("name", id);
      json.Key("values");
      json.BeginObject();
      json.NumberArray("diffuse", kGrey, 4);
      json.EndObject();
      json.EndObject();
    }
    json.EndObject();
  }

  void WriteMeshes(JsonEmitter& json) {
    json.Key("meshes");
    json.BeginObject();
    for (int m = 0; m < model_.constMeshes()->Count(); ++m) {
      const CglTFMesh* mesh = model_.constMeshes()->Item(m);
      // Leaves out meshes that have no primitives or that refer to a geometry block, and notes
      // their names for WriteNodes.
      if (mesh->BlockName() != nullptr || mesh->Count() == 0) {
        Warn(std::string("mesh \"") + mesh->Name() + "\" has no primitives of its own" +
             (mesh->BlockName() != nullptr ? std::string(" (geometry block \"") + mesh->BlockName() + "\")" : "") +
             ": left out");
        leftOutMeshes_.insert(mesh->Name());
        continue;
      }
      json.Key(mesh->Name());
      json.BeginObject();
      json.Key("primitives");
      json.BeginArray();
      for (int p = 0; p < mesh->Count(); ++p) WritePrimitive(json, *mesh->Item(p));
      json.EndArray();
      json.EndObject();
    }
    json.EndObject();
  }

  // Attribute and index ids must name accessors of the model, as the results are used directly.
  // The references are written with the accessor's own name, the key WriteAccessors gave it.
  void WritePrimitive(JsonEmitter& json, const CglTFPrimitive& primitive) {
    json.BeginObject();
    json.Key("attributes");
    json.BeginObject();
    for (const auto& attribute : AttributesOf(primitive.Attributes())) {
      const CglTFAccessor* a = Accessor(attribute.second.c_str());
      json.Member(ExportSemantic(attribute.first, *a), a->Name());
    }
    json.EndObject();
    if (*primitive.Indices() != '\0') json.Member("indices", Accessor(primitive.Indices())->Name());
    json.Member("material", *primitive.Material() != '\0' ? primitive.Material() : kDefaultMaterial);
    json.Member("mode", static_cast<double>(primitive.Mode()));
    json.EndObject();
  }

  void WriteNodes(JsonEmitter& json) {
    json.Key("nodes");
    json.BeginObject();
    for (int n = 0; n < model_.constNodes()->Count(); ++n) {
      const CglTFNode* node = model_.constNodes()->Item(n);
      std::vector<std::string> children, meshes;
      for (int i = 0; i < node->ChildrenCount(); ++i) children.push_back(node->GetChildren(i));
      for (int i = 0; i < node->MeshCount(); ++i) {
        // A reference to a mesh that was left out would point at a missing key. The node itself
        // stays, since its transform still applies to its children.
        if (leftOutMeshes_.count(node->GetMesh(i)) == 0) meshes.push_back(model_.constMeshes()->GetMesh(node->GetMesh(i))->Name());
      }
      json.Key(node->Name());
      json.BeginObject();
      json.StringArray("children", children);
      // glTF allows a node either a matrix or the separate parts, not both. The matrix wins, with
      // a warning when parts are dropped.
      if (node->Matrix() != nullptr) {
        json.NumberArray("matrix", node->Matrix(), 16);
        if (node->Translation() != nullptr || node->Rotation() != nullptr || node->Scale() != nullptr) {
          Warn(std::string("node \"") + node->Name() + "\" has a matrix and translation, rotation or scale: "
                                                       "only the matrix is exported");
        }
      } else {
        // Parts that are not set are omitted, and readers then assume the identity.
        if (node->Rotation() != nullptr) json.NumberArray("rotation", node->Rotation()->v, 4);
        if (node->Scale() != nullptr) json.NumberArray("scale", node->Scale()->v, 3);
        if (node->Translation() != nullptr) json.NumberArray("translation", node->Translation()->v, 3);
      }
      json.StringArray("meshes", meshes);
      json.EndObject();
    }
    json.EndObject();
  }

  // Writes a single scene, whose key must equal the "scene" member written in Run. Root ids are
  // looked up so that the list holds the names under which the nodes were written.
  void WriteScene(JsonEmitter& json) {
    std::vector<std::string> roots;
    for (int i = 0; i < model_.constScene()->Count(); ++i) {
      roots.push_back(model_.constNodes()->GetNode(model_.constScene()->Item(i))->Name());
    }
    json.Key("scenes");
    json.BeginObject();
    json.Key("defaultScene");
    json.BeginObject();
    json.StringArray("nodes", roots);
    json.EndObject();
    json.EndObject();
  }

  // The KHR_binary_glTF layout; the content is padded with blanks so that
  // the body starts at a multiple of 4.
  static std::string Glb(std::string content, const std::string& body) {
    // Must come before the header, which records the padded size. Text of 101 bytes grows to 104,
    // so with the 20-byte header the body starts at 124; a body of 40 bytes makes the total 164.
    content.resize((content.size() + 3) / 4 * 4, ' ');
    // In order: magic, container version, total length, content length and content format, where 0
    // means JSON. The magic is copied in below.
    std::uint32_t header[5] = {0, 1, static_cast<std::uint32_t>(20 + content.size() + body.size()),
                               static_cast<std::uint32_t>(content.size()), 0};
    std::memcpy(&header[0], "glTF", 4);
    std::string out(reinterpret_cast<const char*>(header), sizeof header);
    return out + content + body;
  }

  const CHCGeoModel& model_;
  // An accessor without an entry is used by no primitive.
  std::map<const CglTFAccessor*, int> uses_;
  std::set<std::string> materials_;
  std::set<std::string> usedViewNames_;
  std::set<std::string> leftOutMeshes_;
  std::vector<OutView> views_;
  std::vector<OutAccessor> accessors_;
};

}  // namespace

// Each call gets a fresh Exporter. The model is not checked here, so callers do that first, as
// RunModelExport does.
std::string ExportGltf(const CHCGeoModel& model, bool binary) { return Exporter(model).Run(binary); }

int RunModelExport(const ModelExportOptions& options) {
  // Checked before the model is loaded, so a wrong output name fails at once. The extension also
  // chooses the format.
  std::string ext = LowerExtension(options.output);
  if (ext != "glb" && ext != "gltf") throw UsageError("model export: the output must end in .glb or .gltf");
  StoredModel stored;
  LoadStoredModel(options.stem, &stored);
  // Has to come before the export, which follows the model's ids without testing them. Only the
  // first problem is quoted, with the total count.
  std::vector<std::string> problems = CheckModel(*stored.model);
  if (!problems.empty()) {
    throw ToolError(options.stem + ": " + problems[0] + " (" + std::to_string(problems.size()) +
                    " problems; 'tarnwick model info' lists them)");
  }
  std::string file = ExportGltf(*stored.model, ext == "glb");
  // Reached only when the whole file has been built in memory, so an export that throws does not
  // touch the output path.
  WriteFile(options.output, file.data(), file.size());
  std::printf("%s: %zu bytes\n", options.output.c_str(), file.size());
  return kExitOk;
}

}  // namespace tarnwick_tool
