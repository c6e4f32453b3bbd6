// The object and array texts, written level by level into one buffer.
//
// Object text of an object at indentation depth d (d TABs; 0 only for the
// outermost object):
//   '{', LF if formatted; per member: (formatted) d+1 TABs, '"' key '"' ':',
//   the value text at depth d+1; after a member that is not the last ',' and,
//   at depth 0, LF; (formatted) LF. Then (formatted) d TABs, '}'.
// Array text at depth j:
//   '['; per item: an object item is preceded (formatted) by LF when it is the
//   first item and by j+1 TABs, an array item (formatted) by LF and j TABs;
//   the item's text (containers at depth j+1); ',' after an item that is not
//   the last; (formatted) LF after a container item. Then (formatted, when
//   the last item is a container) j TABs, ']'.
// Scalars: a string in quotation marks with '"' written as \" and nothing else
// escaped; a number as json/number_format.h says; true or false; an empty
// value as nothing.
//
// Formatted example: {"a":1,"b":[{"c":true},{"c":true}]} is written as
//   {
//   <TAB>"a":1,
//
//   <TAB>"b":[
//   <TAB><TAB>{
//   <TAB><TAB><TAB>"c":true
//   <TAB><TAB>},
//   <TAB><TAB>{
//   <TAB><TAB><TAB>"c":true
//   <TAB><TAB>}
//   <TAB>]
//   }
// with no LF after the last brace. The walk keeps its open containers on a
// heap stack, so a tree of any depth is written without recursion.
#include "json/writer.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "json/number_format.h"

namespace TarnwickLib {
namespace json {
namespace {

bool IsContainer(const CMyJsonValueRecord* v) {
  return v->kind == kJsonArray || v->kind == kJsonObject;
}

// The text being written: a list of blocks, each written through a cursor
// so that a byte is one store. Full blocks are never copied or grown; the
// text is assembled once, into the string that is returned.
class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() {
    for (Block& b : blocks_) delete[] b.begin;
  }

  Output& operator+=(char c) {
    if (pos_ == end_) NewBlock(1);
    *pos_++ = c;
    return *this;
  }
  Output& operator+=(const char* text) {
    append(text, std::strlen(text));
    return *this;
  }
  void append(const char* text, std::size_t n) {
    while (n > 0) {
      if (pos_ == end_) NewBlock(n);
      std::size_t part = static_cast<std::size_t>(end_ - pos_);
      if (part > n) part = n;
      std::memcpy(pos_, text, part);
      pos_ += part;
      text += part;
      n -= part;
    }
  }
  void append(std::size_t n, char c) {
    if (n <= static_cast<std::size_t>(end_ - pos_) && n <= 16) {  // a formatted line's TABs
      for (std::size_t i = 0; i < n; ++i) pos_[i] = c;
      pos_ += n;
      return;
    }
    while (n > 0) {
      if (pos_ == end_) NewBlock(n);
      std::size_t part = static_cast<std::size_t>(end_ - pos_);
      if (part > n) part = n;
      std::memset(pos_, c, part);
      pos_ += part;
      n -= part;
    }
  }
  // Room for n more contiguous bytes at the cursor; the caller writes up to n
  // bytes there and then moves the cursor past them with Commit.
  char* Reserve(std::size_t n) {
    if (static_cast<std::size_t>(end_ - pos_) < n) NewBlock(n);
    return pos_;
  }
  void Commit(char* end) { pos_ = end; }

  // The whole text. A string holds at most INT_MAX bytes: a longer text
  // cannot be returned.
  CHCString Text() {
    Close();
    std::size_t total = 0;
    for (const Block& b : blocks_) total += b.used;
    if (total > static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
    CHCString text;
    char* out = text.GetBufferSetLength(static_cast<int>(total));
    for (const Block& b : blocks_) {
      if (b.used != 0) std::memcpy(out, b.begin, b.used);
      out += b.used;
    }
    return text;
  }

 private:
  // Blocks stay below the size the heap maps on its own, so they are reused
  // warm from one call to the next.
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  struct Block {
    char* begin;
    std::size_t used;
  };

  void Close() {
    if (!blocks_.empty())
      blocks_.back().used = static_cast<std::size_t>(pos_ - blocks_.back().begin);
  }
  void NewBlock(std::size_t atLeast) {
    const std::size_t size = atLeast > kBlockBytes ? atLeast : kBlockBytes;
    // Room for the block's entry first, so that push_back cannot fail
    // once the block is allocated.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 16);
    char* block = new char[size];
    Close();
    blocks_.push_back(Block{block, 0});
    pos_ = block;
    end_ = block + size;
  }

  std::vector<Block> blocks_;
  char* pos_ = nullptr;
  char* end_ = nullptr;
};

class Writer {
 public:
  explicit Writer(bool formatted) : formatted_(formatted) {}

