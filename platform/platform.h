// The platform contract: every service of the operating system, its run-time
// library and the compiler's system-specific extensions that the rest of the
// library uses, and none of the library's own algorithms (the multibyte text
// functions over the code page set here are in core/mbcs.h). One
// implementation per operating system lives beside this header (posix/,
// windows/); CMake picks one. The files directly in platform/ hold the
// layer's own state and helpers, the same on every system: the code page
// setting, the debug-output sink, the file error. The file class has its own
// header (file.h), and so has the C library's vector math (vector_math.h).
// Nothing outside platform/ includes an operating-system header or tests an
// operating-system macro.
#ifndef TARNWICK_PLATFORM_PLATFORM_H_
#define TARNWICK_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>

namespace TarnwickLib {
namespace platform {

// ---- Code page --------------------------------------------------------------

constexpr int kCodePageGbk = 936;
constexpr int kCodePageUtf8 = 65001;

// The current ANSI code page (936 until a host selects another).
int AnsiCodePage();
// Selects the code page; returns false (and keeps the old one) for a code page
// the layer does not support.
bool SetAnsiCodePage(int codePage);

// ---- Conversions ----------------------------------------------------------------

enum class Encoding {
  kAnsi,  // the current ANSI code page
  kUtf8,
  kWide,     // wchar_t text in the platform's wide encoding
  kUtf16LE,  // UTF-16 little-endian bytes, as stored in files
};

// Converts inBytes bytes of `in`. Writes at most outBytes bytes into out (out
// may be null when outBytes is 0) and returns the byte count that the whole
// conversion produces, whether or not it fitted. A character the target lacks
// becomes '?'; input that is not valid in its encoding becomes '?' (U+FFFD when
// the target is Unicode) one byte or unit at a time.
std::size_t Convert(Encoding from, Encoding to, const void* in, std::size_t inBytes, void* out,
                    std::size_t outBytes);

// ANSI <-> OEM code page, in place. For 936 and 65001 both pages are the same
// on every system, so the text stays as it is; another pair of pages would be
// mapped here.
void AnsiToOem(char* s, int len);
void OemToAnsi(char* s, int len);

// ---- Atomics ----------------------------------------------------------------------

// Interlocked operations on a plain 32-bit field (the string header's
// reference count, which the public header declares as an int); the changes
// return the new value. Inline, so that a string copy is one locked increment.
// The compiler's atomic built-ins are the only way to act atomically on a
// field that is not a std::atomic; g++ and clang have them on every system
// the library builds for (MinGW-w64 on Windows), where they compile to the
// same instructions as the interlocked functions.
#if !defined(__GNUC__)
#error "the platform layer's atomics need the GCC or Clang atomic built-ins"
#endif
inline std::int32_t AtomicIncrement(std::int32_t* p) {
  return __atomic_add_fetch(p, 1, __ATOMIC_ACQ_REL);
}
inline std::int32_t AtomicDecrement(std::int32_t* p) {
  return __atomic_sub_fetch(p, 1, __ATOMIC_ACQ_REL);
}
inline std::int32_t AtomicLoad(const std::int32_t* p) {
  return __atomic_load_n(p, __ATOMIC_ACQUIRE);
}
inline void AtomicStore(std::int32_t* p, std::int32_t v) {
  __atomic_store_n(p, v, __ATOMIC_RELEASE);
}

// ---- Thread-local storage ----------------------------------------------------------

// TARNWICK_FAST_THREAD_LOCAL declares a thread_local variable of plain data
// with the fastest access model the binary format has: on ELF the
// initial-exec model, one load from the thread pointer, which costs a library
// loaded at run time a slot of the static TLS block (keep such variables to a
// pointer or two). Elsewhere it is a plain thread_local.
#if defined(__ELF__)
#define TARNWICK_FAST_THREAD_LOCAL __attribute__((tls_model("initial-exec"))) thread_local
#else
#define TARNWICK_FAST_THREAD_LOCAL thread_local
#endif

// ---- Thread end --------------------------------------------------------------------

// The thread pointer: one pointer for each thread, null until the thread
// sets it, from which the library hangs what it keeps per thread. It holds
// the value last set through the whole of the thread's end, so every
// destructor and hook that runs as the thread ends, in whatever order, reads
// it. Once a thread has set it (to anything but null), `atEnd` of the last
// call is called on that thread as the thread ends, once, with the value of
// that moment; for the thread that ends the process this is at exit, before
// the library's own statics are destroyed. `atEnd` may set the pointer again
// (it is not called a second time). SetThreadPointer returns false, and the
// pointer stays as it was, where the system has no storage left for it.
//
// On ELF systems the pointer is an initial-exec thread_local variable, read
// inline, and the thread's end is the destructor of a thread_local object:
// the C library runs it while the thread's static TLS is still there, and
// keeps a library loaded at run time in memory while such a destructor is
// due. On Windows the compiler emulates thread_local variables, and the
// emulation releases a thread's variables before the destructors of its
// thread_local objects run (MinGW-w64 with winpthreads); there the pointer
// is a TLS slot of the system, which keeps its value until the thread is
// gone, and the thread's end is the module's TLS callback, which the loader
// calls for every thread that ends and for the one that ends the process.
using ThreadEndFunction = void (*)(void* value);
bool SetThreadPointer(void* value, ThreadEndFunction atEnd);
#if defined(__ELF__)
extern TARNWICK_FAST_THREAD_LOCAL void* t_threadPointer;
inline void* ThreadPointer() { return t_threadPointer; }
#else
void* ThreadPointer();
#endif

// ---- Lock -------------------------------------------------------------------------

// A mutual-exclusion lock that serves one allocator (not recursive use).
class Lock {
 public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  void Enter();
  void Leave();

 private:
  alignas(8) unsigned char storage_[64];
};

class LockGuard {
 public:
  explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Enter(); }
  ~LockGuard() { lock_.Leave(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lock& lock_;
};

// ---- Debugger output --------------------------------------------------------------

// Sends one line of text to the installed debug-output sink (see
// TarnwickLib::SetDebugOutputSink in the public core header). The sink and
// its state are the same on every system (platform/debug_output.cpp).
void DebugOutput(const char* text);
// The system's own debugger output, the sink used until a host installs one:
// one implementation per operating system.
void SystemDebugOutput(const char* text, void* context);

}  // namespace platform
}  // namespace TarnwickLib

#endif  // TARNWICK_PLATFORM_PLATFORM_H_
