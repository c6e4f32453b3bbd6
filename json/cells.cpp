#include "json/cells.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/platform.h"

// Where cells are plain heap blocks: under AddressSanitizer, so that it sees
// each value's lifetime, and on Windows, where thread-local objects with
// destructors (the exit flush below) go through the compiler's emulated
// thread-local storage, whose order at thread and process exit we do not
// control.
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
#define TARNWICK_CELLS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TARNWICK_CELLS_FROM_HEAP 1
#endif
#endif

#if defined(__ELF__) && !defined(TARNWICK_CELLS_FROM_HEAP)
#define TARNWICK_FAST_TLS __attribute__((tls_model("initial-exec")))
#else
#define TARNWICK_FAST_TLS
#endif

namespace TarnwickLib {
namespace json {

namespace {

// The handle whose destructor ran last on this thread, and where it lives.
// Plain data, valid for the whole life of the thread.
TARNWICK_FAST_TLS thread_local const void* t_destroyed = nullptr;
TARNWICK_FAST_TLS thread_local unsigned char t_destroyedHome = 0;

}  // namespace

void NoteDestroyed(const void* handle, unsigned char home) noexcept {
  t_destroyed = handle;
  t_destroyedHome = home;
}

unsigned char TakeDestroyed(const void* handle) noexcept {
  if (handle == nullptr || t_destroyed != handle) return 0;
  t_destroyed = nullptr;
  return t_destroyedHome;
}

#if defined(TARNWICK_CELLS_FROM_HEAP)

void* AllocCell() { return ::operator new(kCellBytes); }
void FreeCell(void* cell) noexcept { ::operator delete(cell); }

#else

namespace {

// A free cell holds in its first word the next free cell. The first cell of
// a batch on the shared list also holds, in its second and third words, the
// next batch and the number of cells in its own list.
inline void* Word(void* cell, int i) {
  void* w;
  std::memcpy(&w, static_cast<char*>(cell) + i * sizeof(void*), sizeof w);
  return w;
}
inline void SetWord(void* cell, int i, void* w) {
  std::memcpy(static_cast<char*>(cell) + i * sizeof(void*), &w, sizeof w);
}
static_assert(kCellBytes >= 3 * sizeof(void*), "a cell holds a batch header");
static_assert(kCellBytes % 8 == 0, "cells are aligned to 8 bytes");

// Bytes of one chunk, and the cells a thread holds before it hands them on.
constexpr std::size_t kChunkBytes = 64 * 1024 - 64;
constexpr std::size_t kCellsPerChunk = kChunkBytes / kCellBytes;
constexpr std::uintptr_t kHandOn = 1024;

// The shared list and every chunk, for the life of the process (reachable,
// so leak checkers see no leak). Built on first use and never destroyed, so
// cells freed by the destructors of statics still have a home.
struct Shared {
  platform::Lock lock;
  void* batches = nullptr;  // first cells of the batches
  void* chunks = nullptr;   // linked through their first word
};

Shared& TheShared() {
  static Shared* shared = new Shared;
  return *shared;
}

// A new chunk, remembered in the chunk list. REQUIRES: the lock is held.
char* NewChunk(Shared& shared) {
  char* chunk = static_cast<char*>(::operator new(kChunkBytes + kCellBytes));
  SetWord(chunk, 0, shared.chunks);
  shared.chunks = chunk;
  return chunk + kCellBytes;  // the first cell slot holds the chunk link
}

// The cells of a thread: a free list, and the unused rest of the chunk it
// carves from.
struct ThreadCells {
  void* head = nullptr;
  std::uintptr_t count = 0;
  char* next = nullptr;
  char* end = nullptr;
};

ThreadCells* const kClosed = reinterpret_cast<ThreadCells*>(alignof(ThreadCells));
TARNWICK_FAST_TLS thread_local ThreadCells* t_cells = nullptr;

// Puts a list of `count` cells on the shared list as one batch.
// REQUIRES: the lock is held; count > 0.
void PushBatch(Shared& shared, void* head, std::uintptr_t count) {
  SetWord(head, 1, shared.batches);
  SetWord(head, 2, reinterpret_cast<void*>(count));
  shared.batches = head;
}

// Gives the thread's cells to the shared list when the thread ends; later
// calls on this thread go to the shared list directly.
struct CellsFlush {
  ~CellsFlush() {
    ThreadCells* cells = t_cells;
    t_cells = kClosed;
    if (cells == nullptr || cells == kClosed) return;
    for (; cells->end - cells->next >= static_cast<std::ptrdiff_t>(kCellBytes);
         cells->next += kCellBytes) {
      SetWord(cells->next, 0, cells->head);
      cells->head = cells->next;
      ++cells->count;
    }
    if (cells->count > 0) {
      Shared& shared = TheShared();
      platform::LockGuard guard(shared.lock);
      PushBatch(shared, cells->head, cells->count);
    }
    delete cells;
  }
};
thread_local CellsFlush t_cellsFlush;

// The calling thread's cells, made on first use; null once its exit flush
// has run or when they could not be made.
ThreadCells* Mine() {
  ThreadCells* cells = t_cells;
  if (cells == kClosed) return nullptr;
  if (cells == nullptr) {
    cells = new (std::nothrow) ThreadCells();
    if (cells == nullptr) return nullptr;
    t_cells = cells;
    static_cast<void>(&t_cellsFlush);  // its first use arms its destructor for thread exit
  }
  return cells;
}

// One cell straight from the shared list, for a thread without cells of
// its own.
void* AllocShared() {
  Shared& shared = TheShared();
  platform::LockGuard guard(shared.lock);
  if (shared.batches == nullptr) {
    char* chunk = NewChunk(shared);
    void* head = nullptr;
    for (std::size_t i = kCellsPerChunk; i-- > 0;) {
      void* cell = chunk + i * kCellBytes;
      SetWord(cell, 0, head);
      head = cell;
    }
    PushBatch(shared, head, kCellsPerChunk);
  }
  void* cell = shared.batches;
  void* rest = Word(cell, 0);
  void* nextBatch = Word(cell, 1);
  std::uintptr_t count = reinterpret_cast<std::uintptr_t>(Word(cell, 2));
  shared.batches = nextBatch;
  if (count > 1) PushBatch(shared, rest, count - 1);
  return cell;
}

void* AllocSlow() {
  ThreadCells* cells = Mine();
  if (cells == nullptr) return AllocShared();
  if (cells->end - cells->next >= static_cast<std::ptrdiff_t>(kCellBytes)) {
    void* cell = cells->next;
    cells->next += kCellBytes;
    return cell;
  }
  Shared& shared = TheShared();
  platform::LockGuard guard(shared.lock);
  if (shared.batches != nullptr) {
    void* batch = shared.batches;
    shared.batches = Word(batch, 1);
    cells->count = reinterpret_cast<std::uintptr_t>(Word(batch, 2)) - 1;
    cells->head = Word(batch, 0);
    return batch;
  }
  char* chunk = NewChunk(shared);
  cells->next = chunk + kCellBytes;
  cells->end = chunk + kCellsPerChunk * kCellBytes;
  return chunk;
}

}  // namespace

void* AllocCell() {
  ThreadCells* cells = t_cells;
  if (cells != nullptr && cells != kClosed && cells->head != nullptr) {
    void* cell = cells->head;
    cells->head = Word(cell, 0);
    --cells->count;
    return cell;
  }
  return AllocSlow();
}

void FreeCell(void* cell) noexcept {
  if (cell == nullptr) return;
  ThreadCells* cells = t_cells;
  if (cells == nullptr) cells = Mine();
  if (cells == nullptr || cells == kClosed) {
    Shared& shared = TheShared();
    platform::LockGuard guard(shared.lock);
    SetWord(cell, 0, nullptr);
    PushBatch(shared, cell, 1);
    return;
  }
  SetWord(cell, 0, cells->head);
  cells->head = cell;
  // At or past the mark (a batch taken from the shared list may hold more
  // cells than it), the whole list goes on.
  if (++cells->count >= kHandOn) {
    Shared& shared = TheShared();
    platform::LockGuard guard(shared.lock);
    PushBatch(shared, cells->head, cells->count);
    cells->head = nullptr;
    cells->count = 0;
  }
}

#endif

}  // namespace json
}  // namespace TarnwickLib