  void Run(const CMyJsonObjRecord* root) {
    OpenObject(root, 0);
    while (!open_.empty()) Step();
  }

  CHCString Text() { return out_.Text(); }

 private:
  struct Open {
    const CMyJsonObjRecord* object;  // null for an array
    const CMyJsonValueRecord* array;
    int next;  // index of the next member or item
    int depth;
    int Count() const { return object != nullptr ? object->count : array->count; }
    const CMyJsonValue* Handle(int i) const {
      return object != nullptr ? object->members[i].value : array->items[i];
    }
    const CMyJsonValueRecord* Item(int i) const { return Rec(Handle(i)); }
  };

  // Writes the next member or item of the innermost open container, or
  // closes it.
  void Step() {
    Open top = open_.back();
    if (top.next == top.Count()) {
      Close(top);
      open_.pop_back();
      if (!open_.empty()) FinishItem();
      return;
    }
    if (top.object == nullptr && ScalarRun()) return;
    const CMyJsonValueRecord* item = top.Item(top.next);
    // Values and keys lie wherever their blocks and arenas put them: while this
    // item is written, fetch the handle of the item four places on, and the
    // record and (in an object) the key of the item two places on, whose
    // handle came in two items ago.
#if defined(__GNUC__)
    const int count = top.Count();
    if (top.next + 4 < count) __builtin_prefetch(top.Handle(top.next + 4));
    if (top.next + 2 < count) {
      __builtin_prefetch(top.Item(top.next + 2));
      if (top.object != nullptr) {
        __builtin_prefetch(top.object->members[top.next + 2].key);
      }
    }
#endif
    if (top.object != nullptr) {
      if (formatted_) Tabs(top.depth + 1);
      Key(top.object->members[top.next].key);
    } else if (formatted_ && item->kind == kJsonObject) {
      if (top.next == 0) out_ += '\n';
      Tabs(top.depth + 1);
    } else if (formatted_ && item->kind == kJsonArray) {
      out_ += '\n';
      Tabs(top.depth);
    }
    if (item->kind == kJsonObject) {
      OpenObject(Rec(item->object), top.depth + 1);
    } else if (item->kind == kJsonArray) {
      OpenArray(item, top.depth + 1);
    } else {
      Scalar(item);
      FinishItem();
    }
  }

  // Writes the scalar items of the innermost open array from its next item
  // on, each followed by a comma unless it is the last, up to the first
  // container or the end (the bytes FinishItem would write after each).
  // Returns false when the next item is a container.
  bool ScalarRun() {
    Open& top = open_.back();
    const int count = top.array->count;
    if (top.array->Packed()) {
      const double* numbers = top.array->numbers;
      for (int i = top.next; i < count; ++i) {
        Number(numbers[i]);
        if (i != count - 1) out_ += ',';
      }
      const bool wrote = top.next != count;
      top.next = count;
      return wrote;
    }
    CMyJsonValue* const* items = top.array->items;
    int i = top.next;
    for (; i < count; ++i) {
#if defined(__GNUC__)
      if (i + 4 < count) __builtin_prefetch(items[i + 4]);
#endif
      const CMyJsonValueRecord* item = Rec(items[i]);
      if (IsContainer(item)) break;
      Scalar(item);
      if (i != count - 1) out_ += ',';
    }
    const bool wrote = i != top.next;
    top.next = i;
    return wrote;
  }

