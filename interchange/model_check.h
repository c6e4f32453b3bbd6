// The checks of a model's references that the
// library itself does not make.
#ifndef TARNWICK_INTERCHANGE_MODEL_CHECK_H_
#define TARNWICK_INTERCHANGE_MODEL_CHECK_H_

#include <string>
#include <vector>

#include "tarnwick/gltf.h"

namespace tarnwick_interchange {

// Every broken reference and misfit of `model`, one message each:
//   an accessor whose view does not exist, or that does not fit inside it;
//   an attribute or index naming an accessor that does not exist;
//   a node naming a mesh or child that does not exist;
//   a node that is a child of more than one node, or its own ancestor;
//   a scene root that does not exist or is another node's child.
std::vector<std::string> CheckModel(const TarnwickLib::CHCGeoModel& model);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_MODEL_CHECK_H_
