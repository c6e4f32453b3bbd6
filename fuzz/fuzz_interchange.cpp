// The interchange import on any bytes: the first byte picks the kind the
// name gives (glTF text, binary glTF, batched, instanced or composite tile),
// the rest is the file. URIs resolve inside a folder that does not exist, so
// only data URIs are read. Any input either imports or fails with the
// library's Error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interchange/error.h"
#include "interchange/gltf_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"a.gltf", "a.glb", "a.b3dm", "a.i3dm", "a.cmpt"};
  std::string name = kNames[data[0] % 5];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    tarnwick_interchange::ImportAssetBytes(bytes, name, "/nonexistent-fuzz-folder", {});
  } catch (const tarnwick_interchange::Error&) {
  }
  return 0;
}
