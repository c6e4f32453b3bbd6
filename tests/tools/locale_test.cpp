// The tool's numbers do not follow the user's locale: run in a comma-decimal
// environment, it reads and writes exactly what it does in the C locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "json/comma_locale.h"
#include "tools/tool_runner.h"

namespace tool_test {
namespace {

// One tool run as plain data, so that the same arguments and standard input can be replayed in
// both environments.
struct Invocation {
  std::vector<std::string> args;
  std::string input;
};

TEST(ToolLocale, CommaEnvironmentChangesNoNumber) {
  const Invocation runs[] = {
      {{"geo", "ecef"}, ReadBytes(SourcePath("data/points.txt"))},
      {{"geo", "lla", "-p", "9", "-2177891.0461", "4389256.4141", "4069505.7480"}, ""},
      {{"geo", "gauss", "--zone6", "20", "-e", "6378137,298.257222101", "116.3913", "39.9075"}, ""},
      {{"json", "format", "-"}, "{\"x\":-2178544.417326599825174,\"y\":[1.5e3,0.1,-2.5E-7]}"},
      {{"json", "format", "--compact", SourcePath("data/sample.json")}, ""},
  };
  // Results are recorded before the locale changes and in the order of `runs`, so expected[i]
  // belongs to runs[i].
  std::vector<ToolResult> expected;
  for (const Invocation& run : runs) expected.push_back(RunTool(run.args, run.input));

  tarnwick_test::CommaLocale comma;
  // Skipping here leaves LC_ALL untouched, so there is nothing to put back.
  if (!comma.Entered()) GTEST_SKIP() << comma.Problem();
  const char* oldAll = std::getenv("LC_ALL");
  // Copied, because setenv may invalidate the pointer from getenv; afterwards oldAll serves only
  // as a null test.
  const std::string saved = oldAll != nullptr ? oldAll : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(runs[i].args[0] + " " + runs[i].args[1]);
    ToolResult r = RunTool(runs[i].args, runs[i].input);
    // EXPECT rather than ASSERT: a mismatch must not return before LC_ALL is restored below.
    EXPECT_EQ(r.status, expected[i].status);
    EXPECT_EQ(r.out, expected[i].out);
    EXPECT_EQ(r.err, expected[i].err);
  }
  // An unset variable differs from an empty one, so it is removed again.
  if (oldAll != nullptr) {
    setenv("LC_ALL", saved.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace tool_test
