// Sizes of glTF elements, and the checks of a model's references that the
// library itself does not make.
#ifndef TARNWICK_TOOLS_MODEL_CHECK_H_
#define TARNWICK_TOOLS_MODEL_CHECK_H_

#include <string>
#include <vector>

#include "tarnwick/gltf.h"

namespace tarnwick_tool {

// Bytes of one component (5120 to 5126), 0 for an unknown type.
int ComponentBytes(int componentType);
// The component at `p` (little-endian, unaligned) of a glTF component type
// as a double; an unknown type reads as a float.
double ReadComponent(const unsigned char* p, int componentType);
// Components of "SCALAR" ... "MAT4" (any case), 0 for anything else.
int ComponentsOfType(const std::string& type);
// Components of an accessor's element kind, 0 outside eScalar..eMat4.
int ComponentsOf(TarnwickLib::CglTFAccessor::EType type);
// "SCALAR" ... "MAT4", or the number.
std::string TypeName(TarnwickLib::CglTFAccessor::EType type);
// Bytes of one element of `accessor` (packed, as the model reads it), 0
// when its component type or kind is unknown.
long long ElementBytes(const TarnwickLib::CglTFAccessor& accessor);

// Every broken reference and misfit of `model`, one message each:
//   an accessor whose view does not exist, or that does not fit inside it;
//   an attribute or index naming an accessor that does not exist;
//   a node naming a mesh or child that does not exist;
//   a node that is a child of more than one node, or its own ancestor;
//   a scene root that does not exist or is another node's child.
std::vector<std::string> CheckModel(const TarnwickLib::CHCGeoModel& model);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_MODEL_CHECK_H_
