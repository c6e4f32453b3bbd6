// The cells that hold the handles and records of the JSON trees the library
// builds. A loaded tree has one cell per value and one per object, hundreds
// of thousands for a large scene: taking them from chunks of the library's
// own, 40 bytes each with no per-block header, rather than from the general
// heap halves the cost of building and destroying a tree and saves a sixth
// of its memory.
//
// Each thread keeps a free list of its own (no lock); a thread that frees
// many cells hands them on in batches to a shared list, where any thread
// takes them, so a tree built on one thread and destroyed on another does
// not make memory grow. Cells are reused, never returned to the system: the
// memory of the largest set of trees alive at once stays with the process.
// Under AddressSanitizer every cell is a heap block of its own, so that it
// sees each value's lifetime; so it is on Windows (see json/cells.cpp).
#ifndef TARNWICK_JSON_CELLS_H_
#define TARNWICK_JSON_CELLS_H_

#include <cstddef>

namespace TarnwickLib {
namespace json {

constexpr std::size_t kCellBytes = 40;

// A cell of kCellBytes bytes, aligned to 8 bytes. Throws
// std::bad_alloc.
void* AllocCell();
// Gives back a cell from AllocCell (null is ignored). Any thread may free
// any cell.
void FreeCell(void* cell) noexcept;

// A handle's destructor tells its class's operator delete, which runs next
// on the same thread, where the handle lives (json/record.h's EHome):
// NoteDestroyed records it, TakeDestroyed answers it once, and answers 0
// (a heap block) for a handle it was not told about.
void NoteDestroyed(const void* handle, unsigned char home) noexcept;
unsigned char TakeDestroyed(const void* handle) noexcept;

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_CELLS_H_
