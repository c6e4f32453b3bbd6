// Runs the built tarnwick program with arguments and standard input, and
// collects its exit status and output; plus scratch directories and golden
// files for the tests.
#ifndef TARNWICK_TESTS_TOOLS_TOOL_RUNNER_H_
#define TARNWICK_TESTS_TOOLS_TOOL_RUNNER_H_

#include <string>
#include <vector>

namespace tool_test {

struct ToolResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs `tarnwick args...` with `input` on standard input.
ToolResult RunTool(const std::vector<std::string>& args, const std::string& input = "");

// A new empty directory for one test, removed at the end of the process.
std::string ScratchDir();

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// tests/tools/<relative>.
std::string SourcePath(const std::string& relative);

// Compares `actual` with tests/tools/golden/<name> byte for byte. With
// TARNWICK_UPDATE_GOLDEN=1 in the environment it writes the file instead.
// Returns an empty string when they match, else a description.
std::string CompareGolden(const std::string& name, const std::string& actual);

// The shared corpus folder, or "" when it is absent.
std::string CorpusDir();

}  // namespace tool_test

#endif  // TARNWICK_TESTS_TOOLS_TOOL_RUNNER_H_
