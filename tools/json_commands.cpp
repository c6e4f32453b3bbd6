// `json check` and `json format`: the library's reader and writer on files.
#include <cstdio>
#include <string>

#include "commands.h"
#include "common.h"
#include "json_util.h"
#include "tarnwick/json.h"

namespace tarnwick_tool {

namespace {

using TarnwickLib::CHCString;
using TarnwickLib::CMyJsonObj;

}  // namespace

// Each file has its own try block, so a file that cannot be read or parsed is reported and the
// loop goes on to the next. One failure is enough to make the exit status kExitFailed, whatever
// follows it.
int RunJsonCheck(const JsonCheckOptions& options) {
  int status = kExitOk;
  for (const std::string& path : options.files) {
    std::string error;
    try {
      std::string text = ReadFile(path);
      CMyJsonObj json;
      if (LoadDialectText(path, text, &json, &error)) {
        std::printf("%s: ok\n", DisplayName(path).c_str());
        continue;
      }
    } catch (const ToolError& e) {
      error = e.what();
    }
    Complain(error);
    status = kExitFailed;
  }
  return status;
}

int RunJsonFormat(const JsonFormatOptions& options) {
  std::string text = ReadFile(options.file);
  CMyJsonObj json;
  std::string error;
  // Throwing here, before any output, keeps standard output empty when the input does not parse.
  if (!LoadDialectText(options.file, text, &json, &error)) throw ToolError(error);
  CHCString out = json.CreateJson(!options.compact);
  // Writes by length, so the text is not cut at a zero byte.
  std::fwrite(static_cast<const char*>(out), 1, static_cast<std::size_t>(out.GetLength()), stdout);
  std::fputc('\n', stdout);
  return kExitOk;
}

}  // namespace tarnwick_tool
