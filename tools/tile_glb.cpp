/*
 * Exports the model to binary glTF, edits the JSON and packs it again with the binary chunk
 * unchanged. The scene's root list is read once, a lone root may lose its transform, and the list
 * then moves under a turning node appended at the end, which leaves the existing node indices
 * valid.
 */
#include "tile_glb.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common.h"
#include "interchange/framing.h"
#include "interchange/gltf_export.h"

namespace tarnwick_tool {

using Json = nlohmann::ordered_json;

std::string TileGlb(const TarnwickLib::CHCGeoModel& model, const TileGlbOptions& options) {
  std::vector<std::string> warnings;
  std::string glb =
      tarnwick_interchange::ExportGltf(model, tarnwick_interchange::ExportOptions(), &warnings);
  for (const std::string& w : warnings) Warn(options.where + w);
  tarnwick_interchange::GlbParts parts;
  std::string error;
  if (!tarnwick_interchange::ReadGlb(glb, &parts, &error)) throw ToolError("the export: " + error);
  Json gltf = Json::parse(parts.json);

  Json& scene = gltf["scenes"][gltf.value("scene", 0)];
  Json roots = scene.value("nodes", Json::array());
  // With two or more roots the option has no effect and each root keeps its transform.
  if (options.dropRootTransform && roots.size() == 1) {
    Json& root = gltf["nodes"][roots[0].get<int>()];
    for (const char* member : {"matrix", "translation", "rotation", "scale"}) root.erase(member);
  }
  if (options.zUp) {
    Json turn = {{"name", "z_up_to_y_up"},
                 {"matrix", {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}}};
    if (!roots.empty()) turn["children"] = roots;
    if (!gltf.contains("nodes")) gltf["nodes"] = Json::array();
    gltf["nodes"].push_back(turn);
    // The node just pushed is the last one, so its index is size - 1.
    scene["nodes"] = Json::array({gltf["nodes"].size() - 1});
  }
  return tarnwick_interchange::WriteGlb(2, gltf.dump(), parts.bin);
}

}  // namespace tarnwick_tool
