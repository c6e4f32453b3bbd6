// Export: a geometry model written as a standard glTF asset, 2.0 by default
// or 1.0 on request.
#ifndef TARNWICK_INTERCHANGE_GLTF_EXPORT_H_
#define TARNWICK_INTERCHANGE_GLTF_EXPORT_H_

#include <string>
#include <vector>

#include "tarnwick/gltf.h"

namespace tarnwick_interchange {

struct ExportOptions {
  int gltfVersion = 2;  // 1 or 2
  bool binary = true;   // .glb; else one .gltf with the buffer as a data URI
};

// The bytes of `model` as a glTF file. Names are converted from the
// process's code page to UTF-8. What the export changes (attributes renamed
// with a leading "_", meshes without primitives left out) is appended to
// `warnings` when given. Throws Error when the model has broken references
// (CheckModel) or cannot be written.
std::string ExportGltf(const TarnwickLib::CHCGeoModel& model, const ExportOptions& options,
                       std::vector<std::string>* warnings);

// Reads the stored form STEM.json/STEM.bin and exports it. Throws Error.
std::string ExportStoredModel(const std::string& stem, const ExportOptions& options,
                              std::vector<std::string>* warnings);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_GLTF_EXPORT_H_
