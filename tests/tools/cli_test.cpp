// The command line as a whole: help on every subcommand, the version, and
// the exit status of bad usage.
#include <gtest/gtest.h>

#include "tools/tool_runner.h"

namespace tool_test {
namespace {

TEST(ToolCli, VersionAndHelp) {
  ToolResult version = RunTool({"--version"});
  EXPECT_EQ(0, version.status);
  // With start position 0, rfind can match only at the very beginning, so this is a prefix test.
  // The minor version after "1." is left open.
  EXPECT_EQ(0u, version.out.rfind("tarnwick 1.", 0)) << version.out;

  ToolResult help = RunTool({"--help"});
  EXPECT_EQ(0, help.status);
  for (const char* sub : {"demo", "json", "model", "geo"})
    EXPECT_NE(std::string::npos, help.out.find(sub)) << sub;
}

TEST(ToolCli, EverySubcommandHasHelp) {
  // Groups such as json are listed both alone and with their subcommands, because help has to work
  // at either level.
  const std::vector<std::vector<std::string>> commands = {{"demo"},          {"json"},
                                                          {"json", "check"}, {"json", "format"},
                                                          {"model"},         {"model", "import"},
                                                          {"model", "info"}, {"model", "export"},
                                                          {"geo"},           {"geo", "ecef"},
                                                          {"geo", "lla"},    {"geo", "enu"},
                                                          {"geo", "gauss"},  {"geo", "ungauss"}};
  // The loop copies each list so that it can be extended. After the push even {"demo"} has two
  // elements, which makes args[1] in the messages valid.
  for (std::vector<std::string> args : commands) {
    args.push_back("--help");
    ToolResult r = RunTool(args);
    EXPECT_EQ(0, r.status) << args[0] << " " << args[1];
    EXPECT_NE(std::string::npos, r.out.find("Usage:")) << args[0] << " " << args[1];
  }
}

// Status 2 is kept apart from status 1, which the import tests expect when the command line is
// fine but the model file is refused.
TEST(ToolCli, BadUsageExitsWithTwo) {
  // The test creates none of the files named here, as the arguments alone have to decide the
  // outcome. Zone 39 of 3 degrees and zone 20 of 6 degrees both have the central meridian 117 (39
  // x 3 and 20 x 6 - 3), so that case is refused for giving two options, not for a contradiction.
  // There are 60 zones of 6 degrees, which puts 61 just out of range.
  const std::vector<std::vector<std::string>> cases = {
      {},                                              // no subcommand
      {"frobnicate"},                                  // unknown subcommand
      {"json"},                                        // group without its subcommand
      {"json", "check"},                               // missing FILE
      {"json", "format", "--bogus", "x"},              // unknown option
      {"model", "import", "in.gltf"},                  // missing -o
      {"model", "export", "stem", "-o", "out.obj"},    // unknown output kind
      {"geo", "ecef", "1", "2", "-e", "Mars"},         // unknown ellipsoid
      {"geo", "ecef", "1", "2", "-e", "6378137,0.5"},  // invf out of range
      {"geo", "gauss", "117", "40"},                   // no central meridian
      {"geo", "gauss", "117", "40", "--zone3", "39", "--zone6", "20"},
      {"geo", "gauss", "117", "40", "--zone6", "61"},
      {"geo", "ecef", "1", "2", "--precision", "30"},
      {"--code-page", "1252", "json", "check", "x"},
  };
  for (const std::vector<std::string>& args : cases) {
    // The joined arguments identify the failing case; for the case without arguments this text is
    // empty.
    std::string line;
    for (const std::string& a : args) line += a + " ";
    ToolResult r = RunTool(args);
    EXPECT_EQ(2, r.status) << line;
    // A silent exit with the right status is not enough: the user must be told something on the
    // error stream.
    EXPECT_FALSE(r.err.empty()) << line;
  }
}

}  // namespace
}  // namespace tool_test
