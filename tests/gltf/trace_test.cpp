// The load traces. The switch that turns them off is process-wide, so these
// tests come first in the binary; each case that needs a fresh switch runs
// its successful load in a forked child (a death-test subprocess), which
// inherits the switch while the parent has not yet loaded anything.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gltf/gltf_test_util.h"
#include "gtest/gtest.h"

using namespace TarnwickLib;
using gltf_test::Parse;
using gltf_test::TraceRecorder;

namespace {

// Holds all the sections but no buffer view, so the load succeeds with no first view to trace.
const char kEmptyModel[] =
    R"({"accessors":{},"meshes":{},"nodes":{},"scenes":{"defaultScene":{"nodes":[]}},)"
    R"("bufferViews":{}})";

// The view starts at byte 1, so the buffer must hold at least byteLength + 1 bytes for the load to
// succeed.
std::string ModelWithView(int byteLength) {
  return std::string(R"({"accessors":{},"meshes":{},"nodes":{},)") +
         R"("scenes":{"defaultScene":{"nodes":[]}},"bufferViews":{"first":)" +
         R"({"byteOffset":1,"byteLength":)" + std::to_string(byteLength) + "}}}";
}

// Runs a successful load, prints the traces joined by ';' to stderr and
// exits; called in a child process.
void LoadAndReport(const std::string& text, const unsigned char* data, int len) {
  TraceRecorder traces;
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  gltf_test::Json json = Parse(text);
  bool ok = model->LoadFromJson(json.get(), data, len);
  std::string joined;
  for (const std::string& line : traces.lines()) joined += line + ";";
  std::fprintf(stderr, "ok=%d traces=[%s]\n", ok ? 1 : 0, joined.c_str());
  // The status is 0 even when the load failed; only the "ok=" text tells the two apart.
  std::exit(0);
}

// Probes with an empty object because that load fails: it leaves a trace while the switch is on
// and does not turn it off, as a successful load would.
bool TracesStillOn() {
  TraceRecorder traces;
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  CMyJsonObj json;
  model->LoadFromJson(&json, nullptr, 0);
  return !traces.lines().empty();
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test itself.
#define SKIP_UNLESS_TRACES_ON()                                                       \
  if (!TracesStillOn())                                                               \
  GTEST_SKIP() << "a successful load earlier in this process turned the traces off; " \
                  "run this test on its own (ctest does)"

}  // namespace

// At most five bytes are traced, in upper-case hex without leading zeros, so 0x0A prints as "A". A
// length of zero or less prints none. Failed loads leave the switch on, so all rows can share one
// process.
TEST(GeoModelTraceTest, EveryFailedLoadTracesTheFirstBytesThatExist) {
  SKIP_UNLESS_TRACES_ON();
  TraceRecorder traces;
  CHCObjPtr<CHCGeoModel> model = CHCGeoModel::Create();
  CMyJsonObj empty;
  const unsigned char data[] = {0x0A, 0xFF, 0x00, 0x12, 0x03, 0x77};
  struct {
    int len;
    const char* expected;
  } cases[] = {{6, "dbg: A FF 0 12 3"},
               {5, "dbg: A FF 0 12 3"},
               {2, "dbg: A FF"},
               {0, "dbg:"},
               {-4, "dbg:"}};
  for (const auto& c : cases) {
    traces.clear();
    EXPECT_FALSE(model->LoadFromJson(&empty, data, c.len));
    ASSERT_EQ(1u, traces.lines().size()) << c.len;
    EXPECT_EQ(c.expected, traces.lines()[0]) << c.len;
  }
  traces.clear();
  // A null buffer prints no bytes even though the length claims five.
  EXPECT_FALSE(model->LoadFromJson(&empty, nullptr, 5));
  ASSERT_EQ(1u, traces.lines().size());
  EXPECT_EQ("dbg:", traces.lines()[0]);
}

TEST(GeoModelTraceTest, FirstSuccessTracesTheFirstViewWithinItsBytes) {
  SKIP_UNLESS_TRACES_ON();
  const unsigned char data[] = {0x01, 0xAB, 0x0C, 0x00, 0xEF, 0x10};
  // The view covers AB C 0 EF from byte 1 on, but its trace stops after three bytes. With length 1
  // it stops after AB, at the end of the view and not of the buffer.
  EXPECT_EXIT(LoadAndReport(ModelWithView(4), data, 6), testing::ExitedWithCode(0),
              "ok=1 traces=\\[dbg: 1 AB C 0 EF;dbg: first AB,C,0;\\]");
  EXPECT_EXIT(LoadAndReport(ModelWithView(1), data, 6), testing::ExitedWithCode(0),
              "ok=1 traces=\\[dbg: 1 AB C 0 EF;dbg: first AB;\\]");
  EXPECT_EXIT(LoadAndReport(ModelWithView(0), data, 3), testing::ExitedWithCode(0),
              "ok=1 traces=\\[dbg: 1 AB C;dbg: first;\\]");
  // Without a view the second trace is still sent, but without the word "first".
  EXPECT_EXIT(LoadAndReport(kEmptyModel, data, 0), testing::ExitedWithCode(0),
              "ok=1 traces=\\[dbg:;dbg:;\\]");
}

// The successful load runs in this process, not in a child, so it turns the traces off for every
// test after it. Tests that need them must come earlier.
TEST(GeoModelTraceTest, NoTraceAfterTheFirstSuccessfulLoad) {
  SKIP_UNLESS_TRACES_ON();
  TraceRecorder traces;
  const unsigned char data[] = {1, 2, 3, 4, 5, 6};
  gltf_test::Json json = Parse(ModelWithView(3));
  CHCObjPtr<CHCGeoModel> first = CHCGeoModel::Create();
  ASSERT_TRUE(first->LoadFromJson(json.get(), data, 6));
  ASSERT_EQ(2u, traces.lines().size());
  EXPECT_EQ("dbg: first 2,3,4", traces.lines()[1]);

  traces.clear();
  CHCObjPtr<CHCGeoModel> second = CHCGeoModel::Create();
  EXPECT_TRUE(second->LoadFromJson(json.get(), data, 6));
  CMyJsonObj empty;
  // A failed load traces nothing either once the switch is off.
  EXPECT_FALSE(second->LoadFromJson(&empty, data, 6));
  EXPECT_TRUE(traces.lines().empty());
}
