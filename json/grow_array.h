// The growable array behind every list of the JSON records: it starts with no
// storage; when an insertion finds it full, the capacity becomes
// count + max(8, min(count, 16384)) unless reserved in advance. Items keep insertion order; removing one
// moves the later ones up; clearing keeps the storage.
#ifndef TARNWICK_JSON_GROW_ARRAY_H_
#define TARNWICK_JSON_GROW_ARRAY_H_

#include <climits>
#include <new>

namespace TarnwickLib {
namespace json {

template <class T>
class GrowArray {
 public:
  GrowArray() : data_(nullptr), count_(0), capacity_(0) {}
  ~GrowArray() { delete[] data_; }
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }
  T* Data() { return data_; }

  // Makes room for at least `capacity` items in one step (no effect when
  // there is room already); later insertions grow by the rule above.
  void Reserve(int capacity) {
    if (capacity > capacity_) Resize(capacity);
  }
  void Push(const T& item) {
    if (count_ == capacity_) Grow();
    data_[count_++] = item;
  }
  // REQUIRES: 0 <= i < Count().
  void RemoveAt(int i) {
    for (int j = i + 1; j < count_; ++j) data_[j - 1] = data_[j];
    --count_;
    data_[count_] = T();  // drop the moved-out copy (a shared string's reference)
  }
  // Sets the count to 0 and keeps the storage. Items are reset so that no
  // stale copy (a string's reference) outlives the clear.
  void Clear() {
    for (int i = 0; i < count_; ++i) data_[i] = T();
    count_ = 0;
  }
  // Exchanges contents with other (no copying).
  void Swap(GrowArray& other) {
    T* d = data_;
    data_ = other.data_;
    other.data_ = d;
    int n = count_;
    count_ = other.count_;
    other.count_ = n;
    n = capacity_;
    capacity_ = other.capacity_;
    other.capacity_ = n;
  }

 private:
  void Grow() {
    int step = count_ < 8 ? 8 : (count_ < 16384 ? count_ : 16384);
    if (count_ > INT_MAX - step) throw std::bad_alloc();
    Resize(count_ + step);
  }

  void Resize(int capacity) {
    T* data = new T[capacity];
    try {
      for (int i = 0; i < count_; ++i) data[i] = data_[i];
    } catch (...) {
      delete[] data;
      throw;
    }
    delete[] data_;
    data_ = data;
    capacity_ = capacity;
  }

  T* data_;
  int count_;
  int capacity_;
};

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_GROW_ARRAY_H_
