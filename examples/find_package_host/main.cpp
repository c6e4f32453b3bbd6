// Uses the installed library as a host does: a GBK string, a conversion, a
// formatted string and a package file written and read back. Exits 0 only
// when each step gives what it should.
#include <cstdio>
#include <cstring>

#include "tarnwick/tarnwick.h"

using namespace TarnwickLib;

namespace {

int failures = 0;

// A global string filled in main: it must outlive nothing it needs, in a
// static link as much as in a shared one (its buffer's pool outlives it).
CHCString g_lastStep;

void Check(bool ok, const char* what) {
  std::printf("%-40s %s\n", what, ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  g_lastStep = "started: a pool buffer owned by a global string";
  CHCString name("\xd6\xd0\xce\xc4.bin");  // GBK: two double-byte characters
  Check(name.GetLength() == 8 && name.ReverseFind('.') == 4, "GBK string");

  wchar_t wide[16];
  Check(HCStringUtils::Ansi2Unicode("\xd6\xd0\xce\xc4", wide, 16) == 3 && wide[0] == 0x4E2D,
        "code-page conversion");

  CHCString text;
  text.Format("%s %d", "host", 11);
  Check(std::strcmp(text, "host 11") == 0, "Format");

  const char* path = argc > 1 ? argv[1] : "find_package_host.pkg";
  ITarnwick* tools = _Tarnwick(nullptr);
  IPackageReadWrite* out = tools ? tools->Open(path, true) : nullptr;
  bool wrote = out && out->WriteValue1(0x01020304) && out->WriteString("abc");
  if (out) {
    wrote = tools->Close(out) && wrote;
    delete out;  // the stream is the caller's
  }
  IPackageReadWrite* in = tools ? tools->Open(path, false) : nullptr;
  int value = 0;
  CString back;
  const bool read = in && in->ReadValue1(&value) && in->ReadString(back);
  if (in) {
    tools->Close(in);
    delete in;
  }
  std::remove(path);
  Check(wrote && read && value == 0x01020304 && back == "abc", "package file round trip");

  return failures == 0 ? 0 : 1;
}
