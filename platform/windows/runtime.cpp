// Run-time services over Win32: the critical section, the debugger output and
// the OLE system strings.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// oleauto.h needs the types windows.h declares, so it stands apart.
#include <oleauto.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {
namespace platform {

// ---- Critical section -------------------------------------------------------------

static_assert(sizeof(CRITICAL_SECTION) <= 64, "Lock storage too small for a critical section");
static_assert(alignof(CRITICAL_SECTION) <= 8, "Lock storage under-aligned for a critical section");

namespace {
inline CRITICAL_SECTION* Section(unsigned char* storage) {
  return reinterpret_cast<CRITICAL_SECTION*>(storage);
}
}  // namespace

Lock::Lock() { InitializeCriticalSection(new (storage_) CRITICAL_SECTION); }
Lock::~Lock() { DeleteCriticalSection(Section(storage_)); }
void Lock::Enter() { EnterCriticalSection(Section(storage_)); }
void Lock::Leave() { LeaveCriticalSection(Section(storage_)); }

// ---- Debugger output ---------------------------------------------------------------

// The system's own debugger output: a debugger shows the text, and without
// one the call does nothing visible.
void SystemDebugOutput(const char* text, void*) { OutputDebugStringA(text); }

}  // namespace platform

// ---- System strings ------------------------------------------------------------------
//
// These are the BSTRs of OLE Automation, allocated by oleaut32, so that a
// host may as well free them with SysFreeString.

namespace {
// The byte length before the text is 32 bits; stay well clear of its limit.
constexpr unsigned int kMaxSysUnits = (0x7FFFFFFFu - 16u) / sizeof(wchar_t);

wchar_t* SysAlloc(const wchar_t* text, unsigned int count) {
  if (count > kMaxSysUnits) return nullptr;
  BSTR str = SysAllocStringLen(text, count);
  // Without text, oleaut32 leaves the characters as they were in memory.
  if (str && !text) std::memset(str, 0, count * sizeof(wchar_t));
  return str;
}
}  // namespace

wchar_t* TwSysAllocStringLen(const wchar_t* text, unsigned int count) {
  return SysAlloc(text, count);
}

bool TwSysReAllocStringLen(wchar_t** str, const wchar_t* text, unsigned int count) {
  if (!str || count > kMaxSysUnits) return false;
  if (text) return SysReAllocStringLen(str, text, count) != FALSE;
  // Without text the new string is zeroed rather than keeping a prefix of the
  // old one, the same on every platform.
  wchar_t* fresh = SysAlloc(nullptr, count);
  if (!fresh) return false;
  SysFreeString(*str);
  *str = fresh;
  return true;
}

unsigned int TwSysStringLen(const wchar_t* str) {
  return str ? SysStringLen(const_cast<BSTR>(str)) : 0;
}

void TwSysFreeString(wchar_t* str) { SysFreeString(str); }

}  // namespace TarnwickLib
