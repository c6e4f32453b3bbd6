// The reader of the library's JSON dialect: one pass over NUL-terminated
// 8-bit text that builds the tree as it goes. Open objects and arrays live on
// a heap stack of at most CMyJsonObj::kMaxDepth frames, so no text, however
// deep, can exhaust the call stack.
//
// The dialect, as the library's own writer and its peers expect it:
// - Blanks are space, TAB, CR and LF only.
// - Commas between members and items are optional; one may precede '}' or
//   ']'. In an array, an element that begins with ',' is an empty number
//   token: [1,,2] holds 1, 0, 2.
// - "key": directly followed by ',' or '}' is an empty value.
// - true and false are matched on their letters alone; anything else is a
//   number token running up to , ] } or a blank, whose value is its longest
//   leading decimal number, or 0 (so null, words and empty tokens are 0).
// - In strings only \" (a quotation mark) and \t (a TAB) are translated; any
//   other backslash pair stays as both bytes. Bytes are stored unchanged.
//   A double-byte character of the ANSI code page is one character: its
//   trail byte (0x5C in many GBK characters) is never taken for a backslash.
// - Text after the outermost object's closing brace is not examined.
//
// Errors: the first fault sets the message, which every enclosing container
// keeps. An array that runs into the end of the text sets none; the object
// around it then reports "Can't find '}' : " at its own start mark (the byte
// before the first non-blank after its brace).
#include "json/reader.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/mbcs.h"
#include "core/string_access.h"
#include "json/number_read.h"
#include "json/tree.h"

namespace TarnwickLib {
namespace json {
namespace {

enum EReadError {
  kNoObject,
  kNoClosingBrace,
  kBadKey,
  kNoColon,
  kBadString,
  kBadNumber,
  kTooDeep,
  kNoMessage,  // an array ran into the end of the text
};

// The messages, indexed by EReadError. All but the first are followed by an
// excerpt of the text where the fault lies.
const char* const kMessages[] = {
    "Can't find {",
    "Can't find '}' : ",
    "Invalid key: ",
    "Can't find ':' : ",
    "Invalid string : ",
    "Invalid number : ",
    "Nesting too deep : ",
};

// Bytes of text quoted after a message, at most.
constexpr std::size_t kExcerptBytes = 50;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

bool EndsToken(char c) { return c == ',' || c == ']' || c == '}' || IsBlank(c); }

// Length of the character at p, a NUL-terminated text (never past the NUL).
int CharLength(const char* p) {
  return static_cast<unsigned char>(*p) < 0x80 ? 1 : mbcs::CharLength(p);
}

// A number token at p (after blanks). Fails when the text ends inside it;
// otherwise *end is the byte that ended it.
bool ReadNumber(const char* p, const char** end, double* value) {
  p = SkipBlanks(p);
  const char* begin = p;
  while (*p != '\0' && !EndsToken(*p)) ++p;
  if (*p == '\0') return false;
  *value = NumberTokenValue(begin, p);
  *end = p;
  return true;
}

// The short strings of one text, each kept once, so that a key or string
// that recurs ("bufferView", "VEC3", the id of an accessor that a mesh names
// again) shares one buffer instead of taking a new one each time: a scene
// repeats most of its short strings. An open-addressing table that lives for
// one load and grows with the distinct short strings of the text (at most
// half full, so a lookup takes one or two probes).
class StringCache {
 public:
  StringCache() = default;
  ~StringCache() { delete[] slots_; }
  StringCache(const StringCache&) = delete;
  StringCache& operator=(const StringCache&) = delete;

  // Sets *out, an empty string, to the `length` bytes at text.
  void Get(const char* text, int length, CHCString* out) {
    if (length == 0) return;
    if (length > kMaxBytes) {
      CHCString fresh(text, length);
      CHCStringAccess::Swap(*out, fresh);
      return;
    }
    if (2 * (count_ + 1) > capacity_) Grow();
    CHCString* slot = Find(text, length);
    if (slot->IsEmpty()) {
      CHCString fresh(text, length);
      CHCStringAccess::Swap(*slot, fresh);
      ++count_;
    }
    *out = *slot;
  }

