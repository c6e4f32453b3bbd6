#include "json/tree.h"

#include <utility>
#include <vector>

#include "core/string_access.h"

namespace TarnwickLib {
namespace json {
namespace {

// Values waiting to be destroyed, chained through their records so that the
// walk needs no memory of its own. A value is detached from its parent before
// it joins the list, and its children join before it is deleted, so every
// destructor the walk runs finds nothing left to destroy. A value gives up
// its text when it joins, and the link is kept in the string's place.
class PendingList {
 public:
  void Add(CMyJsonValue* value) {
    CHCStringAccess::StoreLink(Rec(value)->string, head_);
    head_ = value;
  }
  void TakeChildren(CMyJsonValueRecord* value) {
    for (int i = 0; i < value->items.Count(); ++i) Add(value->items[i]);
    value->items.Clear();
    if (CMyJsonObj* object = value->Object()) {
      TakeMembers(Rec(object));
      delete object;
      value->object = nullptr;
    }
  }
  void TakeMembers(CMyJsonObjRecord* object) {
    for (int i = 0; i < object->members.Count(); ++i) Add(object->members[i].value);
    object->members.Clear();
  }
  void DestroyAll() {
    while (head_ != nullptr) {
      CMyJsonValue* value = head_;
      CMyJsonValueRecord* rec = Rec(value);
      head_ = static_cast<CMyJsonValue*>(CHCStringAccess::TakeLink(rec->string));
      TakeChildren(rec);
      delete value;
    }
  }

 private:
  CMyJsonValue* head_ = nullptr;
};

// Pairs of (source, copy) whose children are still to be copied.
class Copier {
 public:
  void CopyValue(const CMyJsonValue* src, CMyJsonValue* dst) {
    Shallow(Rec(src), Rec(dst));
    Run();
  }
  void CopyObject(const CMyJsonObj* src, CMyJsonObj* dst) {
    Members(Rec(src), Rec(dst));
    Run();
  }

 private:
  void Run() {
    while (!work_.empty()) {
      std::pair<const CMyJsonValue*, CMyJsonValue*> next = work_.back();
      work_.pop_back();
      Shallow(Rec(next.first), Rec(next.second));
    }
  }
  // Copies the kind's member; children become empty values queued for copying.
  void Shallow(const CMyJsonValueRecord* src, CMyJsonValueRecord* dst) {
    dst->kind = src->kind;
    switch (src->kind) {
      case kJsonString:
        dst->string = src->string;
        break;
      case kJsonNumber:
        dst->number = src->number;
        break;
      case kJsonBool:
        dst->flag = src->flag;
        break;
      case kJsonArray:
        dst->items.Reserve(src->items.Count());
        for (int i = 0; i < src->items.Count(); ++i) {
          CMyJsonValue* item = NewValue();
          AppendItem(dst, item);
          work_.push_back(std::make_pair(src->items[i], item));
        }
        break;
      case kJsonObject:
        dst->object = nullptr;  // never a number's bytes, should NewObject throw
        dst->object = NewObject();
        Members(Rec(src->object), Rec(dst->object));
        break;
      default:
        break;
    }
  }
  void Members(const CMyJsonObjRecord* src, CMyJsonObjRecord* dst) {
    dst->errorMessage = src->errorMessage;
    dst->members.Reserve(src->members.Count());
    for (int i = 0; i < src->members.Count(); ++i) {
      CMyJsonValue* value = NewValue();
      AppendMember(dst, src->members[i].key, value);
      work_.push_back(std::make_pair(src->members[i].value, value));
    }
  }

  std::vector<std::pair<const CMyJsonValue*, CMyJsonValue*> > work_;
};

}  // namespace

void ReleaseChildren(CMyJsonValueRecord* value) noexcept {
  if (value->items.Count() == 0 && value->Object() == nullptr) return;
  PendingList list;
  list.TakeChildren(value);
  list.DestroyAll();
}

void ReleaseMembers(CMyJsonObjRecord* object) noexcept {
  PendingList list;
  list.TakeMembers(object);
  list.DestroyAll();
}

void DeepCopy(const CMyJsonValue* src, CMyJsonValue* dst) { Copier().CopyValue(src, dst); }

void DeepCopy(const CMyJsonObj* src, CMyJsonObj* dst) { Copier().CopyObject(src, dst); }

void AppendMember(CMyJsonObjRecord* object, const CHCString& key, CMyJsonValue* value) {
  try {
    CMyJsonMember member;
    member.key = key;
    member.value = value;
    object->members.Push(member);
  } catch (...) {
    delete value;
    throw;
  }
}

void AppendItem(CMyJsonValueRecord* array, CMyJsonValue* item) {
  try {
    array->items.Push(item);
  } catch (...) {
    delete item;
    throw;
  }
}

}  // namespace json
}  // namespace TarnwickLib
