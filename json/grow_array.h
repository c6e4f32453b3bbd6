// The growable array behind every list of the JSON records: it starts with no
// storage and grows by the library's rule (core/growth.h) unless reserved in
// advance. Items keep insertion order; removing one moves the later ones up;
// clearing keeps the storage.
//
// The array itself is one pointer: count and capacity live at the front of
// its storage block. A tree holds one such list per value (most of them
// empty) and one per object, so this keeps every value's record a word
// smaller than a pointer-count-capacity triple would.
#ifndef TARNWICK_JSON_GROW_ARRAY_H_
#define TARNWICK_JSON_GROW_ARRAY_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/growth.h"

namespace TarnwickLib {
namespace json {

template <class T>
class GrowArray {
 public:
  GrowArray() : block_(nullptr) {}
  ~GrowArray() { Free(block_); }
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;

  int Count() const { return block_ != nullptr ? block_->count : 0; }
  int Capacity() const { return block_ != nullptr ? block_->capacity : 0; }
  // REQUIRES: 0 <= i < Count().
  T& operator[](int i) { return Items(block_)[i]; }
  const T& operator[](int i) const { return Items(block_)[i]; }

  // Makes room for at least `capacity` items in one step (no effect when
  // there is room already); later insertions grow by the rule above.
  void Reserve(int capacity) {
    if (capacity > Capacity()) Resize(capacity);
  }
  void Push(const T& item) {
    if (Count() == Capacity()) Grow();
    Items(block_)[block_->count] = item;
    ++block_->count;
  }
  // REQUIRES: 0 <= i < Count().
  void RemoveAt(int i) {
    T* items = Items(block_);
    const int count = block_->count;
    for (int j = i + 1; j < count; ++j) items[j - 1] = items[j];
    block_->count = count - 1;
    items[count - 1] = T();  // drop the moved-out copy (a shared string's reference)
  }
  // Sets the count to 0 and keeps the storage. Items are reset so that no
  // stale copy (a string's reference) outlives the clear.
  void Clear() {
    if (block_ == nullptr) return;
    T* items = Items(block_);
    for (int i = 0; i < block_->count; ++i) items[i] = T();
    block_->count = 0;
  }
  // Exchanges contents with other (no copying).
  void Swap(GrowArray& other) {
    Block* b = block_;
    block_ = other.block_;
    other.block_ = b;
  }

 private:
  // The front of the storage; the items follow at the next multiple of
  // their alignment.
  struct Block {
    int count;
    int capacity;
  };
  static constexpr std::size_t kItemsOffset =
      (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);

  static T* Items(Block* block) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(block) + kItemsOffset);
  }
  static const T* Items(const Block* block) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(block) + kItemsOffset);
  }

  void Grow() {
    const int count = Count();
    const int step = static_cast<int>(core::GrowthStep(static_cast<std::size_t>(count)));
    if (count > INT_MAX - step) throw std::bad_alloc();
    Resize(count + step);
  }

  // New storage of `capacity` items, every one of them constructed, holding
  // copies of the current items; the old storage goes only once the new one
  // is complete.
  void Resize(int capacity) {
    if (static_cast<std::size_t>(capacity) > (SIZE_MAX - kItemsOffset) / sizeof(T)) {
      throw std::bad_alloc();
    }
    Block* block = static_cast<Block*>(
        ::operator new(kItemsOffset + static_cast<std::size_t>(capacity) * sizeof(T)));
    block->count = 0;
    block->capacity = 0;  // items built so far, while building
    T* items = Items(block);
    try {
      for (; block->capacity < capacity; ++block->capacity) new (items + block->capacity) T();
      const int count = Count();
      const T* old = block_ != nullptr ? Items(block_) : nullptr;
      for (int i = 0; i < count; ++i) items[i] = old[i];
      block->count = count;
    } catch (...) {
      Free(block);
      throw;
    }
    Free(block_);
    block_ = block;
  }

  static void Free(Block* block) noexcept {
    if (block == nullptr) return;
    T* items = Items(block);
    for (int i = 0; i < block->capacity; ++i) items[i].~T();
    ::operator delete(block);
  }

  Block* block_;
};

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_GROW_ARRAY_H_
