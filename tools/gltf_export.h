// A geometry model written as a standard glTF 1.0 asset.
#ifndef TARNWICK_TOOLS_GLTF_EXPORT_H_
#define TARNWICK_TOOLS_GLTF_EXPORT_H_

#include <string>

#include "tarnwick/gltf.h"

namespace tarnwick_tool {

// The bytes of `model` as a binary glTF 1.0 file (KHR_binary_glTF) when
// `binary`, else as one .gltf text with the buffer as a base64 data URI.
// REQUIRES: CheckModel(model) found no problems. Throws ToolError.
std::string ExportGltf(const TarnwickLib::CHCGeoModel& model, bool binary);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_GLTF_EXPORT_H_
