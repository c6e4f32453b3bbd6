// A legacy batch table carried into the glTF 2.0 content of a tile as
// EXT_structural_metadata (one property table) with the features named by
// EXT_mesh_features (a batched tile's batch id attribute) or by
// EXT_instance_features (an instanced tile's BATCH_ID, else the instance's
// index, on its GPU instances), the way 3D Tiles 1.1 holds it.
//
// Mapped: a batched tile's one batch table whose properties are each either
// a JSON array of one entry per feature, all numbers (FLOAT64), all strings
// (STRING with UINT32 offsets) or all booleans (BOOLEAN), or a SCALAR or
// VECn reference into the binary body (FLOAT64 of that type), with names
// that are identifiers. Everything else (nested values, composite tiles,
// instances that stayed nodes) has no mapping here and stays beside the
// content.
#ifndef TARNWICK_TOOLS_TILE_METADATA_H_
#define TARNWICK_TOOLS_TILE_METADATA_H_

#include <string>
#include <vector>

#include "interchange/gltf_import.h"

namespace tarnwick_tool {

// `content` is the tile's kind ("b3dm", "i3dm"); `sideFiles` are the tables
// its import wrote beside the model.
// True when they map and `glb` (a binary glTF 2.0) has been rewritten to
// hold them; false with `reason` set, `glb` untouched.
bool AddTileMetadata(const std::string& content,
                     const std::vector<tarnwick_interchange::SideFile>& sideFiles, std::string* glb,
                     std::string* reason);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_TILE_METADATA_H_
