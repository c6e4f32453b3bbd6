// Primitives are read and written by their mesh, so these tests go through
// a CglTFMeshes holding one mesh "m".
#include <string>

#include "gltf/gltf_test_util.h"
#include "gtest/gtest.h"

using namespace TarnwickLib;
using gltf_test::Parse;
using gltf_test::SavedText;

namespace {

// The saved text of a mesh holding one primitive with `attributes`.
std::string SavedPrimitive(CglTFPrimitiveAttributes* attributes) {
  // Every object here comes from new and is handed on without a delete, so callers pass a set from
  // new too. The mode is left unset, which Wrapped expects to be saved as 4.
  CglTFPrimitive* primitive = new CglTFPrimitive;
  primitive->SetIndices("idx");
  primitive->SetMaterial("mat");
  primitive->SetAttributes(attributes);
  CglTFMesh* mesh = new CglTFMesh;
  mesh->AddPrimitive(primitive);
  CglTFMeshes meshes;
  meshes.AddMesh(mesh);
  return SavedText(meshes);
}

// Builds the text SavedPrimitive should give, so "idx" and "mat" must match the values set there.
// The mesh has no name and is saved under the generated key "mesh_0". The load test below uses the
// same text as input.
std::string Wrapped(const std::string& attributes) {
  return R"({"meshes":{"mesh_0":{"primitives":[{"attributes":)" + attributes +
         R"(,"indices":"idx","material":"mat","mode":4}]}}})";
}

}  // namespace

// The second argument of each Add call is the key, and null or "" asks for a generated one. A lone
// unnamed position or normal gets the bare word, while several positions are numbered from 0. A
// texcoord is numbered even when it is alone.
TEST(PrimitiveAttributesTest, UnnamedEntriesGetGeneratedKeys) {
  struct Case {
    const char* name;
    void (*fill)(CglTFPrimitiveAttributes&);
    const char* attributes;
  } cases[] = {
      {"one position", [](CglTFPrimitiveAttributes& a) { a.AddPosition("p", nullptr); },
       R"({"POSITION":"p"})"},
      {"two positions",
       [](CglTFPrimitiveAttributes& a) {
         a.AddPosition("p0", "");
         a.AddPosition("p1", nullptr);
       },
       R"({"POSITION_0":"p0","POSITION_1":"p1"})"},
      {"a named one is not counted",
       [](CglTFPrimitiveAttributes& a) {
         // Only p1 lacks a key, so it counts as a single unnamed position and is saved as
         // "POSITION", not "POSITION_1".
         a.AddPosition("p0", "POSITION_0");
         a.AddPosition("p1", nullptr);
       },
       R"({"POSITION_0":"p0","POSITION":"p1"})"},
      {"one texcoord is numbered", [](CglTFPrimitiveAttributes& a) { a.AddTexcoord("t", nullptr); },
       R"({"TEXCOORD_0":"t"})"},
      {"one normal", [](CglTFPrimitiveAttributes& a) { a.AddNormal("n", nullptr); },
       R"({"NORMAL":"n"})"},
      {"lists in order, duplicates kept",
       [](CglTFPrimitiveAttributes& a) {
         a.AddTexcoord("t0", nullptr);
         a.AddTexcoord("t1", nullptr);
         // The generated key for n2 is also "NORMAL". Both entries are written, so the saved
         // object holds the same key twice. The position is added last but saved first: the order
         // is positions, normals, texcoords.
         a.AddNormal("n", "NORMAL");
         a.AddNormal("n2", nullptr);
         a.AddPosition("p", "pos");
       },
       R"({"pos":"p","NORMAL":"n","NORMAL":"n2","TEXCOORD_0":"t0","TEXCOORD_1":"t1"})"},
      {"empty set", [](CglTFPrimitiveAttributes&) {}, "{}"},
  };
  for (const Case& c : cases) {
    CglTFPrimitiveAttributes* attributes = new CglTFPrimitiveAttributes;
    c.fill(*attributes);
    EXPECT_EQ(Wrapped(c.attributes), SavedPrimitive(attributes)) << c.name;
  }
}

