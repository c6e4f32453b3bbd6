// The process's ANSI code page: one setting of the layer, the same on every
// system, read by the conversions and by the library's multibyte walks.
#include <atomic>

#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {
namespace platform {

namespace {
std::atomic<int> g_codePage{kCodePageGbk};
}  // namespace

int AnsiCodePage() { return g_codePage.load(std::memory_order_relaxed); }

bool SetAnsiCodePage(int codePage) {
  if (codePage != kCodePageGbk && codePage != kCodePageUtf8) return false;
  g_codePage.store(codePage, std::memory_order_relaxed);
  return true;
}

// 936 and 65001 are their own OEM code pages.
void AnsiToOem(char*, int) {}
void OemToAnsi(char*, int) {}

}  // namespace platform

bool SetAnsiCodePage(int codePage) { return platform::SetAnsiCodePage(codePage); }
int GetAnsiCodePage() { return platform::AnsiCodePage(); }

}  // namespace TarnwickLib
