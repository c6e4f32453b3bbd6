// Scene descriptions whose numbers users' files get wrong: byte offsets and
// lengths near INT_MAX whose sum overflows, negative or out-of-range values,
// accessor counts of 2^31-1. A view that does not lie inside the buffer fails
// the load with the buffer-view message; an accessor is a description only,
// so even an absurd count loads and saves as written. The caller's tree and
// buffer are never changed, and no request exceeds what the input justifies.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hardening/alloc_probe.h"
#include "tarnwick/gltf.h"
#include "tarnwick/json.h"

using tarnwick_hardening::AllocationBound;
using tarnwick_hardening::AllocProbe;
using TarnwickLib::CHCGeoModel;
using TarnwickLib::CHCObject;
using TarnwickLib::CHCObjPtr;
using TarnwickLib::CMyJsonObj;
using TarnwickLib::CMyJsonValue;

namespace {

const char kViewsFailed[] = "Load BufferViews\xCA\xA7\xB0\xDC";  // GBK: failed

// One triangle: 36 bytes of positions, 8 of indices (with padding).
std::string Scene(const std::string& positionsView, const std::string& indexAccessor) {
  return "{\"accessors\":{\"ar_0\":{\"bufferView\":\"bv_0\",\"byteOffset\":0,\"componentType\":"
         "5126,"
         "\"count\":3,\"type\":\"VEC3\"},\"ar_1\":" +
         indexAccessor +
         "},"
         "\"bufferViews\":{\"bv_0\":" +
         positionsView +
         ","
         "\"bv_1\":{\"buffer\":\"binary_glTF\",\"byteOffset\":36,\"byteLength\":8,\"target\":34963}"
         "},"
         "\"meshes\":{\"mesh_0\":{\"primitives\":[{\"attributes\":{\"POSITION\":\"ar_0\"},"
         "\"indices\":\"ar_1\",\"material\":\"\",\"mode\":4}]}},"
         "\"nodes\":{\"node_0\":{\"children\":[],\"meshes\":[\"mesh_0\"]}},"
         "\"scenes\":{\"defaultScene\":{\"nodes\":[\"node_0\"]}}}";
}

std::string View(const std::string& offset, const std::string& length) {
  return "{\"buffer\":\"binary_glTF\",\"byteOffset\":" + offset + ",\"byteLength\":" + length +
         ",\"target\":34962}";
}

std::string IndexAccessor(const std::string& offset, const std::string& count) {
  return "{\"bufferView\":\"bv_1\",\"byteOffset\":" + offset +
         ",\"componentType\":5123,\"count\":" + count + ",\"type\":\"SCALAR\"}";
}

const std::string kGoodView = View("0", "36");
const std::string kGoodAccessor = IndexAccessor("0", "3");

struct Row {
  const char* name;
  std::string scene;
  bool ok;
};

std::vector<Row> Rows() {
  return {
      {"well-formed", Scene(kGoodView, kGoodAccessor), true},
      {"offset INT_MAX", Scene(View("2147483647", "1"), kGoodAccessor), false},
      {"offset + length overflows", Scene(View("2147483600", "100"), kGoodAccessor), false},
      {"length INT_MAX", Scene(View("8", "2147483647"), kGoodAccessor), false},
      {"both INT_MAX", Scene(View("2147483647", "2147483647"), kGoodAccessor), false},
      {"offset past INT_MAX", Scene(View("4294967297", "1"), kGoodAccessor), false},
      {"length 2^32 (wraps to 0 in 32 bits)", Scene(View("0", "4294967296"), kGoodAccessor), false},
      {"negative offset", Scene(View("-1", "36"), kGoodAccessor), false},
      {"negative length", Scene(View("0", "-1"), kGoodAccessor), false},
      {"offset INT_MIN", Scene(View("-2147483648", "36"), kGoodAccessor), false},
      {"offset 1e300", Scene(View("1e300", "1"), kGoodAccessor), false},
      {"length 1e400", Scene(View("0", "1e400"), kGoodAccessor), false},
      {"length -1e400", Scene(View("0", "-1e400"), kGoodAccessor), false},
      {"view one byte past the end", Scene(View("9", "36"), kGoodAccessor), false},
      {"view ends at the end", Scene(View("8", "36"), kGoodAccessor), true},
      {"accessor count 2^31-1", Scene(kGoodView, IndexAccessor("0", "2147483647")), true},
      {"accessor offset INT_MAX", Scene(kGoodView, IndexAccessor("2147483647", "3")), true},
      {"accessor count and offset 2^31-1",
       Scene(kGoodView, IndexAccessor("2147483647", "2147483647")), true},
      {"accessor count 1e400", Scene(kGoodView, IndexAccessor("0", "1e400")), true},
  };
}

std::vector<unsigned char> Buffer() {
  std::vector<unsigned char> bytes(44);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 1);
  return bytes;
}

