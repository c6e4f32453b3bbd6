/*
 * Takes a model through its whole life: built from host objects, saved as JSON plus one packed
 * buffer, loaded back, and damaged on purpose. HostModel() is the shared fixture and
 * kHostModelText the exact text it has to save, so a change to one needs the matching change in
 * the other. The failure tests edit kValid and load it over the bytes of kFour. Several of them
 * rely on the load order: accessors come first, nodes before the scene, and the buffer views after
 * the scene. A second group of tests replaces, clears or copies containers and then checks which
 * ids the remaining entries still report.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gltf/gltf_test_util.h"
#include "gtest/gtest.h"

using namespace TarnwickLib;
using gltf_test::Bytes;
using gltf_test::Parse;
using gltf_test::Text;
using gltf_test::TreeDiff;

namespace {

// The two arrays share no byte value, so a swapped or shifted range in the packed buffer shows up
// in the comparison.
const unsigned char kPositions[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const unsigned char kIndices[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};

// A model as a host builds it: object references everywhere, nothing named
// before it is added.
CHCObjPtr<CHCGeoModel> HostModel() {
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  // Passes false because kPositions is static storage that must not be deleted. The index view
  // below gets true together with a new[] array that this function does not free. Twelve bytes
  // hold one VEC3 of floats (3 * 4).
  CglTFBufferView* positions = new CglTFBufferView(const_cast<unsigned char*>(kPositions), 12,
                                                   false, CglTFBufferView::eArrayBuffer);
  unsigned char* indexBytes = new unsigned char[8];
  std::memcpy(indexBytes, kIndices, 8);
  CglTFBufferView* indices =
      new CglTFBufferView(indexBytes, 8, true, CglTFBufferView::eElementArrayBuffer);
  // The fractional values here and in the matrix (0.5, 100.25) are exact in binary, so they can be
  // compared for equality after a trip through text.
  const float min[3] = {0, 0, 0};
  const float max[3] = {1, 2, 0.5f};
  CglTFAccessor* position =
      new CglTFAccessor(positions, 0, CglTFAccessor::eFloat, 1, CglTFAccessor::eVec3, min, max);
  // Four unsigned shorts take up the 8 bytes of the index view. The null bounds leave "min" and
  // "max" out of the saved text for ar_1.
  CglTFAccessor* index = new CglTFAccessor(indices, 0, CglTFAccessor::eUnsignedShort, 4,
                                           CglTFAccessor::eScalar, nullptr, nullptr);
  CglTFPrimitiveAttributes* attributes = new CglTFPrimitiveAttributes;
  // The accessor has no id yet. The entry holds the object, and "ar_0" is found through it once
  // the accessor has been added below.
  attributes->AddPosition(position, nullptr);
  attributes->AddTexcoord(position, nullptr);
  CglTFPrimitive* primitive = new CglTFPrimitive;
  primitive->SetAttributes(attributes);
  primitive->SetMaterial("\xb2\xc4\xd6\xca");  // GBK text
  CglTFMesh* mesh = new CglTFMesh;
  mesh->AddPrimitive(primitive);
  CglTFNode* root = new CglTFNode;
  CglTFNode* leaf = new CglTFNode;
  // Links the child by object before either node has an id. Since root is added first, leaf
  // becomes node_1, which is what root's children list saves.
  root->AddChildren(leaf);
  // glTF stores matrices by column, so the translation sits in elements 12 to 14: (100.25, -7, 3).
  const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100.25, -7, 3, 1};
  leaf->SetMatrix(matrix);

  // The order of the calls from here on fixes the ids the expected text uses: positions becomes
  // bv_0 and indices bv_1. It also fixes the packing, with bv_1 starting at byte 12.
  model->BufferViews()->AddBufferView(positions);
  model->BufferViews()->AddBufferView(indices);
  model->Accessors()->AddAccessor(position);
  // Indices are given by id, here the "ar_1" that AddAccessor returns, unlike the attributes
  // above, which hold objects.
  primitive->SetIndices(model->Accessors()->AddAccessor(index));
  leaf->AddMesh(model->Meshes()->AddMesh(mesh));
  // No node refers to this block mesh. It is there so that the model has a block to save and
  // UsedBlocks() has something to find.
  model->Meshes()->AddMesh(new CglTFMesh("block7"));
  model->Scene()->AddNode(model->Nodes()->AddNode(root));
  model->Nodes()->AddNode(leaf);
  return model;
}

// The packed layout can be checked by hand: bv_0 covers bytes 0 to 11, bv_1 bytes 12 to 19, and
// the buffer's byteLength is 12 + 8 = 20.
const char kHostModelText[] =
    "{\"accessors\":{\"ar_0\":{\"bufferView\":\"bv_0\",\"byteOffset\":0,\"componentType\":5126,"
    "\"count\":1,\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,2,0.5]},\"ar_1\":{\"bufferView\":"
    "\"bv_1\",\"byteOffset\":0,\"componentType\":5123,\"count\":4,\"type\":\"SCALAR\"}},\n"
    "\"bufferViews\":{\"bv_0\":{\"buffer\":\"binary_glTF\",\"byteOffset\":0,\"byteLength\":12,"
    "\"target\":34962},\"bv_1\":{\"buffer\":\"binary_glTF\",\"byteOffset\":12,\"byteLength\":8,"
    "\"target\":34963}},\n"
    "\"meshes\":{\"mesh_0\":{\"primitives\":[{\"attributes\":{\"POSITION\":\"ar_0\","
    "\"TEXCOORD_0\":\"ar_0\"},\"indices\":\"ar_1\",\"material\":\"\xb2\xc4\xd6\xca\",\"mode\":4}]},"
    "\"mesh_1\":{\"BLOCK\":\"block7\"}},\n"
    "\"nodes\":{\"node_0\":{\"children\":[\"node_1\"],\"meshes\":[]},\"node_1\":{\"children\":[],"
    "\"meshes\":[\"mesh_0\"],\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,100.25,-7,3,1]}},\n"
    "\"scenes\":{\"defaultScene\":{\"nodes\":[\"node_0\"]}},\n"
    "\"buffers\":{\"binary_glTF\":{\"byteLength\":20,\"type\":\"arraybuffer\",\"uri\":\"data:,\"}}"
    "}";

// A small valid stored model for the failure tests.
const char kValid[] =
    R"({"accessors":{"a":{"bufferView":"v","byteOffset":0,"componentType":5126,"count":1,"type":"SCALAR"}},)"
    R"("meshes":{"m":{"primitives":[{"attributes":{"POSITION":"a"},"indices":"a","material":"x"}]}},)"
    R"("nodes":{"n":{"meshes":["m"]}},"scenes":{"defaultScene":{"nodes":["n"]}},)"
    R"("bufferViews":{"v":{"byteOffset":0,"byteLength":4}}})";
// Exactly the 4 bytes that the view in kValid asks for; passing a length of 3 makes that view run
// past the data.
const unsigned char kFour[4] = {0, 0, 0x80, 0x3F};

}  // namespace

TEST(GeoModelTest, NewModelSavesEmptyContainers) {
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  ASSERT_TRUE(model);
  // Create() hands over a single reference, so the model goes away with this pointer.
  EXPECT_EQ(1, model->GetRefCount());
  gltf_test::Saved saved = gltf_test::Save(*model);
  ASSERT_TRUE(saved.ok);
  EXPECT_TRUE(saved.buffer.empty());
  // The scene differs from the other containers: even with nothing added it writes its
  // defaultScene member with an empty node list.
  EXPECT_EQ(
      "{\"accessors\":{},\n\"bufferViews\":{},\n\"meshes\":{},\n\"nodes\":{},\n"
      "\"scenes\":{\"defaultScene\":{\"nodes\":[]}},\n"
      "\"buffers\":{\"binary_glTF\":{\"byteLength\":0,\"type\":\"arraybuffer\",\"uri\":\"data:,\"}}"
      "}",
      Text(*saved.json));
  EXPECT_FALSE(model->UsedBlocks());
  EXPECT_FALSE(model->UsedMaterials());
}

TEST(GeoModelTest, HostModelSavesItsIdsAndPackedBuffer) {
  CHCObjPtr<CHCGeoModel> model = HostModel();
  gltf_test::Saved saved = gltf_test::Save(*model);
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(kHostModelText, Text(*saved.json));
  // Views are packed in the order they were added, without a gap: 12 position bytes, then 8 index
  // bytes.
  Bytes expected(kPositions, kPositions + 12);
  expected.insert(expected.end(), kIndices, kIndices + 8);
  EXPECT_EQ(expected, saved.buffer);
  EXPECT_TRUE(model->UsedBlocks());
  EXPECT_TRUE(model->UsedMaterials());
}

TEST(GeoModelTest, SavedTextLoadsBackInBothModesAndSavesTheSame) {
  CHCObjPtr<CHCGeoModel> model = HostModel();
  gltf_test::Saved first = gltf_test::Save(*model);
  for (bool formatted : {false, true}) {
    // The indented and the compact text must give the same tree, so both passes are compared with
    // the one first save.
    CHCString text = first.json->CreateJson(formatted);
    CMyJsonObj parsed;
    ASSERT_TRUE(parsed.Load(text)) << parsed.GetErrMsg();
    CHCObjPtr<CHCGeoModel> again = CHCGeoModel::Create();
    ASSERT_TRUE(
        again->LoadFromJson(&parsed, first.buffer.data(), static_cast<int>(first.buffer.size())))
        << again->GetErrorMsg();
    EXPECT_EQ(0, again->GetErrorCode());
    gltf_test::Saved second = gltf_test::Save(*again);
    // TreeDiff also compares key order, so the reloaded containers have to keep their items in the
    // saved order.
    EXPECT_EQ("", TreeDiff(*first.json, *second.json)) << "formatted " << formatted;
    EXPECT_EQ(first.buffer, second.buffer);
    const CglTFAccessor* position = again->constAccessors()->Item(0);
    EXPECT_STREQ("bv_0", position->BufferView());
    ASSERT_NE(nullptr, position->maxValue());
    float max[3];
    // The 12 bytes are the three floats of the VEC3's upper bound; the last one was set to 0.5.
    std::memcpy(max, position->maxValue(), 12);
    EXPECT_EQ(0.5f, max[2]);
    EXPECT_EQ(100.25, again->constNodes()->Item(1)->Matrix()[12]);
  }
}

// Each case breaks one container of an otherwise loadable model and expects the message to name
// that container. The lengths given to replace() (14, 22 and 12) are the exact lengths of the
// texts searched for, so an edit of kValid has to keep them in step.
TEST(GeoModelTest, FailedLoadsNameTheFailingContainer) {
  struct Case {
    const char* what;
    std::string text;
    int len;
    const char* message;
  } cases[] = {
      {"no accessors",
       R"({"meshes":{},"nodes":{},"scenes":{"defaultScene":{"nodes":[]}},"bufferViews":{}})", 4,
       "Load Accessors\xca\xa7\xb0\xdc"},
      {"bad mesh",
       std::string(kValid).replace(std::string(kValid).find("\"material\":\"x\""), 14,
                                   "\"material\":1"),
       4, "Load Meshes\xca\xa7\xb0\xdc"},
      {"nodes an array",
       std::string(kValid).replace(std::string(kValid).find("{\"n\":{\"meshes\":[\"m\"]}}"), 22,
                                   "[]"),
       4, "Load Nodes\xca\xa7\xb0\xdc"},
      {"no default scene",
       std::string(kValid).replace(std::string(kValid).find("defaultScene"), 12, "scene_dragon"), 4,
       "Load Scene\xca\xa7\xb0\xdc"},
      {"view past the data", kValid, 3, "Load BufferViews\xca\xa7\xb0\xdc"},
  };
  for (const Case& c : cases) {
    // A fresh model for each case, since a failed load leaves a mix of new and old content behind.
    CHCObjPtr<CHCGeoModel> model = HostModel();
    ASSERT_FALSE(model->LoadFromJson(Parse(c.text).get(), kFour, c.len)) << c.what;
    EXPECT_EQ(CHCObject::eLoadFailed, model->GetErrorCode()) << c.what;
    EXPECT_STREQ(c.message, model->GetErrorMsg()) << c.what;
  }

  // Containers before the failing one hold their new content; the later ones
  // keep what they held.
  CHCObjPtr<CHCGeoModel> model = HostModel();
  // Uses the "no default scene" case by its index, so the order of the array matters. The parsed
  // tree is gone after this statement, hence the names read below cannot point into it.
  ASSERT_FALSE(model->LoadFromJson(Parse(cases[3].text).get(), kFour, 4));
  EXPECT_EQ(1, model->constAccessors()->Count());
  EXPECT_STREQ("a", model->constAccessors()->Item(0)->Name());
  EXPECT_STREQ("n", model->constNodes()->Item(0)->Name());
  // The host model had one scene node. The container that fails ends up empty instead of keeping
  // its old content.
  EXPECT_EQ(0, model->constScene()->Count());
  EXPECT_EQ(2, model->constBufferViews()->Count());  // untouched

  CHCObjPtr<CHCGeoModel> first = HostModel();
  // A missing "accessors" member fails as well, and the container has been emptied by then.
  ASSERT_FALSE(first->LoadFromJson(Parse(cases[0].text).get(), kFour, 4));
  EXPECT_EQ(0, first->constAccessors()->Count());
  EXPECT_EQ(2, first->constMeshes()->Count());  // never reached
}

// A host-built primitive names its accessors by object. A load that fails at
// the accessors has destroyed them while the meshes keep their entries: the
// entries still report, and save, the ids the accessors had.
TEST(GeoModelTest, MeshesKeptAfterAFailedAccessorLoadStillNameTheirAccessors) {
  CHCObjPtr<CHCGeoModel> model = HostModel();
  // Without an "accessors" member the load stops at the first container, so the meshes given in
  // this text are not read.
  ASSERT_FALSE(model->LoadFromJson(Parse(R"({"meshes":{}})").get(), kFour, 4));
  ASSERT_EQ(0, model->constAccessors()->Count());
  const CglTFPrimitiveAttributes* attributes = model->constMeshes()->Item(0)->Item(0)->Attributes();
  const char* id = nullptr;
  const char* name = nullptr;
  // The id outlives the accessor object. The name is empty because the host passed null for it in
  // AddPosition.
  attributes->GetPositionAccessor(0, &id, &name);
  EXPECT_STREQ("ar_0", id);
  EXPECT_STREQ("", name);
  // The name pointer may be null when just the id is wanted.
  attributes->GetTexcoordAccessor(0, &id, nullptr);
  EXPECT_STREQ("ar_0", id);

  gltf_test::Saved saved = gltf_test::Save(*model);
  ASSERT_TRUE(saved.ok);
  CMyJsonValue* mesh = nullptr;
  // Value() takes a path whose steps are separated by a backslash, here the member mesh_0 inside
  // meshes.
  ASSERT_TRUE(saved.json->Value("meshes\\mesh_0", mesh));
  EXPECT_EQ(
      "{\"primitives\":[{\"attributes\":{\"POSITION\":\"ar_0\",\"TEXCOORD_0\":\"ar_0\"},"
      "\"indices\":\"ar_1\",\"material\":\"\xb2\xc4\xd6\xca\",\"mode\":4}]}",
      Text(*mesh->ValueObj()));
}

// Replacing or clearing a container of a model destroys its items. The
// entries elsewhere in the model that pointed at them (a primitive's
// attributes at accessors, an accessor at its view, a node at a child of the
// replaced nodes) keep naming them by the ids they had; before, they read
// the destroyed items. `expected` is the member's saved text; null: as the
// model saved it before the change.
TEST(GeoModelTest, EntriesThatPointedAtReplacedItemsKeepTheirIds) {
  // `replace` changes one container, while `member` names the part of the saved text whose
  // references have to survive it.
  struct Case {
    const char* what;
    std::function<void(CHCGeoModel&)> replace;
    const char* member;
    const char* expected;
  };
  const Case cases[] = {
      {"accessors assigned an empty container",
       [](CHCGeoModel& m) { *m.Accessors() = CglTFAccessors(); }, "meshes", nullptr},
      {"accessors assigned a copy of themselves",
       [](CHCGeoModel& m) {
         CglTFAccessors copy;
         copy = *m.constAccessors();
         *m.Accessors() = copy;
       },
       "meshes", nullptr},
      {"accessors loaded",
       [](CHCGeoModel& m) { m.Accessors()->Load(Parse(R"({"accessors":{}})").get()); }, "meshes",
       nullptr},
      {"views assigned an empty container",
       [](CHCGeoModel& m) { *m.BufferViews() = CglTFBufferViews(); }, "accessors", nullptr},
      {"views assigned a copy of themselves",
       [](CHCGeoModel& m) {
         CglTFBufferViews copy;
         copy = *m.constBufferViews();
         *m.BufferViews() = copy;
       },
       "accessors", nullptr},
      {"nodes assigned a container whose node has a replaced node as child",
       [](CHCGeoModel& m) {
         // The new parent points at node_1 of the model, which the assignment then destroys. The
         // saved child must still read "node_1", although the new container holds a single node,
         // node_0.
         CglTFNodes other;
         CglTFNode* parent = new CglTFNode;
         parent->AddChildren(m.constNodes()->Item(1));
         other.AddNode(parent);
         *m.Nodes() = other;
       },
       "nodes", R"({"node_0":{"children":["node_1"],"meshes":[]}})"},
      {"nodes assigned a copy of themselves",
       [](CHCGeoModel& m) {
         CglTFNodes copy;
         copy = *m.constNodes();
         *m.Nodes() = copy;
       },
       "nodes", nullptr},
  };
  // Saved from a model of its own, so none of the replacements below can affect the reference
  // text.
  const gltf_test::Saved before = gltf_test::Save(*HostModel());
  auto memberText = [](const gltf_test::Saved& saved, const char* member) {
    CMyJsonValue* value = nullptr;
    // A missing member turns into the text "(none)" and fails the comparison, rather than leading
    // to a null dereference.
    return saved.json->Value(member, value) ? Text(*value->ValueObj()) : std::string("(none)");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHCObjPtr<CHCGeoModel> model = HostModel();
    c.replace(*model);
    gltf_test::Saved saved = gltf_test::Save(*model);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(c.expected != nullptr ? std::string(c.expected) : memberText(before, c.member),
              memberText(saved, c.member));
  }
}

TEST(GeoModelTest, SuccessfulLoadKeepsTheErrorStatusAndIgnoresBuffers) {
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  // Sets the error status on purpose. The later successful load has to leave this code and message
  // in place, so callers must go by the return value and not by GetErrorCode().
  ASSERT_FALSE(model->LoadFromJson(Parse("{}").get(), kFour, 4));
  std::string text = std::string(kValid);
  // Position 1 is just after the opening brace. The byteLength of 999 contradicts the 4 bytes
  // passed in, so the load succeeds only if "buffers" is not consulted.
  text.insert(1, R"("buffers":{"binary_glTF":{"byteLength":999,"uri":"data:,"}},)");
  ASSERT_TRUE(model->LoadFromJson(Parse(text).get(), kFour, 4));
  EXPECT_EQ(CHCObject::eLoadFailed, model->GetErrorCode());
  EXPECT_STREQ("Load Accessors\xca\xa7\xb0\xdc", model->GetErrorMsg());
  EXPECT_EQ(1, model->constBufferViews()->Count());
  EXPECT_EQ(0, std::memcmp(kFour, model->constBufferViews()->Item(0)->Data(), 4));
  EXPECT_TRUE(model->UsedMaterials());
  EXPECT_FALSE(model->UsedBlocks());
}

TEST(GeoModelTest, SaveRefusesViewsThatNoLongerTileTheBuffer) {
  CHCObjPtr<CHCGeoModel> model = HostModel();
  // The first view grows after it was placed: it would overlap the second
  // and run past the buffer.
  unsigned char longer[40] = {0};
  // Assigned over bv_0, which was placed at offset 0 with 12 bytes. At 40 bytes it would cover
  // bv_1 at offset 12 and exceed the total of 20.
  CglTFBufferView replacement(longer, 40, false, CglTFBufferView::eArrayBuffer);
  *model->BufferViews()->Item(0) = replacement;
  CMyJsonObj json;
  // Start values that are neither null nor zero show that a refused save resets both outputs
  // itself.
  void* data = &json;
  int len = 99;
  EXPECT_FALSE(model->SaveToJson(&json, data, len));
  EXPECT_EQ(nullptr, data);
  EXPECT_EQ(0, len);
  EXPECT_EQ(0, json.ValueCount());

  CHCObjPtr<CHCGeoModel> negative = CHCGeoModel::Create();
  // A negative length is refused even for a lone view, where nothing could overlap.
  negative->BufferViews()->AddBufferView(
      new CglTFBufferView(nullptr, -5, false, CglTFBufferView::eTargetNone));
  EXPECT_FALSE(gltf_test::Save(*negative).ok);

  // A view over no data packs as zeros.
  CHCObjPtr<CHCGeoModel> hollow = CHCGeoModel::Create();
  hollow->BufferViews()->AddBufferView(
      new CglTFBufferView(nullptr, 3, false, CglTFBufferView::eTargetNone));
  gltf_test::Saved saved = gltf_test::Save(*hollow);
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(Bytes(3, 0), saved.buffer);
}

// Every prefix of a stored model, and the model with each byte of its text
// or its buffer changed, loads or fails without reading outside its input
// (run under AddressSanitizer) and without leaking.
TEST(GeoModelTest, DamagedInputNeverCrashes) {
  CHCObjPtr<CHCGeoModel> source = HostModel();
  gltf_test::Saved saved = gltf_test::Save(*source);
  std::string text(saved.json->CreateJson(false));
  const char replacements[] = {'"', '{', '}', '[', '-', '9', ',', '\\', '\0'};
  // Takes the text and the buffer length to try. Loading and failing are both accepted outcomes,
  // but a model that loads must also save, and one that fails must report eLoadFailed.
  auto attempt = [&](const std::string& damaged, int len) {
    CMyJsonObj json;
    // The result is ignored on purpose: whatever tree a failed parse leaves behind is also input
    // for LoadFromJson. c_str() ends at the first zero byte, so a '\0' replacement cuts the text
    // off there.
    json.Load(damaged.c_str());
    // A heap copy of exactly `len` bytes, so that any overread is caught.
    std::vector<unsigned char> buffer(saved.buffer.begin(), saved.buffer.begin() + len);
    CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
    if (model->LoadFromJson(&json, buffer.empty() ? nullptr : buffer.data(), len)) {
      EXPECT_TRUE(gltf_test::Save(*model).ok);
    } else {
      EXPECT_EQ(CHCObject::eLoadFailed, model->GetErrorCode());
    }
  };
  for (std::size_t k = 0; k < text.size(); ++k) {
    attempt(text.substr(0, k), static_cast<int>(saved.buffer.size()));
    std::string changed = text;
    // Cycles through the 9 replacements by position, e.g. k = 10 gives index 1, '{'. The new
    // character can equal the old one, in which case the text is intact and loads.
    changed[k] = replacements[k % sizeof replacements];
    attempt(changed, static_cast<int>(saved.buffer.size()));
  }
  // Keeps the text intact and shortens the buffer instead, from 0 bytes up to the full 20.
  for (int len = 0; len <= static_cast<int>(saved.buffer.size()); ++len) attempt(text, len);
}

// A copy of a container holds its items under the names the source holds,
// also names that a rename left empty or shared; it does not hand out new
// ids as adding would.
TEST(GeoModelTest, ContainerCopiesKeepTheSourceNames) {
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  for (int i = 0; i < 3; ++i) {
    model->BufferViews()->AddBufferView(
        new CglTFBufferView(nullptr, 1, false, CglTFBufferView::eTargetNone));
    model->Accessors()->AddAccessor(new CglTFAccessor);
    model->Meshes()->AddMesh(new CglTFMesh);
    model->Nodes()->AddNode(new CglTFNode);
  }
  // Renaming through the item bypasses the container's check for taken names, which is how a
  // shared name and an empty one can come about.
  auto rename = [](auto* container, const char* shared) {
    container->Item(1)->SetName(shared);  // the same name as item 0
    container->Item(2)->SetName(nullptr);
  };
  rename(model->BufferViews(), "BV_0");
  rename(model->Accessors(), "AR_0");
  rename(model->Meshes(), "MESH_0");
  rename(model->Nodes(), "NODE_0");

  CglTFBufferViews views;
  // Assigned after construction so that this goes through operator=, the path under test.
  views = *model->constBufferViews();
  CglTFAccessors accessors;
  accessors = *model->constAccessors();
  CglTFMeshes meshes;
  meshes = *model->constMeshes();
  CglTFNodes nodes;
  nodes = *model->constNodes();
  // Item 0 keeps its generated id, item 1 the shared name in its own letter case, and item 2 the
  // empty string that a null name turns into.
  auto expectNames = [](const auto& copy, const char* first, const char* shared) {
    ASSERT_EQ(3, copy.Count());
    EXPECT_STREQ(first, copy.Item(0)->Name());
    EXPECT_STREQ(shared, copy.Item(1)->Name());
    EXPECT_STREQ("", copy.Item(2)->Name());
  };
  expectNames(views, "bv_0", "BV_0");
  expectNames(accessors, "ar_0", "AR_0");
  expectNames(meshes, "mesh_0", "MESH_0");
  expectNames(nodes, "node_0", "NODE_0");

  // The copy's names are taken in its own index: an item added under one of
  // them is renamed as it would be in the source.
  CglTFBufferView* view = new CglTFBufferView(nullptr, 1, false, CglTFBufferView::eTargetNone);
  view->SetName("bv_0");
  // "bv_0" is taken, so the view gets a new id; with three items already held that is bv_3.
  EXPECT_STREQ("bv_3", views.AddBufferView(view));
  CglTFNode* node = new CglTFNode;
  // Differs from node_0 in letter case alone and still counts as taken.
  node->SetName("Node_0");
  EXPECT_STREQ("node_3", nodes.AddNode(node));
}
