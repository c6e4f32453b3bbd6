// The interchange import on any bytes (see asset_dir.h for the input and
// the folder its URIs resolve in). Every refusal must be an Error with a
// message; nothing outside the folder may be read. A successful import's
// counts must agree with the stored form it returns, which must load again.
#include <cstdint>
#include <string>

#include "asset_dir.h"
#include "interchange/stored_model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ApplyCodePageOption();
  TarnwickLib::SetDebugOutputSink([](const char*, void*) {}, nullptr);
  fuzz_asset::MakeAssetDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnwick_interchange::ImportResult result;
  if (!fuzz_asset::Import(data, size, &result)) return 0;
  tarnwick_interchange::StoredModel stored;
  tarnwick_interchange::LoadStoredModelText(result.json, result.buffer, "asset.json", &stored);
  CHECK(stored.model->constAccessors()->Count() == result.accessors);
  CHECK(stored.model->constBufferViews()->Count() == result.bufferViews);
  CHECK(stored.model->constMeshes()->Count() == result.meshes);
  CHECK(stored.model->constNodes()->Count() == result.nodes);
  return 0;
}
