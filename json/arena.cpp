#include "json/arena.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "json/record.h"
#include "json/tree.h"

namespace TarnwickLib {
namespace json {
namespace {

// Chunks are aligned to their size, so the chunk of a record is its address
// rounded down, and the chunk's first word names its arena. Blocks of more
// than kLargeBytes (long texts, long lists) get a heap block of their own,
// so a chunk is never left mostly empty.
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kLargeBytes = 4 * 1024;

// The front of a chunk or a large block.
struct Header {
  Arena* arena;
  void* next;
};
constexpr std::size_t kHeaderBytes = (sizeof(Header) + 15) & ~static_cast<std::size_t>(15);
static_assert(Arena::kMaxRecordBytes <= kLargeBytes, "records always lie in chunks");

void FreeList(void* block, bool chunks) noexcept {
  while (block != nullptr) {
    void* next = static_cast<Header*>(block)->next;
    if (chunks) {
      ::operator delete(block, std::align_val_t(kChunkBytes));
    } else {
      ::operator delete(block);
    }
    block = next;
  }
}

}  // namespace

Arena::~Arena() {
  for (CMyJsonValue* value : heldValues_) ReleaseHeld(value);
  for (CMyJsonObj* object : heldObjects_) ReleaseHeld(object);
  FreeList(chunks_, true);
  FreeList(large_, false);
}

void* Arena::TakeSlow(std::size_t bytes, bool text) {
  if (bytes > kLargeBytes) {
    if (bytes > SIZE_MAX - kHeaderBytes) throw std::bad_alloc();
    void* block = ::operator new(kHeaderBytes + bytes);
    *static_cast<Header*>(block) = Header{this, large_};
    large_ = block;
    return static_cast<char*>(block) + kHeaderBytes;
  }
  void* chunk = ::operator new(kChunkBytes, std::align_val_t(kChunkBytes));
  *static_cast<Header*>(chunk) = Header{this, chunks_};
  chunks_ = chunk;
  next_ = static_cast<char*>(chunk) + kHeaderBytes;
  end_ = static_cast<char*>(chunk) + kChunkBytes;
  if (text) {
    end_ -= bytes;
    return end_;
  }
  void* block = next_;
  next_ += bytes;
  return block;
}

char* Arena::CopyText(const char* text, std::size_t length) {
  if (length == SIZE_MAX) throw std::bad_alloc();
  char* copy = TakeText(length + 1);
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

Arena* Arena::Of(const void* block) {
  const std::uintptr_t chunk =
      reinterpret_cast<std::uintptr_t>(block) & ~static_cast<std::uintptr_t>(kChunkBytes - 1);
  return reinterpret_cast<const Header*>(chunk)->arena;
}

}  // namespace json
}  // namespace TarnwickLib
