// The instances of an instanced tile as EXT_mesh_gpu_instancing.
//
// The model import makes each instance a root node with the instance's
// matrix over its own copy of the model's node tree. When every root is
// such a copy of the first (same shape, meshes and local transforms) and
// every instance's transform of each mesh is a rotation with a positive
// scale per axis and a translation, the copies become one node per mesh
// with the instances' TRANSLATION, ROTATION and SCALE. The translations are
// stored relative to their mean, which the node above holds as a double
// translation: single-precision offsets from the centre keep the millimetres
// that single-precision geocentric coordinates would lose.
#ifndef TARNWICK_TOOLS_TILE_INSTANCING_H_
#define TARNWICK_TOOLS_TILE_INSTANCING_H_

#include <string>

namespace tarnwick_tool {

// Rewrites the binary glTF 2.0 `glb` and returns true when its roots are
// instances as above; false with `reason` set and `glb` untouched.
bool UseGpuInstancing(std::string* glb, std::string* reason);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_TILE_INSTANCING_H_
