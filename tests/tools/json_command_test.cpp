// `json check` and `json format`: the library's reader and writer on files
// and standard input, with the reader's messages and their lines.
#include <gtest/gtest.h>

#include "tools/tool_runner.h"

namespace tool_test {
namespace {

TEST(ToolJson, FormatMatchesGoldenFiles) {
  std::string input = SourcePath("data/sample.json");
  ToolResult formatted = RunTool({"json", "format", input});
  EXPECT_EQ(0, formatted.status) << formatted.err;
  EXPECT_EQ("", CompareGolden("json_format.txt", formatted.out));
  ToolResult compact = RunTool({"json", "format", "--compact", input});
  EXPECT_EQ(0, compact.status) << compact.err;
  EXPECT_EQ("", CompareGolden("json_format_compact.txt", compact.out));

  // Standard input gives the same bytes, and the output reads back to itself.
  ToolResult piped = RunTool({"json", "format", "-"}, ReadBytes(input));
  EXPECT_EQ(formatted.out, piped.out);
  ToolResult again = RunTool({"json", "format", "-"}, formatted.out);
  EXPECT_EQ(formatted.out, again.out);
}

TEST(ToolJson, CheckReportsTheReadersMessageWithFileAndLine) {
  struct Case {
    std::string text;
    std::string message;  // what stderr holds after "tarnwick: FILE"
  };
  const Case cases[] = {
      {"[1, 2]", ":1: Can't find {"},
      {"\n\n  7", ":3: Can't find {"},
      {"{\"a\": 1,\n\"b\" 2}", ":2: Can't find ':' : 2}"},
      {"{\"a\": 1,\n\n\"s\": \"open", ":3: Invalid string : \"open"},
      {"{\"k", ":1: Invalid key: k"},
      {"{\"a\": [1, 2", ":1: Invalid number : 2"},
      // A full excerpt is placed by finding it in the text.
      {"{\"a\": 1,\n\"b\" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ}",
       ":2: Can't find ':' : abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX"},
      // One that occurs twice cannot be placed: no line then.
      {"{\"a\": \"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\",\n\"b\" "
       "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ}",
       ": Can't find ':' : abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX"},
      {std::string("{\"a\": 1}\n\0{", 10), ":2: NUL byte in the text"},
  };
  for (const Case& c : cases) {
    std::string file = ScratchDir() + "/bad.json";
    WriteBytes(file, c.text);
    ToolResult r = RunTool({"json", "check", file});
    EXPECT_EQ(1, r.status) << c.text;
    EXPECT_EQ("tarnwick: " + file + c.message + "\n", r.err) << c.text;
    EXPECT_EQ("", r.out) << c.text;
  }
}

TEST(ToolJson, CheckGoesOnAfterAFailure) {
  std::string dir = ScratchDir();
  WriteBytes(dir + "/good.json", "{\"a\": 1}");
  WriteBytes(dir + "/bad.json", "{\"a\": ");
  ToolResult r = RunTool(
      {"json", "check", dir + "/bad.json", dir + "/missing.json", dir + "/good.json", "-"}, "{}");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(dir + "/good.json: ok\n<stdin>: ok\n", r.out);
  EXPECT_NE(std::string::npos, r.err.find(dir + "/bad.json:1: ")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find(dir + "/missing.json: cannot open: ")) << r.err;
}

TEST(ToolJson, FormatFailsOnBadInput) {
  ToolResult r = RunTool({"json", "format", "-"}, "{\"a\": \"b");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("tarnwick: <stdin>:1: Invalid string : \"b\n", r.err);
  EXPECT_EQ("", r.out);
}

}  // namespace
}  // namespace tool_test
