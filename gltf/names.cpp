/*
 * Tracks the names in use among a container's items, ignoring case, and produces free ids made of
 * a prefix and a number. Names of that form are counted in an array by number where possible,
 * others in a map by folded text. An ItemName joins an index through Admit or Link; from then on
 * Set moves its count whenever the text changes.
 */
#include "gltf/names.h"

#include <cstring>

#include "core/mbcs.h"

namespace TarnwickLib {
namespace gltf {

bool SameName(const char* a, const char* b) {
  return mbcs::CompareNoCase(a ? a : "", b ? b : "") == 0;
}

std::string NameIndex::Fold(const char* name) {
  std::string folded(name ? name : "");
  if (!folded.empty()) mbcs::MakeLower(&folded[0], static_cast<int>(folded.size()));
  return folded;
}

// Accepts only the spelling FormatId writes, apart from case, so a number stands for one folded
// name. With prefix "mesh_", "MESH_7" gives 7, while "mesh_07" and "mesh_" are ordinary names. The
// bound on value stops the loop long before a long long could overflow.
bool NameIndex::IdNumber(const char* name, long long* n) const {
  if (name == nullptr) return false;
  const char* p = name;
  for (const char* q = prefix_; *q != '\0'; ++q, ++p) {
    // The prefixes are lower-case ASCII; an ASCII letter folds to it.
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *q) return false;
  }
  if (*p < '0' || *p > '9' || (*p == '0' && p[1] != '\0')) return false;
  long long value = 0;
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || value > 100000000000LL) return false;
    value = value * 10 + (*p - '0');
  }
  *n = value;
  return true;
}

int NameIndex::FormatId(long long n, char* out) const {
  // prefix, then the digits of n (n >= 0): what "%s%lld" writes.
  int length = 0;
  for (const char* q = prefix_; *q != '\0'; ++q) out[length++] = *q;
  char digits[24];
  int count = 0;
  unsigned long long u = static_cast<unsigned long long>(n);
  // Runs at least once, so 0 yields a digit; the digits come out last first.
  do {
    digits[count++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (count > 0) out[length++] = digits[--count];
  out[length] = '\0';
  return length;
}

std::string NameIndex::IdText(long long n) const {
  char id[64];
  return std::string(id, static_cast<std::size_t>(FormatId(n, id)));
}

void NameIndex::Insert(const char* name) {
  long long n;
  // An id counted by number may lie at most this far beyond the names held,
  // so the array stays proportional to them.
  const long long limit = 2 * static_cast<long long>(names_) + 1024;
  ++names_;
  // In an empty index the limit is 1024: number 1023 is counted in the array, 1024 in the map.
  if (IdNumber(name, &n) && n < limit) {
    if (n >= static_cast<long long>(idCounts_.size())) {
      std::size_t size = idCounts_.size() < 64 ? 64 : idCounts_.size();
      while (static_cast<long long>(size) <= n) size *= 2;
      idCounts_.resize(size, 0);
    }
    ++idCounts_[static_cast<std::size_t>(n)];
    return;
  }
  ++counts_[Fold(name)];
}

void NameIndex::Erase(const char* name) {
  long long n;
  // The limit in Insert grows with the names held, so the same id may have been counted in either
  // place; the map is tried when the array has no count.
  if (IdNumber(name, &n) && n < static_cast<long long>(idCounts_.size()) &&
      idCounts_[static_cast<std::size_t>(n)] > 0) {
    --idCounts_[static_cast<std::size_t>(n)];
  } else {
    auto it = counts_.find(Fold(name));
    if (it == counts_.end()) return;
    if (--it->second == 0) counts_.erase(it);
  }
  --names_;
  // The freed number may lie below the last one found, so the next search must not skip it.
  hintValid_ = false;
}

bool NameIndex::Contains(const char* name) const {
  long long n;
  if (IdNumber(name, &n)) return NumberTaken(n);
  return counts_.count(Fold(name)) != 0;
}

void NameIndex::Clear() {
  idCounts_.clear();
  names_ = 0;
  counts_.clear();
  hintValid_ = false;
}

int NameIndex::FreeId(int start, char* out) {
  long long n = start;
  // The last search found every number from hintStart_ up to hintFound_ taken, and hintFound_ was
  // handed out, so the caller must insert each id it gets. After start 3 gave 5, a call with start
  // 4 begins at 6.
  if (hintValid_ && n >= hintStart_ && n <= hintFound_) n = hintFound_ + 1;
  while (NumberTaken(n)) ++n;
  hintValid_ = true;
  hintStart_ = start;
  hintFound_ = n;
  return FormatId(n, out);
}

void ItemName::Assign(const char* text, std::size_t length) {
  if (length < kShort) {
    std::memcpy(short_, text, length);
    short_[length] = '\0';
    long_.Empty();
  } else {
    long_ = CHCString(text, static_cast<int>(length));
    short_[0] = '\0';
  }
}

void ItemName::Set(const char* name) {
  if (name == nullptr) name = "";
  // Copy first: `name` may be this name's own characters.
  const std::size_t length = std::strlen(name);
  char shortCopy[kShort];
  CHCString longCopy;
  const char* text = name;
  if (length < kShort) {
    std::memcpy(shortCopy, name, length + 1);
    text = shortCopy;
  } else {
    longCopy = CHCString(name, static_cast<int>(length));
    text = longCopy;
  }
  // The old text must leave the index before Assign overwrites it, since c_str() is the key it was
  // counted under.
  if (index_) {
    index_->Erase(c_str());
    index_->Insert(text);
  }
  Assign(text, length);
}

// An empty or taken name becomes the first free id from count on: with "mesh_" and count 3,
// mesh_3, or mesh_4 if that is taken.
void ItemName::Admit(NameIndex& index, int count) {
  if (empty() || index.Contains(c_str())) {
    char id[NameIndex::kIdBytes];
    Assign(id, static_cast<std::size_t>(index.FreeId(count, id)));
  }
  index.Insert(c_str());
  index_ = &index;
}

// Keeps the text as it is, even if empty or already counted.
void ItemName::Link(NameIndex& index) {
  index.Insert(c_str());
  index_ = &index;
}

}  // namespace gltf
}  // namespace TarnwickLib
