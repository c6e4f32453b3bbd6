// Naming of the items of a container (buffer views, accessors, meshes,
// nodes) and the growth rule of the containers' lists.
//
// Every container keeps a NameIndex of the names its items hold, folded to
// lower case, with a count per name (a caller may rename two items alike).
// An item's name is an ItemName: once the item is in a container, every
// change of the name goes through the index, so a rename frees the old name
// and takes the new one. That makes "is this name taken?" a hash lookup and
// adding n unnamed items linear instead of quadratic.
#ifndef TARNWICK_GLTF_NAMES_H_
#define TARNWICK_GLTF_NAMES_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/growth.h"
#include "tarnwick/core.h"

namespace TarnwickLib {
namespace gltf {

// Appends to a list that grows by the library's rule (core/growth.h).
template <class T>
void Append(std::vector<T>& list, T item) {
  if (list.size() == list.capacity()) {
    std::size_t n = list.size();
    list.reserve(n + core::GrowthStep(n));
  }
  list.push_back(std::move(item));
}

// True when the two names are equal ignoring case, as multibyte strings of
// the ANSI code page. Null is the empty name.
bool SameName(const char* a, const char* b);

class NameIndex {
 public:
  // `prefix` ("bv_", "ar_", ...) must outlive the index.
  explicit NameIndex(const char* prefix) : prefix_(prefix) {}
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  void Insert(const char* name);
  void Erase(const char* name);
  bool Contains(const char* name) const;
  void Clear();

  // The first of prefix + start, prefix + (start + 1), ... that no item
  // holds, written with a NUL into out (kIdBytes bytes); returns its length.
  // The caller gives that name to the item it adds next.
  static constexpr int kIdBytes = 64;
  int FreeId(int start, char* out);

 private:
  static std::string Fold(const char* name);
  // When name is the prefix (any case) followed by a decimal number without
  // leading zeros, sets *n to the number and returns true.
  bool IdNumber(const char* name, long long* n) const;
  bool NumberTaken(long long n) const {
    return (n < static_cast<long long>(idCounts_.size()) &&
            idCounts_[static_cast<std::size_t>(n)] > 0) ||
           (!counts_.empty() && counts_.count(IdText(n)) != 0);
  }
  // prefix + n (n >= 0) with a NUL, into out (64 bytes); returns the length.
  int FormatId(long long n, char* out) const;
  std::string IdText(long long n) const;

  const char* prefix_;
  // Names of the form prefix + number (the ids this index hands out) are
  // counted by number while the number stays near the count of names, so
  // that testing a candidate id is an array read; every other name, and any
  // such name that is counted there instead, is counted by its folded text.
  std::vector<int> idCounts_;
  std::size_t names_ = 0;
  std::unordered_map<std::string, int> counts_;
  // The last FreeId call found every candidate from hintStart_ up to
  // hintFound_ taken (hintFound_ by the item that received it). While no
  // name has left the index since, a later search that starts inside that
  // range can begin after it.
  bool hintValid_ = false;
  long long hintStart_ = 0;
  long long hintFound_ = 0;
};

// The name of a container item. Not copyable: copying an item copies the
// text with Set, never the link to the index. A name shorter than kShort
// bytes (every id the index hands out) is kept in the item itself, so that
// adding an unnamed item takes no string buffer.
class ItemName {
 public:
  ItemName() { short_[0] = '\0'; }
  ItemName(const ItemName&) = delete;
  ItemName& operator=(const ItemName&) = delete;

  // Null gives the empty name.
  void Set(const char* name);
  const char* c_str() const { return long_.IsEmpty() ? short_ : static_cast<const char*>(long_); }
  bool empty() const { return short_[0] == '\0' && long_.IsEmpty(); }

  // Gives the item a free id when its name is empty or taken in `index`,
  // then links the name to the index. `count` is the container's item count
  // before the item is appended.
  void Admit(NameIndex& index, int count);
  // Links the name to the index as it is, even when it is empty or shared:
  // a copy of a container holds its items under the source's names.
  void Link(NameIndex& index);

 private:
  static constexpr std::size_t kShort = 24;
  // Makes the name the `length` bytes at text (not inside this name).
  void Assign(const char* text, std::size_t length);

  char short_[kShort];  // the name when shorter than kShort bytes, else ""
  CHCString long_;      // the name when longer, else empty
  NameIndex* index_ = nullptr;
};

// The items of a container (views, accessors, meshes, nodes): owned, in
// insertion order, with the index of their names. T has Name(); the
// container passes each item's ItemName, which only it can reach.
template <class T>
class OwnedItems {
 public:
  explicit OwnedItems(const char* prefix) : names_(prefix) {}
  ~OwnedItems() { Clear(); }
  OwnedItems(const OwnedItems&) = delete;
  OwnedItems& operator=(const OwnedItems&) = delete;

  // Destroys every item.
  void Clear() {
    for (T* item : items_) delete item;
    items_.clear();
    names_.Clear();
  }
  // Gives `item` a free id when its `name` is empty or taken, and appends it.
  void Add(T* item, ItemName& name) {
    name.Admit(names_, Count());
    Append(items_, item);
  }
  // Appends `item` under its `name` unchanged (for copies of a container).
  void AddCopy(T* item, ItemName& name) {
    name.Link(names_);
    Append(items_, item);
  }
  int Count() const { return static_cast<int>(items_.size()); }
  T* operator[](int index) const { return items_[index]; }
  // The first item whose name matches ignoring case; null when none.
  T* Find(const char* name) const {
    for (T* item : items_) {
      if (SameName(item->Name(), name)) return item;
    }
    return nullptr;
  }
  typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T*>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
  NameIndex names_;
};

}  // namespace gltf
}  // namespace TarnwickLib

#endif  // TARNWICK_GLTF_NAMES_H_