TEST(PrimitiveAttributesTest, EntriesOnAccessorObjectsReportTheirCurrentName) {
  CglTFAccessor* accessor = new CglTFAccessor;
  CglTFPrimitiveAttributes* attributes = new CglTFPrimitiveAttributes;
  attributes->AddPosition(accessor, nullptr);
  CglTFAccessors accessors;
  // The entry was made while the accessor had no name. Once the accessor is in the collection the
  // entry reports "ar_0", so the name is looked up when asked for, not fixed by AddPosition.
  accessors.AddAccessor(accessor);
  const char* id = nullptr;
  // The starting value shows that an entry without a key sets the name to "" and does not leave
  // the caller's pointer as it was.
  const char* name = "untouched";
  attributes->GetPositionAccessor(0, &id, &name);
  EXPECT_STREQ("ar_0", id);
  EXPECT_STREQ("", name);
  // Either result may be declined with null; the call only has to return.
  attributes->GetPositionAccessor(0, nullptr, nullptr);
  EXPECT_EQ(Wrapped(R"({"POSITION":"ar_0"})"), SavedPrimitive(attributes));
}

TEST(PrimitiveAttributesTest, AssignmentReplacesEveryList) {
  CglTFPrimitiveAttributes a, b;
  CglTFAccessor accessor;
  accessor.SetName("acc");
  a.AddPosition("p0", "POSITION_0");
  a.AddPosition(&accessor, nullptr);
  a.AddNormal("n", nullptr);
  a.AddTexcoord("t", "TEXCOORD_3");
  // The target starts with two normals and one texcoord of its own. Lists that were appended to
  // would end with three normals and two texcoords instead of one of each.
  b.AddNormal("x", nullptr);
  b.AddNormal("y", nullptr);
  b.AddTexcoord("z", nullptr);
  b = a;
  // Self-assignment must keep the entries; a copy that emptied its target before reading the
  // source would lose them all.
  b = b;
  ASSERT_EQ(2, b.PositionAccessorCount());
  ASSERT_EQ(1, b.NormalAccessorCount());
  ASSERT_EQ(1, b.TexcoordAccessorCount());
  const char* id;
  const char* name;
  // Entry 1 was added through an accessor object, and its copy still reports that accessor's name.
  b.GetPositionAccessor(1, &id, &name);
  EXPECT_STREQ("acc", id);
  EXPECT_STREQ("", name);
  b.GetTexcoordAccessor(0, &id, &name);
  EXPECT_STREQ("t", id);
  EXPECT_STREQ("TEXCOORD_3", name);
  b.GetNormalAccessor(0, &id, nullptr);
  EXPECT_STREQ("n", id);
}

TEST(PrimitiveTest, LoadSortsAttributesByKeyAndKeepsTheKeys) {
  CglTFMeshes meshes;
  // Keys are matched without regard to case, as "normal_0" and "Position" show. "COLOR_0" lands
  // among the positions, which makes their count 2, and "skip" is dropped because its value is not
  // a string.
  ASSERT_TRUE(meshes.Load(
      Parse(Wrapped(R"({"normal_0":"a","TEXCOORD_1":"b","COLOR_0":"c","skip":5,"Position":"d"})"))
          .get()));
  const CglTFPrimitiveAttributes* a = meshes.Item(0)->Item(0)->Attributes();
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(2, a->PositionAccessorCount());
  EXPECT_EQ(1, a->NormalAccessorCount());
  EXPECT_EQ(1, a->TexcoordAccessorCount());
  const char* id;
  const char* name;
  a->GetNormalAccessor(0, &id, &name);
  EXPECT_STREQ("a", id);
  EXPECT_STREQ("normal_0", name);
  // Saving goes list by list, not in the order read, and each key keeps the spelling it was loaded
  // with. The mesh name is generated.
  EXPECT_EQ(R"({"meshes":{"mesh_0":{"primitives":[{"attributes":{"COLOR_0":"c","Position":"d",)"
            R"("normal_0":"a","TEXCOORD_1":"b"},"indices":"idx","material":"mat","mode":4}]}}})",
            SavedText(meshes));
}

