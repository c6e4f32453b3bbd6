// Whatever imports (as in fuzz_interchange) is exported as glTF 1.0 and 2.0,
// binary and text. A model the import accepted must export as glTF 1.0: a
// refusal there is a model the import should have refused with its reason.
// glTF 2.0 may refuse, with a message, what it does not allow (NaN, indices
// past the vertices, ...). The binary export, 2.0 where there is one, must
// import again with as many nodes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "asset_dir.h"
#include "interchange/gltf_export.h"
#include "interchange/stored_model.h"

using tarnwick_interchange::ExportOptions;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_asset::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnwick_interchange::ImportResult result;
  tarnwick_interchange::StoredModel stored;
  if (!fuzz_asset::ImportStored(data, size, &result, &stored)) return 0;
  std::string glb;
  for (int version : {1, 2}) {
    for (bool binary : {true, false}) {
      ExportOptions options;
      options.gltfVersion = version;
      options.binary = binary;
      std::vector<std::string> warnings;
      std::string bytes;
      try {
        bytes = tarnwick_interchange::ExportGltf(*stored.model, options, &warnings);
      } catch (const tarnwick_interchange::Error& e) {
        if (version == 2 && *e.what() != '\0') continue;
        std::fprintf(stderr, "an imported model does not export as glTF %d: %s\n", version,
                     e.what());
        std::abort();
      }
      CHECK(!bytes.empty());
      if (binary) glb = bytes;
    }
  }
  tarnwick_interchange::ImportResult again;
  try {
    again = tarnwick_interchange::ImportAssetBytes(glb, "export.glb", fuzz_asset::AssetDir(),
                                                   tarnwick_interchange::ImportOptions());
  } catch (const tarnwick_interchange::Error& e) {
    std::fprintf(stderr, "a binary export does not import: %s\n", e.what());
    std::abort();
  }
  CHECK(again.meshes <= result.meshes);
  CHECK(again.nodes == result.nodes);
  return 0;
}
