/*
 * Checks how glTF accessors hold, convert, load and save their fields and min/max bounds, and how
 * their container names and finds them. Most tests turn a JSON literal into a tree with Parse,
 * load it into a container, then read the accessor back directly or through the text from
 * SavedText. Bounds are untyped memory whose layout follows from the component code and the
 * element type, so the tests compare bytes or copy them into a typed variable first. An accessor
 * can refer to its view by pointer or by id, and several tests depend on which of the two it was
 * given. The tests share only constants and small helpers, so they can run in any order.
 */
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "gltf/gltf_test_util.h"
#include "gtest/gtest.h"

using namespace TarnwickLib;
using gltf_test::Parse;
using gltf_test::SavedText;

namespace {

// Each of these values is exact in binary, so the saved text shows them as written, such as 8.25.
// Three floats make 12 bytes, the length used in the memory comparisons below.
const float kMin3[3] = {-1.5f, 0.0f, 2.0f};
const float kMax3[3] = {1.5f, 4.0f, 8.25f};

// Loads the "accessors" of `text`; the first accessor, or null on failure.
struct Loaded {
  CglTFAccessors accessors;
  bool ok = false;
  // This depends on the count, not on ok. After a load that failed on its second accessor it still
  // returns the first, which LoadFailures relies on.
  const CglTFAccessor* first() const { return accessors.Count() ? accessors.Item(0) : nullptr; }
};

// The parsed tree is destroyed at the end of this statement, so whatever a test reads afterwards
// has to be held by the accessors themselves.
void Load(const std::string& text, Loaded* out) {
  out->ok = out->accessors.Load(Parse(text).get());
}

// Makes `body` the single accessor, under the key "a". The two closing braces end the "accessors"
// object and the root, so `body` must bring its own braces.
std::string One(const std::string& body) { return R"({"accessors":{"a":)" + body + "}}"; }

}  // namespace

TEST(AccessorTest, GivenMinAndMaxAreCopiedByElementSize) {
  // The view is declared before the container, so it outlives the accessor that points to it. Its
  // 48 bytes are four elements of 12 bytes.
  CglTFBufferView view(nullptr, 48, false, CglTFBufferView::eArrayBuffer);
  CglTFAccessors accessors;
  accessors.AddAccessor(
      new CglTFAccessor(&view, 0, CglTFAccessor::eFloat, 4, CglTFAccessor::eVec3, kMin3, kMax3));
  const CglTFAccessor* a = accessors.Item(0);
  ASSERT_NE(nullptr, a->minValue());
  // A different address with equal bytes shows that the accessor holds its own copy and does not
  // point at the caller's array.
  EXPECT_NE(static_cast<const void*>(kMin3), a->minValue());
  EXPECT_EQ(0, std::memcmp(kMin3, a->minValue(), 12));
  EXPECT_EQ(0, std::memcmp(kMax3, a->maxValue(), 12));

  // The view had no name when the accessor was built; it is named on adding.
  CglTFBufferViews views;
  CglTFBufferView* named = new CglTFBufferView(nullptr, 48, false, CglTFBufferView::eArrayBuffer);
  // This accessor gets its view before the view has a name. The id is read through the pointer
  // when asked for, so it shows the name given later by AddBufferView.
  CglTFAccessor late(named, 0, CglTFAccessor::eFloat, 4, CglTFAccessor::eVec3, kMin3, kMax3);
  views.AddBufferView(named);
  EXPECT_STREQ("bv_0", late.BufferView());
  // The rename comes after the accessor was added, yet the saved text below must carry it: saving
  // also asks the view for its current name.
  view.SetName("positions");
  EXPECT_EQ(
      R"({"accessors":{"ar_0":{"bufferView":"positions","byteOffset":0,)"
      R"("componentType":5126,"count":4,"type":"VEC3","min":[-1.5,0,2],"max":[1.5,4,8.25]}}})",
      SavedText(accessors));

  // Matrices of 9 and 16 components and unknown component codes keep none.
  const double big[16] = {0};
  // The constructor keeps bounds only for a known component code and a type of at most four
  // components. MAT4 fails on the type, and the unsigned int scalar after it fails on the code.
  CglTFAccessor mat4("v", 0, CglTFAccessor::eFloat, 1, CglTFAccessor::eMat4, big, big);
  CglTFAccessor uint("v", 0, CglTFAccessor::eUnsignedInt, 1, CglTFAccessor::eScalar, big, big);
  CglTFAccessor mat2("v", 0, CglTFAccessor::eShort, 1, CglTFAccessor::eMat2, big, nullptr);
  EXPECT_EQ(nullptr, mat4.minValue());
  EXPECT_EQ(nullptr, uint.maxValue());
  EXPECT_NE(nullptr, mat2.minValue());  // MAT2 counts 4 components: 8 bytes
  // The two bounds are independent: a null max stays null although min was copied.
  EXPECT_EQ(nullptr, mat2.maxValue());
}

