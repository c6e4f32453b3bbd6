/*
 * Covers what a node writes, what it accepts on loading, and how its child references follow
 * names. Children can be given as an id or as a node object, and the last test shows the
 * difference: an object entry reports the node's current name, while an id stays as given. Loading
 * is lenient with single members but fails if "nodes" itself is not an object.
 */
#include <string>

#include "gltf/gltf_test_util.h"
#include "gtest/gtest.h"

using namespace TarnwickLib;
using gltf_test::Parse;
using gltf_test::SavedText;

TEST(NodeTest, SaveWritesListsAlwaysAndTransformsWhenSet) {
  CglTFNodes nodes;
  nodes.AddNode(new CglTFNode);
  CglTFNode* full = new CglTFNode;
  double matrix[16];
  // Sixteen distinct values, 0.5 to 15.5, so that a transposed or shifted matrix would change the
  // text.
  for (int i = 0; i < 16; ++i) matrix[i] = i + 0.5;
  CHCVec3Base<double> t = {{1, 2, 3}};
  CHCVec3Base<double> s = {{4, 5, 6}};
  CHCVec4d r = {{0, 0, 0.5, 1}};
  // Set in a different order from the one in the saved text, which is matrix, scale, translation,
  // rotation whatever the order of the calls.
  full->SetRotation(&r);
  full->SetTranslation(&t);
  full->SetScale(&s);
  full->SetMatrix(matrix);
  full->AddMesh("m0");
  // A null mesh id is dropped, so MeshCount() stays at 1.
  full->AddMesh(nullptr);
  full->AddChildren("c");
  nodes.AddNode(full);
  EXPECT_EQ(1, full->MeshCount());
  EXPECT_EQ(R"({"nodes":{"node_0":{"children":[],"meshes":[]},"node_1":{"children":["c"],)"
            R"("meshes":["m0"],"matrix":[0.5,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,10.5,11.5,12.5,)"
            R"(13.5,14.5,15.5],"scale":[4,5,6],"translation":[1,2,3],"rotation":[0,0,0.5,1]}}})",
            SavedText(nodes));

  full->SetMatrix(nullptr);
  // The second call checks that clearing a matrix that is already gone does no harm.
  full->SetMatrix(nullptr);
  full->SetRotation(nullptr);
  EXPECT_EQ(nullptr, full->Matrix());
  EXPECT_EQ(nullptr, full->Rotation());
  EXPECT_EQ(4, (*full->Scale())[0]);
}

TEST(NodeTest, LoadKeepsWellFormedMembersOnly) {
  CglTFNodes nodes;
  // Lists drop entries that are not strings. A transform with the wrong number of values is
  // dropped whole, but in one of the right length a value that is not a number reads as 0. "skip"
  // is not an object and is passed over.
  ASSERT_TRUE(nodes.Load(
      Parse(R"({"nodes":{"skip":"x","n":{"children":[1,"c1"],"meshes":["m",false],)"
            R"("matrix":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"translation":[1,"y",3],)"
            R"("scale":[1,2],"rotation":{}},"both":{"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1],)"
            R"("translation":[5,6,7]}}})")
          .get()));
  ASSERT_EQ(2, nodes.Count());
  const CglTFNode* n = nodes.Item(0);
  EXPECT_STREQ("n", n->Name());
  ASSERT_EQ(1, n->ChildrenCount());
  EXPECT_STREQ("c1", n->GetChildren(0));
  ASSERT_EQ(1, n->MeshCount());
  EXPECT_STREQ("m", n->GetMesh(0));
  EXPECT_EQ(nullptr, n->Matrix());  // 15 values
  ASSERT_NE(nullptr, n->Translation());
  EXPECT_EQ(1, (*n->Translation())[0]);
  EXPECT_EQ(0, (*n->Translation())[1]);
  EXPECT_EQ(3, (*n->Translation())[2]);
  EXPECT_EQ(nullptr, n->Scale());
  EXPECT_EQ(nullptr, n->Rotation());
  EXPECT_EQ(R"({"nodes":{"n":{"children":["c1"],"meshes":["m"],"translation":[1,0,3]},)"
            R"("both":{"children":[],"meshes":[],"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1],)"
            R"("translation":[5,6,7]}}})",
            SavedText(nodes));
  EXPECT_FALSE(nodes.Load(Parse(R"({"nodes":[]})").get()));
  // The failed load has emptied the container of its two earlier nodes.
  EXPECT_EQ(0, nodes.Count());
}

TEST(NodeTest, ChildrenByObjectReportTheNameGivenOnAdding) {
  CglTFNodes nodes;
  CglTFNode* parent = new CglTFNode;
  CglTFNode* child = new CglTFNode;
  parent->AddChildren(child);
  parent->AddChildren("byId");
  nodes.AddNode(parent);
  nodes.AddNode(new CglTFNode);
  nodes.AddNode(child);
  // The child was linked while it had no name and was added third, hence node_2.
  EXPECT_STREQ("node_2", parent->GetChildren(0));
  EXPECT_STREQ("byId", parent->GetChildren(1));
  EXPECT_EQ(child, nodes.GetNode("NODE_2"));

  // A copied container keeps its hierarchy among its own nodes.
  CglTFNodes* copy = new CglTFNodes;
  *copy = nodes;
  // Renames the source's child. The copy's entry points at the copy's own third node, so it still
  // reads "node_2".
  child->SetName("renamed");
  EXPECT_STREQ("node_2", copy->Item(0)->GetChildren(0));
  EXPECT_EQ(SavedText(*copy), R"({"nodes":{"node_0":{"children":["node_2","byId"],"meshes":[]},)"
                              R"("node_1":{"children":[],"meshes":[]},)"
                              R"("node_2":{"children":[],"meshes":[]}}})");
  // Renaming that third node shows up in the copy's child entry, which proves the link is to an
  // object and not to a stored name.
  copy->Item(2)->SetName("moved");
  EXPECT_STREQ("moved", copy->Item(0)->GetChildren(0));
  delete copy;

  CglTFNode single;
  single = *parent;
  EXPECT_STREQ("renamed", single.GetChildren(0));  // a single node keeps the pointers
}
