// The interchange import on any bytes (see asset_dir.h for the input and
// the folder its URIs resolve in). Every refusal must be an Error with a
// message; nothing outside the folder may be read. A successful import's
// counts must agree with the stored form it returns, which must load again.
#include <cstdint>
#include <string>

#include "asset_dir.h"
#include "interchange/stored_model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_asset::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnwick_interchange::ImportResult result;
  tarnwick_interchange::StoredModel stored;
  if (!fuzz_asset::ImportStored(data, size, &result, &stored)) return 0;
  CHECK(stored.model->constAccessors()->Count() == result.accessors);
  CHECK(stored.model->constBufferViews()->Count() == result.bufferViews);
  CHECK(stored.model->constMeshes()->Count() == result.meshes);
  CHECK(stored.model->constNodes()->Count() == result.nodes);
  return 0;
}
