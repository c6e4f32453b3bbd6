#include "json/tree.h"

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "core/growth.h"

namespace TarnwickLib {
namespace json {
namespace {

// Values waiting to be destroyed, chained through their records' text
// pointers so that the walk needs no memory of its own. A value is detached
// from its parent before it joins the list (giving up its text), and its
// children join before it is deleted, so every destructor the walk runs
// finds nothing left to destroy.
class PendingList {
 public:
  void Add(CMyJsonValue* value) {
    CMyJsonValueRecord* rec = Rec(value);
    if ((rec->owns & kOwnsText) != 0) ReleaseText(rec->text);
    rec->owns = static_cast<unsigned char>(rec->owns & ~kTextIsBuffer);
    rec->text = reinterpret_cast<const char*>(head_);
    head_ = value;
  }
  // The items or the object of a value join the list; in an arena being
  // torn down (`skipArena`), those in an arena are left alone.
  void TakeChildren(CMyJsonValueRecord* value, bool skipArena) {
    if (value->kind == kJsonArray) {
      if (value->Packed()) {
        // Plain numbers in an arena: nothing to destroy.
        value->owns = static_cast<unsigned char>(value->owns & ~kPackedNumbers);
        value->count = 0;
        value->items = nullptr;
        return;
      }
      for (int i = 0; i < value->count; ++i) {
        if (!(skipArena && InArena(value->items[i]))) Add(value->items[i]);
      }
      if ((value->owns & kOwnsItems) != 0) delete[] value->items;
      value->owns = static_cast<unsigned char>(value->owns & ~kOwnsItems);
      value->count = 0;
      value->items = nullptr;
    } else if (CMyJsonObj* object = value->Object()) {
      value->object = nullptr;
      if (skipArena && InArena(object)) return;
      TakeMembers(Rec(object), false);
      Destroy(object);
    }
  }
  void TakeMembers(CMyJsonObjRecord* object, bool skipArena) {
    skipArena = skipArena || object->OwnsArena();
    const bool ownsKeys = (object->owns & kOwnsKeys) != 0;
    for (int i = 0; i < object->count; ++i) {
      CMyJsonValue* value = object->members[i].value;
      if (!(skipArena && InArena(value))) Add(value);
      if (ownsKeys) ReleaseText(object->members[i].key);
    }
    object->count = 0;
  }
  void DestroyAll() {
    while (head_ != nullptr) {
      CMyJsonValue* value = head_;
      CMyJsonValueRecord* rec = Rec(value);
      head_ = reinterpret_cast<CMyJsonValue*>(const_cast<char*>(rec->text));
      rec->text = kNoText;
      TakeChildren(rec, false);
      Destroy(value);
    }
  }

 private:
  CMyJsonValue* head_ = nullptr;
};

// Pairs of (source, copy) whose children are still to be copied, into one
// arena or onto the heap.
class Copier {
 public:
  explicit Copier(Arena* arena) : arena_(arena) {}

  void CopyValue(const CMyJsonValue* src, CMyJsonValue* dst) {
    Shallow(src, dst);
    Run();
  }
  void CopyObject(const CMyJsonObj* src, CMyJsonObj* dst) {
    Members(src, dst);
    Run();
  }

