// `model import`: every kind of input becomes one ImportModel (see
// import_model.h), which is written as the stored form's scene description,
// loaded by the library with LoadFromJson and saved again.
//   .gltf / .glb   glTF 1.0 or 2.0 (gltf_reader.h)
//   .b3dm          the binary glTF inside; RTC_CENTER (or the glTF's
//                  CESIUM_RTC) becomes a root translation
//   .i3dm          the glTF (embedded or by URI) placed once per instance
//   .cmpt          every inner tile, each under a root node of its own
// The feature and batch tables of every tile are written beside the stored
// form (tile_content.h).
#include "interchange/gltf_import.h"

#include <cstdio>

#include "interchange/error.h"
#include "interchange/feature_table.h"
#include "interchange/files.h"
#include "interchange/framing.h"
#include "interchange/gltf_reader.h"
#include "interchange/import_model.h"
#include "interchange/model_check.h"
#include "interchange/stored_model.h"
#include "interchange/tile_content.h"
#include "interchange/uri.h"

namespace tarnwick_interchange {

namespace {

using Json = nlohmann::ordered_json;

// Composite tiles may nest; deeper than this is taken as hostile.
const int kMaxCompositeDepth = 8;

class Importer {
 public:
  Importer(const std::string& name, const std::string& baseDir, const ImportOptions& options)
      : where_(DisplayName(name) + ": "), baseDir_(baseDir), options_(options) {}

  ImportModel Content(const std::string& bytes, const std::string& kind, const std::string& label,
                      int depth) {
    if (kind == "cmpt") return Composite(bytes, label, depth);
    if (kind == "b3dm" || kind == "i3dm") return Tile(bytes, label);
    if (kind == "pnts")
      throw Error(where_ + label + "point cloud tiles (pnts) have no mesh the model could hold");
    ImportModel model;
    if (kind == "glb") {
      Glb(bytes, baseDir_, &model);
    } else {
      Gltf(bytes, nullptr, 0, baseDir_, &model);
    }
    return model;
  }

  LossList& losses() { return losses_; }
  TableSet& tables() { return tables_; }

 private:
  // The glTF JSON in `text` (with the .glb body `body` when binary).
  void Gltf(const std::string& text, const std::string* body, int glbVersion,
            const std::string& baseDir, ImportModel* model) {
    Json doc = ParseGltfJson(text, where_);
    GltfSource source;
    source.where = where_;
    source.baseDir = baseDir;
    source.allowOutsideFiles = options_.allowOutsideFiles;
    source.glbBody = body;
    source.glbVersion = glbVersion;
    ReadGltf(doc, source, model, &losses_);
    // CESIUM_RTC: the model's vertices are relative to this centre.
    if (doc.contains("extensions") && doc["extensions"].is_object() &&
        doc["extensions"].contains("CESIUM_RTC")) {
      const Json& center = doc["extensions"]["CESIUM_RTC"]["center"];
      std::vector<double> c;
      if (center.is_array() && center.size() == 3) {
        for (const Json& v : center) {
          if (v.is_number()) c.push_back(v.get<double>());
        }
      }
      if (c.size() != 3) throw Error(where_ + "CESIUM_RTC has no center of 3 numbers");
      AddRootTranslation(model, "CESIUM_RTC", c);
    }
  }

  void Glb(const std::string& bytes, const std::string& baseDir, ImportModel* model) {
    GlbParts parts;
    std::string error;
    if (!ReadGlb(bytes, &parts, &error)) throw Error(where_ + error);
    Gltf(parts.json, parts.hasBin ? &parts.bin : nullptr, parts.version, baseDir, model);
  }

  ImportModel Tile(const std::string& bytes, const std::string& label) {
    TileParts parts;
    std::string error;
    if (!ReadTile(bytes, &parts, &error)) throw Error(where_ + label + error);
    std::string content = (label.empty() ? "" : label) + parts.magic;
    tables_.Add(content, "feature", parts.featureTableJson, parts.featureTableBinary);
    tables_.Add(content, "batch", parts.batchTableJson, parts.batchTableBinary,
                parts.legacyBatchLength);
    Table featureTable;
    if (!ParseTable(parts.featureTableJson, parts.featureTableBinary, &featureTable, &error)) {
      throw Error(where_ + label + "feature table: " + error);
    }
    ImportModel model;
    if (parts.gltfFormat == 0) {
      std::string uri = parts.content;
      std::string model_bytes =
          ReadUri(baseDir_, uri, options_.allowOutsideFiles, where_, label + "the tile's glTF");
      std::string dir = DirectoryOf(PercentDecode(uri));
      std::string base = dir.empty() ? baseDir_ : (baseDir_.empty() ? dir : baseDir_ + "/" + dir);
      if (IsGlb(model_bytes)) {
        Glb(model_bytes, base, &model);
      } else {
        Gltf(model_bytes, nullptr, 0, base, &model);
      }
    } else {
      Glb(parts.content, baseDir_, &model);
    }
    std::vector<double> rtc = RtcCenter(featureTable, where_ + label);
    if (parts.magic == "i3dm" && parts.headerBytes == 28) {
      PlaceLegacyInstances(parts.legacyInstances, parts.legacyInstanceCount, where_ + label, &model,
                           &losses_);
    } else if (parts.magic == "i3dm") {
      PlaceInstances(featureTable, rtc, where_ + label, &model, &losses_);
    }
    if (!rtc.empty()) AddRootTranslation(&model, "RTC_CENTER", rtc);
    return model;
  }

