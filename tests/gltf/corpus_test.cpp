// Real glTF 1.0 files: the embedded sample models and the binary glTF inside
// 2016 tiles. Each loads into a new model (or fails as it must), agrees with
// the file, and survives save -> load -> save unchanged.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gltf/gltf_test_util.h"
#include "gtest/gtest.h"

using namespace TarnwickLib;
using gltf_test::Bytes;
using gltf_test::Json;
using gltf_test::Parse;
using gltf_test::TreeDiff;

namespace {

// The message is compared byte for byte. The escapes keep it independent of the encoding in which
// this source is read.
const char kSceneFailed[] = "Load Scene\xca\xa7\xb0\xdc";

// Returns the object under `key`, or null if it is missing or of another kind. The result points
// into the tree and lives as long as the tree does. `json` itself must not be null, so a nested
// call needs its inner lookup to succeed.
const CMyJsonObj* Obj(const CMyJsonObj* json, const char* key) {
  CMyJsonValue* value = nullptr;
  return json->Value(key, value) && value->IsObj() ? value->ValueObj() : nullptr;
}

const CMyJsonValue* Val(const CMyJsonObj* json, const char* key) {
  CMyJsonValue* value = nullptr;
  return json->Value(key, value) ? value : nullptr;
}

double Number(const CMyJsonObj* json, const char* key) {
  const CMyJsonValue* value = Val(json, key);
  // The odd fallback makes a missing member fail the comparison with the loaded field, where 0
  // could pass unnoticed.
  return value != nullptr && value->IsNumber() ? value->ValueNumber() : -12345;
}

// The value of component i of a min/max element as the accessor stores it:
// in the component's type for the five known codes, as a double for others
// (building.b3dm indexes with 5125, unsigned int).
double Component(const void* element, int componentType, int i) {
  // The element is raw memory without a type. Copying the wider components out with memcpy avoids
  // any demand on alignment.
  const unsigned char* at = static_cast<const unsigned char*>(element);
  switch (componentType) {
    case 5120:
      return static_cast<signed char>(at[i]);
    case 5121:
      return at[i];
    case 5122: {
      short s;
      std::memcpy(&s, at + 2 * i, 2);
      return s;
    }
    case 5123: {
      unsigned short s;
      std::memcpy(&s, at + 2 * i, 2);
      return s;
    }
    case 5126: {
      float f;
      std::memcpy(&f, at + 4 * i, 4);
      return f;
    }
    default: {
      double d;
      std::memcpy(&d, at + 8 * i, 8);
      return d;
    }
  }
}

// Checks the loaded model against the file it came from.
void CheckAgainstFile(const CHCGeoModel& model, const CMyJsonObj& file, const Bytes& buffer) {
  // A failed ASSERT leaves only this function, and the caller carries on with its next check.
  // Accessors, views and nodes are matched by index, so the load also has to keep the order of the
  // file.
  const CMyJsonObj* accessors = Obj(&file, "accessors");
  ASSERT_NE(nullptr, accessors);
  ASSERT_EQ(accessors->ValueCount(), model.constAccessors()->Count());
  for (int i = 0; i < accessors->ValueCount(); ++i) {
    CHCString key;
    CMyJsonValue* value = nullptr;
    accessors->Item(i, key, value);
    const CMyJsonObj* a = value->ValueObj();
    const CglTFAccessor* loaded = model.constAccessors()->Item(i);
    SCOPED_TRACE(static_cast<const char*>(key));
    EXPECT_STREQ(key, loaded->Name());
    EXPECT_STREQ(Val(a, "bufferView")->ValueStr(), loaded->BufferView());
    EXPECT_EQ(Number(a, "byteOffset"), loaded->ByteOffset());
    EXPECT_EQ(Number(a, "componentType"), loaded->DataComponentType());
    EXPECT_EQ(Number(a, "count"), loaded->DataCount());
    // The loaded type is used as an index here, so the names must stand in the order of the type
    // enum.
    static const char* const kTypes[] = {"SCALAR", "VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};
    EXPECT_STREQ(Val(a, "type")->ValueStr(), kTypes[loaded->DataType()]);
    for (const char* bound : {"min", "max"}) {
      const CMyJsonValue* values = Val(a, bound);
      const void* stored = std::strcmp(bound, "min") == 0 ? loaded->minValue() : loaded->maxValue();
      // A bound that the file leaves out has to be null in the accessor, not filled with zeros.
      if (values == nullptr) {
        EXPECT_EQ(nullptr, stored) << bound;
        continue;
      }
      ASSERT_NE(nullptr, stored) << bound;
      for (int j = 0; j < values->ValueArrLength(); ++j) {
        double expected = values->ValueArrItem(j)->ValueNumber();
        // Float bounds were rounded when stored, so the file's number is rounded the same way
        // first. A value such as 0.1 would differ otherwise. The other codes are compared as they
        // stand, which works for whole numbers within the component's range.
        if (loaded->DataComponentType() == 5126) expected = static_cast<float>(expected);
        EXPECT_EQ(expected, Component(stored, loaded->DataComponentType(), j)) << bound << j;
      }
    }
  }

  const CMyJsonObj* views = Obj(&file, "bufferViews");
  ASSERT_NE(nullptr, views);
  ASSERT_EQ(views->ValueCount(), model.constBufferViews()->Count());
  // The sum of the lengths so far, which is the offset the container must have given to the next
  // view, wherever the file places it.
  int packed = 0;
  for (int i = 0; i < views->ValueCount(); ++i) {
    CHCString key;
    CMyJsonValue* value = nullptr;
    views->Item(i, key, value);
    const CMyJsonObj* v = value->ValueObj();
    const CglTFBufferView* loaded = model.constBufferViews()->Item(i);
    SCOPED_TRACE(static_cast<const char*>(key));
    EXPECT_STREQ(key, loaded->Name());
    int offset = static_cast<int>(Number(v, "byteOffset"));
    int length = static_cast<int>(Number(v, "byteLength"));
    ASSERT_EQ(length, loaded->ByteLen());
    // Checked before the comparison below, which would otherwise read past the end of the file's
    // buffer.
    ASSERT_LE(offset + length, static_cast<int>(buffer.size()));
    EXPECT_EQ(0, std::memcmp(buffer.data() + offset, loaded->Data(), length));
    EXPECT_EQ(packed, loaded->ByteOffset());
    packed += length;
    // A view without a target in the file reports 0.
    EXPECT_EQ(Val(v, "target") ? Number(v, "target") : 0, loaded->Target());
  }

  const CMyJsonObj* nodes = Obj(&file, "nodes");
  ASSERT_EQ(nodes->ValueCount(), model.constNodes()->Count());
  for (int i = 0; i < nodes->ValueCount(); ++i) {
    CHCString key;
    CMyJsonValue* value = nullptr;
    nodes->Item(i, key, value);
    const CMyJsonObj* n = value->ValueObj();
    const CglTFNode* loaded = model.constNodes()->Item(i);
    SCOPED_TRACE(static_cast<const char*>(key));
    EXPECT_STREQ(key, loaded->Name());
    // A null pointer stands for a transform the node does not have. The counts are the fixed
    // lengths of the arrays: 16 for a matrix, 4 for a rotation and 3 for the others.
    struct {
      const char* key;
      const double* values;
      int count;
    } transforms[] = {
        {"matrix", loaded->Matrix(), 16},
        {"translation", loaded->Translation() ? loaded->Translation()->v : nullptr, 3},
        {"rotation", loaded->Rotation() ? loaded->Rotation()->v : nullptr, 4},
        {"scale", loaded->Scale() ? loaded->Scale()->v : nullptr, 3},
    };
    for (const auto& t : transforms) {
      const CMyJsonValue* array = Val(n, t.key);
      // Both must be present or both absent. After this check the loop only has to test one side
      // before it reads the two.
      ASSERT_EQ(array != nullptr, t.values != nullptr) << t.key;
      for (int j = 0; array && j < t.count; ++j) {
        // Transforms are held as doubles, so they are compared exactly and without the rounding
        // used for float bounds.
        EXPECT_EQ(array->ValueArrItem(j)->ValueNumber(), t.values[j]) << t.key << j;
      }
    }
    const CMyJsonValue* children = Val(n, "children");
    // A node without "children" must report a count of 0, which also keeps the loop below from
    // touching the null array.
    ASSERT_EQ(children ? children->ValueArrLength() : 0, loaded->ChildrenCount());
    for (int j = 0; j < loaded->ChildrenCount(); ++j) {
      EXPECT_STREQ(children->ValueArrItem(j)->ValueStr(), loaded->GetChildren(j));
    }
  }

  // Only the scene called "defaultScene" is looked up. A file that names its scene otherwise has
  // to be changed before it is passed in.
  const CMyJsonValue* roots = Val(Obj(Obj(&file, "scenes"), "defaultScene"), "nodes");
  ASSERT_EQ(roots->ValueArrLength(), model.constScene()->Count());
  for (int i = 0; i < roots->ValueArrLength(); ++i) {
    EXPECT_STREQ(roots->ValueArrItem(i)->ValueStr(), model.constScene()->Item(i));
  }
  // For meshes only the number is compared here. Their content is covered by the save and load
  // round trip.
  EXPECT_EQ(Obj(&file, "meshes")->ValueCount(), model.constMeshes()->Count());
}

// Saves `model`, loads the saved pair into a new model and saves that: the
// two saves must agree member by member and byte by byte. The text of the
// first save must also load and save again to the same text.
void CheckSaveLoadSave(const CHCGeoModel& model) {
  gltf_test::Saved first = gltf_test::Save(model);
  ASSERT_TRUE(first.ok);
  // The saved buffer has exactly the packed length, with no gaps and nothing after the last view.
  // The comparisons below rely on this to stay within it.
  ASSERT_EQ(static_cast<std::size_t>(model.constBufferViews()->BufferLen()), first.buffer.size());
  // The packed buffer is the views' bytes in order, whatever their place in
  // the file.
  for (int i = 0; i < model.constBufferViews()->Count(); ++i) {
    const CglTFBufferView* view = model.constBufferViews()->Item(i);
    EXPECT_EQ(0,
              std::memcmp(first.buffer.data() + view->ByteOffset(), view->Data(), view->ByteLen()));
  }

  // This round passes the saved tree on directly, so its numbers never go through text.
  CHCObjPtr<CHCGeoModel> second = CHCGeoModel::Create();
  ASSERT_TRUE(second->LoadFromJson(first.json.get(), first.buffer.data(),
                                   static_cast<int>(first.buffer.size())))
      << second->GetErrorMsg();
  gltf_test::Saved again = gltf_test::Save(*second);
  // TreeDiff gives an empty string for equal trees; otherwise its result appears in the failure
  // message.
  EXPECT_EQ("", TreeDiff(*first.json, *again.json));
  EXPECT_EQ(first.buffer, again.buffer);

  // The text round also covers printing and parsing of numbers. A value may lose digits when first
  // printed, but printing it again after a load must give the same characters.
  std::string text(first.json->CreateJson(true));
  Json parsed = Parse(text);
  CHCObjPtr<CHCGeoModel> third = CHCGeoModel::Create();
  ASSERT_TRUE(third->LoadFromJson(parsed.get(), first.buffer.data(),
                                  static_cast<int>(first.buffer.size())));
  gltf_test::Saved fromText = gltf_test::Save(*third);
  EXPECT_EQ(text, std::string(fromText.json->CreateJson(true)));
  EXPECT_EQ(first.buffer, fromText.buffer);
}

// EXPECT is used because ASSERT cannot appear in a function that returns a value. A failed read is
// therefore recorded and the caller goes on with whatever was read.
std::string ReadText(const std::string& path) {
  Bytes bytes;
  EXPECT_TRUE(gltf_test::ReadFile(path, &bytes)) << path;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(CorpusTest, EmbeddedSampleModels) {
  std::string dir = gltf_test::CorpusDir("gltf1");
  // Without the shared files the test counts as skipped, not as failed.
  if (dir.empty())
    GTEST_SKIP() << "shared corpus not found at " TARNWICK_SHARED_DIR "/corpus/gltf1";
  // `buffer` serves twice: as the key under "buffers" and as the base name of the .bin file beside
  // the model.
  struct Sample {
    const char* path;
    const char* buffer;
  } samples[] = {
      {"Box/Box.gltf", "Box"},
      {"Box-materials-common/Box.gltf", "Box"},
      {"Box-materials-common-ambient/Box.gltf", "Box"},
      {"Box-quantized/Box.gltf", "Box"},
      {"BoxAnimated/BoxAnimated.gltf", "BoxAnimated"},
      {"BoxAnimated-materials-common/BoxAnimated.gltf", "BoxAnimated"},
      {"BoxAnimated-quantized/BoxAnimated.gltf", "BoxAnimated"},
      {"BoxSemantics/BoxSemantics.gltf", "BoxSemantics"},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.path);
    std::string path = dir + "/" + s.path;
    Json file = Parse(ReadText(path));
    // The buffer: the base64 data URI of the file, which must equal the
    // decoded copy beside it.
    const CMyJsonValue* uri = Val(Obj(Obj(file.get(), "buffers"), s.buffer), "uri");
    ASSERT_NE(nullptr, uri);
    std::string text = uri->ValueStr();
    std::size_t comma = text.find(";base64,");
    ASSERT_NE(std::string::npos, comma);
    Bytes buffer, beside;
    // The marker ";base64," is 8 characters long, so the encoded data starts 8 past the place
    // where it was found.
    ASSERT_TRUE(gltf_test::DecodeBase64(text.substr(comma + 8), &buffer));
    // Cutting just after the last slash keeps the folder, so "Box/Box.gltf" with the buffer "Box"
    // leads to "Box/Box.bin".
    ASSERT_TRUE(
        gltf_test::ReadFile(path.substr(0, path.rfind('/') + 1) + s.buffer + ".bin", &beside));
    ASSERT_EQ(beside, buffer);

    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    // The model gets the decoded bytes separately and does not have to read the data URI itself.
    ASSERT_TRUE(model->LoadFromJson(file.get(), buffer.data(), static_cast<int>(buffer.size())))
        << model->GetErrorMsg();
    // The file is compared first. The round trip only shows that a model agrees with itself, so it
    // would not notice data that was loaded wrongly.
    CheckAgainstFile(*model, *file, buffer);
    CheckSaveLoadSave(*model);
    EXPECT_TRUE(model->UsedMaterials());
    EXPECT_FALSE(model->UsedBlocks());
  }
}

TEST(CorpusTest, BinaryGltfInsideTiles) {
  std::string dir = gltf_test::CorpusDir("tiles1");
  if (dir.empty())
    GTEST_SKIP() << "shared corpus not found at " TARNWICK_SHARED_DIR "/corpus/tiles1";
  struct Tile {
    const char* path;
    const char* scene;  // the scene named by the top-level "scene" member
  } tiles[] = {
      {"TilesetWithDiscreteLOD/dragon_low.b3dm", "scene_dragon_low"},
      {"TilesetWithDiscreteLOD/dragon_medium.b3dm", "scene_dragon_medium"},
      {"TilesetWithRequestVolume/building.b3dm", "scene_building"},
      {"TilesetWithRequestVolume/city/ll.b3dm", "defaultScene"},
      {"TilesetWithRequestVolume/city/lr.b3dm", "defaultScene"},
      {"TilesetWithRequestVolume/city/parent.b3dm", "defaultScene"},
      {"TilesetWithRequestVolume/city/ul.b3dm", "defaultScene"},
      {"TilesetWithRequestVolume/city/ur.b3dm", "defaultScene"},
      {"TilesetWithTreeBillboards/tree.i3dm", "defaultScene"},
      {"TilesetWithTreeBillboards/tree_billboard.i3dm", "defaultScene"},
  };
  for (const Tile& t : tiles) {
    SCOPED_TRACE(t.path);
    Bytes tile, body;
    std::string content;
    ASSERT_TRUE(gltf_test::ReadFile(dir + "/" + t.path, &tile));
    // An empty result means that the tile was taken apart; any other text is shown by the failed
    // assertion. The JSON goes to `content` and the binary part to `body`.
    ASSERT_EQ("", gltf_test::ExtractBinaryGltf(tile, &content, &body));
    Json file = Parse(content);
    // Makes sure that the table still fits the file, since the branch below is chosen from the
    // table's name.
    ASSERT_STREQ(t.scene, Val(file.get(), "scene")->ValueStr());

    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    bool loaded = model->LoadFromJson(file.get(), body.data(), static_cast<int>(body.size()));
    // Three of the tiles take this branch: the two dragons and the building.
    if (std::strcmp(t.scene, "defaultScene") != 0) {
      // Loaded as it is, the scene container does not find "defaultScene".
      ASSERT_FALSE(loaded);
      EXPECT_EQ(CHCObject::eLoadFailed, model->GetErrorCode());
      EXPECT_STREQ(kSceneFailed, model->GetErrorMsg());
      // An importer renames the scene that "scene" names; then it loads.
      CMyJsonObj* scenes = const_cast<CMyJsonObj*>(Obj(file.get(), "scenes"));
      // The scene is cloned before its entry is deleted, because the original goes away with the
      // entry.
      CMyJsonValue* scene = Val(scenes, t.scene)->Clone();
      scenes->DelItem(t.scene);
      scenes->AddItem("defaultScene", scene);
      // A failed load can leave earlier parts behind, and loading buffer views again would append
      // to them. The second attempt therefore starts with an empty model.
      model = CHCGeoModel::Create();
      loaded = model->LoadFromJson(file.get(), body.data(), static_cast<int>(body.size()));
    }
    // Reached with the result of the first load or of the one after the rename, so every tile goes
    // through the same two checks.
    ASSERT_TRUE(loaded) << model->GetErrorMsg();
    CheckAgainstFile(*model, *file, body);
    CheckSaveLoadSave(*model);
  }
}