TEST(AccessorTest, SetAcceptsItsOwnMinAndMaxAndKeepsTheViewPointer) {
  CglTFBufferView view(nullptr, 8, false, CglTFBufferView::eArrayBuffer);
  view.SetName("v");
  CglTFAccessor a(&view, 0, CglTFAccessor::eFloat, 4, CglTFAccessor::eVec3, kMin3, kMax3);
  // The last two arguments point into the accessor's own storage. Set has to copy them before it
  // releases the old bounds, or the comparisons below would read freed memory.
  a.Set("other", 4, CglTFAccessor::eFloat, 2, CglTFAccessor::eVec3, a.minValue(), a.maxValue());
  EXPECT_EQ(0, std::memcmp(kMin3, a.minValue(), 12));
  EXPECT_EQ(0, std::memcmp(kMax3, a.maxValue(), 12));
  EXPECT_STREQ("v", a.BufferView());  // the view pointer wins over the id
  EXPECT_EQ(4, a.ByteOffset());
  EXPECT_EQ(2, a.DataCount());
  // MAT3 has nine components, so the bounds are dropped even though the pointers passed in are
  // valid.
  a.Set("other", 0, CglTFAccessor::eFloat, 2, CglTFAccessor::eMat3, a.minValue(), a.maxValue());
  EXPECT_EQ(nullptr, a.minValue());

  CglTFAccessor copy(a);
  // Self-assignment must leave the accessor usable, because the next line copies from it.
  a = a;
  copy = a;
  // The id "other" was passed to Set twice. Getting "v" here shows that the copy took over the
  // view pointer as well.
  EXPECT_STREQ("v", copy.BufferView());
  EXPECT_EQ(CglTFAccessor::eMat3, copy.DataType());
}

TEST(AccessorTest, LoadReadsFieldsAndConvertsMinAndMax) {
  Loaded l;
  // Fractions are cut toward zero, so 12.9 gives 12 and -3.7 gives -3, and a negative count is
  // accepted. The lower-case "vec2" shows that type names match without regard to case.
  Load(One(R"({"bufferView":"bv","byteOffset":12.9,"componentType":5123,"count":-3.7,)"
           R"("type":"vec2","min":[70000.9,"x"],"max":[-1,65536]})"),
       &l);
  ASSERT_TRUE(l.ok);
  const CglTFAccessor* a = l.first();
  EXPECT_STREQ("a", a->Name());
  EXPECT_STREQ("bv", a->BufferView());
  EXPECT_EQ(12, a->ByteOffset());
  EXPECT_EQ(-3, a->DataCount());
  EXPECT_EQ(CglTFAccessor::eUnsignedShort, a->DataComponentType());
  EXPECT_EQ(CglTFAccessor::eVec2, a->DataType());
  // Code 5123 stores two bytes per component, so a VEC2 bound takes four bytes.
  std::uint16_t min[2], max[2];
  std::memcpy(min, a->minValue(), 4);
  std::memcpy(max, a->maxValue(), 4);
  EXPECT_EQ(4464, min[0]);  // 70000 keeps its low 16 bits
  // An array entry that is not a number is stored as 0 and does not make the load fail.
  EXPECT_EQ(0, min[1]);
  // -1 wraps to 65535, and 65536 wraps to 0 in the next component.
  EXPECT_EQ(65535, max[0]);
  EXPECT_EQ(0, max[1]);

  // Integer codes keep the low bits: -129 + 256 = 127, 300 - 256 = 44 and -40000 + 65536 = 25536.
  // For 5123, 1e300 first saturates to INT_MAX, whose low 16 bits are 65535. Code 5126 rounds to
  // float, which shows in the digits of 0.1 and turns 1e300 into infinity. Code 5125 is kept as a
  // double, so its fraction survives.
  struct {
    const char* body;
    const char* saved;  // the "min" member as saved
  } values[] = {
      {R"({"bufferView":"v","byteOffset":0,"componentType":5120,"count":1,"type":"SCALAR","min":[-129]})",
       "\"min\":[127]"},
      {R"({"bufferView":"v","byteOffset":0,"componentType":5121,"count":1,"type":"SCALAR","min":[300]})",
       "\"min\":[44]"},
      {R"({"bufferView":"v","byteOffset":0,"componentType":5122,"count":1,"type":"SCALAR","min":[-40000]})",
       "\"min\":[25536]"},
      {R"({"bufferView":"v","byteOffset":0,"componentType":5126,"count":1,"type":"SCALAR","min":[0.1]})",
       "\"min\":[0.100000001490116]"},
      {R"({"bufferView":"v","byteOffset":0,"componentType":5125,"count":1,"type":"SCALAR","min":[4000000000.5]})",
       "\"min\":[4000000000.5]"},
      {R"({"bufferView":"v","byteOffset":0,"componentType":5126,"count":1,"type":"SCALAR","min":[1e300]})",
       "\"min\":[inf]"},
      {R"({"bufferView":"v","byteOffset":0,"componentType":5123,"count":1,"type":"SCALAR","min":[1e300]})",
       "\"min\":[65535]"},
  };
  for (const auto& v : values) {
    Loaded one;
    Load(One(v.body), &one);
    ASSERT_TRUE(one.ok) << v.body;
    EXPECT_NE(std::string::npos, SavedText(one.accessors).find(v.saved))
        << v.body << "\n"
        << SavedText(one.accessors);
  }
}

