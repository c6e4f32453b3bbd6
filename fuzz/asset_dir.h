// What the interchange harnesses share: an asset folder on disk to resolve
// URIs in, with files inside it and a secret beside it that no import may
// read while files outside are refused, and the import of the input.
//
//   ROOT/secret.bin         outside: a glTF 2.0 asset that holds kSecret both
//                           as text and, through a data URI, as its buffer
//   ROOT/asset/             the base folder of every import
//   ROOT/asset/inside.bin   64 bytes: 16 floats 0..15
//   ROOT/asset/sub/in.bin   the same bytes one folder down
//   ROOT/asset/out.bin      a symbolic link to ../secret.bin
//   ROOT/asset/up           a symbolic link to ..
//
// An input that starts like a file of its own (a container's magic, '{' or
// a byte-order mark) is that file, so real files seed the run as they are.
// Any other input's first byte picks the name the asset has, and with it the
// kind (glTF text, binary glTF, batched, instanced or composite tile) where
// the magic of the rest does not tell; the rest is the file.
#ifndef TARNWICK_FUZZ_ASSET_DIR_H_
#define TARNWICK_FUZZ_ASSET_DIR_H_

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "check.h"
#include "interchange/error.h"
#include "interchange/files.h"
#include "interchange/gltf_import.h"
#include "interchange/stored_model.h"
#include "tarnwick/core.h"

namespace fuzz_asset {

const char kSecret[] = "OUTSIDE-marker-7f3c91d2e805a6b4";
const char kSecretBase64[] = "T1VUU0lERS1tYXJrZXItN2YzYzkxZDJlODA1YTZiNA==";

inline std::string& AssetDir() {
  static std::string dir;
  return dir;
}

inline void Put(const std::string& path, const std::string& bytes) {
  tarnwick_interchange::WriteFile(path, bytes.data(), bytes.size());
}

inline std::string& RootDir() {
  static std::string dir;
  return dir;
}

inline void RemoveRootDir() {
  std::error_code ignored;
  std::filesystem::remove_all(RootDir(), ignored);
}

// Makes the folders once per process; they are removed at exit (not after
// a crash, which leaves them for the reproduction).
inline void MakeAssetDir() {
  char pattern[] = "/tmp/tarnwick-fuzz-asset-XXXXXX";
  CHECK(mkdtemp(pattern) != nullptr);
  std::string root = pattern;
  RootDir() = root;
  std::atexit(RemoveRootDir);
  AssetDir() = root + "/asset";
  CHECK(mkdir(AssetDir().c_str(), 0700) == 0);
  CHECK(mkdir((AssetDir() + "/sub").c_str(), 0700) == 0);
  std::string floats;
  for (int i = 0; i < 16; ++i) {
    float f = static_cast<float>(i);
    floats.append(reinterpret_cast<const char*>(&f), sizeof f);
  }
  Put(AssetDir() + "/inside.bin", floats);
  Put(AssetDir() + "/sub/in.bin", floats);
  Put(root + "/secret.bin",
      std::string("{\"asset\":{\"version\":\"2.0\"},\"extras\":\"") + kSecret +
          "\",\"buffers\":[{\"byteLength\":31,\"uri\":\"data:application/octet-stream;base64," +
          kSecretBase64 +
          "\"}],"
          "\"bufferViews\":[{\"buffer\":0,\"byteLength\":31}],"
          "\"accessors\":[{\"bufferView\":0,\"componentType\":5121,\"count\":31,"
          "\"type\":\"SCALAR\"}],"
          "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}]}");
  CHECK(symlink("../secret.bin", (AssetDir() + "/out.bin").c_str()) == 0);
  CHECK(symlink("..", (AssetDir() + "/up").c_str()) == 0);
}

inline bool Holds(const std::string& haystack, const char* needle) {
  return haystack.find(needle) != std::string::npos;
}

// Imports the input with files outside the folder refused. True with
// `result` filled when it imported; a refusal must be an Error with a
// message (anything else thrown escapes and stops the run).
inline bool Import(const std::uint8_t* data, std::size_t size,
                   tarnwick_interchange::ImportResult* result) {
  if (size == 0) return false;
  static const char* const kNames[] = {"a.gltf", "a.glb", "a.b3dm", "a.i3dm", "a.cmpt"};
  const std::string input(reinterpret_cast<const char*>(data), size);
  bool whole = false;
  for (const char* start : {"glTF", "b3dm", "i3dm", "cmpt", "{", "\xEF\xBB\xBF"})
    whole = whole || input.compare(0, std::strlen(start), start) == 0;
  const std::string bytes = whole ? input : input.substr(1);
  const std::string name = whole ? "asset" : kNames[data[0] % 5];
  tarnwick_interchange::ImportOptions options;
  options.allowOutsideFiles = false;
  try {
    *result = tarnwick_interchange::ImportAssetBytes(bytes, name, AssetDir(), options);
  } catch (const tarnwick_interchange::Error& e) {
    CHECK(std::strlen(e.what()) > 0);
    return false;
  }
  // Nothing of the file outside reached the import, unless the input
  // carried it itself.
  if (!Holds(input, kSecret) && !Holds(input, kSecretBase64)) {
    CHECK(!Holds(result->buffer, kSecret));
    CHECK(!Holds(result->json, kSecret));
    for (const tarnwick_interchange::SideFile& side : result->sideFiles)
      CHECK(!Holds(side.bytes, kSecret));
  }
  return true;
}

// What both interchange targets set up once: the code page asked for, no
// debug output, and the asset folder.
inline void Initialize() {
  ApplyCodePageOption();
  TarnwickLib::SetDebugOutputSink([](const char*, void*) {}, nullptr);
  MakeAssetDir();
}

// Import() and then the stored form it returned, loaded; false where the
// import refused.
inline bool ImportStored(const std::uint8_t* data, std::size_t size,
                         tarnwick_interchange::ImportResult* result,
                         tarnwick_interchange::StoredModel* stored) {
  if (!Import(data, size, result)) return false;
  tarnwick_interchange::LoadStoredModelText(result->json, result->buffer, "asset.json", stored);
  return true;
}

}  // namespace fuzz_asset

#endif  // TARNWICK_FUZZ_ASSET_DIR_H_
