// `tiles build`: stored models as a 3D Tiles 1.1 tileset.
//
// Each model becomes one tile whose transform carries the model to
// geocentric metres, and whose box is the space its positions take in the
// tile's frame. One model is the root tile itself; several are children of a
// root without content whose box (in geocentric axes) encloses theirs.
//
// Up. The library's own models are east-north-up metres, z up; glTF (and so
// every model imported from glTF or from a tile's content) is y up. A z-up
// model is written under a node turning it to glTF's y up; a y-up one goes
// as it is, and 3D Tiles' own turn of glTF content stands it on the tile's
// z-up frame. A model that shows it was imported is taken as y up: from a
// tile (its tables are beside it, in STEM.tables.json), or from a glTF with
// a centre (its root is the import's "RTC_CENTER" or "CESIUM_RTC" node);
// any other as z up. --up-axis says otherwise.
//
// Place. A model is on the Earth already when its one scene root has a
// transform (a matrix, or TRS such as the translation an import makes of
// RTC_CENTER) that carries its origin to within kTilesNearSurface of the
// ellipsoid's surface. Without --lon/--lat that transform is the tile's.
// With them, the given place replaces the model's own: the model is moved
// from the east-north-up frame at its own origin to the one at the given
// place, so that what was up there is up here, and a notice says so. Any
// other root transform stays in the content, below the place given.
//
// A model tile is the full detail of its model, so its geometric error is 0;
// a root over several models would show nothing, so its error is the size of
// what it stands for: the diagonal of its box.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "common.h"
#include "geo_lines.h"
#include "interchange/model_check.h"
#include "interchange/stored_model.h"
#include "interchange/uri.h"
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
template <typename T>
T Pick(const std::vector<T>& values, std::size_t i) {
  return values.size() == 1 ? values[0] : values[i];
}

void CheckPlaces(const TilesBuildOptions& o) {
  std::size_t n = o.stems.size();
  auto fits = [n](std::size_t size) { return size == 1 || size == n; };
  if (!(o.upAxis.empty() || fits(o.upAxis.size()))) {
    throw UsageError("--up-axis takes one value for all models or one per model (" +
                     std::to_string(n) + ")");
  }
  if (o.lon.empty() != o.lat.empty()) throw UsageError("--lon and --lat go together");
  if (o.lon.empty()) {
    if (!o.height.empty()) throw UsageError("--height needs --lon and --lat");
    return;
  }
  if (!fits(o.lon.size()) || !fits(o.lat.size()) || !(o.height.empty() || fits(o.height.size()))) {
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

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Whether the id is one the import gives the root it adds for a tile's or a
// glTF's centre ("RTC_CENTER", "CESIUM_RTC", with "_" appended when taken).
bool IsCentreNode(std::string id) {
  while (!id.empty() && id.back() == '_') id.pop_back();
  return id == "RTC_CENTER" || id == "CESIUM_RTC";
}

// Whether the model's positions are y up: as told, else as its provenance.
bool YUp(const TilesBuildOptions& o, std::size_t i, const CHCGeoModel& model) {
  if (!o.upAxis.empty()) return Pick(o.upAxis, i) == "y";
  if (Exists(o.stems[i] + ".tables.json")) return true;
  return model.constScene()->Count() == 1 && IsCentreNode(model.constScene()->Item(0));
}

// The model's own place on the Earth: its one scene root and the tile
// transform that root's transform makes, or no root.
struct OwnPlace {
  const CglTFNode* root = nullptr;
  Matrix4 transform{};  // the tile's frame to geocentric
  double lon = 0, lat = 0, height = 0;
};

OwnPlace FindOwnPlace(const CHCGeoModel& model, const Matrix4& turn,
                      const CGeoCoordinateSystem& cs) {
  OwnPlace place;
  if (model.constScene()->Count() != 1) return place;
  const CglTFNode* root = model.constNodes()->GetNode(model.constScene()->Item(0));
  if (root == nullptr) return place;
  // The root's transform seen from the tile's frame.
  Matrix4 t = Multiply4(Multiply4(turn, NodeTransform(*root)), InverseRigid4(turn));
  CGeoCoordinateSystem::ECI2LonLat(t[12], t[13], t[14], place.lon, place.lat, place.height, cs);
  if (std::fabs(place.height) <= kTilesNearSurface) {
    place.root = root;
    place.transform = t;
  }
  return place;
}

// The east-north-up frame at a geocentric point.
Matrix4 FrameAt(const Matrix4& t, const CGeoCoordinateSystem& cs) {
  double m[4][4];
  CGeoCoordinateSystem::EastNorthUpToFixedFrame(t[12], t[13], t[14], true, m, cs);
  Matrix4 f;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) f[c * 4 + r] = m[r][c];
  }
  return f;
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

  bool yUp = YUp(o, i, model);
  Matrix4 turn = yUp ? YUpToZUp() : Identity4();
  OwnPlace own = FindOwnPlace(model, turn, cs);
  if (!o.lon.empty()) {
    tile.transform = PlaceTransform(Pick(o.lon, i), Pick(o.lat, i),
                                    o.height.empty() ? 0 : Pick(o.height, i), cs);
    if (own.root != nullptr) {
      // From the frame at its own place to the frame at the given one.
      tile.transform = Multiply4(
          Multiply4(tile.transform, InverseRigid4(FrameAt(own.transform, cs))), own.transform);
      char at[160];
      std::snprintf(at, sizeof at, "lon %.9g, lat %.9g, height %.6g m", own.lon, own.lat,
                    own.height);
      Warn(tile.stem + ": its root node \"" + own.root->Name() + "\" placed it at " + at +
           "; moved to the place given, upright as it stood there");
    }
  } else {
    if (own.root == nullptr) {
      throw ToolError(tile.stem +
                      ": no place on Earth: give --lon and --lat, or a model whose one root node "
                      "carries it to the Earth's surface");
    }
    tile.transform = own.transform;
  }
  for (double v : tile.transform) {
    if (!std::isfinite(v)) {
      throw ToolError(tile.stem +
                      ": no east-north-up frame there (a point of the polar axis, "
                      "where east and north have no direction, or not a number)");
    }
  }
  std::string placedRoot = own.root != nullptr ? own.root->Name() : "";
  tile.box = ModelBox(model, placedRoot).Transformed(turn);
  if (tile.box.empty) throw ToolError(tile.stem + ": the model has no positions to show");
  tile.file = ContentFile(tile.stem, taken);
  TileGlbOptions glbOptions;
  glbOptions.dropRootTransform = own.root != nullptr;
  glbOptions.zUp = !yUp;
  glbOptions.where = tile.stem + ": ";
  std::string glb = TileGlb(model, glbOptions);
  WriteFile(o.output + "/" + tile.file, glb.data(), glb.size());
  return tile;
}

Json TileJson(const ModelTile& tile) {
  return {{"transform", tile.transform},
          {"boundingVolume", {{"box", tile.box.TilesBox()}}},
          {"geometricError", 0.0},
          {"content", {{"uri", tarnwick_interchange::PercentEncode(tile.file)}}}};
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
