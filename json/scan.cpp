#include "json/scan.h"

#include <climits>
#include <cstring>

#include "core/mbcs.h"
#include "json/record.h"

namespace TarnwickLib {
namespace json {
namespace {

std::uint64_t Load64(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

std::uint32_t Load32(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// The bytes of w that end a run of plain string bytes: a quotation mark, a
// backslash, a NUL, and every byte of 0x80 or more (a double-byte character
// needs the character walk, as its trail byte may be 0x5C). Each such byte
// has its high bit set in the result; above the lowest one, others may be
// set too (a borrow carries on from a zero byte), so only the lowest counts.
std::uint64_t Stops(std::uint64_t w) {
  const std::uint64_t quote = w ^ (kOnes * '"');
  const std::uint64_t backslash = w ^ (kOnes * '\\');
  return (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) | (w - kOnes) | w) &
         kHighs;
}

// The byte offset in the word of the lowest byte Stops flagged, or 0 where
// the byte order or the compiler gives no cheap way to find it (the byte
// walk then finds it).
int FirstStop(std::uint64_t stops) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_ctzll(stops) >> 3;
#else
  (void)stops;
  return 0;
#endif
}

// Length of the character at p, a NUL-terminated text (never past the NUL).
int CharLength(const char* p) {
  return static_cast<unsigned char>(*p) < 0x80 ? 1 : mbcs::CharLength(p);
}

}  // namespace

TextCache::Words TextCache::WordsOf(const char* text, std::size_t length) {
  if (length >= 8) {
    return Words{Load64(text), length > 16 ? Load64(text + 8) : 0, Load64(text + length - 8)};
  }
  if (length >= 4) return Words{Load32(text), 0, Load32(text + length - 4)};
  const auto byte = [text](std::size_t i) -> std::uint64_t {
    return static_cast<unsigned char>(text[i]);
  };
  return Words{byte(0) | byte(length / 2) << 8 | byte(length - 1) << 16, 0, 0};
}

// A NUL-terminated arena copy of the text of `length` bytes (1 to kMaxBytes)
// whose words are w: the words stored where they were loaded rebuild its
// bytes, without a call to copy so few.
char* TextCache::CopyOf(const Words& w, std::size_t length, Arena* arena) {
  char* copy = arena->TakeText(length + 1);
  if (length >= 8) {
    std::memcpy(copy, &w.a, 8);
    if (length > 16) std::memcpy(copy + 8, &w.b, 8);
    std::memcpy(copy + length - 8, &w.c, 8);
  } else if (length >= 4) {
    const std::uint32_t a = static_cast<std::uint32_t>(w.a), c = static_cast<std::uint32_t>(w.c);
    std::memcpy(copy, &a, 4);
    std::memcpy(copy + length - 4, &c, 4);
  } else {
    copy[0] = static_cast<char>(w.a);
    copy[length / 2] = static_cast<char>(w.a >> 8);
    copy[length - 1] = static_cast<char>(w.a >> 16);
  }
  copy[length] = '\0';
  return copy;
}

const char* TextCache::Get(const char* text, std::size_t length, Arena* arena) {
  if (length > kMaxBytes) return arena->CopyText(text, length);
  const Words w = WordsOf(text, length);
  std::uint64_t hash = (w.a ^ length) * 0x9E3779B97F4A7C15ULL;
  hash ^= (w.b * 0xC2B2AE3D27D4EB4FULL) ^ (w.c * 0x165667B19E3779F9ULL);
  hash *= 0xFF51AFD7ED558CCDULL;
  Slot& slot = slots_[static_cast<std::size_t>(hash >> (64 - slotBits_))];
  // Lengths are never 0 here, so an unused slot (length 0) never matches.
  if (slot.length == length && slot.words.a == w.a && slot.words.b == w.b && slot.words.c == w.c) {
    return slot.text;
  }
  slot.text = CopyOf(w, length, arena);
  slot.length = length;
  // Word by word: the words, kept in registers, stored whole would be
  // spilled and read back with one wide load that waits for narrow stores.
  slot.words.a = w.a;
  slot.words.b = w.b;
  slot.words.c = w.c;
  return slot.text;
}

bool ReadString(const char* p, const char** end, const char** out, Arena* arena, TextCache* cache) {
  const char* const textEnd = cache->TextEnd();
  const char* begin = p;
  bool translate = false;
  for (;;) {
    // Plain bytes a word at a time, while a whole word lies before the NUL.
    while (textEnd - p >= 8) {
      const std::uint64_t stops = Stops(Load64(p));
      if (stops != 0) {
        p += FirstStop(stops);
        break;
      }
      p += 8;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') break;
    if (c == '\0') return false;
    if (c == '\\') {
      if (p[1] == '\0') return false;
      if (p[1] == '"' || p[1] == 't') translate = true;
      p += 1 + CharLength(p + 1);
    } else if (c >= 0x80) {
      p += mbcs::CharLength(p);
    } else {
      ++p;
    }
  }
  // A string holds at most INT_MAX bytes; a longer one cannot be stored.
  if (p - begin > INT_MAX) return false;
  *end = p + 1;
  const std::size_t length = static_cast<std::size_t>(p - begin);
  if (length == 0) {
    *out = kNoText;
  } else if (!translate) {
    *out = cache->Get(begin, length, arena);
  } else {
    // Translation only ever shortens the text.
    char* text = arena->TakeText(length + 1);
    char* o = text;
    for (const char* q = begin; q < p;) {
      if (*q == '\\' && q[1] == '"') {
        *o++ = '"';
        q += 2;
      } else if (*q == '\\' && q[1] == 't') {
        *o++ = '\t';
        q += 2;
      } else {
        int n = *q == '\\' ? 1 + CharLength(q + 1) : CharLength(q);
        std::memcpy(o, q, static_cast<std::size_t>(n));
        o += n;
        q += n;
      }
    }
    *o = '\0';
    *out = text;
  }
  return true;
}

}  // namespace json
}  // namespace TarnwickLib
