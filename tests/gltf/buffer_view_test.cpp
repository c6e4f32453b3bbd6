/*
 * Checks the container that lays buffer views end to end in one packed buffer and gives each added
 * view a name. Views are either built by hand or cut by Load out of a source buffer as a JSON tree
 * describes. In both cases the container sets the offset from the lengths added before, not from
 * the tree. Names are looked up without regard to case, and that lookup has to follow every add,
 * rename and assignment. A view may own its bytes or borrow them, which decides whether a copy
 * duplicates them.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gltf/gltf_test_util.h"
#include "gtest/gtest.h"

using namespace TarnwickLib;
using gltf_test::Parse;
using gltf_test::SavedText;

namespace {

// The view borrows `data` and does not free it. Tests that only look at names and offsets leave it
// null with a nonzero length. A null or empty `name` asks the container to generate one.
CglTFBufferView* View(const char* name, int byteLength, void* data = nullptr) {
  CglTFBufferView* view =
      new CglTFBufferView(data, byteLength, false, CglTFBufferView::eTargetNone);
  view->SetName(name);
  return view;
}

// For views built with the owning flag set, which release the array themselves.
unsigned char* OwnedBytes(const std::vector<unsigned char>& bytes) {
  unsigned char* data = new unsigned char[bytes.size()];
  std::memcpy(data, bytes.data(), bytes.size());
  return data;
}

// Each byte equals its index, so a slice that starts at the wrong offset shows in its contents.
const unsigned char kSixteen[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

TEST(BufferViewsTest, AddPacksViewsBackToBackAndNamesThem) {
  CglTFBufferViews views;
  EXPECT_STREQ("bv_0", views.AddBufferView(View(nullptr, 96)));
  EXPECT_STREQ("bv_1", views.AddBufferView(View("", 24)));
  EXPECT_EQ(0, views.Item(0)->ByteOffset());
  // The second view starts where the first ends, at 96, and 96 + 24 gives the total of 120.
  EXPECT_EQ(96, views.Item(1)->ByteOffset());
  EXPECT_EQ(120, views.BufferLen());
  EXPECT_EQ(2, views.Count());
}

TEST(BufferViewsTest, IdsStartAtTheCountAndSkipTakenNamesIgnoringCase) {
  CglTFBufferViews upper;
  upper.AddBufferView(View(nullptr, 1));
  // "BV_0" clashes with "bv_0", so the view loses its own name and gets the number of views held,
  // 1.
  EXPECT_STREQ("bv_1", upper.AddBufferView(View("BV_0", 1)));

  CglTFBufferViews taken;
  taken.AddBufferView(View("a", 1));
  taken.AddBufferView(View("bv_2", 1));
  // Two views are held, so the search starts at bv_2, finds it taken and moves on to bv_3.
  EXPECT_STREQ("bv_3", taken.AddBufferView(View(nullptr, 1)));

  CglTFBufferViews roof;
  EXPECT_STREQ("Roof", roof.AddBufferView(View("Roof", 1)));
  EXPECT_EQ(roof.Item(0), roof.GetBufferView("roof"));
  // Lookup compares whole names: a longer name that starts with a held one does not match.
  EXPECT_EQ(nullptr, roof.GetBufferView("roofs"));
  EXPECT_EQ(nullptr, roof.GetBufferView(nullptr));
}

TEST(BufferViewsTest, CaseFoldingLeavesDoubleByteCharactersAlone) {
  // In GBK "\x81\x41" and "\x81\x61" are two different characters whose
  // trail bytes happen to be 'A' and 'a'.
  CglTFBufferViews views;
  views.AddBufferView(View("\x81\x41", 1));
  // Folding byte by byte would turn 0x41 into 0x61 and make the two names equal, and this view
  // would then be called bv_1.
  EXPECT_STREQ("\x81\x61", views.AddBufferView(View("\x81\x61", 1)));
  EXPECT_EQ(views.Item(1), views.GetBufferView("\x81\x61"));
}

TEST(BufferViewsTest, RenamedViewsFreeAndTakeNames) {
  CglTFBufferViews views;
  views.AddBufferView(View(nullptr, 1));  // bv_0
  views.Item(0)->SetName("x");
  EXPECT_STREQ("bv_0", views.AddBufferView(View("bv_0", 1)));  // free again
  EXPECT_STREQ("bv_2", views.AddBufferView(View("X", 1)));     // taken by the rename
  // This gives bv_0 up again, but the next id is still bv_4. The search starts at the count, 3,
  // and never goes back to lower free numbers.
  views.Item(1)->SetName("bv_3");
  EXPECT_STREQ("bv_4", views.AddBufferView(View(nullptr, 1)));  // bv_3 taken by a rename
}

// Adds named, unnamed and renamed views at random and checks every id
// against the plain rule: keep a free name, else try "bv_<count>",
// "bv_<count+1>", ... scanning every view for each candidate.
TEST(BufferViewsTest, GeneratedIdsMatchTheScanningRule) {
  // The fixed seed gives the same sequence on each run, so a reported step can be reproduced.
  std::mt19937 random(7);
  CglTFBufferViews views;
  std::vector<std::string> names;  // lower case; ids and test names are ASCII
  auto taken = [&](const std::string& name) {
    for (const std::string& n : names) {
      if (n == name) return true;
    }
    return false;
  };
  for (int step = 0; step < 3000; ++step) {
    // One step in ten renames a view, two add a view with an upper-case name and seven add one
    // without a name. A rename drawn while there are no views falls through to an add.
    int action = random() % 10;
    if (action == 0 && !names.empty()) {
      int i = random() % names.size();
      std::string name = "bv_" + std::to_string(random() % 40);
      // A rename is not checked for clashes, so with 40 possible names several views soon share
      // one. Renaming one of them must then leave the name taken by the others.
      views.Item(i)->SetName(name.c_str());
      names[i] = name;
      continue;
    }
    std::string name = action < 3 ? "BV_" + std::to_string(random() % 3000) : "";
    std::string expected = name;
    for (char& c : expected) c = static_cast<char>(std::tolower(c));
    if (expected.empty() || taken(expected)) {
      for (int n = static_cast<int>(names.size());; ++n) {
        expected = "bv_" + std::to_string(n);
        if (!taken(expected)) break;
      }
    }
    const char* got = views.AddBufferView(View(name.c_str(), 1));
    std::string lower = got;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    // Stops at the first mismatch, since the names kept here and those in the container would
    // differ from then on.
    ASSERT_EQ(expected, lower) << "step " << step;
    names.push_back(expected);
  }
}

TEST(BufferViewsTest, SaveWritesTargetOnlyWhenSet) {
  CglTFBufferViews views;
  views.AddBufferView(View("a", 96));
  views.AddBufferView(
      new CglTFBufferView(nullptr, 24, false, CglTFBufferView::eElementArrayBuffer));
  EXPECT_EQ(R"({"bufferViews":{"a":{"buffer":"binary_glTF","byteOffset":0,"byteLength":96},)"
            R"("bv_1":{"buffer":"binary_glTF","byteOffset":96,"byteLength":24,"target":34963}}})",
            SavedText(views));
  // An empty container still writes its member, which Load needs in order to succeed.
  EXPECT_EQ(R"({"bufferViews":{}})", SavedText(CglTFBufferViews()));
}

TEST(BufferViewsTest, LoadSlicesEachViewAndPacksItAnew) {
  // "skip" is not an object and is passed over without an error. The "buffer" name "other" does
  // not matter to the load.
  gltf_test::Json json = Parse(
      R"({"bufferViews":{"skip":5,"v":{"buffer":"other","byteOffset":8,"byteLength":4,"target":34962}}})");
  CglTFBufferViews views;
  ASSERT_TRUE(views.Load(json.get(), kSixteen, 16));
  ASSERT_EQ(1, views.Count());
  const CglTFBufferView* view = views.Item(0);
  EXPECT_STREQ("v", view->Name());
  // Offset 8 only says where to read in the source. In the container the view is the first one and
  // starts at 0.
  EXPECT_EQ(0, view->ByteOffset());
  EXPECT_EQ(4, view->ByteLen());
  EXPECT_TRUE(view->NeedDel());
  EXPECT_EQ(CglTFBufferView::eArrayBuffer, view->Target());
  EXPECT_EQ(0, std::memcmp(view->Data(), kSixteen + 8, 4));
  // The view has its own copy of the four bytes, so the source buffer may go away after the load.
  EXPECT_NE(static_cast<const void*>(kSixteen + 8), view->Data());

  // A second load appends: generated names, offsets after the first load.
  ASSERT_TRUE(views.Load(json.get(), kSixteen, 16));
  EXPECT_EQ(2, views.Count());
  EXPECT_EQ(8, views.BufferLen());
  EXPECT_STREQ("bv_1", views.Item(1)->Name());
  EXPECT_EQ(4, views.Item(1)->ByteOffset());
}

TEST(BufferViewsTest, LoadRejectsSlicesOutsideTheBufferAndBadMembers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Offsets and lengths are doubles here so that they can go beyond an int. In the 32-bit case,
  // 2147483647 + 1 would wrap to a negative end and pass a plain comparison with 16, so the sum
  // must not be formed that way.
  struct Case {
    const char* name;
    double byteOffset, byteLength;
    int srcLen;
  } cases[] = {
      {"past the end", 10, 8, 16},
      {"negative offset", -1, 4, 16},
      {"negative length", 0, -1, 16},
      {"offset + length overflows 32 bits", 2147483647.0, 1, 16},
      {"length overflows with a huge buffer size", 1, 2147483647.0, 2147483647},
      {"huge offset", 1e300, 1, 16},
      {"huge negative length", 0, -1e300, 16},
      {"infinite offset", inf, 0, 16},
      {"negative buffer size", 0, 0, -1},
      {"NaN length taken as 0 still needs a buffer", 0, nan, -5},
  };
  for (const Case& c : cases) {
    CMyJsonObj view;
    view.AddItem("byteOffset", c.byteOffset);
    view.AddItem("byteLength", c.byteLength);
    CMyJsonObj members;
    members.AddItem("ok", Parse(R"({"byteOffset":0,"byteLength":2})").release());
    members.AddItem("bad", new CMyJsonObj(view));
    CMyJsonObj json;
    json.AddItem("bufferViews", new CMyJsonObj(members));
    CglTFBufferViews views;
    // The buffer pointer is never read past srcLen bytes; kSixteen suffices
    // because every case fails before any copy beyond 16 bytes.
    EXPECT_FALSE(views.Load(&json, kSixteen, c.srcLen)) << c.name;
    // The "ok" view needs two bytes. With a negative buffer size it is the first to fail, so
    // nothing is held then.
    EXPECT_EQ(c.srcLen >= 2 ? 1 : 0, views.Count()) << c.name << ": earlier views stay";
  }

  // The container must be an object, and each view needs both byteOffset and byteLength as
  // numbers.
  const char* badTrees[] = {
      R"({})",
      R"({"bufferViews":[]})",
      R"({"bufferViews":{"v":{"byteLength":4}}})",
      R"({"bufferViews":{"v":{"byteOffset":0}}})",
      R"({"bufferViews":{"v":{"byteOffset":"0","byteLength":4}}})",
      R"({"bufferViews":{"v":{"byteOffset":0,"byteLength":true}}})",
  };
  for (const char* text : badTrees) {
    CglTFBufferViews views;
    EXPECT_FALSE(views.Load(Parse(text).get(), kSixteen, 16)) << text;
  }
  CglTFBufferViews views;
  // A null source is accepted as long as no bytes are needed from it, and a view of length 0 still
  // counts as a view.
  EXPECT_TRUE(views.Load(Parse(R"({"bufferViews":{}})").get(), nullptr, 0));
  EXPECT_TRUE(views.Load(Parse(R"({"bufferViews":{"e":{"byteOffset":0,"byteLength":0}}})").get(),
                         nullptr, 0));
  EXPECT_EQ(1, views.Count());
}

TEST(BufferViewsTest, AssignmentCopiesOwnedBytesAndKeepsBorrowedOnes) {
  unsigned char borrowed[3] = {7, 8, 9};
  CglTFBufferViews source;
  source.AddBufferView(
      new CglTFBufferView(OwnedBytes({1, 2, 3, 4}), 4, true, CglTFBufferView::eArrayBuffer));
  source.AddBufferView(View("b", 3, borrowed));

  CglTFBufferViews* copy = new CglTFBufferViews;
  // This view must vanish on assignment, with its length of 5: the total afterwards is 4 + 3 = 7.
  copy->AddBufferView(View("old", 5));
  *copy = source;
  *copy = *copy;
  ASSERT_EQ(2, copy->Count());
  EXPECT_EQ(7, copy->BufferLen());
  // Owned bytes are duplicated, so each container frees its own array. Borrowed bytes keep the
  // same address, and neither container frees them.
  EXPECT_NE(source.Item(0)->Data(), copy->Item(0)->Data());
  EXPECT_EQ(0, std::memcmp(copy->Item(0)->Data(), "\1\2\3\4", 4));
  EXPECT_TRUE(copy->Item(0)->NeedDel());
  EXPECT_EQ(borrowed, copy->Item(1)->Data());
  EXPECT_FALSE(copy->Item(1)->NeedDel());
  EXPECT_EQ(4, copy->Item(1)->ByteOffset());
  EXPECT_STREQ("b", copy->Item(1)->Name());
  EXPECT_EQ(copy->Item(1), copy->GetBufferView("B"));
  EXPECT_STREQ("bv_2", copy->AddBufferView(View("b", 1)));  // names are indexed in the copy
  // The source is still read below, so deleting the copy must not touch the source's bytes.
  delete copy;

  // A single view: the target keeps its place in its own container.
  CglTFBufferViews target;
  target.AddBufferView(View("first", 2));
  target.AddBufferView(View("second", 4));
  *target.Item(1) = *source.Item(0);
  // The offset stays at 2, the length of "first", while the name and the bytes come from the
  // assigned view.
  EXPECT_EQ(2, target.Item(1)->ByteOffset());
  EXPECT_STREQ("bv_0", target.Item(1)->Name());
  EXPECT_EQ(0, std::memcmp(target.Item(1)->Data(), "\1\2\3\4", 4));
}
