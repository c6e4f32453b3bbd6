// The reader's scanning of its dialect (see reader.cpp for the grammar):
// blanks, the bytes that end a number token, and strings, over NUL-terminated
// text whose end the reader finds once, so that strings can be scanned and
// short texts compared a word of 8 bytes at a time without reading past it.
#ifndef TARNWICK_JSON_SCAN_H_
#define TARNWICK_JSON_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "json/arena.h"

namespace TarnwickLib {
namespace json {

// Space, TAB, CR and LF: one bit each in a word indexed by the byte.
constexpr std::uint64_t kBlankBits =
    (1ULL << ' ') | (1ULL << '\t') | (1ULL << '\r') | (1ULL << '\n');

inline bool IsBlank(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u <= ' ' && ((kBlankBits >> u) & 1) != 0;
}

inline const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// The bytes that end a number token (besides the text's NUL).
inline bool EndsToken(char c) { return c == ',' || c == ']' || c == '}' || IsBlank(c); }

// The short texts read last, by a hash of their bytes: a scene repeats most
// of its keys and many of its strings ("bufferView", "VEC3"), and a text
// found here is shared rather than copied. Nothing in an arena is freed on
// its own, so sharing needs no count; a text that misses is copied and
// takes the slot over. It also knows where the text being read ends.
class TextCache {
 public:
  // textEnd: the NUL that ends the text being read.
  // text: the text being read. The table grows with the text, up to
  // kMaxSlotBits: a small text costs no large table to clear.
  TextCache(const char* text, const char* textEnd)
      : end_(textEnd), slotBits_(SlotBits(textEnd - text)), slots_(new Slot[Slots()]()) {}

  // The arena text of the `length` bytes at text, which lie inside the text
  // being read; a copy unless the slot of its bytes holds the same bytes.
  const char* Get(const char* text, std::size_t length, Arena* arena);
  const char* TextEnd() const { return end_; }

 private:
  static constexpr std::size_t kMaxBytes = 24;
  static constexpr int kMaxSlotBits = 11;
  // One slot for about every 64 bytes of text, at least 16.
  static int SlotBits(std::ptrdiff_t length) {
    int bits = 4;
    while (bits < kMaxSlotBits && (std::ptrdiff_t{64} << bits) < length) ++bits;
    return bits;
  }
  std::size_t Slots() const { return std::size_t{1} << slotBits_; }
  // A text of 1 to kMaxBytes bytes as three words (of overlapping loads)
  // that together cover every byte: two texts of one length have the same
  // bytes exactly when they have the same words.
  struct Words {
    std::uint64_t a, b, c;
  };
  static Words WordsOf(const char* text, std::size_t length);
  static char* CopyOf(const Words& w, std::size_t length, Arena* arena);
  struct Slot {
    const char* text;
    std::size_t length;
    Words words;
  };
  const char* end_;
  int slotBits_;
  std::unique_ptr<Slot[]> slots_;
};

// A string whose opening quotation mark lies just before p, read into *out
// as arena text (the empty text when it has no bytes). Fails when the text
// ends before the closing quotation mark; otherwise *end is the byte after
// it.
bool ReadString(const char* p, const char** end, const char** out, Arena* arena, TextCache* cache);

}  // namespace json
}  // namespace TarnwickLib

#endif  // TARNWICK_JSON_SCAN_H_
