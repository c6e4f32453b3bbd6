// The command line of the tarnwick tool.
#ifndef TARNWICK_TOOLS_CLI_H_
#define TARNWICK_TOOLS_CLI_H_

#include <functional>

namespace tarnwick_tool {

typedef std::function<int()> Action;

// Parses the arguments and runs the chosen subcommand; returns the exit
// status (0 done, 1 bad input or failed work, 2 bad usage).
int ParseAndRun(int argc, char** argv);

// Runs an action and turns whatever it throws into a message on standard
// error and exit status 1 (2 for a UsageError).
int RunGuarded(const Action& action);

}  // namespace tarnwick_tool

#endif  // TARNWICK_TOOLS_CLI_H_