  ImportModel Composite(const std::string& bytes, const std::string& label, int depth) {
    if (depth >= kMaxCompositeDepth)
      throw Error(where_ + label + "composite tiles nested too deep");
    std::vector<std::string> inner;
    std::string error;
    if (!ReadComposite(bytes, &inner, &error)) throw Error(where_ + label + error);
    ImportModel model;
    for (std::size_t i = 0; i < inner.size(); ++i) {
      std::string name = label + "tile_" + std::to_string(i) + "/";
      std::string magic = MagicOf(inner[i]);
      if (magic == "pnts") {
        losses_.Add("point cloud tile (pnts)");
        continue;
      }
      if (magic != "b3dm" && magic != "i3dm" && magic != "cmpt") {
        throw Error(where_ + name + "an inner tile of unknown kind \"" + magic + "\"");
      }
      ImportModel tile = Content(inner[i], magic, name, depth + 1);
      ImportNode root;
      root.id = label + "tile_" + std::to_string(i);
      root.children = model.Absorb(tile, name);
      model.nodes.push_back(root);
      model.roots.push_back(root.id);
    }
    return model;
  }

  std::string where_;
  std::string baseDir_;
  ImportOptions options_;
  LossList losses_;
  TableSet tables_;
};

std::string KindOf(const std::string& bytes, const std::string& name) {
  std::string ext = LowerExtension(name);
  if (ext == "gltf" || ext == "glb" || ext == "b3dm" || ext == "i3dm" || ext == "cmpt" ||
      ext == "pnts")
    return ext;
  std::string magic = MagicOf(bytes);
  if (magic == "glTF") return "glb";
  if (magic == "b3dm" || magic == "i3dm" || magic == "cmpt" || magic == "pnts") return magic;
  return "gltf";
}

}  // namespace

ImportResult ImportAssetBytes(const std::string& bytes, const std::string& name,
                              const std::string& baseDir, const ImportOptions& options) {
  Importer importer(name, baseDir, options);
  std::string kind = KindOf(bytes, name);
  // A .glb named as such, a tile given as .gltf and so on: the magic decides.
  std::string magic = MagicOf(bytes);
  if (magic == "glTF" || magic == "b3dm" || magic == "i3dm" || magic == "cmpt")
    kind = magic == "glTF" ? "glb" : magic;
  std::string where = DisplayName(name) + ": ";
  ImportModel model;
  try {
    model = importer.Content(bytes, kind, "", 0);
  } catch (const nlohmann::json::exception& e) {
    // A member of another type than glTF gives it, met where no check of ours
    // stood before the JSON library's own.
    throw Error(where + "a glTF member of the wrong type: " + e.what());
  }
  std::unique_ptr<TarnwickLib::CMyJsonObj> tree = StoredTree(model, where);
  TarnwickLib::CHCObjPtr<TarnwickLib::CHCGeoModel> loaded =
      LoadModel(tree.get(), model.buffer, where);
  // A model the export would refuse (a node under two parents or under
  // itself) is refused here, with the reason, rather than stored.
  std::vector<std::string> problems = CheckModel(*loaded);
  if (!problems.empty()) {
    throw Error(
        where + problems[0] +
        (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : ""));
  }
  ImportResult result;
  SaveModel(*loaded, &result.json, &result.buffer);
  // The stored form is the library's own dialect, which escapes only '"' in
  // values and nothing in member names: an id with a '"', a final '\' or a
  // "\t" would not read back as itself. What the import writes must.
  const std::string unstorable = where +
                                 "an id or name of the model cannot be kept in the "
                                 "stored form (a '\"', \"\\t\" or a final '\\')";
  std::string again, againBuffer;
  try {
    StoredModel reread;
    LoadStoredModelText(result.json, result.buffer, name, &reread);
    SaveModel(*reread.model, &again, &againBuffer);
  } catch (const Error&) {
    throw Error(unstorable);
  }
  if (again != result.json) throw Error(unstorable);
  result.warnings = importer.losses().Lines();
  std::vector<std::pair<std::string, std::string>> files;
  if (!importer.tables().Empty()) {
    importer.tables().Files(&files);
    result.warnings.push_back(
        std::to_string(importer.tables().Count()) +
        " feature and batch table(s) the model cannot hold are written beside it");
  }
  for (const auto& f : files) {
    SideFile side;
    side.suffix = f.first;
    side.bytes = f.second;
    result.sideFiles.push_back(side);
  }
  result.accessors = loaded->constAccessors()->Count();
  result.bufferViews = loaded->constBufferViews()->Count();
  result.meshes = loaded->constMeshes()->Count();
  result.nodes = loaded->constNodes()->Count();
  return result;
}

ImportResult ImportAsset(const std::string& path, const ImportOptions& options) {
  std::string bytes = ReadFile(path);
  return ImportAssetBytes(bytes, path, path == "-" ? "" : DirectoryOf(path), options);
}

std::vector<std::string> WriteImport(const std::string& stem, const ImportResult& result) {
  WriteStoredModel(stem, result.json, result.buffer);
  // Tables of an earlier import of another file must not pass for this one's.
  if (result.sideFiles.empty()) std::remove((stem + ".tables.json").c_str());
  std::vector<std::string> paths;
  for (const SideFile& side : result.sideFiles) {
    WriteFile(stem + side.suffix, side.bytes.data(), side.bytes.size());
    paths.push_back(stem + side.suffix);
  }
  return paths;
}

}  // namespace tarnwick_interchange
