// Run-time services over POSIX and the C library: the lock, the thread end,
// the debugger output and the system strings.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {
namespace platform {

static_assert(sizeof(std::mutex) <= 64, "Lock storage too small for std::mutex");
static_assert(alignof(std::mutex) <= 8, "Lock storage under-aligned for std::mutex");

Lock::Lock() { new (storage_) std::mutex(); }
Lock::~Lock() { reinterpret_cast<std::mutex*>(storage_)->~mutex(); }
void Lock::Enter() { reinterpret_cast<std::mutex*>(storage_)->lock(); }
void Lock::Leave() { reinterpret_cast<std::mutex*>(storage_)->unlock(); }

// ---- Thread end ----------------------------------------------------------------

TARNWICK_FAST_THREAD_LOCAL void* t_threadPointer = nullptr;

namespace {
std::atomic<ThreadEndFunction> g_atThreadEnd{nullptr};

// Its destructor is the thread's end: the C library runs it with the other
// thread_local destructors, while the thread's static TLS still holds
// t_threadPointer, and for the thread that ends the process at exit, before
// the destructors of statics.
struct ThreadEnd {
  ~ThreadEnd() {
    const ThreadEndFunction atEnd = g_atThreadEnd.load(std::memory_order_acquire);
    if (atEnd != nullptr && t_threadPointer != nullptr) atEnd(t_threadPointer);
  }
};
thread_local ThreadEnd t_threadEnd;
}  // namespace

bool SetThreadPointer(void* value, ThreadEndFunction atEnd) {
  g_atThreadEnd.store(atEnd, std::memory_order_release);
  t_threadPointer = value;
  static_cast<void>(&t_threadEnd);  // its first use on a thread arms its destructor
  return true;
}

#if !defined(__ELF__)
void* ThreadPointer() { return t_threadPointer; }
#endif

namespace {

// True while a tracer (a debugger) is attached to this process.
bool DebuggerAttached() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return false;
  char line[256];
  bool attached = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      attached = std::atoi(line + 10) != 0;
      break;
    }
  }
  std::fclose(f);
  return attached;
}

}  // namespace

// Written to standard error only while a debugger is attached, as a debugger
// shows it; silent otherwise.
void SystemDebugOutput(const char* text, void*) {
  if (DebuggerAttached()) std::fprintf(stderr, "%s\n", text);
}

}  // namespace platform

// A system string is one malloc block: a 32-bit byte length, the wide
// characters, and a wide NUL. The handle points at the first character.
namespace {
constexpr std::size_t kSysHeader = sizeof(std::uint32_t) > alignof(wchar_t) ? sizeof(std::uint32_t)
                                                                            : alignof(wchar_t);
constexpr unsigned int kMaxSysUnits = (0x7FFFFFFFu - 16u) / sizeof(wchar_t);

wchar_t* SysAlloc(const wchar_t* text, unsigned int count) {
  if (count > kMaxSysUnits) return nullptr;
  char* block = static_cast<char*>(std::malloc(kSysHeader + (count + 1u) * sizeof(wchar_t)));
  if (!block) return nullptr;
  const std::uint32_t bytes = static_cast<std::uint32_t>(count * sizeof(wchar_t));
  std::memcpy(block + kSysHeader - sizeof bytes, &bytes, sizeof bytes);
  wchar_t* chars = reinterpret_cast<wchar_t*>(block + kSysHeader);
  if (text) {
    std::memcpy(chars, text, count * sizeof(wchar_t));
  } else {
    std::memset(chars, 0, count * sizeof(wchar_t));
  }
  chars[count] = 0;
  return chars;
}
}  // namespace

wchar_t* TwSysAllocStringLen(const wchar_t* text, unsigned int count) {
  return SysAlloc(text, count);
}

bool TwSysReAllocStringLen(wchar_t** str, const wchar_t* text, unsigned int count) {
  if (!str) return false;
  wchar_t* fresh = SysAlloc(text, count);
  if (!fresh) return false;
  TwSysFreeString(*str);
  *str = fresh;
  return true;
}

unsigned int TwSysStringLen(const wchar_t* str) {
  if (!str) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(str) - sizeof bytes, sizeof bytes);
  return bytes / sizeof(wchar_t);
}

void TwSysFreeString(wchar_t* str) {
  if (str) std::free(reinterpret_cast<char*>(str) - kSysHeader);
}

}  // namespace TarnwickLib
