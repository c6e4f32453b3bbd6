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

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/string_access.h"
#include "json/number_read.h"
#include "json/scan.h"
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
    "Can't find {",      "Can't find '}' : ", "Invalid key: ",       "Can't find ':' : ",
    "Invalid string : ", "Invalid number : ", "Nesting too deep : ",
};

// Bytes of text quoted after a message, at most.
constexpr std::size_t kExcerptBytes = 50;

// Every value, list and text the reader makes lies in the arena of the
// object it reads into, so whatever a failed read leaves goes with it.
class Reader {
 public:
  Reader(const char* text, Arena* arena)
      : p_(text), arena_(arena), texts_(text, text + std::strlen(text)) {
    // The guesses pay for clearing their table only on longer texts.
    if (texts_.TextEnd() - text >= kGuessTextBytes) {
      guesses_.reset(new Guess[kGuessDepths * kGuessMembers]());
    }
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool Read(CMyJsonObj* root);
  const CHCString& Message() const { return message_; }

 private:
  // An object or array being read. Its members (from `first` on in
  // members_) or items (from `first` on in items_) stay on those stacks, and
  // the reader's to destroy, until it is complete.
  // An array stays `packing` while every item read is a number: its
  // numbers wait on numbers_ (from firstNumber on) and become a packed list
  // (kPackedNumbers) when it completes; at its first other item they
  // become values on items_.
  struct Open {
    bool object;
    bool packing;
    std::size_t first;
    std::size_t firstNumber;
    const char* startMark;
  };
  enum EStep {
    kObjectStart,
    kMember,
    kAfterMember,
    kArrayStart,
    kElement,
    kAfterElement,
    kDone,
    kFailed
  };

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
  // A number token at p (after blanks). Fails when the text ends inside it;
  // otherwise *end is the byte that ended it.
  bool ReadNumber(const char* p, const char** end, double* value) const {
    p = ReadNumberToken(SkipBlanks(p), texts_.TextEnd(), value);
    if (*p == '\0') return false;
    *end = p;
    return true;
  }
  // Moves the members of the innermost object from the stack into `into`,
  // which has none, as a list in the arena of exactly their number.
  void MoveMembers(CMyJsonObjRecord* into);
  // The entries of `stack` from `first` on, moved into a list of exactly
  // their number in the arena (null for none), their number in *count.
  template <class T>
  T* TakeTail(std::vector<T>* stack, std::size_t first, int* count);
  // The innermost array's waiting numbers become values on items_, and it
  // stops packing.
  void Unpack();
  // The key whose text begins at p (after its opening quotation mark) into
  // *key, and the byte after its closing quotation mark into *end; false
  // when the text ends first.
  bool ReadKey(const char* p, const char** end, const char** key);

  // The key last read at each place (member index) of the objects at each
  // depth: objects side by side mostly repeat their keys in order, so a
  // key read at the same place before is first compared with the text,
  // which costs no scan for the end and no look-up in the short-text table.
  // Only keys whose text is their bytes are kept (no backslash, no byte of
  // 0x80 and above, at most kGuessBytes).
  struct Guess {
    const char* key;  // null: none
    std::size_t length;
  };
  static constexpr std::size_t kGuessMembers = 16;
  static constexpr std::size_t kGuessDepths = 64;  // depths beyond share, modulo
  static constexpr std::size_t kGuessBytes = 32;
  static constexpr std::ptrdiff_t kGuessTextBytes = 2 * 1024;

  const char* p_;
  Arena* arena_;
  CMyJsonObj* root_ = nullptr;
  std::vector<Open> open_;
  // The members of every open object and the items of every open array,
  // innermost last: one stack for each, so a container costs no list of its
  // own while it is read, and then one of its exact size. The member whose
  // value is a container being read waits with a null value.
  std::vector<CMyJsonMember> members_;
  std::vector<CMyJsonValue*> items_;
  std::vector<double> numbers_;
  CHCString message_;
  TextCache texts_;
  std::unique_ptr<Guess[]> guesses_;
};

namespace {

// true and false are matched on their letters alone.
bool IsTrue(const char* p) { return p[0] == 't' && p[1] == 'r' && p[2] == 'u' && p[3] == 'e'; }
bool IsFalse(const char* p) {
  return p[0] == 'f' && p[1] == 'a' && p[2] == 'l' && p[3] == 's' && p[4] == 'e';
}

// Whether the `length` bytes at a and b are equal: words of 8 bytes, then
// single bytes, so that nothing past either is read.
bool SameBytes(const char* a, const char* b, std::size_t length) {
  for (; length >= 8; a += 8, b += 8, length -= 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; length > 0; ++a, ++b, --length) {
    if (*a != *b) return false;
  }
  return true;
}

// Whether the `length` bytes of a key's text hold no backslash and no byte
// of 0x80 and above, so that its stored key is those bytes.
bool PlainKey(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || c >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool Reader::ReadKey(const char* p, const char** end, const char** key) {
  const std::size_t place = members_.size() - open_.back().first;
  Guess* guess = nullptr;
  if (place < kGuessMembers && guesses_ != nullptr) {
    guess = &guesses_[(open_.size() % kGuessDepths) * kGuessMembers + place];
    const std::size_t length = guess->length;
    // The guessed bytes and then a closing quotation mark: a key of plain
    // bytes ends at the first quotation mark, so this is the whole key.
    if (guess->key != nullptr && static_cast<std::size_t>(texts_.TextEnd() - p) > length &&
        p[length] == '"' && SameBytes(p, guess->key, length)) {
      *key = guess->key;
      *end = p + length + 1;
      return true;
    }
  }
  if (!ReadString(p, end, key, arena_, &texts_)) return false;
  if (guess != nullptr) {
    const std::size_t length = static_cast<std::size_t>(*end - p) - 1;
    if (length <= kGuessBytes && PlainKey(p, length)) {
      guess->key = *key;
      guess->length = length;
    } else {
      guess->key = nullptr;
    }
  }
  return true;
}

bool Reader::Read(CMyJsonObj* root) {
  p_ = SkipBlanks(p_);
  if (*p_ != '{') {
    Fail(kNoObject, p_);
    return false;
  }
  ++p_;
  root_ = root;
  open_.push_back(Open{true, false, 0, 0, nullptr});
  EStep step = kObjectStart;
  while (step != kDone && step != kFailed) {
    switch (step) {
      case kObjectStart:
        step = ObjectStart();
        break;
      case kMember:
        step = Member();
        break;
      case kAfterMember:
        step = AfterMember();
        break;
      case kArrayStart:
        step = ArrayStart();
        break;
      case kElement:
        step = Element();
        break;
      case kAfterElement:
        step = AfterElement();
        break;
      default:
        break;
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
  // The key is read into a local first and the member stored field by
  // field: a member built on the stack and copied whole is read back with
  // one wide load that waits for its two narrow stores.
  const char* key = kNoText;
  const char* end;
  const bool keyRead = ReadKey(p_, &end, &key);
  members_.emplace_back();
  members_.back().key = key;
  members_.back().value = nullptr;
  if (!keyRead) return Fail(kBadKey, p_);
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
      value = NewValue(arena_);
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
  if (open_.back().packing) {
    const char c = *p_;
    if (c != '"' && c != '{' && c != '[' && c != '}' && !IsTrue(p_) && !IsFalse(p_)) {
      const char* end;
      double n;
      if (!ReadNumber(p_, &end, &n)) return Fail(kBadNumber, p_);
      p_ = end;
      numbers_.push_back(n);
      return kAfterElement;
    }
    Unpack();
  }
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
  items_.push_back(value);
  return kAfterElement;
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
  open_.push_back(
      Open{object, !object, object ? members_.size() : items_.size(), numbers_.size(), nullptr});
  return object ? kObjectStart : kArrayStart;
}

template <class T>
T* Reader::TakeTail(std::vector<T>* stack, std::size_t first, int* count) {
  const std::size_t n = stack->size() - first;
  T* list = nullptr;
  if (n != 0) {
    list = static_cast<T*>(arena_->Take(n * sizeof(T)));
    std::memcpy(list, stack->data() + first, n * sizeof(T));
  }
  *count = static_cast<int>(n);
  stack->resize(first);
  return list;
}

void Reader::MoveMembers(CMyJsonObjRecord* into) {
  into->owns = static_cast<unsigned char>(into->owns & ~(kOwnsMembers | kOwnsKeys));
  into->members = TakeTail(&members_, open_.back().first, &into->count);
}

void Reader::Unpack() {
  Open& top = open_.back();
  for (std::size_t i = top.firstNumber; i < numbers_.size(); ++i) {
    items_.push_back(NewNumber(numbers_[i], arena_));
  }
  numbers_.resize(top.firstNumber);
  top.packing = false;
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
    CMyJsonObj* object = NewObject(arena_);
    MoveMembers(Rec(object));
    value = NewObjectValue(object, arena_);
  } else {
    value = NewValue(arena_);
    CMyJsonValueRecord* array = Rec(value);
    array->kind = kJsonArray;
    if (done.packing && numbers_.size() > done.firstNumber) {
      array->numbers = TakeTail(&numbers_, done.firstNumber, &array->count);
      array->owns = kPackedNumbers;
    } else {
      array->items = TakeTail(&items_, done.first, &array->count);
    }
  }
  open_.pop_back();
  if (open_.back().object) {
    members_.back().value = value;
    return kAfterMember;
  }
  items_.push_back(value);
  return kAfterElement;
}

bool Reader::ReadScalar(CMyJsonValue** value) {
  const char* start = p_;
  const char* end;
  if (*p_ == '"') {
    const char* text;
    if (!ReadString(p_ + 1, &end, &text, arena_, &texts_)) {
      Fail(kBadString, start);
      return false;
    }
    p_ = end;
    *value = NewValue(arena_);
    Rec(*value)->kind = kJsonString;
    Rec(*value)->text = text;
    return true;
  }
  if (IsTrue(p_)) {
    p_ += 4;
    *value = NewBool(true, arena_);
    return true;
  }
  if (IsFalse(p_)) {
    p_ += 5;
    *value = NewBool(false, arena_);
    return true;
  }
  double number;
  if (!ReadNumber(p_, &end, &number)) {
    Fail(kBadNumber, start);
    return false;
  }
  p_ = end;
  *value = NewNumber(number, arena_);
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

bool ReadObjectText(const char* text, Arena* arena, CMyJsonObj* into, CHCString* message) {
  Reader reader(text != nullptr ? text : "", arena);
  bool ok = reader.Read(into);
  if (!ok) *message = reader.Message();
  return ok;
}

}  // namespace json
}  // namespace TarnwickLib
