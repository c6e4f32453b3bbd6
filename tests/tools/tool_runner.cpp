/*
 * Runs the program under test as a child process whose three standard streams are plain files, and
 * compares results with golden files. RunTool takes a numbered directory from ScratchDir, writes
 * the input there, spawns the program, waits for it and only then reads the two output files back.
 * The directories hang below one root, which is created on first use and deleted by an exit
 * handler. Root and counter are process-wide state without a lock, so scratch directories are to
 * be taken from one thread at a time.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tool_test {

namespace {

// Every scratch directory of the process lives below one root, removed at
// exit. The name is kept in a plain array, which outlives every destructor.
char g_root[64];

void RemoveRoot() {
  std::string command = std::string("rm -rf '") + g_root + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", g_root);
}

std::string ScratchRoot() {
  if (g_root[0] == '\0') {
    std::snprintf(g_root, sizeof g_root, "/tmp/tarnwick-tool-test-XXXXXX");
    // mkdtemp replaces the X's in place, so g_root then holds the real name. If it fails, the
    // shared /tmp itself serves as root, and the next line then leaves RemoveRoot unregistered, as
    // it would delete all of /tmp.
    if (mkdtemp(g_root) == nullptr) std::snprintf(g_root, sizeof g_root, "/tmp");
    if (std::string(g_root) != "/tmp") std::atexit(RemoveRoot);
  }
  return g_root;
}

}  // namespace

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string ScratchDir() {
  static int counter = 0;
  std::string dir = ScratchRoot() + "/" + std::to_string(++counter);
  mkdir(dir.c_str(), 0777);
  return dir;
}

ToolResult RunTool(const std::vector<std::string>& args, const std::string& input) {
  std::string dir = ScratchDir();
  std::string in = dir + "/stdin", out = dir + "/stdout", err = dir + "/stderr";
  WriteBytes(in, input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv_strings;
  argv_strings.push_back(TARNWICK_TOOL);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argv_strings, which is complete by now; a later push_back there could
  // reallocate and leave them dangling.
  for (std::string& a : argv_strings) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  ToolResult result;
  pid_t pid = 0;
  if (posix_spawn(&pid, TARNWICK_TOOL, &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    // A child ended by a signal fails WIFEXITED and leaves status at -1, as a failed spawn does.
    if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
      result.status = WEXITSTATUS(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadBytes(out);
  result.err = ReadBytes(err);
  return result;
}

std::string SourcePath(const std::string& relative) {
  return std::string(TOOLS_TEST_DIR) + "/" + relative;
}

std::string CompareGolden(const std::string& name, const std::string& actual) {
  std::string path = SourcePath("golden/" + name);
  const char* update = std::getenv("TARNWICK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    WriteBytes(path, actual);
    return "";
  }
  // ReadBytes gives "" for a missing file, so absence is tested first to keep it apart from an
  // empty golden file.
  if (!Exists(path)) return "golden file " + path + " is missing";
  std::string expected = ReadBytes(path);
  if (expected == actual) return "";
  // Counts the equal leading bytes: "abc" against "abd" gives 2, and so does "ab" against "abc",
  // where the shorter text ends.
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return "differs from " + path + " at byte " + std::to_string(at) + "\n--- expected ---\n" +
         expected + "\n--- actual ---\n" + actual;
}

std::string CorpusDir() {
  std::string dir = std::string(TARNWICK_SHARED_DIR) + "/corpus";
  return Exists(dir) ? dir : "";
}

}  // namespace tool_test