TEST(AccessorTest, LoadKeepsMatrixAndUnknownComponentMinMaxThroughSave) {
  std::string sixteen = "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]";
  Loaded l;
  // Load keeps all sixteen values, unlike the constructor, which drops MAT4 bounds. The text saved
  // below must therefore equal the input.
  Load(
      One(R"({"bufferView":"v","byteOffset":0,"componentType":5126,"count":1,"type":"MAT4","min":)" +
          sixteen + R"(,"max":)" + sixteen + "}"),
      &l);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(R"({"accessors":{"a":{"bufferView":"v","byteOffset":0,"componentType":5126,"count":1,)"
            R"("type":"MAT4","min":)" +
                sixteen + R"(,"max":)" + sixteen + "}}}",
            SavedText(l.accessors));
  CglTFAccessor copy(*l.first());
  EXPECT_EQ(nullptr, copy.minValue());  // a copy keeps min and max by element size: none
  EXPECT_EQ(nullptr, copy.maxValue());

  // Two values are too few for a VEC3. The bound is left out as a whole, and the load still
  // succeeds.
  Loaded shortMin;
  Load(
      One(R"({"bufferView":"v","byteOffset":0,"componentType":5126,"count":1,"type":"VEC3","min":[1,2]})"),
      &shortMin);
  ASSERT_TRUE(shortMin.ok);
  EXPECT_EQ(nullptr, shortMin.first()->minValue());
}

TEST(AccessorTest, LoadFailures) {
  // The first five bodies each lack one required member; min and max are not among those. The next
  // two have an unknown type name and a type that is not a string. The last is not an object at
  // all.
  const char* bodies[] = {
      R"({"byteOffset":0,"componentType":5126,"count":1,"type":"VEC3"})",
      R"({"bufferView":"v","componentType":5126,"count":1,"type":"VEC3"})",
      R"({"bufferView":"v","byteOffset":0,"count":1,"type":"VEC3"})",
      R"({"bufferView":"v","byteOffset":0,"componentType":5126,"type":"VEC3"})",
      R"({"bufferView":"v","byteOffset":0,"componentType":5126,"count":1})",
      R"({"bufferView":"v","byteOffset":0,"componentType":5126,"count":1,"type":"VEC5"})",
      R"({"bufferView":"v","byteOffset":0,"componentType":5126,"count":1,"type":2})",
      // Present but not numbers: rejected rather than read as an unspecified value.
      R"({"bufferView":"v","byteOffset":"0","componentType":5126,"count":1,"type":"VEC3"})",
      R"({"bufferView":"v","byteOffset":0,"componentType":true,"count":1,"type":"VEC3"})",
      R"({"bufferView":"v","byteOffset":0,"componentType":5126,"count":{},"type":"VEC3"})",
      R"(7)",
  };
  for (const char* body : bodies) {
    Loaded l;
    // The good accessor comes first, so each case also shows that a failure keeps what was loaded
    // before it.
    Load(R"({"accessors":{"good":{"bufferView":"v","byteOffset":0,"componentType":5126,)"
         R"("count":1,"type":"VEC3"},"bad":)" +
             std::string(body) + "}}",
         &l);
    EXPECT_FALSE(l.ok) << body;
    ASSERT_EQ(1, l.accessors.Count()) << body;
    EXPECT_STREQ("good", l.first()->Name());
  }
  Loaded missing;
  Load("{}", &missing);
  EXPECT_FALSE(missing.ok);
  Loaded array;
  Load(R"({"accessors":[]})", &array);
  EXPECT_FALSE(array.ok);

  // A view id that is not a string reads as the empty id.
  Loaded numberId;
  // The member has to be present, as the first body in LoadFailures shows, but its kind is not
  // checked.
  Load(One(R"({"bufferView":3,"byteOffset":0,"componentType":5126,"count":1,"type":"VEC3"})"),
       &numberId);
  ASSERT_TRUE(numberId.ok);
  EXPECT_STREQ("", numberId.first()->BufferView());
}

