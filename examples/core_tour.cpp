// A host's first steps with the core: strings in GBK, copy-on-write sharing,
// formatting, conversions, reference-counted objects and collections.
#include <cstdio>

#include "tarnwick/core.h"

using namespace TarnwickLib;

namespace {

void Show(const char* what, const CHCString& s) {
  // The cast is needed because printf takes variable arguments: no conversion to const char* would
  // happen there, and %s would be given a class object.
  std::printf("%-28s \"%s\" (length %d, capacity %d)\n", what, static_cast<const char*>(s),
              s.GetLength(), s.GetAllocLength());
}

}  // namespace

int main() {
  std::printf("Tarnwick core tour, ANSI code page %d\n\n", GetAnsiCodePage());

  CHCString name("tile_0001");
  CHCString copy(name);
  std::printf("copy shares the buffer: %s\n",
              static_cast<const char*>(copy) == name ? "yes" : "no");
  // Writing to the copy first parts it from the shared buffer, so name stays "tile_0001" while
  // copy becomes "TILE_0001".
  copy.MakeUpper();
  Show("original after copy changed", name);
  Show("copy", copy);

  CHCString path("data\\");
  // "data\" fills bytes 0 to 4, so 0x95 is byte 5 and 0x5C byte 6. A search that respects GBK
  // characters gives 4; a plain byte search would give 6.
  path += "\x95\x5c.bin";  // a GBK character whose second byte is a backslash
  std::printf("last backslash of the path at %d (byte 5 is inside a character)\n",
              path.ReverseFind('\\'));

  CHCString line;
  line.Format("%s has %d vertices at %.3f m", static_cast<const char*>(name), 24, 12.5);
  Show("formatted", line);

  wchar_t wide[32];
  // Four GBK bytes make two characters, and the terminator makes 3 units: U+4E2D, U+6587 and 0.
  const int units = HCStringUtils::Ansi2Unicode("\xd6\xd0\xce\xc4", wide, 32);
  std::printf("GBK \"\\xd6\\xd0\\xce\\xc4\" is %d wide units with the terminator: U+%04X U+%04X\n",
              units, static_cast<unsigned>(wide[0]), static_cast<unsigned>(wide[1]));
  char utf8[16];
  HCStringUtils::Unicode2UTF8(wide, utf8, sizeof utf8);
  std::printf("and in UTF-8: %s\n", utf8);

  CHCObjPtr<CHCStringCollection> names(new CHCStringCollection());
  {
    // The inner block exists to end this pointer's life: the count is 2 inside it and 1 after it.
    CHCObjPtr<CHCStringCollection> second(names);
    std::printf("references while shared: %d\n", names->GetRefCount());
  }
  std::printf("references after: %d, items: %d\n", names->GetRefCount(), names->Count());
  return 0;
}
