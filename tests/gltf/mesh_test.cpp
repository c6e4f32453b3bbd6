/*
 * Exercises meshes and their container: a mesh either names a block or holds primitives, and the
 * two forms save and load differently. Most checks go through CglTFMeshes, using Parse for its
 * input and SavedText for its output. Meshes are created with new because the container that
 * accepts them takes them over.
 */
#include <string>

#include "gltf/gltf_test_util.h"
#include "gtest/gtest.h"

using namespace TarnwickLib;
using gltf_test::Parse;
using gltf_test::SavedText;

namespace {

// A complete primitive that loads; the tests splice it into larger texts.
const char kPrimitive[] =
    R"({"attributes":{"POSITION":"p"},"indices":"i","material":"m","mode":4})";

}  // namespace

TEST(MeshTest, BlockMeshRefusesPrimitivesAndSavesOnlyItsBlock) {
  CglTFMesh* block = new CglTFMesh("B");
  EXPECT_STREQ("B", block->BlockName());
  CglTFPrimitive primitive;
  // A refused primitive is not taken over, which is why one on the stack can be passed here.
  EXPECT_FALSE(block->AddPrimitive(&primitive));  // stays ours
  EXPECT_EQ(0, block->Count());

  CglTFMesh* plain = new CglTFMesh(nullptr);
  EXPECT_EQ(nullptr, plain->BlockName());
  EXPECT_TRUE(plain->AddPrimitive(new CglTFPrimitive));
  // An empty block name counts as none, the same as null.
  EXPECT_EQ(nullptr, CglTFMesh("").BlockName());

  CglTFMeshes meshes;
  EXPECT_STREQ("mesh_0", meshes.AddMesh(block));
  EXPECT_STREQ("mesh_1", meshes.AddMesh(plain));
  meshes.AddMesh(new CglTFMesh);
  EXPECT_EQ(R"({"meshes":{"mesh_0":{"BLOCK":"B"},"mesh_1":{"primitives":[{"attributes":{},)"
            R"("indices":"","material":"","mode":4}]},"mesh_2":{"primitives":[]}}})",
            SavedText(meshes));
  EXPECT_EQ(meshes.Item(1), meshes.GetMesh("MESH_1"));
}

TEST(MeshTest, LoadReadsABlockOrPrimitives) {
  CglTFMeshes meshes;
  // "A" has both members and the block wins, leaving it without primitives. In "a" the text and
  // the number are skipped, so one primitive remains.
  ASSERT_TRUE(meshes.Load(Parse(std::string(R"({"meshes":{"A":{"BLOCK":"blk","primitives":[)") +
                                kPrimitive + R"(]},"a":{"primitives":["x",)" + kPrimitive +
                                R"(,7]},"e":{"primitives":[]}}})")
                              .get()));
  ASSERT_EQ(3, meshes.Count());
  EXPECT_STREQ("A", meshes.Item(0)->Name());
  EXPECT_STREQ("blk", meshes.Item(0)->BlockName());
  EXPECT_EQ(0, meshes.Item(0)->Count());
  EXPECT_STREQ("mesh_1", meshes.Item(1)->Name());  // "a" matches "A" ignoring case
  EXPECT_EQ(1, meshes.Item(1)->Count());
  EXPECT_EQ(0, meshes.Item(2)->Count());
}

TEST(MeshTest, LoadFailures) {
  // Each entry follows a good mesh, so the count of 1 below shows that loading stopped at the bad
  // one. An empty primitives array would load, but a missing or mistyped one does not.
  const char* bad[] = {
      R"({"BLOCK":5})",
      R"({})",
      R"({"primitives":{}})",
      R"({"primitives":[{"attributes":{},"indices":"i"}]})",
      R"("text")",
  };
  for (const char* mesh : bad) {
    CglTFMeshes meshes;
    std::string text = R"({"meshes":{"ok":{"BLOCK":"b"},"bad":)" + std::string(mesh) + "}}";
    EXPECT_FALSE(meshes.Load(Parse(text).get())) << mesh;
    EXPECT_EQ(1, meshes.Count()) << mesh << ": the meshes before stay";
  }
  CglTFMeshes meshes;
  meshes.AddMesh(new CglTFMesh);
  EXPECT_FALSE(meshes.Load(Parse("{}").get()));
  EXPECT_EQ(0, meshes.Count());  // emptied before looking
}

TEST(MeshTest, AssignmentCopiesPrimitives) {
  CglTFMeshes source;
  ASSERT_TRUE(source.Load(Parse(std::string(R"({"meshes":{"m":{"primitives":[)") + kPrimitive +
                                "]},\"b\":{\"BLOCK\":\"x\"}}}")
                              .get()));
  CglTFMeshes* copy = new CglTFMeshes;
  *copy = source;
  *copy = *copy;
  EXPECT_EQ(SavedText(source), SavedText(*copy));
  // The primitives are distinct objects, so deleting the copy further down must leave the source
  // intact.
  EXPECT_NE(source.Item(0)->Item(0), copy->Item(0)->Item(0));
  CglTFMesh single;
  single = *source.Item(1);
  EXPECT_STREQ("x", single.BlockName());
  EXPECT_STREQ("b", single.Name());
  delete copy;
  EXPECT_EQ(1, source.Item(0)->Count());
}
