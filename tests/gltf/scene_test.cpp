/*
 * Checks that a scene's node names are written under scenes, defaultScene and nodes, and read back
 * from that path alone. The failing loads run one after another on a single scene, so each count
 * shows what that load left behind.
 */
#include <string>

#include "gltf/gltf_test_util.h"
#include "gtest/gtest.h"

using namespace TarnwickLib;
using gltf_test::Parse;
using gltf_test::SavedText;

TEST(SceneTest, SavesAllThreeLevels) {
  CglScene scene;
  EXPECT_EQ(R"({"scenes":{"defaultScene":{"nodes":[]}}})", SavedText(scene));
  scene.AddNode("n1");
  // A null name is kept as an empty entry, not skipped.
  scene.AddNode(nullptr);
  EXPECT_EQ(2, scene.Count());
  EXPECT_STREQ("", scene.Item(1));
  EXPECT_EQ(R"({"scenes":{"defaultScene":{"nodes":["n1",""]}}})", SavedText(scene));
  CglScene copy;
  copy = scene;
  EXPECT_EQ(SavedText(scene), SavedText(copy));
}

TEST(SceneTest, LoadReadsTheDefaultSceneOnly) {
  CglScene scene;
  scene.AddNode("old");
  ASSERT_TRUE(scene.Load(Parse(R"({"scene":"other","scenes":{"other":{"nodes":["x"]},)"
                               R"("defaultScene":{"nodes":["nowhere","b"]}}})")
                             .get()));
  ASSERT_EQ(2, scene.Count());
  EXPECT_STREQ("nowhere", scene.Item(0));

  struct {
    const char* text;
    int count;
  } bad[] = {
      {R"({})", 0},
      {R"({"scenes":[]})", 0},
      {R"({"scenes":{"scene_dragon":{"nodes":["a"]}}})", 0},
      {R"({"scenes":{"defaultScene":[]}})", 0},
      {R"({"scenes":{"defaultScene":{"nodes":{}}}})", 0},
      {R"({"scenes":{"defaultScene":{"nodes":["a",1,"b"]}}})", 1},
  };
  // The scene enters with two nodes, so a count of 0 shows that a failed load still clears it. In
  // the last row "a" is read before the number stops the load, which leaves 1.
  for (const auto& c : bad) {
    EXPECT_FALSE(scene.Load(Parse(c.text).get())) << c.text;
    EXPECT_EQ(c.count, scene.Count()) << c.text;
  }
}
