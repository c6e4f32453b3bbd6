// tarnwick: the library's command-line tool. The exception boundary: nothing
// a subcommand throws leaves main unreported.
#include <cstdio>
#include <new>

#include "cli.h"
#include "common.h"
#include "tarnwick/package.h"

namespace tarnwick_tool {

int RunGuarded(const Action& action) {
  try {
    return action();
  } catch (const ToolError& e) {
    Complain(e.what());
  } catch (const UsageError& e) {
    Complain(e.what());
    return kExitUsage;
  } catch (const TarnwickLib::FileError& e) {
    Complain(std::string("package file: ") + e.what());
  } catch (const std::bad_alloc&) {
    Complain("out of memory");
  } catch (const char* message) {
    // The library's string class reports a failed allocation this way.
    Complain(message);
  }
  return kExitFailed;
}

}  // namespace tarnwick_tool

// The tool never calls setlocale: it keeps the C locale whatever the user's
// environment says, so strtod and printf read and write its numbers with a
// point, as the library's JSON text has them.
int main(int argc, char** argv) { return tarnwick_tool::ParseAndRun(argc, argv); }