 private:
  void Run() {
    while (!work_.empty()) {
      std::pair<const CMyJsonValue*, CMyJsonValue*> next = work_.back();
      work_.pop_back();
      Shallow(next.first, next.second);
    }
  }
  template <class T>
  T* NewList(int count) {
    if (arena_ != nullptr)
      return static_cast<T*>(arena_->Take(sizeof(T) * static_cast<std::size_t>(count)));
    return new T[static_cast<std::size_t>(count)];
  }
  // Copies the kind's member; children become empty values queued for
  // copying. A copied text shares the source's buffer.
  void Shallow(const CMyJsonValue* source, CMyJsonValue* handle) {
    const CMyJsonValueRecord* src = Rec(source);
    CMyJsonValueRecord* dst = Rec(handle);
    dst->kind = src->kind;
    switch (src->kind) {
      case kJsonString: {
        const char* text = PromoteText(source);
        unsigned char bit = 0;
        if (text[0] == '\0') {
          text = kNoText;
        } else if (arena_ != nullptr) {
          text = arena_->KeepBuffer(text, true);
          bit = kSharedText;
        } else {
          text = ShareText(text);
          bit = kOwnsText;
        }
        if ((dst->owns & kOwnsText) != 0) ReleaseText(dst->text);
        dst->text = text;
        dst->owns = static_cast<unsigned char>((dst->owns & ~kTextIsBuffer) | bit);
        break;
      }
      case kJsonNumber:
        dst->number = src->number;
        break;
      case kJsonBool:
        dst->flag = src->flag;
        break;
      case kJsonArray: {
        dst->count = 0;
        dst->items = nullptr;
        if (src->count == 0) break;
        if (src->Packed() && arena_ != nullptr) {
          // Packed numbers stay packed in the copy's arena.
          const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(src->count);
          dst->numbers = static_cast<double*>(arena_->Take(bytes));
          std::memcpy(dst->numbers, src->numbers, bytes);
          dst->count = src->count;
          dst->owns = static_cast<unsigned char>(dst->owns | kPackedNumbers);
          break;
        }
        if (src->Packed()) {
          // On the heap every item is a value of its own.
          dst->items = NewList<CMyJsonValue*>(src->count);
          dst->owns = static_cast<unsigned char>(dst->owns | kOwnsItems);
          for (int i = 0; i < src->count; ++i) {
            dst->items[i] = NewNumber(src->numbers[i]);
            dst->count = i + 1;
          }
          break;
        }
        dst->items = NewList<CMyJsonValue*>(src->count);
        if (arena_ == nullptr) dst->owns = static_cast<unsigned char>(dst->owns | kOwnsItems);
        for (int i = 0; i < src->count; ++i) {
          CMyJsonValue* item = NewValue(arena_);
          dst->items[dst->count++] = item;
          work_.push_back(std::make_pair(src->items[i], item));
        }
        break;
      }
      case kJsonObject:
        dst->object = nullptr;  // never a number's bytes, should NewObject throw
        dst->object = NewObject(arena_);
        Members(src->object, dst->object);
        break;
      default:
        break;
    }
  }
  // The copy's keys share the source's buffers: the arena keeps them for a
  // copy in one, else each key holds a reference of its own.
  void Members(const CMyJsonObj* source, CMyJsonObj* handle) {
    const CMyJsonObjRecord* src = Rec(source);
    CMyJsonObjRecord* dst = Rec(handle);
    if (src->extra != nullptr && !src->extra->errorMessage.IsEmpty()) {
      if (dst->extra == nullptr) {
        HoldIfInArena(handle);
        dst->extra = new CMyJsonObjExtra;
      }
      dst->extra->errorMessage = src->extra->errorMessage;
    }
    if (src->count == 0) return;
    PromoteKeys(source);
    if (arena_ != nullptr) {
      dst->members = NewList<CMyJsonMember>(src->count);
      dst->owns =
          static_cast<unsigned char>((dst->owns & ~(kOwnsMembers | kOwnsKeys)) | kSharedKeys);
    } else {
      dst->members = NewMemberList(static_cast<std::size_t>(src->count));
      dst->owns = static_cast<unsigned char>((dst->owns & ~kSharedKeys) | kOwnsMembers | kOwnsKeys);
    }
    for (int i = 0; i < src->count; ++i) {
      const char* key = src->members[i].key;
      if (key[0] == '\0') {
        key = kNoText;
      } else {
        key = arena_ != nullptr ? arena_->KeepBuffer(key, true) : ShareText(key);
      }
      CMyJsonValue* value;
      try {
        value = NewValue(arena_);
      } catch (...) {
        if (arena_ == nullptr) ReleaseText(key);
        throw;
      }
      dst->members[dst->count++] = CMyJsonMember{key, value};
      work_.push_back(std::make_pair(src->members[i].value, value));
    }
  }

