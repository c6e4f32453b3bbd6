// CHCGeoModel::LoadFromJson on a scene description and a binary buffer, both
// from the input: the bytes up to the first NUL are JSON text, the bytes
// after it the buffer (empty when there is no NUL). Then:
// - a failed load sets error code 5 and one of the five messages, and the
//   partly loaded model still saves;
// - a successful load is saved, the save loaded into a new model, and that
//   model's save must be the same tree, number for number, and the same
//   buffer, byte for byte.
//
// Set TARNWICK_FUZZ_UTF8=1 to run with the UTF-8 code page (ids are then
// compared as UTF-8 text).
#include <cstdint>
#include <cstring>
#include <string>

#include "json_tree.h"
#include "tarnwick/gltf.h"

using TarnwickLib::CHCGeoModel;
using TarnwickLib::CHCObject;
using TarnwickLib::CHCObjPtr;
using TarnwickLib::CMyJsonObj;

namespace {

const char* const kMessages[] = {"Load Accessors\xCA\xA7\xB0\xDC", "Load Meshes\xCA\xA7\xB0\xDC",
                                 "Load Nodes\xCA\xA7\xB0\xDC", "Load Scene\xCA\xA7\xB0\xDC",
                                 "Load BufferViews\xCA\xA7\xB0\xDC"};

void Discard(const char*, void*) {}

struct Saved {
  CMyJsonObj json;
  void* data = nullptr;
  int len = -1;
  ~Saved() { delete[] static_cast<unsigned char*>(data); }
};

void Save(const CHCGeoModel& model, Saved* out) {
  CHECK(model.SaveToJson(&out->json, out->data, out->len));
  CHECK(out->len >= 0);
  CHECK(out->len == 0 || out->data != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ApplyCodePageOption();
  TarnwickLib::SetDebugOutputSink(Discard, nullptr);  // the load traces
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t textSize = nul ? static_cast<std::size_t>(nul - data) : size;
  const std::string text(reinterpret_cast<const char*>(data), textSize);
  // The buffer gets a heap block of its own so that a read past its end is
  // caught, the empty one included.
  const std::size_t bufferSize = nul ? size - textSize - 1 : 0;
  std::uint8_t* buffer = new std::uint8_t[bufferSize];
  if (bufferSize) std::memcpy(buffer, nul + 1, bufferSize);

  CMyJsonObj json;
  if (json.Load(text.c_str())) {
    const CMyJsonObj before(json);
    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    CHECK(model);
    const bool loaded = model->LoadFromJson(&json, buffer, static_cast<int>(bufferSize));
    // The caller's tree and buffer are only read.
    CHECK(fuzz_json::SameObj(before, json, fuzz_json::Numbers::kExact));
    CHECK(bufferSize == 0 || std::memcmp(buffer, nul + 1, bufferSize) == 0);
    model->UsedBlocks();
    model->UsedMaterials();
    Saved first;
    Save(*model, &first);
    if (!loaded) {
      CHECK(model->GetErrorCode() == CHCObject::eLoadFailed);
      bool known = false;
      for (const char* m : kMessages) known = known || std::strcmp(model->GetErrorMsg(), m) == 0;
      CHECK(known);
    } else {
      CHCObjPtr<CHCGeoModel> again = CHCGeoModel::Create();
      if (!again->LoadFromJson(&first.json, first.data, first.len)) {
        std::fprintf(stderr, "a save does not load: %s\n%s\n", again->GetErrorMsg(),
                     static_cast<const char*>(first.json.CreateJson(true)));
        std::abort();
      }
      Saved second;
      Save(*again, &second);
      CHECK(first.len == second.len);
      CHECK(first.len == 0 ||
            std::memcmp(first.data, second.data, static_cast<std::size_t>(first.len)) == 0);
      if (!fuzz_json::SameObj(first.json, second.json, fuzz_json::Numbers::kExact)) {
        std::fprintf(stderr, "saves differ\n--- first ---\n%s\n--- second ---\n%s\n",
                     static_cast<const char*>(first.json.CreateJson(true)),
                     static_cast<const char*>(second.json.CreateJson(true)));
        std::abort();
      }
    }
  }
  delete[] buffer;
  return 0;
}
