/*
 * Carries a tile's batch table into the glTF made from it, as a property table plus feature ids
 * that point at its rows. AddTileMetadata parses the saved tables, settles the number of features
 * and has Columns encode each batch table member as bytes. After that it opens the glTF, marks
 * primitives (b3dm) or GPU-instanced nodes (i3dm) with feature ids, and appends the encoded
 * columns to the binary chunk. `glb` is assigned only at the end, so a refusal at any step leaves
 * it unchanged.
 */
#include "tile_metadata.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "interchange/feature_table.h"
#include "interchange/framing.h"

namespace tarnwick_tool {

namespace {

using Json = nlohmann::ordered_json;

// ASCII letters, digits and underscore, not starting with a digit: "floor_2" passes, "2nd_floor"
// and "roof type" do not. The test for an empty name comes first because name[0] is read next.
bool IsIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Low byte first whatever the host's order: 0x0102 in 4 bytes becomes 02 01 00 00.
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

// The whole array decides the kind: numbers, then strings, then booleans. A single element of
// another kind, or a null, fits no branch and refuses the property, since a column has one type
// for all its rows.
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
      // Each string's start is written before it is appended, and the total after the loop: ["ab",
      // "c"] gives values "abc" and offsets 0, 2, 3. An empty string repeats the offset.
      AppendLe(at, 4, &column->offsets);
      const std::string& s = v.get_ref<const std::string&>();
      // Checked before appending, because the offsets are 32-bit and `at` could not hold a larger
      // total.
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
    // One bit per value, lowest bit first, rounded up to whole bytes: 10 values take 2 bytes, and
    // value 9 is bit 1 of byte 1.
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

// The feature table members that the import has turned into the model
// already, by content kind.
bool Consumed(const std::string& content, const std::string& member) {
  static const char* const kB3dm[] = {"BATCH_LENGTH", "RTC_CENTER"};
  static const char* const kI3dm[] = {"INSTANCES_LENGTH",
                                      "POSITION",
                                      "POSITION_QUANTIZED",
                                      "QUANTIZED_VOLUME_OFFSET",
                                      "QUANTIZED_VOLUME_SCALE",
                                      "NORMAL_UP",
                                      "NORMAL_RIGHT",
                                      "NORMAL_UP_OCT32P",
                                      "NORMAL_RIGHT_OCT32P",
                                      "EAST_NORTH_UP",
                                      "SCALE",
                                      "SCALE_NON_UNIFORM",
                                      "RTC_CENTER",
                                      "BATCH_ID"};
  if (content == "b3dm")
    return std::find(std::begin(kB3dm), std::end(kB3dm), member) != std::end(kB3dm);
  return std::find(std::begin(kI3dm), std::end(kI3dm), member) != std::end(kI3dm);
}

// Pointers into the parsed table list, null for a kind the tile lacks. They do not own the tables,
// so the list must outlive this struct and must not be changed meanwhile.
struct TileTables {
  const Json* batch = nullptr;
  const Json* feature = nullptr;
  std::size_t count = 0;  // features, when a table says so
};

// The batch and feature tables of one tile of kind `content`. A feature
// table is accepted when it holds only what the import has used already.
bool FindTables(const Json& tables, const std::string& content, TileTables* out,
                std::string* reason) {
  // Text that failed to parse arrives here as a discarded value, which is no object and so is
  // refused too.
  if (!tables.is_object() || !tables.contains("tables") || !tables["tables"].is_array()) {
    *reason = "a table list that cannot be read";
    return false;
  }
  for (const Json& table : tables["tables"]) {
    std::string from = table.value("content", ""), kind = table.value("kind", "");
    if (from != content) {
      *reason = "the " + kind + " table of " + from + " content has no place in the glTF";
      return false;
    }
    // Once a table of a kind is stored its pointer is no longer null, so a repeat falls through to
    // the refusal in the last branch.
    if (kind == "feature" && out->feature == nullptr && table["json"].is_object()) {
      out->feature = &table;
      for (auto it = table["json"].begin(); it != table["json"].end(); ++it) {
        if (!Consumed(content, it.key())) {
          *reason = "feature table member \"" + it.key() + "\" has no place in the glTF";
          return false;
        }
        if (it.key() == "BATCH_LENGTH" && it.value().is_number_unsigned()) {
          out->count = it.value().get<std::size_t>();
        }
      }
    } else if (kind == "batch" && out->batch == nullptr) {
      out->batch = &table;
      // A batchLength of 0 or none leaves the count as it was, so a BATCH_LENGTH read before is
      // kept.
      if (table.value("batchLength", 0u) != 0) out->count = table.value("batchLength", 0u);
    } else {
      *reason = "a second " + kind + " table has no place in the glTF";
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
  // Matrix types and unknown names map to 0 and are refused below.
  int components = type == "SCALAR" ? 1
                   : type == "VEC2" ? 2
                   : type == "VEC3" ? 3
                   : type == "VEC4" ? 4
                                    : 0;
  if (components == 0) {
    *reason = "property \"" + name + "\" is of type \"" + type + "\"";
    return false;
  }
  // JSON arrays carry their own length, a binary property does not, so without a count the number
  // of values to read is unknown.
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
    // An empty suffix means that the table names no binary file; it must not match a side file.
    if (!suffix.empty() && f.suffix == suffix) return f.bytes;
  }
  return "";
}

// Encodes each batch table member as one column, in the table's order. The first that cannot be
// encoded ends the work, so a tile's properties are carried together or not at all.
bool Columns(const std::vector<tarnwick_interchange::SideFile>& files, const Json* batch,
             std::vector<Column>* columns, std::size_t* count, std::string* reason) {
  if (batch == nullptr) return true;
  const Json& json = (*batch)["json"];
  if (!json.is_object()) {
    *reason = "the batch table is not a JSON object";
    return false;
  }
  // Only when the tables gave no count does the first non-empty array set it; the members are then
  // held to that count.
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
      // Primitives without batch ids are left as they are; it is enough that one has them.
      if (!attributes.contains("_BATCHID")) continue;
      int accessor = attributes["_BATCHID"].get<int>();
      int type = (*gltf)["accessors"][accessor]["componentType"].get<int>();
      // glTF's codes for unsigned byte, unsigned short and float.
      if (type != 5121 && type != 5123 && type != 5126) {
        *reason = "batch ids of component type " + std::to_string(type) + " are not feature ids";
        return false;
      }
      attributes.erase("_BATCHID");
      // The attribute is renamed and keeps its accessor, so the id data stays where it is. This
      // comes before the extension is added: ordered_json holds an object's members in a vector,
      // and a new member of `primitive` can move `attributes` and leave the reference dangling.
      attributes["_FEATURE_ID_0"] = accessor;
      // Attribute 0 names _FEATURE_ID_0, and property table 0 is the one AddPropertyTable writes.
      primitive["extensions"]["EXT_mesh_features"] = {
          {"featureIds", {{{"featureCount", count}, {"attribute", 0}, {"propertyTable", 0}}}}};
      any = true;
    }
  }
  if (!any) *reason = "the model has no batch ids";
  return any;
}

// Appends the property table of `columns` for `count` features.
void AddPropertyTable(const std::vector<Column>& columns, std::size_t count, std::string* bin,
                      Json* gltf) {
  Json classProperties = Json::object(), tableProperties = Json::object();
  for (const Column& c : columns) {
    classProperties[c.name] = c.classProperty;
    Json p = {{"values", AddView(c.values, bin, gltf)}};
    // Offsets are filled only for strings, so their presence tells a STRING column from the rest.
    if (!c.offsets.empty()) {
      p["stringOffsets"] = AddView(c.offsets, bin, gltf);
      p["stringOffsetType"] = "UINT32";
    }
    tableProperties[c.name] = p;
  }
  (*gltf)["extensions"]["EXT_structural_metadata"] = {
      {"schema",
       {{"id", "batch_table"}, {"classes", {{"batch", {{"properties", classProperties}}}}}}},
      {"propertyTables",
       {{{"class", "batch"}, {"count", count}, {"properties", tableProperties}}}}};
  (*gltf)["extensionsUsed"].push_back("EXT_structural_metadata");
}

// Gives every GPU-instanced node the instances' feature ids, as a
// _FEATURE_ID_0 instance attribute of property table 0.
bool MarkInstanceFeatureIds(std::vector<double> ids, std::size_t count, std::string* bin,
                            Json* gltf, std::string* reason) {
  bool any = false;
  int accessor = -1;
  for (Json& node : (*gltf)["nodes"]) {
    if (!node.contains("extensions") || !node["extensions"].contains("EXT_mesh_gpu_instancing"))
      continue;
    Json& attributes = node["extensions"]["EXT_mesh_gpu_instancing"]["attributes"];
    int instances = (*gltf)["accessors"][attributes["TRANSLATION"].get<int>()]["count"].get<int>();
    // Ids not given by the tile become 0, 1, 2 and so on. The first node's count sets them, and
    // later nodes are then checked against the same list.
    if (ids.empty()) {
      for (int n = 0; n < instances; ++n) ids.push_back(n);
    }
    if (static_cast<std::size_t>(instances) != ids.size()) {
      *reason = std::to_string(ids.size()) + " feature ids for " + std::to_string(instances) +
                " instances";
      return false;
    }
    for (double id : ids) {
      // Negated so that NaN fails as well. With a count of 5 the ids 0 to 4 pass; 5 would name a
      // row the table does not have.
      if (!(id >= 0 && id < static_cast<double>(count))) {
        *reason = "feature id " + std::to_string(id) + " lies outside the " +
                  std::to_string(count) + " features of the batch table";
        return false;
      }
    }
    // One accessor serves every node, since instance n of each mesh belongs to the same feature.
    if (accessor < 0) {
      std::string bytes;
      for (double id : ids) {
        float f = static_cast<float>(id);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        AppendLe(bits, 4, &bytes);
      }
      (*gltf)["accessors"].push_back({{"bufferView", AddView(bytes, bin, gltf)},
                                      {"componentType", 5126},
                                      {"count", ids.size()},
                                      {"type", "SCALAR"}});
      accessor = static_cast<int>((*gltf)["accessors"].size() - 1);
    }
    // Set before the next extension is added, as that can move the members of `extensions` and
    // leave `attributes` dangling.
    attributes["_FEATURE_ID_0"] = accessor;
    node["extensions"]["EXT_instance_features"] = {
        {"featureIds", {{{"featureCount", count}, {"attribute", 0}, {"propertyTable", 0}}}}};
    any = true;
  }
  if (!any) *reason = "the instances are not GPU instances";
  return any;
}

// The feature id of each instance: its BATCH_ID, else its index.
bool InstanceFeatureIds(const std::vector<tarnwick_interchange::SideFile>& files,
                        const Json& feature, std::vector<double>* ids, std::string* reason) {
  std::size_t instances = feature["json"].value("INSTANCES_LENGTH", 0u);
  tarnwick_interchange::Table table;
  table.json = feature["json"];
  table.binary = SideBytes(files, feature.value("binary", ""));
  std::string error;
  // A false return with an empty `error` is taken as no BATCH_ID being there and leads to the
  // index; a message means a BATCH_ID that could not be read.
  if (tarnwick_interchange::ReadProperty(table, "BATCH_ID", instances, 1, "UNSIGNED_SHORT", ids,
                                         &error)) {
    return true;
  }
  if (!error.empty()) {
    *reason = "BATCH_ID: " + error;
    return false;
  }
  for (std::size_t i = 0; i < instances; ++i) ids->push_back(static_cast<double>(i));
  return true;
}

}  // namespace