TEST(AccessorTest, NumbersFarOutsideThe32BitRangeSaturate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The tree is built by hand because JSON text has no way to write NaN or infinity.
  CMyJsonObj a;
  a.AddItem("bufferView", "v");
  a.AddItem("byteOffset", -1e300);
  a.AddItem("componentType", nan);
  a.AddItem("count", inf);
  a.AddItem("type", "scalar");
  CMyJsonValue* min[1] = {new CMyJsonValue(-inf)};
  a.AddItem("min", min, 1);
  CMyJsonObj members;
  members.AddItem("a", new CMyJsonObj(a));
  CMyJsonObj json;
  json.AddItem("accessors", new CMyJsonObj(members));
  CglTFAccessors accessors;
  ASSERT_TRUE(accessors.Load(&json));
  // -1e300 is clamped to INT_MIN, NaN becomes 0 and infinity is clamped to INT_MAX.
  EXPECT_EQ(INT_MIN, accessors.Item(0)->ByteOffset());
  EXPECT_EQ(0, accessors.Item(0)->DataComponentType());
  EXPECT_EQ(INT_MAX, accessors.Item(0)->DataCount());
  double stored;  // component code 0 is not one of the five: kept as a double
  std::memcpy(&stored, accessors.Item(0)->minValue(), 8);
  EXPECT_EQ(-inf, stored);
}

TEST(AccessorTest, TypeOutsideTheTableSavesAnEmptyTypeThatDoesNotLoad) {
  CglTFAccessors accessors;
  // The value 9 lies past the last known type. No component count exists for it, so the bounds
  // passed in are not kept.
  accessors.AddAccessor(new CglTFAccessor("v", 0, CglTFAccessor::eFloat, 1,
                                          static_cast<CglTFAccessor::EType>(9), kMin3, kMax3));
  EXPECT_EQ(nullptr, accessors.Item(0)->minValue());
  std::string saved = SavedText(accessors);
  EXPECT_EQ(R"({"accessors":{"ar_0":{"bufferView":"v","byteOffset":0,"componentType":5126,)"
            R"("count":1,"type":""}}})",
            saved);
  // An empty type name matches no known type, so such an accessor can be saved but its text cannot
  // be loaded again.
  CglTFAccessors again;
  EXPECT_FALSE(again.Load(Parse(saved).get()));
}

TEST(AccessorsTest, NamesAndLookup) {
  CglTFAccessors accessors;
  EXPECT_STREQ("ar_0", accessors.AddAccessor(new CglTFAccessor));
  EXPECT_STREQ("ar_1", accessors.AddAccessor(new CglTFAccessor));
  EXPECT_EQ(accessors.Item(1), accessors.GetAccessor("AR_1"));
  CglTFAccessor* renamed = new CglTFAccessor;
  renamed->SetName("ar_1");
  // "ar_1" is taken, so a name is generated. The number starts at the current count, here 2.
  EXPECT_STREQ("ar_2", accessors.AddAccessor(renamed));

  // Assigning to a held accessor renames it in its container too.
  CglTFAccessor other;
  other.SetName("shared");
  *accessors.Item(0) = other;
  CglTFAccessor* next = new CglTFAccessor;
  next->SetName("ar_0");
  EXPECT_STREQ("ar_0", accessors.AddAccessor(next));  // ar_0 was freed
  CglTFAccessor* clash = new CglTFAccessor;
  clash->SetName("SHARED");
  // "SHARED" clashes with "shared" because case is ignored. Four accessors are held by now, so the
  // search starts at ar_4.
  EXPECT_STREQ("ar_4", accessors.AddAccessor(clash));

  CglTFAccessors copy;
  copy = accessors;
  ASSERT_EQ(5, copy.Count());
  // The copy holds accessors of its own, so loading into it later leaves the source alone.
  EXPECT_NE(accessors.Item(0), copy.Item(0));
  EXPECT_STREQ("shared", copy.Item(0)->Name());

  // Load replaces the content.
  ASSERT_TRUE(copy.Load(Parse(R"({"accessors":{"":{"bufferView":"v","byteOffset":0,)"
                              R"("componentType":5126,"count":1,"type":"VEC3"}}})")
                            .get()));
  ASSERT_EQ(1, copy.Count());
  // An empty key counts as no name, and numbering starts again at 0 because the five old accessors
  // are gone.
  EXPECT_STREQ("ar_0", copy.Item(0)->Name());
}
