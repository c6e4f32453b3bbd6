#include "tile_metadata.h"

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "interchange/feature_table.h"
#include "interchange/framing.h"

namespace tarnwick_tool {

namespace {

using Json = nlohmann::ordered_json;

bool IsIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

void AppendLe(std::uint64_t bits, int bytes, std::string* out) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// One property's class entry and encoded values, or a reason it has none.
struct Column {
  std::string name;
  Json classProperty;
  std::string values;
  std::string offsets;  // STRING only: N + 1 UINT32 offsets into values
};

bool Encode(const std::string& name, const Json& array, Column* column, std::string* reason) {
  column->name = name;
  auto all = [&array](bool (Json::*is)() const) {
    for (const Json& v : array) {
      if (!(v.*is)()) return false;
    }
    return true;
  };
  if (all(&Json::is_number)) {
    column->classProperty = {{"type", "SCALAR"}, {"componentType", "FLOAT64"}};
    for (const Json& v : array) {
      double d = v.get<double>();
      std::uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      AppendLe(bits, 8, &column->values);
    }
  } else if (all(&Json::is_string)) {
    column->classProperty = {{"type", "STRING"}};
    std::uint32_t at = 0;
    for (const Json& v : array) {
      AppendLe(at, 4, &column->offsets);
      const std::string& s = v.get_ref<const std::string&>();
      if (column->values.size() + s.size() > 0xFFFFFFFFu) {
        *reason = "property \"" + name + "\": its strings pass 4 GiB";
        return false;
      }
      column->values += s;
      at = static_cast<std::uint32_t>(column->values.size());
    }
    AppendLe(at, 4, &column->offsets);
  } else if (all(&Json::is_boolean)) {
    column->classProperty = {{"type", "BOOLEAN"}};
    column->values.assign((array.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < array.size(); ++i) {
      if (array[i].get<bool>())
        column->values[i / 8] = static_cast<char>(column->values[i / 8] | (1 << (i % 8)));
    }
  } else {
    *reason = "property \"" + name +
              "\" mixes kinds or holds arrays or objects, which have no property type";
    return false;
  }
  return true;
}

// Appends `bytes` to the buffer at a multiple of 8 (the alignment property
// tables ask for) as a new view; returns its index.
int AddView(const std::string& bytes, std::string* bin, Json* gltf) {
  while (bin->size() % 8 != 0) bin->push_back('\0');
  Json view = {{"buffer", 0}, {"byteOffset", bin->size()}, {"byteLength", bytes.size()}};
  *bin += bytes;
  (*gltf)["bufferViews"].push_back(view);
  return static_cast<int>((*gltf)["bufferViews"].size() - 1);
}

// The batch table among `tables`, with the feature count. A b3dm feature
// table is accepted when it holds only what the import has used already.
bool FindBatchTable(const Json& tables, const Json** batch, std::size_t* count,
                    std::string* reason) {
  *batch = nullptr;
  if (!tables.is_object() || !tables.contains("tables") || !tables["tables"].is_array()) {
    *reason = "a table list that cannot be read";
    return false;
  }
  for (const Json& table : tables["tables"]) {
    std::string content = table.value("content", ""), kind = table.value("kind", "");
    if (content != "b3dm") {
      *reason = "the " + kind + " table of " + content + " content has no place in the glTF";
      return false;
    }
    if (kind == "feature" && table["json"].is_object()) {
      for (auto it = table["json"].begin(); it != table["json"].end(); ++it) {
        if (it.key() == "BATCH_LENGTH" && it.value().is_number_unsigned()) {
          *count = it.value().get<std::size_t>();
        } else if (it.key() != "RTC_CENTER") {
          *reason = "feature table member \"" + it.key() + "\" has no place in the glTF";
          return false;
        }
      }
    } else if (kind == "batch" && *batch == nullptr) {
      *batch = &table;
      if (table.value("batchLength", 0u) != 0) *count = table.value("batchLength", 0u);
    } else {
      *reason = "a second batch table has no place in the glTF";
      return false;
    }
  }
  return true;
}

// A property in the batch table's binary body: its numbers as FLOAT64 of
// its own element type (SCALAR or VECn).
bool EncodeBinary(const std::string& name, const Json& reference,
                  const tarnwick_interchange::Table& table, std::size_t count, Column* column,
                  std::string* reason) {
  std::string type = reference.value("type", "");
  int components = type == "SCALAR" ? 1
                   : type == "VEC2" ? 2
                   : type == "VEC3" ? 3
                   : type == "VEC4" ? 4
                                    : 0;
  if (components == 0) {
    *reason = "property \"" + name + "\" is of type \"" + type + "\"";
    return false;
  }
  if (count == 0) {
    *reason =
        "property \"" + name + "\" is in the binary body and the table gives no feature count";
    return false;
  }
  std::vector<double> values;
  std::string error;
  if (!tarnwick_interchange::ReadProperty(table, name, count, components, "", &values, &error)) {
    *reason = "property \"" + name + "\": " + error;
    return false;
  }
  column->name = name;
  column->classProperty = {{"type", type}, {"componentType", "FLOAT64"}};
  for (double d : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    AppendLe(bits, 8, &column->values);
  }
  return true;
}

// The bytes of the side file with `suffix` ("" when none).
std::string SideBytes(const std::vector<tarnwick_interchange::SideFile>& files,
                      const std::string& suffix) {
  for (const tarnwick_interchange::SideFile& f : files) {
    if (!suffix.empty() && f.suffix == suffix) return f.bytes;
  }
  return "";
}

bool Columns(const std::vector<tarnwick_interchange::SideFile>& files, std::vector<Column>* columns,
             std::size_t* count, std::string* reason) {
  Json tables = Json::parse(SideBytes(files, ".tables.json"), nullptr, false);
  const Json* batch = nullptr;
  *count = 0;
  if (!FindBatchTable(tables, &batch, count, reason)) return false;
  if (batch == nullptr) return true;
  const Json& json = (*batch)["json"];
  if (!json.is_object()) {
    *reason = "the batch table is not a JSON object";
    return false;
  }
  for (auto it = json.begin(); it != json.end() && *count == 0; ++it) {
    if (it.value().is_array()) *count = it.value().size();
  }
  tarnwick_interchange::Table table;
  table.json = json;
  table.binary = SideBytes(files, batch->value("binary", ""));
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.key() == "extensions" || it.key() == "extras") {
      *reason = "its " + it.key() + " have no property type";
      return false;
    }
    if (!IsIdentifier(it.key())) {
      *reason = "property name \"" + it.key() + "\" is not an identifier";
      return false;
    }
    Column column;
    if (it.value().is_object()) {
      if (!EncodeBinary(it.key(), it.value(), table, *count, &column, reason)) return false;
    } else if (!it.value().is_array() || it.value().size() != *count) {
      *reason = "property \"" + it.key() + "\" does not give one value per feature (" +
                std::to_string(*count) + ")";
      return false;
    } else if (!Encode(it.key(), it.value(), &column, reason)) {
      return false;
    }
    columns->push_back(column);
  }
  return true;
}

// Turns the batch id attribute of every primitive into feature ids of
// property table 0; false when no primitive has one.
bool MarkFeatureIds(Json* gltf, std::size_t count, std::string* reason) {
  bool any = false;
  for (Json& mesh : (*gltf)["meshes"]) {
    for (Json& primitive : mesh["primitives"]) {
      Json& attributes = primitive["attributes"];
      if (!attributes.contains("_BATCHID")) continue;
      int accessor = attributes["_BATCHID"].get<int>();
      int type = (*gltf)["accessors"][accessor]["componentType"].get<int>();
      if (type != 5121 && type != 5123 && type != 5126) {
        *reason = "batch ids of component type " + std::to_string(type) + " are not feature ids";
        return false;
      }
      attributes.erase("_BATCHID");
      attributes["_FEATURE_ID_0"] = accessor;
      primitive["extensions"]["EXT_mesh_features"] = {
          {"featureIds", {{{"featureCount", count}, {"attribute", 0}, {"propertyTable", 0}}}}};
      any = true;
    }
  }
  if (!any) *reason = "the model has no batch ids";
  return any;
}

}  // namespace

