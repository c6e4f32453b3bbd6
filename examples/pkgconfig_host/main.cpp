// Uses the installed library as a plain Makefile host does: a JSON text is
// loaded, looked up and written again, and a GBK member survives the round
// trip byte for byte. Exits 0 only when each step gives what it should.
#include <cstdio>
#include <cstring>

#include "tarnwick/tarnwick.h"

using namespace TarnwickLib;

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
  std::printf("%-32s %s\n", what, ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

}  // namespace

int main() {
  CMyJsonObj doc;
  const bool loaded = doc.Load("{\"name\":\"\xd6\xd0\xce\xc4\",\"tile\":{\"level\":12}}");
  Check(loaded, "Load");

  CMyJsonValue* level = nullptr;
  Check(loaded && doc.Value("tile\\level", level) && level->IsNumber() &&
            level->ValueNumber() == 12.0,
        "path lookup");

  CMyJsonObj again;
  const CHCString text = doc.CreateJson(false);
  CMyJsonValue* name = nullptr;
  Check(again.Load(text) && again.Value("name", name) && name->IsStr() &&
            std::strcmp(name->ValueStr(), "\xd6\xd0\xce\xc4") == 0,
        "write and load again");
  return failures == 0 ? 0 : 1;
}
