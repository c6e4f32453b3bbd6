// The reading of a glTF asset's JSON (1.0: objects keyed by id; 2.0: arrays)
// into an ImportModel. Every buffer is appended to one packed buffer and
// each bufferView keeps its bytes there; an accessor whose elements are not
// back to back (a byteStride, a sparse part, quantized values or no view at
// all) gets a view of its own with its elements packed. Every accessor is
// checked against its view before any byte is copied.
//
// Both versions are read here on nlohmann::json rather than through
// tinygltf: tinygltf reads glTF 2.0 only, resolves URIs by its own rules,
// and drops members it does not model, while this import must read 1.0 as
// well, keep every URI inside the asset's folder and list every member the
// stored form cannot hold.
#ifndef TARNWICK_INTERCHANGE_GLTF_READER_H_
#define TARNWICK_INTERCHANGE_GLTF_READER_H_

#include <nlohmann/json.hpp>
#include <string>

#include "interchange/import_model.h"

namespace tarnwick_interchange {

struct GltfSource {
  std::string where;    // "FILE: " for messages
  std::string baseDir;  // where relative URIs are resolved
  bool allowOutsideFiles = false;
  const std::string* glbBody = nullptr;  // the binary body of a .glb, if any
  int glbVersion = 0;                    // 1 or 2 for a .glb, 0 for text
};

// Parses glTF JSON text (a leading BOM allowed). Throws Error.
nlohmann::ordered_json ParseGltfJson(const std::string& text, const std::string& where);

// The glTF version of `doc`: 1 or 2. Throws Error naming an unknown version.
int GltfVersionOf(const nlohmann::ordered_json& doc, const GltfSource& source);

// Reads `doc` into `model`. What it cannot hold goes to `losses`. Throws
// Error.
void ReadGltf(const nlohmann::ordered_json& doc, const GltfSource& source, ImportModel* model,
              LossList* losses);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_GLTF_READER_H_
