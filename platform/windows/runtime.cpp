// Run-time services over Win32: the critical section, the thread end, the
// debugger output and the OLE system strings.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// oleauto.h needs the types windows.h declares, so it stands apart.
#include <oleauto.h>

#include <atomic>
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

// ---- Thread end ----------------------------------------------------------------

namespace {
std::atomic<ThreadEndFunction> g_atThreadEnd{nullptr};

// The thread pointer's TLS slot, taken on first use (also from the static
// initialisers of other files); TLS_OUT_OF_INDEXES when none was left.
DWORD PointerSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

// The loader calls a module's TLS callbacks for every thread that ends
// (DLL_THREAD_DETACH) and, for the thread that ends the process or unloads
// the DLL, with DLL_PROCESS_DETACH before the module's statics are
// destroyed; the same in the DLL and in a program the library is linked
// into. A TLS slot keeps its value until then.
void NTAPI OnThreadEnd(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_THREAD_DETACH && reason != DLL_PROCESS_DETACH) return;
  const DWORD slot = PointerSlot();
  if (slot == TLS_OUT_OF_INDEXES) return;
  void* value = TlsGetValue(slot);
  const ThreadEndFunction atEnd = g_atThreadEnd.load(std::memory_order_acquire);
  if (atEnd != nullptr && value != nullptr) atEnd(value);
}
}  // namespace

// The run time's TLS directory runs the callbacks placed between its .CRT$XLA
// and .CRT$XLZ markers, in the order of their section names.
extern "C" __attribute__((section(".CRT$XLT"), used))
const PIMAGE_TLS_CALLBACK tarnwick_thread_end = OnThreadEnd;

bool SetThreadPointer(void* value, ThreadEndFunction atEnd) {
  const DWORD slot = PointerSlot();
  if (slot == TLS_OUT_OF_INDEXES || !TlsSetValue(slot, value)) return false;
  g_atThreadEnd.store(atEnd, std::memory_order_release);
  return true;
}

// TlsGetValue clears the thread's last error; a string made between a failed
// system call and the caller's GetLastError must not lose it.
void* ThreadPointer() {
  const DWORD slot = PointerSlot();
  if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  const DWORD lastError = GetLastError();
  void* value = TlsGetValue(slot);
  SetLastError(lastError);
  return value;
}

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
