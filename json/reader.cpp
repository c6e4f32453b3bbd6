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
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "json/tree.h"
#include "platform/platform.h"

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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the character at p, a NUL-terminated text (never past the NUL).
int CharLength(const char* p) {
  return static_cast<unsigned char>(*p) < 0x80 ? 1 : platform::CharLength(p);
}

// The value of the token [begin, end) as the C library's atof reads it,
// decimal forms only: the longest leading decimal number after white space,
// or 0.
double TokenValue(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  const char* start = p;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  int digits = 0;
  for (; p < end && IsDigit(*p); ++p) ++digits;
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p) ++digits;
  }
  if (digits == 0) return 0.0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && IsDigit(*q)) {
      while (q < end && IsDigit(*q)) ++q;
      p = q;
    }
  }
  std::size_t length = static_cast<std::size_t>(p - start);
  char buffer[64];
  if (length < sizeof buffer) {
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    return std::strtod(buffer, nullptr);
  }
  std::string number(start, p);
  return std::strtod(number.c_str(), nullptr);
}

// A number token at p (after blanks). Fails when the text ends inside it;
// otherwise *end is the byte that ended it.
bool ReadNumber(const char* p, const char** end, double* value) {
  p = SkipBlanks(p);
  const char* begin = p;
  while (*p != '\0' && !EndsToken(*p)) ++p;
  if (*p == '\0') return false;
  *value = TokenValue(begin, p);
  *end = p;
  return true;
}

// A string whose opening quotation mark lies just before p. Fails when the
// text ends before the closing quotation mark; otherwise *end is the byte
// after it.
bool ReadString(const char* p, const char** end, CHCString* out) {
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
    *out = CHCString(begin, static_cast<int>(p - begin));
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
  *out = CHCString(text.data(), static_cast<int>(text.size()));
  return true;
}

// A string value sharing the text of s.
CMyJsonValue* NewString(const CHCString& s) {
  CMyJsonValue* value = new CMyJsonValue(static_cast<const char*>(nullptr));
  Rec(value)->string = s;
  return value;
}

class Reader {
 public:
  explicit Reader(const char* text) : p_(text) {}
  ~Reader() {
    for (std::size_t i = 1; i < open_.size(); ++i) Discard(&open_[i]);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool Read(CMyJsonObj* root);
  const CHCString& Message() const { return message_; }

 private:
  // An object or array being read. Frames after the first own their content.
  struct Open {
    CMyJsonObj* object;  // null for an array
    std::vector<CMyJsonValue*> items;
    const char* startMark;
    CHCString key;  // the key whose value is the container opened next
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
  static void Discard(Open* open);

  const char* p_;
  std::vector<Open> open_;
  CHCString message_;
};

bool Reader::Read(CMyJsonObj* root) {
  p_ = SkipBlanks(p_);
  if (*p_ != '{') {
    Fail(kNoObject, p_);
    return false;
  }
  ++p_;
  open_.push_back(Open{root, {}, nullptr, CHCString()});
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
      if (open_[i].object != nullptr) {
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
  CHCString key;
  const char* end;
  if (!ReadString(p_, &end, &key)) return Fail(kBadKey, p_);
  p_ = SkipBlanks(end);
  if (*p_ != ':') return Fail(kNoColon, p_);
  p_ = SkipBlanks(p_ + 1);

  CMyJsonValue* value;
  switch (*p_) {
    case '{':
    case '[':
      open_.back().key = key;
      return Nest(*p_ == '{');
    case ',':
    case '}':
      value = new CMyJsonValue();
      break;
    default:
      if (!ReadScalar(&value)) return kFailed;
      break;
  }
  AppendMember(Rec(open_.back().object), key, value);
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
  try {
    open_.back().items.push_back(value);
  } catch (...) {
    delete value;
    throw;
  }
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
  open_.push_back(Open{nullptr, {}, nullptr, CHCString()});
  if (!object) return kArrayStart;
  open_.back().object = new CMyJsonObj();
  return kObjectStart;
}

// The innermost container is complete: it becomes a value of its parent.
Reader::EStep Reader::Complete() {
  if (open_.size() == 1) return kDone;
  Open& done = open_.back();
  CMyJsonValue* value;
  if (done.object != nullptr) {
    value = new CMyJsonValue(done.object);
    done.object = nullptr;
  } else {
    std::vector<CMyJsonValue*> items;
    items.swap(done.items);
    value = new CMyJsonValue(items.data(), static_cast<int>(items.size()));
  }
  open_.pop_back();
  Open& parent = open_.back();
  if (parent.object != nullptr) {
    AppendMember(Rec(parent.object), parent.key, value);
    return kAfterMember;
  }
  try {
    parent.items.push_back(value);
  } catch (...) {
    delete value;
    throw;
  }
  return kAfterElement;
}

bool Reader::ReadScalar(CMyJsonValue** value) {
  const char* start = p_;
  const char* end;
  if (*p_ == '"') {
    CHCString text;
    if (!ReadString(p_ + 1, &end, &text)) {
      Fail(kBadString, start);
      return false;
    }
    p_ = end;
    *value = NewString(text);
    return true;
  }
  if (std::strncmp(p_, "true", 4) == 0) {
    p_ += 4;
    *value = new CMyJsonValue(true);
    return true;
  }
  if (std::strncmp(p_, "false", 5) == 0) {
    p_ += 5;
    *value = new CMyJsonValue(false);
    return true;
  }
  double number;
  if (!ReadNumber(p_, &end, &number)) {
    Fail(kBadNumber, start);
    return false;
  }
  p_ = end;
  *value = new CMyJsonValue(number);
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

void Reader::Discard(Open* open) {
  delete open->object;
  open->object = nullptr;
  for (CMyJsonValue* item : open->items) delete item;
  open->items.clear();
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
