#include "gltf/names.h"

#include <cstdio>

#include "platform/platform.h"

namespace TarnwickLib {
namespace gltf {

bool SameName(const char* a, const char* b) {
  return platform::CompareNoCase(a ? a : "", b ? b : "") == 0;
}

std::string NameIndex::Fold(const char* name) {
  std::string folded(name ? name : "");
  if (!folded.empty()) platform::MakeLower(&folded[0], static_cast<int>(folded.size()));
  return folded;
}

void NameIndex::Insert(const char* name) { ++counts_[Fold(name)]; }

void NameIndex::Erase(const char* name) {
  auto it = counts_.find(Fold(name));
  if (it == counts_.end()) return;
  if (--it->second == 0) counts_.erase(it);
  hintValid_ = false;
}

bool NameIndex::Contains(const char* name) const { return counts_.count(Fold(name)) != 0; }

void NameIndex::Clear() {
  counts_.clear();
  hintValid_ = false;
}

CHCString NameIndex::FreeId(int start) {
  long long n = start;
  if (hintValid_ && n >= hintStart_ && n <= hintFound_) n = hintFound_ + 1;
  char id[64];
  for (;; ++n) {
    std::snprintf(id, sizeof id, "%s%lld", prefix_, n);
    if (!Contains(id)) break;
  }
  hintValid_ = true;
  hintStart_ = start;
  hintFound_ = n;
  return CHCString(id);
}

void ItemName::Set(const char* name) {
  // Copy first: `name` may be this name's own characters.
  CHCString text(name);
  if (index_) {
    index_->Erase(text_);
    index_->Insert(text);
  }
  text_ = text;
}

void ItemName::Admit(NameIndex& index, int count) {
  if (text_.IsEmpty() || index.Contains(text_)) text_ = index.FreeId(count);
  index.Insert(text_);
  index_ = &index;
}

void ItemName::Link(NameIndex& index) {
  index.Insert(text_);
  index_ = &index;
}

}  // namespace gltf
}  // namespace TarnwickLib