// A missing member fails the load, and so does one of the wrong type, such as an array for the
// attributes or a number for the indices. The mode is optional: when absent, or given as the
// string "1", it becomes triangles.
TEST(PrimitiveTest, LoadRequiresAttributesIndicesAndMaterial) {
  struct {
    const char* primitive;
    bool ok;
  } cases[] = {
      {R"({"attributes":{},"indices":"i","material":"m"})", true},  // mode 4
      {R"({"attributes":{},"indices":"i","material":"m","mode":"1"})", true},
      {R"({"indices":"i","material":"m"})", false},
      {R"({"attributes":[],"indices":"i","material":"m"})", false},
      {R"({"attributes":{},"material":"m"})", false},
      {R"({"attributes":{},"indices":1,"material":"m"})", false},
      {R"({"attributes":{},"indices":"i"})", false},
  };
  for (const auto& c : cases) {
    CglTFMeshes meshes;
    std::string text = R"({"meshes":{"m":{"primitives":[)" + std::string(c.primitive) + "]}}}";
    EXPECT_EQ(c.ok, meshes.Load(Parse(text).get())) << c.primitive;
    // Each row that loads is expected to give triangles, so a primitive with another numeric mode
    // needs a check of its own, like the one below.
    if (c.ok) {
      EXPECT_EQ(CglTFPrimitive::eTriangles, meshes.Item(0)->Item(0)->Mode());
    }
  }
  CglTFMeshes meshes;
  ASSERT_TRUE(meshes.Load(
      Parse(
          R"({"meshes":{"m":{"primitives":[{"attributes":{},"indices":"i","material":"m","mode":1.9}]}}})")
          .get()));
  // The fraction is cut off, not rounded: 1.9 gives mode 1, lines.
  EXPECT_EQ(CglTFPrimitive::eLines, meshes.Item(0)->Item(0)->Mode());
}

// Loading requires attributes, indices and material, so saving must write all three even when they
// were never set. Mode 0 must also survive as a real value: if it were taken for a missing mode,
// the second text would say 4.
TEST(PrimitiveTest, PrimitiveWithoutAttributesSavesAnEmptySetThatLoads) {
  CglTFPrimitive* primitive = new CglTFPrimitive;
  primitive->SetMode(CglTFPrimitive::ePoints);
  CglTFMesh* mesh = new CglTFMesh;
  mesh->AddPrimitive(primitive);
  CglTFMeshes meshes;
  meshes.AddMesh(mesh);
  std::string saved = SavedText(meshes);
  EXPECT_EQ(R"({"meshes":{"mesh_0":{"primitives":[{"attributes":{},"indices":"","material":"",)"
            R"("mode":0}]}}})",
            saved);
  CglTFMeshes again;
  ASSERT_TRUE(again.Load(Parse(saved).get()));
  EXPECT_EQ(saved, SavedText(again));
}

TEST(PrimitiveTest, AssignmentCopiesDeeply) {
  CglTFPrimitive a;
  a.SetIndices("i");
  a.SetMaterial("m");
  a.SetMode(CglTFPrimitive::eLineStrip);
  CglTFPrimitiveAttributes* set = new CglTFPrimitiveAttributes;
  set->AddPosition("p", nullptr);
  a.SetAttributes(set);

  CglTFPrimitive b;
  b = a;
  ASSERT_NE(nullptr, b.Attributes());
  // The copy has a set of its own, so a later change to one primitive's attributes does not reach
  // the other.
  EXPECT_NE(a.Attributes(), b.Attributes());
  EXPECT_EQ(1, b.Attributes()->PositionAccessorCount());
  EXPECT_STREQ("m", b.Material());
  EXPECT_EQ(CglTFPrimitive::eLineStrip, b.Mode());

  CglTFPrimitiveAttributes* held = b.Attributes();
  b = a;
  EXPECT_EQ(held, b.Attributes());  // a held set is copied into, not replaced
  CglTFPrimitive none;
  // Assigning from a primitive without a set leaves the target without one as well, so the pointer
  // in held is not used after this.
  b = none;
  EXPECT_EQ(nullptr, b.Attributes());
}