void Discard(const char*, void*) {}

TEST(HostileModel, OffsetsLengthsAndCountsNearTheLimits) {
  TarnwickLib::SetDebugOutputSink(Discard, nullptr);
  for (const Row& row : Rows()) {
    CMyJsonObj json;
    ASSERT_TRUE(json.Load(row.scene.c_str())) << row.name << ": " << json.GetErrMsg();
    const TarnwickLib::CHCString before = json.CreateJson(false);
    const std::vector<unsigned char> buffer = Buffer();
    std::vector<unsigned char> given = buffer;
    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    ASSERT_TRUE(model);
    bool ok;
    std::size_t peak;
    {
      AllocProbe probe;
      ok = model->LoadFromJson(&json, given.data(), static_cast<int>(given.size()));
      peak = probe.Peak();
    }
    EXPECT_EQ(ok, row.ok) << row.name;
    EXPECT_LE(peak, AllocationBound(row.scene.size() + given.size())) << row.name;
    // The caller's tree and bytes are only read.
    EXPECT_EQ(std::string(json.CreateJson(false)), std::string(before)) << row.name;
    EXPECT_EQ(given, buffer) << row.name;
    if (!ok) {
      EXPECT_EQ(model->GetErrorCode(), CHCObject::eLoadFailed) << row.name;
      EXPECT_STREQ(model->GetErrorMsg(), kViewsFailed) << row.name;
      continue;
    }
    // A loaded model saves what it loaded: the accessor's count and offset
    // as written (clamped to 32 bits), the view's bytes.
    CMyJsonObj saved;
    void* data = nullptr;
    int len = 0;
    ASSERT_TRUE(model->SaveToJson(&saved, data, len)) << row.name;
    EXPECT_EQ(len, 44) << row.name;
    CMyJsonValue* count = nullptr;
    ASSERT_TRUE(saved.Value("accessors\\ar_1\\count", count)) << row.name;
    CMyJsonValue* written = nullptr;
    ASSERT_TRUE(json.Value("accessors\\ar_1\\count", written)) << row.name;
    const double expected =
        written->ValueNumber() > 2147483647.0 ? 2147483647.0 : written->ValueNumber();
    EXPECT_EQ(count->ValueNumber(), expected) << row.name;
    delete[] static_cast<unsigned char*>(data);
  }
  TarnwickLib::SetDebugOutputSink(nullptr, nullptr);
}

// The buffer cut short at every byte: every view must lie inside the bytes
// given, so each cut fails with the buffer-view message, however little is
// missing, and reads nothing past the cut (each cut is a heap block of its
// own, so a sanitizer or valgrind sees any such read).
TEST(HostileModel, BufferTruncatedAtEveryByte) {
  TarnwickLib::SetDebugOutputSink(Discard, nullptr);
  const std::string scene = Scene(kGoodView, kGoodAccessor);
  const std::vector<unsigned char> buffer = Buffer();
  for (std::size_t cut = 0; cut <= buffer.size(); ++cut) {
    CMyJsonObj json;
    ASSERT_TRUE(json.Load(scene.c_str()));
    std::unique_ptr<unsigned char[]> given(new unsigned char[cut ? cut : 1]);
    std::memcpy(given.get(), buffer.data(), cut);
    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    const bool ok = model->LoadFromJson(&json, given.get(), static_cast<int>(cut));
    EXPECT_EQ(ok, cut == buffer.size()) << "cut at " << cut;
    if (!ok) {
      EXPECT_STREQ(model->GetErrorMsg(), kViewsFailed) << "cut at " << cut;
    }
  }
  TarnwickLib::SetDebugOutputSink(nullptr, nullptr);
}

}  // namespace