  Arena* arena_;
  std::vector<std::pair<const CMyJsonValue*, CMyJsonValue*> > work_;
};

// Makes an object's member list an owned heap list with all keys its own
// and room for one more member. On failure the object is as it was.
void MakeRoom(CMyJsonObj* handle) {
  CMyJsonObjRecord* object = Rec(handle);
  const bool owned = (object->owns & (kOwnsMembers | kOwnsKeys)) == (kOwnsMembers | kOwnsKeys);
  if (owned && static_cast<std::size_t>(object->count) < MemberCapacity(object)) return;
  const int count = object->count;
  const int step = static_cast<int>(core::GrowthStep(static_cast<std::size_t>(count)));
  if (count > INT_MAX - step) throw std::bad_alloc();
  HoldIfInArena(handle);
  CMyJsonMember* list = NewMemberList(static_cast<std::size_t>(count + step));
  const bool ownsKeys = (object->owns & kOwnsKeys) != 0;
  const bool sharedKeys = (object->owns & kSharedKeys) != 0;
  int copied = 0;
  try {
    for (; copied < count; ++copied) {
      const char* key = object->members[copied].key;
      if (!ownsKeys) {
        key = key[0] == '\0' ? kNoText
              : sharedKeys   ? ShareText(key)
                             : NewText(key, std::strlen(key));
      }
      list[copied].key = key;
      list[copied].value = object->members[copied].value;
    }
  } catch (...) {
    if (!ownsKeys) {
      for (int i = 0; i < copied; ++i) ReleaseText(list[i].key);
    }
    FreeMemberList(list);
    throw;
  }
  if ((object->owns & kOwnsMembers) != 0) FreeMemberList(object->members);
  object->members = list;
  object->owns =
      static_cast<unsigned char>((object->owns & ~kSharedKeys) | kOwnsMembers | kOwnsKeys);
}

}  // namespace

void ReleaseChildren(CMyJsonValueRecord* value) noexcept {
  if (value->ItemCount() == 0 && value->Object() == nullptr) {
    if ((value->owns & kOwnsItems) != 0) delete[] value->items;
    value->owns = static_cast<unsigned char>(value->owns & ~kOwnsItems);
    if (value->kind == kJsonArray) value->items = nullptr;
    return;
  }
  PendingList list;
  list.TakeChildren(value, false);
  list.DestroyAll();
}

void ReleaseMembers(CMyJsonObjRecord* object) noexcept {
  PendingList list;
  list.TakeMembers(object, false);
  list.DestroyAll();
}

void ReleaseHeld(CMyJsonValue* value) noexcept {
  CMyJsonValueRecord* rec = Rec(value);
  PendingList list;
  list.TakeChildren(rec, true);
  list.DestroyAll();
  if ((rec->owns & kOwnsText) != 0) ReleaseText(rec->text);
  rec->text = kNoText;
  rec->owns = kHeld;
}

void ReleaseHeld(CMyJsonObj* object) noexcept {
  CMyJsonObjRecord* rec = Rec(object);
  PendingList list;
  list.TakeMembers(rec, true);
  list.DestroyAll();
  if ((rec->owns & kOwnsMembers) != 0) FreeMemberList(rec->members);
  rec->members = nullptr;
  delete rec->extra;
  rec->extra = nullptr;
  rec->owns = kHeld;
}

void DeepCopy(const CMyJsonValue* src, CMyJsonValue* dst, Arena* arena) {
  Copier(arena).CopyValue(src, dst);
}

void DeepCopy(const CMyJsonObj* src, CMyJsonObj* dst, Arena* arena) {
  Copier(arena).CopyObject(src, dst);
}

void AppendMember(CMyJsonObj* object, const char* key, CMyJsonValue* value) {
  try {
    MakeRoom(object);
    CMyJsonObjRecord* rec = Rec(object);
    const char* copy = NewText(key, std::strlen(key));
    rec->members[rec->count++] = CMyJsonMember{copy, value};
  } catch (...) {
    delete value;
    throw;
  }
}

}  // namespace json
}  // namespace TarnwickLib