  // What follows a member or item of the innermost open container.
  void FinishItem() {
    Open& top = open_.back();
    const CMyJsonValueRecord* item = top.Item(top.next);
    bool last = top.next == top.Count() - 1;
    if (top.object != nullptr) {
      if (!last) {
        out_ += ',';
        if (top.depth == 0) out_ += '\n';
      }
      if (formatted_) out_ += '\n';
    } else {
      if (!last) out_ += ',';
      if (formatted_ && IsContainer(item)) out_ += '\n';
    }
    ++top.next;
  }

  void OpenObject(const CMyJsonObjRecord* object, int depth) {
    out_ += '{';
    if (formatted_) out_ += '\n';
    Open o = {object, nullptr, 0, depth};
    open_.push_back(o);
  }

  void OpenArray(const CMyJsonValueRecord* array, int depth) {
    out_ += '[';
    Open o = {nullptr, array, 0, depth};
    open_.push_back(o);
  }

  void Close(const Open& o) {
    if (o.object != nullptr) {
      if (formatted_) Tabs(o.depth);
      out_ += '}';
    } else {
      int n = o.Count();
      if (formatted_ && n > 0 && !o.array->Packed() && IsContainer(o.Item(n - 1))) {
        Tabs(o.depth);
      }
      out_ += ']';
    }
  }

  void Scalar(const CMyJsonValueRecord* v) {
    switch (v->kind) {
      case kJsonString:
        String(v->text);
        break;
      case kJsonNumber:
        Number(v->number);
        break;
      case kJsonBool: {
        // "true" or "false", stored as 8 bytes whatever the length.
        char* p = out_.Reserve(8);
        std::memcpy(p, v->flag ? "true\0\0\0" : "false\0\0", 8);
        out_.Commit(p + (v->flag ? 4 : 5));
        break;
      }
      default:  // an empty value is written as nothing
        break;
    }
  }

  void Number(double number) {
    char* p = out_.Reserve(static_cast<std::size_t>(kNumberTextSize));
    out_.Commit(p + FormatNumber(number, p));
  }

  // Keys and strings are mostly short: their first kShortText bytes are
  // copied in one pass that finds the end and the quotation marks on the
  // way, into room reserved once; the rest of a longer text goes through
  // the C library's scans and copies.
  static constexpr std::size_t kShortText = 32;

  // '"' key '"' ':', the key unchanged.
  void Key(const char* key) {
    char* p = out_.Reserve(kShortText + 3);
    *p++ = '"';
    for (std::size_t i = 0; i < kShortText; ++i) {
      const char c = key[i];
      if (c == '\0') {
        p[0] = '"';
        p[1] = ':';
        out_.Commit(p + 2);
        return;
      }
      *p++ = c;
    }
    out_.Commit(p);
    key += kShortText;
    out_.append(key, std::strlen(key));
    out_ += "\":";
  }

  // '"' text '"', each '"' of the text written as \".
  void String(const char* text) {
    char* p = out_.Reserve(2 * kShortText + 2);
    *p++ = '"';
    for (std::size_t i = 0; i < kShortText; ++i) {
      const char c = text[i];
      if (c == '\0') {
        *p = '"';
        out_.Commit(p + 1);
        return;
      }
      if (c == '"') *p++ = '\\';
      *p++ = c;
    }
    out_.Commit(p);
    const char* rest = text + kShortText;
    const char* end = rest + std::strlen(rest);
    while (rest < end) {
      const char* quote =
          static_cast<const char*>(std::memchr(rest, '"', static_cast<std::size_t>(end - rest)));
      if (quote == nullptr) {
        out_.append(rest, static_cast<std::size_t>(end - rest));
        break;
      }
      out_.append(rest, static_cast<std::size_t>(quote - rest));
      out_ += "\\\"";
      rest = quote + 1;
    }
    out_ += '"';
  }

  void Tabs(int count) { out_.append(static_cast<std::size_t>(count), '\t'); }

  bool formatted_;
  Output out_;
  std::vector<Open> open_;
};

}  // namespace

CHCString WriteObjectText(const CMyJsonObjRecord* object, bool formatted) {
  Writer writer(formatted);
  writer.Run(object);
  return writer.Text();
}

}  // namespace json
}  // namespace TarnwickLib
