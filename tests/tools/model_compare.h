// Loads a stored model (STEM.json, STEM.bin) with the library and compares
// two models by what they mean: every accessor's elements, every primitive,
// node and scene root, whatever the views are called or where they lie.
#ifndef TARNWICK_TESTS_TOOLS_MODEL_COMPARE_H_
#define TARNWICK_TESTS_TOOLS_MODEL_COMPARE_H_

#include <string>

#include "tarnwick/gltf.h"

namespace tool_test {

// Null when the files do not load.
TarnwickLib::CHCObjPtr<TarnwickLib::CHCGeoModel> LoadStored(const std::string& stem);

// "" when the models hold the same geometry, else the first difference.
std::string CompareModels(const TarnwickLib::CHCGeoModel& a, const TarnwickLib::CHCGeoModel& b);

}  // namespace tool_test

#endif  // TARNWICK_TESTS_TOOLS_MODEL_COMPARE_H_