bool AddTileMetadata(const std::string& content,
                     const std::vector<tarnwick_interchange::SideFile>& sideFiles, std::string* glb,
                     std::string* reason) {
  if (content != "b3dm" && content != "i3dm") {
    *reason = "the tables of " + content + " content have no place in the glTF";
    return false;
  }
  // The tables stay alive as long as the pointers into them.
  const Json list = Json::parse(SideBytes(sideFiles, ".tables.json"), nullptr, false);
  TileTables tables;
  if (!FindTables(list, content, &tables, reason)) {
    return false;
  }
  std::vector<double> ids;
  if (content == "i3dm") {
    // A 2016 instanced tile has no feature table: its instances are the
    // features, in order.
    if (tables.feature != nullptr &&
        !InstanceFeatureIds(sideFiles, *tables.feature, &ids, reason)) {
      return false;
    }
    // Without BATCH_ID the instances are the features; with it, the
    // largest id names the last feature.
    if (tables.count == 0) {
      bool byBatchId = tables.feature != nullptr && tables.feature->contains("json") &&
                       (*tables.feature)["json"].contains("BATCH_ID");
      // Starting at -1 makes an empty list count 0. BATCH_IDs 0, 4, 2 give a last id of 4 and so 5
      // features, though there are only 3 instances.
      double last = -1;
      for (double id : ids) last = std::max(last, id);
      tables.count = byBatchId ? static_cast<std::size_t>(last + 1) : ids.size();
    }
  }
  std::vector<Column> columns;
  // A copy that Columns may fill in from the first array when the tables gave none; the steps
  // after it use this value, not tables.count.
  std::size_t count = tables.count;
  if (!Columns(sideFiles, tables.batch, &columns, &count, reason)) return false;
  if (columns.empty()) return true;  // no batch table, or an empty one: nothing to carry

  tarnwick_interchange::GlbParts parts;
  if (!tarnwick_interchange::ReadGlb(*glb, &parts, reason)) return false;
  Json gltf = Json::parse(parts.json);
  std::string bin = parts.bin;
  if (content == "b3dm") {
    if (!MarkFeatureIds(&gltf, count, reason)) return false;
    gltf["extensionsUsed"].push_back("EXT_mesh_features");
  } else {
    // Needs nodes that UseGpuInstancing has already rewritten; with plain instance nodes it
    // refuses.
    if (!MarkInstanceFeatureIds(ids, count, &bin, &gltf, reason)) return false;
    gltf["extensionsUsed"].push_back("EXT_instance_features");
  }
  AddPropertyTable(columns, count, &bin, &gltf);
  // Read once all views are in, so that buffer 0 declares its final length.
  gltf["buffers"][0]["byteLength"] = bin.size();
  *glb = tarnwick_interchange::WriteGlb(2, gltf.dump(), bin);
  return true;
}

}  // namespace tarnwick_tool
