#include "json/arena.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "json/record.h"
#include "json/tree.h"

namespace TarnwickLib {
namespace json {
namespace {

// A chunk is a run of pages, aligned to a page, and every page begins with
// a header naming its arena, so the arena of a record is found from its
// address rounded down to the page. Nothing taken from a page crosses its
// end: blocks of more than kLargeBytes get a heap block of their own.
constexpr std::size_t kPageBytes = 1024;
constexpr std::size_t kFirstChunkBytes = kPageBytes;
constexpr std::size_t kLastChunkBytes = 64 * 1024;
constexpr std::size_t kLargeBytes = 512;

// The front of a page or of a large block; `next` links the chunks (in their
// first pages) and the large blocks.
struct Header {
  Arena* arena;
  void* next;
};
constexpr std::size_t kHeaderBytes = 16;
static_assert(sizeof(Header) <= kHeaderBytes, "a header fits its room");
static_assert(Arena::kMaxRecordBytes <= kLargeBytes, "records always lie in pages");

void FreeList(void* block, bool chunks) noexcept {
  while (block != nullptr) {
    void* next = static_cast<Header*>(block)->next;
    if (chunks) {
      ::operator delete(block, std::align_val_t(kPageBytes));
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
  for (const Kept& kept : kept_) {
    if (kept.buffer != nullptr) ReleaseText(kept.buffer);
  }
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
  if (nextPage_ == chunkEnd_) {
    const std::size_t size = chunkBytes_ == 0                ? kFirstChunkBytes
                             : chunkBytes_ < kLastChunkBytes ? 2 * chunkBytes_
                                                             : kLastChunkBytes;
    char* chunk = static_cast<char*>(::operator new(size, std::align_val_t(kPageBytes)));
    static_cast<Header*>(static_cast<void*>(chunk))->next = chunks_;
    chunks_ = chunk;
    chunkBytes_ = size;
    nextPage_ = chunk;
    chunkEnd_ = chunk + size;
  }
  char* page = nextPage_;
  nextPage_ += kPageBytes;
  static_cast<Header*>(static_cast<void*>(page))->arena = this;
  next_ = page + kHeaderBytes;
  end_ = page + kPageBytes;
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

namespace {

// Kept buffers are found by their bytes when made from a loaded text (so
// that equal loaded texts share one), by their address when they came from
// another tree; the low bit of the hash tells the two apart.
std::uint64_t HashOfBytes(const char* text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (; *text != '\0'; ++text) {
    hash = (hash ^ static_cast<unsigned char>(*text)) * 1099511628211ull;
  }
  return hash & ~static_cast<std::uint64_t>(1);
}

std::uint64_t HashOfAddress(const char* buffer) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(buffer)) | 1;
}

std::size_t SlotOf(std::uint64_t hash, std::size_t mask) {
  return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

const char* Arena::KeepBuffer(const char* text, bool isBuffer) {
  if (2 * (keptCount_ + 1) > kept_.size()) GrowKept();
  const std::uint64_t hash = isBuffer ? HashOfAddress(text) : HashOfBytes(text);
  const std::size_t mask = kept_.size() - 1;
  std::size_t i = SlotOf(hash, mask);
  for (; kept_[i].buffer != nullptr; i = (i + 1) & mask) {
    if (kept_[i].hash != hash) continue;
    if (isBuffer ? kept_[i].buffer == text : std::strcmp(kept_[i].buffer, text) == 0) {
      return kept_[i].buffer;
    }
  }
  const char* buffer = isBuffer ? ShareText(text) : NewText(text, std::strlen(text));
  kept_[i] = Kept{buffer, hash};
  ++keptCount_;
  return buffer;
}

void Arena::GrowKept() {
  std::vector<Kept> grown(kept_.empty() ? 8 : 2 * kept_.size(), Kept{nullptr, 0});
  const std::size_t mask = grown.size() - 1;
  for (const Kept& kept : kept_) {
    if (kept.buffer == nullptr) continue;
    std::size_t i = SlotOf(kept.hash, mask);
    while (grown[i].buffer != nullptr) i = (i + 1) & mask;
    grown[i] = kept;
  }
  kept_.swap(grown);
}

Arena* Arena::Of(const void* block) {
  const std::uintptr_t page =
      reinterpret_cast<std::uintptr_t>(block) & ~static_cast<std::uintptr_t>(kPageBytes - 1);
  return reinterpret_cast<const Header*>(page)->arena;
}

}  // namespace json
}  // namespace TarnwickLib
