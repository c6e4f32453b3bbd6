// The memory of one loaded (or cloned) JSON tree. Load and Clone take every
// handle, record, member list, item list and text of the tree from the
// arena's chunks by bumping a cursor: no free lists, no locks, no header per
// block. Chunks are runs of 1 KiB pages: the first is one page, so a small
// tree costs little, and each next one doubles, up to 64 KiB; blocks of more
// than 512 bytes get a heap block of their own. Nothing taken is ever
// given back on its own; the chunks go together when the object that owns
// the arena is destroyed or loaded again, without a walk over the values in
// them.
//
// A value or object in an arena can still come to own heap memory: a host
// appends its own values to a loaded object, copies into a loaded value
// (CopyFrom) or loads a loaded object again. Such a record is held by its
// arena (Hold), and the arena's destructor releases what those records own,
// and nothing else, before it frees the chunks.
#ifndef TARNWICK_JSON_ARENA_H_
#define TARNWICK_JSON_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TarnwickLib {

class CMyJsonValue;
class CMyJsonObj;

namespace json {

class Arena {
 public:
  Arena() = default;
  // Releases what the held records own, then frees every chunk.
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `bytes` bytes aligned to 8, valid until the arena is destroyed. Throws
  // std::bad_alloc. Records and lists fill a page from its front, texts
  // (which need no alignment) from its back.
  void* Take(std::size_t bytes) {
    bytes = (bytes + 7) & ~static_cast<std::size_t>(7);
    if (static_cast<std::size_t>(end_ - next_) < bytes) return TakeSlow(bytes, false);
    void* block = next_;
    next_ += bytes;
    return block;
  }
  // `bytes` bytes with no alignment, as Take.
  char* TakeText(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
      return static_cast<char*>(TakeSlow(bytes, true));
    }
    end_ -= bytes;
    return end_;
  }
  // A NUL-terminated copy of the `length` bytes at text.
  char* CopyText(const char* text, std::size_t length);

  // The arena whose chunks hold `block`, which Take returned for at most
  // kMaxRecordBytes bytes.
  static Arena* Of(const void* block);
  static constexpr std::size_t kMaxRecordBytes = 64;

  // Records that a handle in this arena now owns heap memory, so that the
  // arena's destructor releases it. Call before the handle takes the memory
  // over (this may throw std::bad_alloc); holding one twice is harmless.
  void Hold(CMyJsonValue* value) { heldValues_.push_back(value); }
  void Hold(CMyJsonObj* object) { heldObjects_.push_back(object); }

  // The string buffer for `text`, of which the arena keeps one reference
  // until it goes, so that the records in it that show the text need none of
  // their own. `text` is a loaded text (not empty) or, when isBuffer, a
  // buffer of any tree. A loaded text gets the buffer the arena made for
  // the first text of the same bytes, so equal loaded texts share one; a
  // buffer is kept once and returned as it is. Throws std::bad_alloc.
  const char* KeepBuffer(const char* text, bool isBuffer);

 private:
  struct Kept {
    const char* buffer;  // null for a free slot
    std::uint64_t hash;
  };
  void* TakeSlow(std::size_t bytes, bool text);
  void GrowKept();

  char* next_ = nullptr;  // the free bytes of the current page
  char* end_ = nullptr;
  char* nextPage_ = nullptr;  // the pages of the current chunk not yet begun
  char* chunkEnd_ = nullptr;
  std::size_t chunkBytes_ = 0;  // size of the current chunk
  void* chunks_ = nullptr;      // every chunk, linked through its first page's header
  void* large_ = nullptr;       // blocks of their own for long texts and lists, likewise
  std::vector<CMyJsonValue*> heldValues_;
  std::vector<CMyJsonObj*> heldObjects_;
  std::vector<Kept> kept_;  // open addressing, at most half full
  std::size_t keptCount_ = 0;
};

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_ARENA_H_
