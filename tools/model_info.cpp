// `model info`: what a stored model holds, and the checks of its references.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands.h"
#include "common.h"
#include "interchange/gltf_tables.h"
#include "interchange/model_check.h"
#include "interchange/stored_model.h"
#include "json_util.h"

namespace tarnwick_tool {

using tarnwick_interchange::CheckModel;
using tarnwick_interchange::LoadStoredModel;
using tarnwick_interchange::StoredModel;
using tarnwick_interchange::TypeName;

namespace {

using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFNode;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CglTFPrimitiveAttributes;
using TarnwickLib::CHCGeoModel;

// Two items give "[a, b]" and an empty list gives "[]", so the printed lines keep a visible value
// even when there is nothing to list.
std::string Join(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + items[i];
  return out + "]";
}

// Keeps the order of first appearance, which a sorted set would lose. The search is linear, so the
// cost grows with the number of distinct names.
void AddUnique(std::vector<std::string>* list, const std::string& item) {
  for (const std::string& have : *list) {
    if (have == item) return;
  }
  list->push_back(item);
}

void PrintViews(const CHCGeoModel& model) {
  std::printf("bufferViews: %d\n", model.constBufferViews()->Count());
  for (int i = 0; i < model.constBufferViews()->Count(); ++i) {
    const CglTFBufferView* v = model.constBufferViews()->Item(i);
    std::printf("  %s: offset %d, length %d, target %d\n", v->Name(), v->ByteOffset(), v->ByteLen(),
                static_cast<int>(v->Target()));
  }
}

void PrintAccessors(const CHCGeoModel& model) {
  std::printf("accessors: %d\n", model.constAccessors()->Count());
  for (int i = 0; i < model.constAccessors()->Count(); ++i) {
    const CglTFAccessor* a = model.constAccessors()->Item(i);
    // The element kind is printed by name but the component type as its number. The suffix
    // "min/max" depends on minValue alone.
    std::printf("  %s: bufferView %s, offset %d, %d x %s of %d%s\n", a->Name(), a->BufferView(),
                a->ByteOffset(), a->DataCount(), TypeName(a->DataType()).c_str(),
                static_cast<int>(a->DataComponentType()),
                a->minValue() != nullptr ? ", min/max" : "");
  }
}

// Shape shared by the three getters below: index in, accessor id and attribute name out. It lets
// one loop serve them all.
typedef void (CglTFPrimitiveAttributes::*GetEntry)(int, const char**, const char**) const;

// Lists a primitive's attributes as kind, name and accessor id, for example "[position
// POSITION=acc_0, normal (unnamed)=acc_1]". A primitive with no attribute set gives "none", while
// an empty set gives "[]".
std::string Attributes(const CglTFPrimitiveAttributes* set) {
  if (set == nullptr) return "none";
  struct List {
    const char* kind;
    int count;
    GetEntry get;
  };
  // Each row pairs a count with the getter it belongs to; they must match, because the count
  // bounds the index passed to that getter. Row order is output order.
  const List lists[] = {
      {"position", set->PositionAccessorCount(), &CglTFPrimitiveAttributes::GetPositionAccessor},
      {"normal", set->NormalAccessorCount(), &CglTFPrimitiveAttributes::GetNormalAccessor},
      {"texcoord", set->TexcoordAccessorCount(), &CglTFPrimitiveAttributes::GetTexcoordAccessor}};
  std::vector<std::string> items;
  for (const List& list : lists) {
    for (int i = 0; i < list.count; ++i) {
      const char* id = nullptr;
      const char* name = nullptr;
      (set->*list.get)(i, &id, &name);
      items.push_back(std::string(list.kind) + " " +
                      (name != nullptr && *name ? name : "(unnamed)") + "=" + id);
    }
  }
  return Join(items);
}

// Besides printing, collects the geometry blocks and materials in use, which RunModelInfo prints
// after the scene. Both lists are added to, not cleared.
void PrintMeshes(const CHCGeoModel& model, std::vector<std::string>* blocks,
                 std::vector<std::string>* materials) {
  std::printf("meshes: %d\n", model.constMeshes()->Count());
  for (int m = 0; m < model.constMeshes()->Count(); ++m) {
    const CglTFMesh* mesh = model.constMeshes()->Item(m);
    // A mesh that names a geometry block is listed by that name alone; its primitives, and so
    // their materials, are passed over.
    if (mesh->BlockName() != nullptr) {
      std::printf("  %s: geometry block %s\n", mesh->Name(), mesh->BlockName());
      AddUnique(blocks, mesh->BlockName());
      continue;
    }
    std::printf("  %s: %d primitive%s\n", mesh->Name(), mesh->Count(),
                mesh->Count() == 1 ? "" : "s");
    for (int p = 0; p < mesh->Count(); ++p) {
      const CglTFPrimitive* primitive = mesh->Item(p);
      // Copied into strings so that the empty test and the printing below work on the same text.
      // An empty id prints as "none", and an empty material stays out of the list of used ones.
      std::string indices = primitive->Indices();
      std::string material = primitive->Material();
      std::printf("    %d: mode %d, indices %s, material %s, attributes %s\n", p,
                  static_cast<int>(primitive->Mode()), indices.empty() ? "none" : indices.c_str(),
                  material.empty() ? "none" : material.c_str(),
                  Attributes(primitive->Attributes()).c_str());
      if (!material.empty()) AddUnique(materials, material);
    }
  }
}

void PrintNodes(const CHCGeoModel& model) {
  std::printf("nodes: %d\n", model.constNodes()->Count());
  for (int n = 0; n < model.constNodes()->Count(); ++n) {
    const CglTFNode* node = model.constNodes()->Item(n);
    std::vector<std::string> meshes, children, transform;
    for (int i = 0; i < node->MeshCount(); ++i) meshes.push_back(node->GetMesh(i));
    for (int i = 0; i < node->ChildrenCount(); ++i) children.push_back(node->GetChildren(i));
    // Only the presence of a part is reported, not its values. A node with none of the four prints
    // "[]".
    if (node->Matrix() != nullptr) transform.push_back("matrix");
    if (node->Translation() != nullptr) transform.push_back("translation");
    if (node->Rotation() != nullptr) transform.push_back("rotation");
    if (node->Scale() != nullptr) transform.push_back("scale");
    std::printf("  %s: meshes %s, children %s, transform %s\n", node->Name(), Join(meshes).c_str(),
                Join(children).c_str(), Join(transform).c_str());
  }
}

// The tables an import wrote beside the model (STEM.tables.json), if any.
void PrintTables(const std::string& stem) {
  // Opening the file only tests whether it is there: tables are optional, so a file that cannot be
  // opened ends the function quietly instead of raising an error. ReadFile then reads it afresh.
  std::FILE* file = std::fopen((stem + ".tables.json").c_str(), "rb");
  if (file == nullptr) return;
  std::fclose(file);
  // With exceptions turned off, a syntax error gives a discarded value, which the next test turns
  // into a ToolError naming the file.
  nlohmann::json doc = nlohmann::json::parse(ReadFile(stem + ".tables.json"), nullptr, false);
  if (doc.is_discarded() || !doc.contains("tables") || !doc["tables"].is_array()) {
    throw ToolError(stem + ".tables.json: not a list of tables");
  }
  std::printf("tables beside the model: %zu (%s.tables.json)\n", doc["tables"].size(),
              stem.c_str());
  for (const nlohmann::json& t : doc["tables"]) {
    std::string line =
        "  " + t.value("content", std::string()) + " " + t.value("kind", std::string()) +
        " table: " +
        std::to_string(t.contains("json") && t["json"].is_object() ? t["json"].size() : 0) +
        " members";
    if (t.contains("binary") && t["binary"].is_string()) {
      // "binary" holds a suffix, not a path: stem "out/a" with ".x.bin" prints "out/a.x.bin". A
      // missing byteLength prints as 0.
      line += ", binary " + stem + t["binary"].get<std::string>() + " (" +
              std::to_string(t.value("byteLength", 0)) + " bytes)";
    }
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

// Prints the full listing first and checks afterwards, so a model with broken references can still
// be inspected. The exit status is kExitFailed if at least one problem is found, which lets
// scripts use the command as a test. A model that cannot be loaded never gets this far, as
// LoadStoredModel comes first.
int RunModelInfo(const ModelInfoOptions& options) {
  StoredModel stored;
  LoadStoredModel(options.stem, &stored);
  const CHCGeoModel& model = *stored.model;
  std::printf("model: %s\n", options.stem.c_str());
  std::printf("buffer: %zu bytes\n", stored.buffer.size());
  PrintViews(model);
  PrintAccessors(model);
  std::vector<std::string> blocks, materials;
  PrintMeshes(model, &blocks, &materials);
  PrintNodes(model);
  std::vector<std::string> roots;
  for (int i = 0; i < model.constScene()->Count(); ++i)
    roots.push_back(model.constScene()->Item(i));
  std::printf("scene: %s\n", Join(roots).c_str());
  std::printf("used blocks: %s\n", Join(blocks).c_str());
  std::printf("used materials: %s\n", Join(materials).c_str());
  PrintTables(options.stem);

  std::vector<std::string> problems = CheckModel(model);
  long long declared = 0;
  // The inner lookup may return null; ObjectMember accepts that and returns null again, so one
  // test of the result covers both levels.
  const TarnwickLib::CMyJsonObj* buffer =
      ObjectMember(ObjectMember(stored.json.get(), "buffers"), "binary_glTF");
  // The sizes are compared only when byteLength is a whole number in CountMember's range; if it is
  // missing or of another kind, no problem is added here. A declared 100 against a file of 96
  // bytes is reported with both figures.
  if (buffer != nullptr && CountMember(buffer, "byteLength", &declared) &&
      static_cast<std::size_t>(declared) != stored.buffer.size()) {
    problems.push_back("buffers/binary_glTF gives byteLength " + std::to_string(declared) + ", " +
                       options.stem + ".bin has " + std::to_string(stored.buffer.size()) +
                       " bytes");
  }
  if (problems.empty()) {
    std::printf("problems: none\n");
    return kExitOk;
  }
  std::printf("problems: %zu\n", problems.size());
  for (const std::string& p : problems) std::printf("  %s\n", p.c_str());
  return kExitFailed;
}

}  // namespace tarnwick_tool
