// A stored model as the glTF 2.0 binary content of a 3D Tiles tile.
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

// The .glb bytes of `model`. The root node named `placedRoot` (none when
// empty) is written without its matrix: that matrix has become the tile's
// transform. With `zUp` false the model is taken as y-up already (as the
// glTF inside legacy tiles is) and written without the turning node.
// `rtcCenter` (3 doubles, in the tile's z-up frame, or null) is the centre
// that the model's positions are relative to, as a legacy tile's CESIUM_RTC
// gives it; it becomes a root node's translation.
// REQUIRES: CheckModel(model) found no problems. Throws ToolError.
std::string TileGlb(const TarnwickLib::CHCGeoModel& model, const std::string& placedRoot,
                    bool zUp = true, const double* rtcCenter = nullptr);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_TILE_GLB_H_
