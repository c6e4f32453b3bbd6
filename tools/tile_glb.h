// A stored model as the glTF 2.0 binary content of a 3D Tiles tile: the
// interchange export of the model, with the scene's roots placed under the
// nodes a tile needs.
//
// 3D Tiles turns glTF's y-up content to its own z-up frame; the library's
// models are east-north-up (z up) already. The content therefore holds the
// model's root nodes under one node "z_up_to_y_up" whose matrix maps
// (x, y, z) to (x, z, -y): together with the tile's own y-up to z-up turn,
// the model's coordinates arrive unchanged in the tile's frame.
#ifndef TARNWICK_TOOLS_TILE_GLB_H_
#define TARNWICK_TOOLS_TILE_GLB_H_

#include <string>

#include "tarnwick/gltf.h"

namespace tarnwick_tool {

struct TileGlbOptions {
  // The model's one scene root is written without its matrix or TRS: that
  // transform has become part of the tile's.
  bool dropRootTransform = false;
  // False: the model is y-up already (as the glTF inside legacy tiles is)
  // and is written without the turning node.
  bool zUp = true;
  // Put before the export's warnings ("FILE: ").
  std::string where;
};

// The .glb bytes of `model`. Throws ToolError.
std::string TileGlb(const TarnwickLib::CHCGeoModel& model, const TileGlbOptions& options);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_TILE_GLB_H_