 private:
  static constexpr int kMaxBytes = 32;
  static constexpr std::size_t kFirstCapacity = 1024;

  static std::size_t Hash(const char* text, int length) {
    std::uint32_t hash = 2166136261u;
    for (int i = 0; i < length; ++i) {
      hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    }
    return hash ^ (hash >> 15);
  }

  // The slot holding the text, or the empty slot where it belongs.
  CHCString* Find(const char* text, int length) const {
    const std::size_t mask = capacity_ - 1;
    for (std::size_t i = Hash(text, length) & mask;; i = (i + 1) & mask) {
      CHCString& slot = slots_[i];
      if (slot.IsEmpty()) return &slot;
      if (slot.GetLength() == length &&
          std::memcmp(static_cast<const char*>(slot), text, static_cast<std::size_t>(length)) ==
              0) {
        return &slot;
      }
    }
  }

  void Grow() {
    const std::size_t capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
    CHCString* old = slots_;
    const std::size_t oldCapacity = capacity_;
    slots_ = new CHCString[capacity];  // on failure the old table stays
    capacity_ = capacity;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
      if (!old[i].IsEmpty()) {
        CHCStringAccess::Swap(*Find(old[i], old[i].GetLength()), old[i]);
      }
    }
    delete[] old;
  }

  CHCString* slots_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
};

// A string whose opening quotation mark lies just before p, read into *out,
// an empty string. Fails when the text ends before the closing quotation
// mark; otherwise *end is the byte after it.
bool ReadString(const char* p, const char** end, CHCString* out, StringCache* cache) {
  const char* begin = p;
  bool translate = false;
  for (;;) {
    char c = *p;
    if (c == '\0') return false;
    if (c == '"') break;
    if (c == '\\') {
      if (p[1] == '\0') return false;
      if (p[1] == '"' || p[1] == 't') translate = true;
      p += 1 + CharLength(p + 1);
    } else {
      p += CharLength(p);
    }
  }
  // A string holds at most INT_MAX bytes; a longer one cannot be stored.
  if (p - begin > INT_MAX) return false;
  *end = p + 1;
  if (!translate) {
    cache->Get(begin, static_cast<int>(p - begin), out);
    return true;
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(p - begin));
  for (const char* q = begin; q < p;) {
    if (*q == '\\' && q[1] == '"') {
      text += '"';
      q += 2;
    } else if (*q == '\\' && q[1] == 't') {
      text += '\t';
      q += 2;
    } else {
      int n = *q == '\\' ? 1 + CharLength(q + 1) : CharLength(q);
      text.append(q, static_cast<std::size_t>(n));
      q += n;
    }
  }
  CHCString fresh(text.data(), static_cast<int>(text.size()));
  CHCStringAccess::Swap(*out, fresh);
  return true;
}

// A string value taking over the text of s (s is left empty).
CMyJsonValue* NewString(CHCString* s) {
  CMyJsonValue* value = NewValue();
  Rec(value)->kind = kJsonString;
  CHCStringAccess::Swap(Rec(value)->string, *s);
  return value;
}

class Reader {
 public:
  explicit Reader(const char* text) : p_(text) {}
  ~Reader() {
    for (CMyJsonMember& member : members_) delete member.value;
    for (CMyJsonValue* item : items_) delete item;
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool Read(CMyJsonObj* root);
  const CHCString& Message() const { return message_; }

 private:
  // An object or array being read. Its members (from `first` on in
  // members_) or items (from `first` on in items_) stay on those stacks, and
  // the reader's to destroy, until it is complete.
  struct Open {
    bool object;
    std::size_t first;
    const char* startMark;
  };
  enum EStep { kObjectStart, kMember, kAfterMember, kArrayStart, kElement, kAfterElement, kDone,
               kFailed };

  EStep ObjectStart();
  EStep Member();
  EStep AfterMember();
  EStep ArrayStart();
  EStep Element();
  EStep AfterElement();
  EStep Nest(bool object);
  EStep Complete();
  EStep Fail(EReadError error, const char* at);
  // The string, boolean or number at p_. On failure sets the message and
  // returns false.
  bool ReadScalar(CMyJsonValue** value);
  // Appends an item to the innermost array; takes it over, also on failure.
  void PushItem(CMyJsonValue* item);
  // Moves the members of the innermost object from the stack into `into`,
  // which has none; the list gets exactly the room they need.
  void MoveMembers(CMyJsonObjRecord* into);

  const char* p_;
  CMyJsonObj* root_ = nullptr;
  std::vector<Open> open_;
  // The members of every open object and the items of every open array,
  // innermost last: one stack for each, so a container costs no list of its
  // own while it is read, and then one of its exact size. The member whose
  // value is a container being read waits with a null value.
  std::vector<CMyJsonMember> members_;
  std::vector<CMyJsonValue*> items_;
  CHCString message_;
  StringCache strings_;
};

bool Reader::Read(CMyJsonObj* root) {
  p_ = SkipBlanks(p_);
  if (*p_ != '{') {
    Fail(kNoObject, p_);
    return false;
  }
  ++p_;
  root_ = root;
  open_.push_back(Open{true, 0, nullptr});
  EStep step = kObjectStart;
  while (step != kDone && step != kFailed) {
    switch (step) {
      case kObjectStart: step = ObjectStart(); break;
      case kMember: step = Member(); break;
      case kAfterMember: step = AfterMember(); break;
      case kArrayStart: step = ArrayStart(); break;
      case kElement: step = Element(); break;
      case kAfterElement: step = AfterElement(); break;
      default: break;
    }
  }
  if (step == kDone) return true;
  if (message_.IsEmpty()) {
    for (std::size_t i = open_.size(); i-- > 0;) {
      if (open_[i].object) {
        Fail(kNoClosingBrace, open_[i].startMark);
        break;
      }
    }
  }
  return false;
}

// The cursor stands after '{'.
Reader::EStep Reader::ObjectStart() {
  p_ = SkipBlanks(p_);
  if (*p_ == '}') {
    ++p_;
    return Complete();
  }
  open_.back().startMark = p_ - 1;
  if (*p_ != '"') return Fail(kNoClosingBrace, open_.back().startMark);
  return kMember;
}

// The cursor stands on a key's opening quotation mark.
Reader::EStep Reader::Member() {
  ++p_;
  members_.emplace_back();
  const char* end;
  if (!ReadString(p_, &end, &members_.back().key, &strings_)) return Fail(kBadKey, p_);
  p_ = SkipBlanks(end);
  if (*p_ != ':') return Fail(kNoColon, p_);
  p_ = SkipBlanks(p_ + 1);

  CMyJsonValue* value;
  switch (*p_) {
    case '{':
    case '[':
      return Nest(*p_ == '{');
    case ',':
    case '}':
      value = NewValue();
      break;
    default:
      if (!ReadScalar(&value)) return kFailed;
      break;
  }
  members_.back().value = value;
  return kAfterMember;
}

Reader::EStep Reader::AfterMember() {
  p_ = SkipBlanks(p_);
  if (*p_ == ',') p_ = SkipBlanks(p_ + 1);
  if (*p_ == '}') {
    ++p_;
    return Complete();
  }
  if (*p_ == '"') return kMember;
  return Fail(kNoClosingBrace, open_.back().startMark);
}

// The cursor stands after '['.
Reader::EStep Reader::ArrayStart() {
  p_ = SkipBlanks(p_);
  if (*p_ == ']') {
    ++p_;
    return Complete();
  }
  if (*p_ == '\0') return Fail(kNoMessage, p_);
  return kElement;
}

Reader::EStep Reader::Element() {
  CMyJsonValue* value;
  switch (*p_) {
    case '{':
    case '[':
      return Nest(*p_ == '{');
    case '}':
      // An empty token that would stay on this brace for ever: the array is
      // not closed.
      return Fail(kBadNumber, p_);
    default:
      if (!ReadScalar(&value)) return kFailed;
      break;
  }
  PushItem(value);
  return kAfterElement;
}

void Reader::PushItem(CMyJsonValue* item) {
  try {
    items_.push_back(item);
  } catch (...) {
    delete item;
    throw;
  }
}

Reader::EStep Reader::AfterElement() {
  p_ = SkipBlanks(p_);
  if (*p_ == ',') p_ = SkipBlanks(p_ + 1);
  if (*p_ == ']') {
    ++p_;
    return Complete();
  }
  if (*p_ == '\0') return Fail(kNoMessage, p_);
  return kElement;
}

// The cursor stands on '{' or '['.
Reader::EStep Reader::Nest(bool object) {
  if (open_.size() >= static_cast<std::size_t>(CMyJsonObj::kMaxDepth)) return Fail(kTooDeep, p_);
  ++p_;
  open_.push_back(Open{object, object ? members_.size() : items_.size(), nullptr});
  return object ? kObjectStart : kArrayStart;
}

void Reader::MoveMembers(CMyJsonObjRecord* into) {
  const std::size_t first = open_.back().first;
  into->members.Reserve(static_cast<int>(members_.size() - first));
  for (std::size_t i = first; i < members_.size(); ++i) {
    into->members.Push(CMyJsonMember());  // within the room reserved: no failure
    CMyJsonMember& moved = into->members[into->members.Count() - 1];
    CHCStringAccess::Swap(moved.key, members_[i].key);
    moved.value = members_[i].value;
    members_[i].value = nullptr;
  }
  members_.resize(first);
}

// The innermost container is complete: it becomes a value of its parent.
Reader::EStep Reader::Complete() {
  if (open_.size() == 1) {
    MoveMembers(Rec(root_));
    return kDone;
  }
  Open& done = open_.back();
  CMyJsonValue* value;
  if (done.object) {
    CMyJsonObj* object = NewObject();
    try {
      MoveMembers(Rec(object));
    } catch (...) {
      delete object;
      throw;
    }
    value = NewObjectValue(object);
  } else {
    // The items stay on the stack (and ours to destroy) until the array has
    // room for all of them; then they move over without a failure point.
    const std::size_t first = done.first;
    const int count = static_cast<int>(items_.size() - first);
    value = NewValue();
    CMyJsonValueRecord* array = Rec(value);
    array->kind = kJsonArray;
    try {
      array->items.Reserve(count);
    } catch (...) {
      delete value;
      throw;
    }
    for (std::size_t i = first; i < items_.size(); ++i) array->items.Push(items_[i]);
    items_.resize(first);
  }
  open_.pop_back();
  if (open_.back().object) {
    members_.back().value = value;
    return kAfterMember;
  }
  PushItem(value);
  return kAfterElement;
}

bool Reader::ReadScalar(CMyJsonValue** value) {
  const char* start = p_;
  const char* end;
  if (*p_ == '"') {
    CHCString text;
    if (!ReadString(p_ + 1, &end, &text, &strings_)) {
      Fail(kBadString, start);
      return false;
    }
    p_ = end;
    *value = NewString(&text);
    return true;
  }
  if (p_[0] == 't' && p_[1] == 'r' && p_[2] == 'u' && p_[3] == 'e') {
    p_ += 4;
    *value = NewBool(true);
    return true;
  }
  if (p_[0] == 'f' && p_[1] == 'a' && p_[2] == 'l' && p_[3] == 's' && p_[4] == 'e') {
    p_ += 5;
    *value = NewBool(false);
    return true;
  }
  double number;
  if (!ReadNumber(p_, &end, &number)) {
    Fail(kBadNumber, start);
    return false;
  }
  p_ = end;
  *value = NewNumber(number);
  return true;
}

Reader::EStep Reader::Fail(EReadError error, const char* at) {
  if (error == kNoMessage || !message_.IsEmpty()) return kFailed;
  message_ = kMessages[error];
  if (error != kNoObject) {
    std::size_t n = 0;
    while (n < kExcerptBytes && at[n] != '\0') ++n;
    message_ += CHCString(at, static_cast<int>(n));
  }
  return kFailed;
}

}  // namespace

bool ReadObjectText(const char* text, CMyJsonObj* into, CHCString* message) {
  Reader reader(text != nullptr ? text : "");
  bool ok = reader.Read(into);
  if (!ok) *message = reader.Message();
  return ok;
}

}  // namespace json
}  // namespace TarnwickLib
