// `model import` and `model export`: the interchange library does the work;
// here its warnings go to standard error and its results to files.
#include <cstdio>
#include <string>

#include "commands.h"
#include "common.h"
#include "interchange/gltf_export.h"
#include "interchange/gltf_import.h"

namespace tarnwick_tool {

// Nothing is written until the whole asset has been imported, because WriteImport works from the
// finished result. The counts printed at the end come from that result too.
int RunModelImport(const ModelImportOptions& options) {
  tarnwick_interchange::ImportOptions importOptions;
  importOptions.allowOutsideFiles = options.allowOutsideFiles;
  tarnwick_interchange::ImportResult result =
      tarnwick_interchange::ImportAsset(options.input, importOptions);
  // Warnings go out before the files are written, so they are still seen if writing throws.
  for (const std::string& w : result.warnings) Warn(w);
  std::vector<std::string> sideFiles = tarnwick_interchange::WriteImport(options.outStem, result);
  for (const std::string& f : sideFiles) Warn("written beside the model: " + f);
  std::printf(
      "%s.json, %s.bin: %d accessors, %d buffer views, %d meshes, %d nodes, %zu buffer bytes\n",
      options.outStem.c_str(), options.outStem.c_str(), result.accessors, result.bufferViews,
      result.meshes, result.nodes, result.buffer.size());
  return kExitOk;
}

int RunModelExport(const ModelExportOptions& options) {
  std::string ext = LowerExtension(options.output);
  // The extension selects the container, so any other one is a usage error, raised before the
  // stored model is touched. LowerExtension makes the test ignore case: .GLB counts as glb.
  if (ext != "glb" && ext != "gltf")
    throw UsageError("model export: the output must end in .glb or .gltf");
  tarnwick_interchange::ExportOptions exportOptions;
  exportOptions.gltfVersion = options.gltfVersion;
  exportOptions.binary = ext == "glb";
  std::vector<std::string> warnings;
  // The export is built in memory first; if it throws, the output path has not been opened.
  std::string file =
      tarnwick_interchange::ExportStoredModel(options.stem, exportOptions, &warnings);
  for (const std::string& w : warnings) Warn(w);
  WriteFile(options.output, file.data(), file.size());
  std::printf("%s: %zu bytes (glTF %d.0)\n", options.output.c_str(), file.size(),
              options.gltfVersion);
  return kExitOk;
}

}  // namespace tarnwick_tool