bool AddBatchMetadata(const std::vector<tarnwick_interchange::SideFile>& sideFiles,
                      std::string* glb, std::string* reason) {
  std::vector<Column> columns;
  std::size_t count = 0;
  if (!Columns(sideFiles, &columns, &count, reason)) return false;
  if (columns.empty()) return true;  // an empty batch table: nothing to carry

  tarnwick_interchange::GlbParts parts;
  if (!tarnwick_interchange::ReadGlb(*glb, &parts, reason)) return false;
  Json gltf = Json::parse(parts.json);
  if (!MarkFeatureIds(&gltf, count, reason)) return false;

  std::string bin = parts.bin;
  Json classProperties = Json::object(), tableProperties = Json::object();
  for (const Column& c : columns) {
    classProperties[c.name] = c.classProperty;
    Json p = {{"values", AddView(c.values, &bin, &gltf)}};
    if (!c.offsets.empty()) {
      p["stringOffsets"] = AddView(c.offsets, &bin, &gltf);
      p["stringOffsetType"] = "UINT32";
    }
    tableProperties[c.name] = p;
  }
  gltf["buffers"][0]["byteLength"] = bin.size();
  gltf["extensions"]["EXT_structural_metadata"] = {
      {"schema",
       {{"id", "batch_table"}, {"classes", {{"batch", {{"properties", classProperties}}}}}}},
      {"propertyTables",
       {{{"class", "batch"}, {"count", count}, {"properties", tableProperties}}}}};
  for (const char* used : {"EXT_mesh_features", "EXT_structural_metadata"})
    gltf["extensionsUsed"].push_back(used);
  *glb = tarnwick_interchange::WriteGlb(2, gltf.dump(), bin);
  return true;
}

}  // namespace tarnwick_tool
