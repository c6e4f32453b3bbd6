// `tiles build`: stored models as a 3D Tiles 1.1 tileset.
//
// Each model becomes one tile whose transform carries its east-north-up
// metres to geocentric metres, either from --lon/--lat/--height or from the
// model's own root matrix, and whose box is the space its positions take in
// that frame. One model is the root tile itself; several are children of a
// root without content whose box (in geocentric axes) encloses theirs.
//
// A model tile is the full detail of its model, so its geometric error is 0;
// a root over several models would show nothing, so its error is the size of
// what it stands for: the diagonal of its box.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "common.h"
#include "geo_lines.h"
#include "interchange/model_check.h"
#include "interchange/stored_model.h"
#include "tarnwick/geodesy.h"
#include "tile_bounds.h"
#include "tile_glb.h"

namespace tarnwick_tool {

namespace {

using Json = nlohmann::ordered_json;
using TarnwickLib::CGeoCoordinateSystem;
using TarnwickLib::CglTFNode;
using TarnwickLib::CHCGeoModel;

struct ModelTile {
  std::string stem;
  std::string file;     // the content's file name in OUT/
  Matrix4 transform{};  // tile frame to geocentric
  Box box;              // in the tile frame
};

// The east-north-up frame at the given place, column-major.
Matrix4 PlaceTransform(double lon, double lat, double height, const CGeoCoordinateSystem& cs) {
  double X, Y, Z, m[4][4];
  CGeoCoordinateSystem::LonLat2ECI(lon, lat, height, X, Y, Z, cs);
  CGeoCoordinateSystem::EastNorthUpToFixedFrame(X, Y, Z, true, m, cs);
  Matrix4 t;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) t[c * 4 + r] = m[r][c];
  }
  return t;
}

// The value of a per-model option: one value for all, or one per model.
double Pick(const std::vector<double>& values, std::size_t i) {
  return values.size() == 1 ? values[0] : values[i];
}

void CheckPlaces(const TilesBuildOptions& o) {
  std::size_t n = o.stems.size();
  auto fits = [n](const std::vector<double>& v) { return v.size() == 1 || v.size() == n; };
  if (o.lon.empty() != o.lat.empty()) throw UsageError("--lon and --lat go together");
  if (o.lon.empty()) {
    if (!o.height.empty()) throw UsageError("--height needs --lon and --lat");
    return;
  }
  if (!fits(o.lon) || !fits(o.lat) || !(o.height.empty() || fits(o.height))) {
    throw UsageError("--lon, --lat and --height take one value for all models or one per model (" +
                     std::to_string(n) + ")");
  }
}

// The name of the file a model's content goes to: its stem's last part,
// made unique among the tileset's.
std::string ContentFile(const std::string& stem, std::set<std::string>* taken) {
  std::string base = stem.substr(stem.find_last_of('/') + 1);
  if (base.empty()) base = "model";
  std::string name = base + ".glb";
  for (int k = 2; !taken->insert(name).second; ++k) name = base + "_" + std::to_string(k) + ".glb";
  return name;
}

// A relative URI for a file name: bytes outside the unreserved set are
// percent-encoded.
std::string UriOf(const std::string& file) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (unsigned char c : file) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

// The model's one root node with a matrix: its place on Earth.
const CglTFNode* PlacedRoot(const CHCGeoModel& model) {
  if (model.constScene()->Count() != 1) return nullptr;
  const CglTFNode* root = model.constNodes()->GetNode(model.constScene()->Item(0));
  return root != nullptr && root->Matrix() != nullptr ? root : nullptr;
}

ModelTile MakeModelTile(const TilesBuildOptions& o, std::size_t i, const CGeoCoordinateSystem& cs,
                        std::set<std::string>* taken) {
  ModelTile tile;
  tile.stem = o.stems[i];
  tarnwick_interchange::StoredModel stored;
  tarnwick_interchange::LoadStoredModel(tile.stem, &stored);
  const CHCGeoModel& model = *stored.model;
  std::vector<std::string> problems = tarnwick_interchange::CheckModel(model);
  if (!problems.empty()) throw ToolError(tile.stem + ": " + problems[0]);

  std::string placedRoot;
  if (!o.lon.empty()) {
    tile.transform = PlaceTransform(Pick(o.lon, i), Pick(o.lat, i),
                                    o.height.empty() ? 0 : Pick(o.height, i), cs);
  } else {
    const CglTFNode* root = PlacedRoot(model);
    if (root == nullptr) {
      throw ToolError(tile.stem +
                      ": no place on Earth: give --lon and --lat, or a model whose one root node "
                      "holds its east-north-up matrix");
    }
    placedRoot = root->Name();
    for (int k = 0; k < 16; ++k) tile.transform[k] = root->Matrix()[k];
  }
  tile.box = ModelBox(model, placedRoot);
  if (tile.box.empty) throw ToolError(tile.stem + ": the model has no positions to show");
  tile.file = ContentFile(tile.stem, taken);
  TileGlbOptions glbOptions;
  glbOptions.dropRootMatrix = !placedRoot.empty();
  glbOptions.where = tile.stem + ": ";
  std::string glb = TileGlb(model, glbOptions);
  WriteFile(o.output + "/" + tile.file, glb.data(), glb.size());
  return tile;
}

Json TileJson(const ModelTile& tile) {
  return {{"transform", tile.transform},
          {"boundingVolume", {{"box", tile.box.TilesBox()}}},
          {"geometricError", 0.0},
          {"content", {{"uri", UriOf(tile.file)}}}};
}

}  // namespace

int RunTilesBuild(const TilesBuildOptions& options) {
  CheckPlaces(options);
  CGeoCoordinateSystem cs = ChooseEllipsoid(options.ellipsoid);
  std::string out = options.output;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  MakeDirectory(out);
  TilesBuildOptions o = options;
  o.output = out;

  std::vector<ModelTile> tiles;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < o.stems.size(); ++i) tiles.push_back(MakeModelTile(o, i, cs, &taken));

  Json root;
  double error = 0;
  if (tiles.size() == 1) {
    root = TileJson(tiles[0]);
    root["refine"] = "ADD";
    error = tiles[0].box.Diagonal();
  } else {
    Box all;  // geocentric
    Json children = Json::array();
    for (const ModelTile& tile : tiles) {
      for (const auto& corner : tile.box.Corners()) all.Add(Apply4(tile.transform, corner));
      children.push_back(TileJson(tile));
    }
    error = all.Diagonal();
    root = {{"boundingVolume", {{"box", all.TilesBox()}}},
            {"geometricError", error},
            {"refine", "ADD"},
            {"children", children}};
  }
  Json tileset = {{"asset", {{"version", "1.1"}, {"generator", "tarnwick " TARNWICK_TOOL_VERSION}}},
                  {"geometricError", error},
                  {"root", root}};
  std::string text = tileset.dump(2) + "\n";
  WriteFile(out + "/tileset.json", text.data(), text.size());
  for (const ModelTile& tile : tiles)
    std::printf("%s -> %s/%s\n", tile.stem.c_str(), out.c_str(), tile.file.c_str());
  std::printf("tileset: %s/tileset.json (%zu tile%s)\n", out.c_str(),
              tiles.size() + (tiles.size() > 1 ? 1 : 0), tiles.size() > 1 ? "s" : "");
  return kExitOk;
}

}  // namespace tarnwick_tool
