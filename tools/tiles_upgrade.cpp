// `tiles upgrade`: a tileset of 3D Tiles 0.0 or 1.0 as 3D Tiles 1.1 with
// glTF 2.0 content.
//
// The tile tree is copied member by member: transforms, bounding volumes,
// geometric errors, viewer request volumes, properties and extras stay as
// they are; "refine" is written in upper case and a content's "url" becomes
// "uri". Each b3dm, i3dm, cmpt, glb or gltf content goes through `model
// import` into a stored model and out again as a .glb at the same relative
// path; an external tileset (a .json content) is upgraded the same way into
// the same relative place. A content whose file is missing is named on
// standard error and left out of its tile. Content URIs are resolved inside
// the input tileset's folder only.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "common.h"
#include "interchange/gltf_import.h"
#include "interchange/stored_model.h"
#include "interchange/uri.h"
#include "tile_glb.h"
#include "tile_instancing.h"
#include "tile_metadata.h"

namespace tarnwick_tool {

namespace {

using Json = nlohmann::ordered_json;

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The relative path that `uri` names inside the tileset's folder, with
// percent-encoding decoded and "." and ".." folded. Throws ToolError for an
// absolute path, a scheme, or a ".." that leaves the folder.
std::string RelativePath(const std::string& base, const std::string& uri) {
  std::string decoded = tarnwick_interchange::PercentDecode(uri);
  decoded = decoded.substr(0, decoded.find_first_of("?#"));
  if (decoded.empty() || decoded[0] == '/' || uri.find(':') != std::string::npos) {
    throw ToolError("content \"" + uri +
                    "\": only relative paths inside the tileset's folder are read");
  }
  std::vector<std::string> parts;
  std::string path = base.empty() ? decoded : base + "/" + decoded;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (parts.empty()) throw ToolError("content \"" + uri + "\": leaves the tileset's folder");
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

// The string member `key` of `object`, or "" when it is absent or no string.
std::string StringMember(const Json& object, const char* key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

bool FileExists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

std::string WithoutExtension(const std::string& path) {
  std::size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash)
             ? path
             : path.substr(0, dot);
}

std::string FolderOf(const std::string& relative) {
  std::size_t slash = relative.find_last_of('/');
  return slash == std::string::npos ? "" : relative.substr(0, slash);
}

// A tile that has neither content nor children (once a missing content is
// left out) would, under REPLACE refinement, hide its parent: it is removed.
bool IsEmptyLeaf(const Json& tile) {
  return !tile.contains("content") && (!tile.contains("children") || tile["children"].empty());
}

class Upgrader {
 public:
  Upgrader(const std::string& inRoot, const std::string& outRoot) : in_(inRoot), out_(outRoot) {}

  // Upgrades the tileset at `relative` (inside the input folder) to the same
  // place in the output folder.
  void Tileset(const std::string& relative) {
    if (!done_.insert(relative).second) return;
    std::string path = in_ + "/" + relative;
    Json tileset;
    try {
      tileset = Json::parse(ReadFile(path));
    } catch (const Json::exception& e) {
      throw ToolError(path + ": not a JSON tileset: " + e.what());
    }
    if (!tileset.is_object() || !tileset.contains("root") || !tileset["root"].is_object()) {
      throw ToolError(path + ": no root tile");
    }
    Json& asset = tileset["asset"];
    std::string upAxis = StringMember(asset, "gltfUpAxis");
    if (upAxis.empty()) upAxis = "Y";
    if (upAxis != "Y" && upAxis != "Z")
      throw ToolError(path + ": gltfUpAxis \"" + upAxis + "\" is not read");
    if (!asset.is_object()) asset = Json::object();
    asset["version"] = "1.1";
    asset.erase("gltfUpAxis");
    Tile(FolderOf(relative), upAxis == "Z", &tileset["root"]);
    MakeDirectory(FolderOf(out_ + "/" + relative));
    std::string text = tileset.dump(2) + "\n";
    WriteFile(out_ + "/" + relative, text.data(), text.size());
    std::printf("%s -> %s/%s\n", path.c_str(), out_.c_str(), relative.c_str());
  }

 private:
  void Tile(const std::string& folder, bool zUp, Json* tile) {
    if (tile->contains("refine") && (*tile)["refine"].is_string()) {
      (*tile)["refine"] = Upper((*tile)["refine"].get<std::string>());
    }
    if (tile->contains("content")) Content(folder, zUp, tile);
    if (tile->contains("children") && (*tile)["children"].is_array()) {
      Json kept = Json::array();
      for (Json& child : (*tile)["children"]) {
        if (child.is_object()) Tile(folder, zUp, &child);
        if (!child.is_object() || !IsEmptyLeaf(child)) kept.push_back(child);
      }
      (*tile)["children"] = kept;
    }
  }

  void Content(const std::string& folder, bool zUp, Json* tile) {
    Json& content = (*tile)["content"];
    std::string uri = StringMember(content, "uri");
    if (uri.empty()) uri = StringMember(content, "url");
    if (uri.empty()) throw ToolError("a tile's content has no uri");
    std::string relative = RelativePath(folder, uri);
    if (!FileExists(in_ + "/" + relative)) {
      Warn(in_ + "/" + relative + ": the content file is missing; it is left out");
      tile->erase("content");
      return;
    }
    std::string kind = LowerExtension(relative), written;
    if (kind == "json") {
      Tileset(relative);
      written = relative;
    } else if (kind == "b3dm" || kind == "i3dm" || kind == "cmpt" || kind == "glb" ||
               kind == "gltf") {
      written = WithoutExtension(relative) + ".glb";
      Model(relative, written, zUp);
    } else {
      throw ToolError(in_ + "/" + relative + ": content of kind \"" + kind + "\" is not upgraded");
    }
    Json upgraded = {{"uri", tarnwick_interchange::PercentEncode(RelativeTo(folder, written))}};
    for (auto it = content.begin(); it != content.end(); ++it) {
      if (it.key() != "uri" && it.key() != "url") upgraded[it.key()] = it.value();
    }
    content = upgraded;
  }

  // `relative` as seen from `folder` (both inside the same root).
  static std::string RelativeTo(const std::string& folder, const std::string& relative) {
    if (folder.empty()) return relative;
    if (relative.compare(0, folder.size() + 1, folder + "/") == 0)
      return relative.substr(folder.size() + 1);
    std::string up;
    for (std::size_t at = 0; at != std::string::npos; at = folder.find('/', at + 1)) up += "../";
    return up + relative;
  }

  void Model(const std::string& relative, const std::string& written, bool zUp) {
    std::string source = in_ + "/" + relative, target = out_ + "/" + written;
    tarnwick_interchange::ImportResult imported =
        tarnwick_interchange::ImportAsset(source, tarnwick_interchange::ImportOptions());
    tarnwick_interchange::StoredModel stored;
    tarnwick_interchange::LoadStoredModelText(imported.json, imported.buffer, source + ": ",
                                              &stored);
    TileGlbOptions options;
    options.zUp = zUp;
    options.where = source + ": ";
    std::string glb = TileGlb(*stored.model, options);
    std::string reason;
    bool instanced = LowerExtension(relative) == "i3dm" && UseGpuInstancing(&glb, &reason);
    if (LowerExtension(relative) == "i3dm" && !instanced) {
      Warn(source + ": the instances stay nodes of their own: " + reason);
    }
    // The import's note that instances became nodes does not hold once
    // they are GPU instances again.
    for (const std::string& w : imported.warnings) {
      if (!instanced || w.compare(0, 15, "instanced tile:") != 0) Warn(source + ": " + w);
    }
    if (!imported.sideFiles.empty() &&
        AddTileMetadata(LowerExtension(relative), imported.sideFiles, &glb, &reason)) {
      imported.sideFiles.clear();
    }
    MakeDirectory(FolderOf(target));
    WriteFile(target, glb.data(), glb.size());
    // Tables without a mapping are kept beside the content, as the model
    // import keeps them.
    std::string stem = WithoutExtension(target);
    for (const tarnwick_interchange::SideFile& side : imported.sideFiles) {
      WriteFile(stem + side.suffix, side.bytes.data(), side.bytes.size());
    }
    if (!imported.sideFiles.empty()) {
      Warn(source + ": its tables are kept beside the content in " + stem +
           ".tables.json: " + reason);
    }
  }

  std::string in_, out_;
  std::set<std::string> done_;
};

}  // namespace

int RunTilesUpgrade(const TilesUpgradeOptions& options) {
  std::string in = options.input;
  std::string folder = DirectoryOf(in);
  std::string name = folder.empty() ? in : in.substr(folder.size() + (folder == "/" ? 0 : 1));
  if (folder.empty()) folder = ".";
  std::string out = options.output;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  MakeDirectory(out);
  try {
    Upgrader(folder, out).Tileset(name);
  } catch (const Json::exception& e) {
    // Every member is checked for its type where it is read; this is the
    // backstop that keeps an unforeseen form a failure, not a crash.
    throw ToolError(in + ": a member of an unexpected type: " + e.what());
  }
  return kExitOk;
}

}  // namespace tarnwick_tool
