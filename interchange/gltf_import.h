// Import: a glTF 1.0 or 2.0 asset (.gltf, .glb) or 3D Tiles content (.b3dm,
// .i3dm, .cmpt) turned into the library's stored form. What the model cannot
// hold is either written beside it (batch and feature tables) or listed in
// the warnings, once per kind with a count.
#ifndef TARNWICK_INTERCHANGE_GLTF_IMPORT_H_
#define TARNWICK_INTERCHANGE_GLTF_IMPORT_H_

#include <string>
#include <vector>

namespace tarnwick_interchange {

struct ImportOptions {
  // Files named by URI may lie anywhere (absolute paths, "..", links out).
  bool allowOutsideFiles = false;
};

// A file written beside the stored form: STEM + suffix.
struct SideFile {
  std::string suffix;  // ".tables.json", ".tables.0.bin", ...
  std::string bytes;
};

struct ImportResult {
  std::string json;    // STEM.json: the stored form in the library's dialect
  std::string buffer;  // STEM.bin: the packed buffer
  // Batch and feature tables: one ".tables.json" (standard JSON, UTF-8) that
  // lists every table with the content it came from and names its binary
  // body, a ".tables.N.bin" file; empty when there were none.
  std::vector<SideFile> sideFiles;
  std::vector<std::string> warnings;  // what was changed or left out
  int accessors = 0, bufferViews = 0, meshes = 0, nodes = 0;
};

// Imports the file at `path` (its kind from the extension, else from its
// first bytes). Throws Error with "FILE: message".
ImportResult ImportAsset(const std::string& path, const ImportOptions& options);

// The same for bytes in memory: `name` gives the kind by its extension and
// names the asset in messages; URIs are resolved inside `baseDir`.
ImportResult ImportAssetBytes(const std::string& bytes, const std::string& name,
                              const std::string& baseDir, const ImportOptions& options);

// Writes STEM.json, STEM.bin and the side files; returns the side files'
// paths.
std::vector<std::string> WriteImport(const std::string& stem, const ImportResult& result);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_GLTF_IMPORT_H_
