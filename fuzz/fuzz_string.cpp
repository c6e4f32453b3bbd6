// CHCString operations chosen by the input bytes, on four strings that share
// buffers whenever an assignment makes them. Every operation is checked
// against a std::string model:
// - byte operations (assignment, concatenation, Insert, Delete, SetAt, Mid,
//   Left, Right, the buffer operations) always;
// - character operations (Find, Replace, Remove, case, reversal, trimming,
//   spans, comparison) when the string and the arguments are plain ASCII, where
//   a character is one byte; on other text they only have to keep the buffer
//   sound.
// After every operation each string's header must be sound (length within the
// capacity, a NUL at the length, a live count) and every other string must be
// unchanged: writing to one copy never shows through another.
//
// Formats are the caller's contract, so Format runs only with fixed format
// strings over fuzzed arguments.
//
// Set TARNWICK_FUZZ_UTF8=1 to run the same input with the UTF-8 code page.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "check.h"
#include "tarnwick/core.h"

using TarnwickLib::CHCString;
using TarnwickLib::CHCStringData;

namespace {

// Sizes s_ and m_ and bounds each slot draw, so the number of strings can be changed here alone.
constexpr int kSlots = 4;
constexpr int kMaxLength = 4096;  // growth stops here so an input stays cheap

// The header lies directly in front of the characters, so stepping back one CHCStringData from the
// text pointer reaches it. Fetch it again after an operation, since the string may then use
// another buffer.
const CHCStringData* Header(const CHCString& s) {
  return reinterpret_cast<const CHCStringData*>(static_cast<const char*>(s)) - 1;
}

// Built from the stored length, not up to a NUL, so embedded NULs take part in comparisons: "a\0b"
// yields three bytes.
std::string Content(const CHCString& s) {
  return std::string(static_cast<const char*>(s), static_cast<std::size_t>(s.GetLength()));
}

// Text whose every byte is one character in any supported code page.
bool Ascii(const std::string& s) {
  for (unsigned char c : s) {
    // NUL is refused too, because calls that take a C string would stop at it. An empty string
    // passes.
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}

// Cuts at the first NUL, which is all that a callee given a plain char pointer can see: "ab\0cd"
// becomes "ab".
std::string CText(const std::string& s) { return std::string(s.c_str()); }

// Comparison functions promise only the sign of their result, so -32 and -1 have to count as
// equal.
int Sign(int v) { return (v > 0) - (v < 0); }

bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string Upper(std::string s) {
  // The cast to unsigned char is required: toupper is undefined for negative values, which bytes
  // from 0x80 up become where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

template <class Match>
std::string TrimLeftModel(const std::string& s, Match match) {
  // If every byte matches, i ends at s.size(), where substr is still valid and returns an empty
  // string.
  std::size_t i = 0;
  while (i < s.size() && match(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}
template <class Match>
std::string TrimRightModel(const std::string& s, Match match) {
  std::size_t n = s.size();
  while (n > 0 && match(static_cast<unsigned char>(s[n - 1]))) --n;
  return s.substr(0, n);
}

// Scans left to right without rescanning what it wrote: "aaa" with "aa" to "b" appends "b", moves
// pos to 2, then appends the remaining "a", giving "ba" and a count of 1. The from text must not
// be empty, or find would match at pos for ever.
std::string ReplaceModel(const std::string& s, const std::string& from, const std::string& to,
                         int* count) {
  std::string out;
  *count = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = s.find(from, pos);
    if (at == std::string::npos) break;
    out.append(s, pos, at - pos);
    out += to;
    pos = at + from.size();
    ++*count;
  }
  out.append(s, pos, std::string::npos);
  return out;
}

// A negative first moves to 0 without shortening count, so first -2 and count 3 on "abcd" give
// "abc".
std::string MidModel(const std::string& s, int first, int count) {
  const int len = static_cast<int>(s.size());
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= len) return std::string();
  // The sum is widened so that a large count cannot overflow int. With length 6, first 3 and count
  // 5, the count becomes 3.
  if (static_cast<long long>(first) + count > len) count = len - first;
  return s.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

// Keeps every string s_[k] beside its model m_[k]. Run draws a slot and an operation, Step applies
// it to both sides, and CheckAll then compares all the pairs, including those the step did not
// name, which is how a write leaking through a shared buffer shows up. A step must therefore leave
// the model equal to the string's bytes.
class Session {
 public:
  explicit Session(FuzzedDataProvider& in) : in_(in) {}

  void Run() {
    int ops = 0;
    // Ends at 256 operations or when the input is used up. A step that runs out of bytes midway
    // still completes, as the provider then returns the lowest value of each range.
    while (in_.remaining_bytes() > 0 && ops++ < 256) {
      // Drawn in its own statement because the evaluation order of arguments is unspecified; two
      // draws inside one call could decode the same input differently.
      const int slot = in_.ConsumeIntegralInRange(0, kSlots - 1);
      // The value 27 reaches the default case of Step. A new case needs a higher bound here, which
      // also changes how existing inputs decode.
      Step(slot, in_.ConsumeIntegralInRange(0, 27));
      CheckAll();
    }
  }

 private:
  int OtherSlot() { return in_.ConsumeIntegralInRange(0, kSlots - 1); }
  // The text may hold NULs and bytes from 0x80 up, so callers pass it through CText wherever the
  // string receives a C string.
  std::string Text(std::size_t max = 700) { return in_.ConsumeRandomLengthString(max); }
  char Char() { return static_cast<char>(in_.ConsumeIntegral<unsigned char>()); }
  // Reaches three places past both ends to exercise clamping: length 5 gives -3 to 8.
  int Index(int len) { return in_.ConsumeIntegralInRange(-3, len + 3); }
  // Tested before an operation, so this is a threshold and not a limit: two strings of 4096 bytes
  // can still be joined into 8192.
  bool Grows(int slot) const { return s_[slot].GetLength() > kMaxLength; }

  // The string's model is taken over from the string after an operation
  // whose result is not modelled.
  void Sync(int slot) { m_[slot] = Content(s_[slot]); }
  // Has to run before Sync, which copies the string into the model and leaves nothing to compare.
  void Expect(int slot) { CHECK(Content(s_[slot]) == m_[slot]); }

  void CheckAll() {
    for (int k = 0; k < kSlots; ++k) {
      const CHCStringData* d = Header(s_[k]);
      CHECK(d->nDataLength >= 0);
      CHECK(d->nAllocLength >= d->nDataLength);
      // The terminator sits at the length, which may equal the capacity, so a buffer holds one
      // byte more than nAllocLength.
      CHECK(static_cast<const char*>(s_[k])[d->nDataLength] == '\0');
      // A count of -1 marks a locked buffer; otherwise at least this string holds it.
      CHECK(d->nRefs >= 1 || d->nRefs == -1);
      CHECK(Content(s_[k]) == m_[k]);
    }
  }

  void Step(int i, int op) {
    CHCString& s = s_[i];
    std::string& m = m_[i];
    // Taken before the operation; the cases below rely on it as the old length after the string
    // has changed.
    const int len = s.GetLength();
    switch (op) {
      case 0: {  // assignment from text, NULs included or not
        const std::string t = Text();
        if (in_.ConsumeBool()) {
          // The constructor with a length keeps embedded NULs, while the plain assignment below
          // stops at the first: "a\0b" gives three bytes here and one there.
          s = CHCString(t.data(), static_cast<int>(t.size()));
          m = t;
        } else {
          s = t.c_str();
          m = CText(t);
        }
        break;
      }
      case 1: {  // copy: shares the buffer unless it is locked
        const int j = OtherSlot();
        // Read before the assignment, since the check concerns the source's state at the time of
        // copying.
        const bool locked = Header(s_[j])->nRefs == -1;
        s = s_[j];
        m = m_[j];
        // A locked buffer must not gain a second holder, so the copy needs its own header.
        // Self-assignment is left out because both sides are then the same string.
        if (locked && i != j && s_[j].GetLength() > 0) CHECK(Header(s) != Header(s_[j]));
        break;
      }
      case 2:
        if (Grows(i)) break;
        if (in_.ConsumeBool()) {
          const std::string t = Text();
          s += t.c_str();
          m += CText(t);
        } else {
          const char c = Char();
          // A NUL counts as an ordinary byte here: the model grows by one, and so must the string.
          s += c;
          m += c;
        }
        break;
      case 3: {  // concatenation of a string, possibly itself
        const int j = OtherSlot();
        // Both lengths are tested because the result is their sum. With i equal to j the text
        // doubles, "ab" to "abab".
        if (Grows(i) || Grows(j)) break;
        const std::string add = m_[j];
        s += s_[j];
        m += add;
        break;
      }
      case 4: {
        if (Grows(i)) break;
        const int at = Index(len);
        const char c = Char();
        // Insert returns the new length, and a position outside the text still inserts: with
        // length 5, -3 means 0 and 8 means 5.
        CHECK(s.Insert(at, c) == len + 1);
        m.insert(static_cast<std::size_t>(std::min(std::max(at, 0), len)), 1, c);
        break;
      }
      case 5: {  // insertion of a text, or of a piece of the string itself
        if (Grows(i)) break;
        const int at = Index(len);
        std::string piece;
        int result;
        if (in_.ConsumeBool() && len > 0) {
          const int k = in_.ConsumeIntegralInRange(0, len);
          // Taken from the model before the call, and cut at a NUL as Insert would see it. With k
          // equal to len the piece is empty.
          piece = CText(m.substr(static_cast<std::size_t>(k)));
          // The source points into the buffer being changed, so Insert must cope with its own text
          // moving or being reallocated underneath it.
          result = s.Insert(at, static_cast<const char*>(s) + k);
        } else {
          piece = CText(Text());
          result = s.Insert(at, piece.c_str());
        }
        CHECK(result == len + static_cast<int>(piece.size()));
        m.insert(static_cast<std::size_t>(std::min(std::max(at, 0), len)), piece);
        break;
      }
      case 6: {
        int at = Index(len);
        int count = in_.ConsumeIntegralInRange(-3, len + 3);
        // Unlike Insert, Delete is expected to return the length from before the call, even if
        // nothing is removed.
        CHECK(s.Delete(at, count) == len);
        // Only the start is clamped; the count stays, so -2 with count 3 removes the first three
        // bytes. A count running past the end is cut by erase.
        if (at < 0) at = 0;
        if (count > 0 && at < len)
          m.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
        break;
      }
      case 7: {
        const char from = Char(), to = Char();
        const bool exact = Ascii(m);
        const int count = s.Replace(from, to);
        if (exact) {
          int expected = 0;
          // Replacing a character with itself is expected to report no replacements.
          if (from != to) {
            for (char& c : m) {
              if (c == from) {
                c = to;
                ++expected;
              }
            }
          }
          CHECK(count == expected);
        }
        Sync(i);
        break;
      }
      case 8: {  // Replace, each text given or a piece of the string itself
        if (Grows(i)) break;
        const bool fromSelf = in_.ConsumeBool() && len > 0;
        const bool toSelf = in_.ConsumeBool() && len > 0;
        const int kFrom = fromSelf ? in_.ConsumeIntegralInRange(0, len) : 0;
        // A replacement from the string is one of its last 16 bytes at most,
        // so one Replace grows the text 16 times at most.
        const int kTo = toSelf ? in_.ConsumeIntegralInRange(std::max(0, len - 16), len) : 0;
        // Both texts are copied out of the model before the call, because Replace may overwrite
        // the bytes that its arguments point to.
        const std::string from =
            fromSelf ? CText(m.substr(static_cast<std::size_t>(kFrom))) : CText(Text(8));
        const std::string to =
            toSelf ? CText(m.substr(static_cast<std::size_t>(kTo))) : CText(Text(16));
        const char* base = s;
        const int count =
            s.Replace(fromSelf ? base + kFrom : from.c_str(), toSelf ? base + kTo : to.c_str());
        // The replacement need not be ASCII: it is copied whole, and only the search depends on
        // character boundaries.
        if (Ascii(m) && Ascii(from)) {
          int expected = 0;
          // An empty search text must change nothing and return 0; ReplaceModel could not end on
          // it.
          if (!from.empty()) m = ReplaceModel(m, from, to, &expected);
          CHECK(count == expected);
          Expect(i);
        }
        Sync(i);
        break;
      }
      case 9: {
        const char c = Char();
        // Decided before the call, while the model still holds the old text.
        const bool exact = Ascii(m);
        const int removed = s.Remove(c);
        if (exact) {
          const std::size_t before = m.size();
          m.erase(std::remove(m.begin(), m.end(), c), m.end());
          CHECK(removed == static_cast<int>(before - m.size()));
          Expect(i);
        }
        Sync(i);
        break;
      }
      case 10: {
        const int which = in_.ConsumeIntegralInRange(0, 2);
        const bool exact = Ascii(m);
        if (which == 0) {
          s.MakeUpper();
          m = Upper(m);
        } else if (which == 1) {
          s.MakeLower();
          m = Lower(m);
        } else {
          s.MakeReverse();
          std::reverse(m.begin(), m.end());
        }
        if (exact) Expect(i);
        // Required of any text, ASCII or not: case changes and reversal must keep the byte count.
        CHECK(s.GetLength() == len);
        Sync(i);
        break;
      }
      case 11:
        Trim(i);
        break;
      case 12: {  // Mid, Left, Right into another string
        const int j = OtherSlot();
        const int which = in_.ConsumeIntegralInRange(0, 3);
        const int a = Index(len), b = in_.ConsumeIntegralInRange(-3, len + 3);
        std::string expected;
        CHCString r;
        if (which == 0) {
          r = s.Mid(a, b);
          expected = MidModel(m, a, b);
        } else if (which == 1) {
          r = s.Mid(a);
          // The form without a count is modelled with the whole length, which MidModel cuts to
          // what follows a.
          expected = MidModel(m, a, len);
        } else if (which == 2) {
          r = s.Left(b);
          expected = m.substr(0, static_cast<std::size_t>(std::max(b, 0)));
        } else {
          r = s.Right(b);
          // With length 5, a b of 2 keeps the bytes from index 3, and a b of 8 is cut to 5 and
          // keeps them all.
          const int n = std::min(std::max(b, 0), len);
          expected = m.substr(static_cast<std::size_t>(len - n));
        }
        CHECK(Content(r) == expected);
        // The target may be the source itself, so both the result and its model are complete
        // before this assignment.
        s_[j] = r;
        m_[j] = expected;
        break;
      }
      case 13:
        Search(i);
        break;
      case 14: {  // GetBuffer, write up to the capacity, ReleaseBuffer
        if (Grows(i)) break;
        const int want = in_.ConsumeIntegralInRange(-2, 700);
        char* p = s.GetBuffer(want);
        CHECK(Content(s) == m);
        const int cap = s.GetAllocLength();
        CHECK(cap >= want && cap >= len);
        std::string buffer = m + '\0';
        // With no capacity nothing may be written through p, not even a terminator.
        if (cap > 0) {
          const char fill = Char();
          std::memset(p + len, fill, static_cast<std::size_t>(cap - len));
          // Index cap is the extra byte behind the capacity. The fill may have covered the old
          // terminator, and a release with -1 needs a NUL to stop at.
          p[cap] = '\0';
          buffer = m + std::string(static_cast<std::size_t>(cap - len), fill);
        }
        // A length of -1 asks ReleaseBuffer to measure up to the first NUL, and one above the
        // capacity is cut to it. With "abc", capacity 8 and fill 'x', 5 gives "abcxx", while -1
        // and 10 both give "abcxxxxx".
        int newLength = in_.ConsumeIntegralInRange(-1, cap + 3);
        s.ReleaseBuffer(newLength);
        if (cap == 0) {
          m.clear();
          break;
        }
        if (newLength == -1)
          newLength = static_cast<int>(strnlen(buffer.c_str(), static_cast<std::size_t>(cap)));
        m = buffer.substr(0, static_cast<std::size_t>(std::min(newLength, cap)));
        break;
      }
      case 15: {  // GetBufferSetLength, then fill the new part
        const int want = in_.ConsumeIntegralInRange(-2, 700);
        char* p = s.GetBufferSetLength(want);
        const int n = std::max(want, 0);
        CHECK(s.GetLength() == n);
        const char fill = Char();
        // Bytes gained by lengthening have no value the model could know, so they are filled
        // before CheckAll compares them.
        if (n > len) std::memset(p + len, fill, static_cast<std::size_t>(n - len));
        m = m.substr(0, static_cast<std::size_t>(std::min(n, len))) +
            std::string(static_cast<std::size_t>(std::max(n - len, 0)), fill);
        break;
      }
      case 16:
        s.FreeExtra();
        break;
      case 17:
        // Locks and unlocks are drawn independently, so a string may be locked twice or unlocked
        // without a lock; its text must stay the same either way.
        if (in_.ConsumeBool()) {
          s.LockBuffer();
          if (len > 0) CHECK(Header(s)->nRefs == -1);
        } else {
          s.UnlockBuffer();
        }
        break;
      case 18: {
        const bool locked = Header(s)->nRefs == -1 && len > 0;
        const int cap = s.GetAllocLength();
        s.Empty();
        m.clear();
        // Emptying a locked string must keep its buffer, seen here as an unchanged capacity.
        if (locked) CHECK(s.GetAllocLength() == cap);
        break;
      }
      case 19: {  // the five concatenation operators
        const int j = OtherSlot(), k = OtherSlot();
        if (Grows(j) || Grows(k)) break;
        // Operands may be the target string itself, so the result is built apart and assigned only
        // after the check.
        CHCString r;
        std::string expected;
        switch (in_.ConsumeIntegralInRange(0, 4)) {
          case 0:
            r = s_[j] + s_[k];
            expected = m_[j] + m_[k];
            break;
          case 1: {
            const std::string t = Text();
            r = s_[j] + t.c_str();
            expected = m_[j] + CText(t);
            break;
          }
          case 2: {
            const std::string t = Text();
            r = t.c_str() + s_[j];
            expected = CText(t) + m_[j];
            break;
          }
          case 3: {
            const char c = Char();
            r = s_[j] + c;
            expected = m_[j] + c;
            break;
          }
          default: {
            const char c = Char();
            r = c + s_[j];
            expected = c + m_[j];
            break;
          }
        }
        CHECK(Content(r) == expected);
        s = r;
        m = expected;
        break;
      }
      case 20: {
        const std::string t = CText(Text(32));
        const int cmp = s.Compare(t.c_str());
        const int nocase = s.CompareNoCase(t.c_str());
        // Collation order depends on the locale, so these two calls only have to run without
        // damage.
        s.Collate(t.c_str());
        s.CollateNoCase(t.c_str());
        if (Ascii(m) && Ascii(t)) {
          CHECK(Sign(cmp) == Sign(std::strcmp(m.c_str(), t.c_str())));
          // Only equality is compared, since the order depends on which case is folded to: '_'
          // lies above 'A' but below 'a'.
          CHECK((nocase == 0) == (Lower(m) == Lower(t)));
        }
        break;
      }
      case 21: {  // wide round trips
        wchar_t* w = s.AllocSysString();
        // Receives the address of w because it may replace the string; the release below uses
        // whatever w then holds.
        if (in_.ConsumeBool()) s.SetSysString(&w);
        const CHCString back(w);
        if (Ascii(m)) CHECK(Content(back) == m);
        TarnwickLib::TwSysFreeString(w);
        break;
      }
      case 22:
        if (in_.ConsumeBool()) {
          s.CharToOemA();
        } else {
          s.OemToCharA();
        }
        // The converted bytes depend on the code pages and are taken over by Sync; only the length
        // is fixed.
        CHECK(s.GetLength() == len);
        Sync(i);
        break;
      case 23:
        FormatFixed(i);
        break;
      case 24:
        // An empty string has no valid index, and the range 0 to len - 1 would be inverted.
        if (len > 0) {
          const int at = in_.ConsumeIntegralInRange(0, len - 1);
          const char c = Char();
          // The buffer may be shared, so SetAt has to separate this string first, or CheckAll
          // finds the change in another slot. Writing a NUL leaves the length as it was.
          s.SetAt(at, c);
          m[static_cast<std::size_t>(at)] = c;
        }
        break;
      case 25: {
        const char c = Char();
        const int count = in_.ConsumeIntegralInRange(-3, 700);
        s = CHCString(c, count);
        // A negative count must give an empty string, the same as 0.
        m = std::string(static_cast<std::size_t>(std::max(count, 0)), c);
        break;
      }
      case 26: {
        char* copy = s.AllocANSIString();
        // Compares by length so that bytes behind an embedded NUL are covered too. The caller owns
        // the array and frees it with delete[].
        CHECK(std::memcmp(copy, m.data(), m.size()) == 0 && copy[m.size()] == '\0');
        delete[] copy;
        break;
      }
      default: {  // wide construction
        const std::string t = CText(Text(64));
        std::wstring w(t.begin(), t.end());
        // The text has no NUL after CText, so count never passes the terminator of w.
        const int count = in_.ConsumeIntegralInRange(0, static_cast<int>(w.size()));
        s = in_.ConsumeBool() ? CHCString(w.c_str()) : CHCString(w.c_str(), count);
        if (!Ascii(t)) {
          Sync(i);
        } else {
          m = Content(s);
          CHECK(m == t || m == t.substr(0, static_cast<std::size_t>(count)));
        }
        break;
      }
    }
  }

  void Trim(int i) {
    CHCString& s = s_[i];
    std::string& m = m_[i];
    const bool exact = Ascii(m);
    const int which = in_.ConsumeIntegralInRange(0, 6);
    // The character and the set are drawn for every kind of trimming, used or not, so all kinds
    // decode the input in the same way.
    const char c = Char();
    const std::string set = CText(Text(6));
    const bool exactSet = Ascii(set);
    auto inSet = [&set](unsigned char ch) {
      return ch != 0 && set.find(static_cast<char>(ch)) != std::string::npos;
    };
    // Both sides are compared as unsigned: where char is signed, byte 0xE9 would be -23 in c but
    // 233 in ch.
    auto isChar = [c](unsigned char ch) { return ch == static_cast<unsigned char>(c); };
    switch (which) {
      case 0:
        s.TrimLeft();
        m = TrimLeftModel(m, IsBlank);
        break;
      case 1:
        s.TrimRight();
        m = TrimRightModel(m, IsBlank);
        break;
      case 2:
        s.Trim();
        m = TrimLeftModel(TrimRightModel(m, IsBlank), IsBlank);
        break;
      case 3:
        s.TrimLeft(c);
        m = TrimLeftModel(m, isChar);
        break;
      case 4:
        s.TrimRight(c);
        m = TrimRightModel(m, isChar);
        break;
      case 5:
        s.TrimLeft(set.c_str());
        m = TrimLeftModel(m, inSet);
        break;
      default:
        s.TrimRight(set.c_str());
        m = TrimRightModel(m, inSet);
        break;
    }
    // The set matters only to the last two kinds. The single character needs no such test, as one
    // outside ASCII cannot occur in an ASCII text.
    if (exact && (which < 5 || exactSet)) Expect(i);
    Sync(i);
  }

  // Makes all its calls first, so that even text which is not ASCII goes through each search; such
  // text is then held only to the range checks.
  void Search(int i) {
    const CHCString& s = s_[i];
    const std::string& m = m_[i];
    const int len = s.GetLength();
    const bool exact = Ascii(m);
    const char c = Char();
    const int start = Index(len);
    const std::string sub = CText(Text(8));
    const std::string set = CText(Text(6));
    const int f1 = s.Find(c), f2 = s.Find(c, start), f3 = s.Find(sub.c_str());
    const int f4 = s.Find(sub.c_str(), std::max(start, 0));
    const int f5 = s.ReverseFind(c), f6 = s.FindOneOf(set.c_str());
    const CHCString in = s.SpanIncluding(set.c_str()), ex = s.SpanExcluding(set.c_str());
    // The length itself is a valid result, because an empty text can be found at the very end.
    for (int f : {f1, f2, f3, f4, f5, f6}) CHECK(f >= -1 && f <= len);
    CHECK(in.GetLength() <= len && ex.GetLength() <= len);
    if (!exact || !Ascii(set)) return;
    auto pos = [](std::size_t p) { return p == std::string::npos ? -1 : static_cast<int>(p); };
    const std::size_t from = static_cast<std::size_t>(std::max(start, 0));
    CHECK(f1 == pos(c == 0 ? std::string::npos : m.find(c)));
    // A character search starting at or past the end finds nothing, and a negative start counts as
    // 0.
    CHECK(f2 == (start >= len || c == 0 ? -1 : pos(m.find(c, from))));
    if (Ascii(sub) || sub.empty()) {
      CHECK(f3 == pos(m.find(sub)));
      // A text search may start exactly at the end: in "abc" an empty text is found at 3 from
      // start 3, but not from start 4.
      CHECK(f4 == (start > len ? -1 : pos(m.find(sub, from))));
    }
    CHECK(f5 == pos(c == 0 ? std::string::npos : m.rfind(c)));
    CHECK(f6 == (set.empty() ? -1 : pos(m.find_first_of(set))));
    // The leading run inside the set, then below it the run outside: "aab1" with the set "ab"
    // gives "aab" and an empty string.
    CHECK(Content(in) == m.substr(0, std::strspn(m.c_str(), set.c_str())));
    CHECK(Content(ex) == m.substr(0, std::strcspn(m.c_str(), set.c_str())));
  }

  // Fixed formats over fuzzed arguments, compared with the C library.
  void FormatFixed(int i) {
    const int j = OtherSlot();
    if (Grows(j)) return;  // the text is formatted twice into the result
    const int n = in_.ConsumeIntegral<int>();
    // A negative width given through an asterisk means left alignment in the positive width.
    const int width = in_.ConsumeIntegralInRange(-600, 600);
    const long long big = in_.ConsumeIntegral<long long>();
    const double d = in_.ConsumeFloatingPoint<double>();
    // Starts at 1 because a NUL printed by %c would end the expected text early.
    const char c = static_cast<char>(in_.ConsumeIntegralInRange(1, 127));
    const std::string arg = CText(m_[j]);
    CHCString r;
    // Sized so that snprintf cuts nothing: two copies of the text, a field 600 wide, or the up to
    // 309 integer digits of a double under %.3f all fit.
    std::vector<char> expected(3 * arg.size() + 4096);  // the text may appear twice
    switch (in_.ConsumeIntegralInRange(0, 5)) {
      case 0:
        r.Format("%s", static_cast<const char*>(s_[j]));
        std::snprintf(expected.data(), expected.size(), "%s", arg.c_str());
        break;
      case 1:
        r.Format("%d|%*s|%c", n, width, static_cast<const char*>(s_[j]), c);
        std::snprintf(expected.data(), expected.size(), "%d|%*s|%c", n, width, arg.c_str(), c);
        break;
      case 2:
        r.Format("%.3f %g %e", d, d, d);
        std::snprintf(expected.data(), expected.size(), "%.3f %g %e", d, d, d);
        break;
      case 3:
        r.Format("%I64d %x %-*d", big, static_cast<unsigned>(n), width, n);
        std::snprintf(expected.data(), expected.size(), "%lld %x %-*d", big,
                      static_cast<unsigned>(n), width, n);
        break;
      case 4:
        r.Format("%.*s%%", std::max(width, 0), static_cast<const char*>(s_[j]));
        std::snprintf(expected.data(), expected.size(), "%.*s%%", std::max(width, 0), arg.c_str());
        break;
      default: {
        // The dialect's wide and narrow forms beside their C equivalents:
        // %S and %ls wide strings, %hs a narrow one, %C a wide character.
        std::wstring wide;
        // Masking to seven bits keeps each wide character convertible to a single byte. Byte 0x80
        // turns into a NUL, which ends the text for both formatters alike.
        for (char ch : arg) wide += static_cast<wchar_t>(static_cast<unsigned char>(ch) & 0x7F);
        const wchar_t* w = wide.c_str();
        const wchar_t wc = static_cast<wchar_t>(c);
        r.Format("%-*.3S|%ls|%C|%#o|%+.2E|%hs|%#X|%5.1s|%I64u", width, w, w, wc,
                 static_cast<unsigned>(n), d, static_cast<const char*>(s_[j]),
                 static_cast<unsigned>(n), static_cast<const char*>(s_[j]),
                 static_cast<unsigned long long>(big));
        std::snprintf(expected.data(), expected.size(),
                      "%-*.3ls|%ls|%lc|%#o|%+.2E|%s|%#X|%5.1s|%llu", width, w, w,
                      static_cast<wint_t>(wc), static_cast<unsigned>(n), d, arg.c_str(),
                      static_cast<unsigned>(n), arg.c_str(), static_cast<unsigned long long>(big));
        break;
      }
    }
    // The left side is taken by stored length, so a wrong length shows up even if the text before
    // the first NUL agrees.
    if (Content(r) != std::string(expected.data())) {
      std::fprintf(stderr, "formatted [%s]\nexpected  [%s]\n", static_cast<const char*>(r),
                   expected.data());
      std::abort();
    }
    CHECK(r.GetAllocLength() >= r.GetLength());
    // Slot i may be the slot j that supplied the argument, so it is replaced only after formatting
    // and comparison are done.
    s_[i] = r;
    m_[i] = Content(r);
  }

  // Held by reference, so the provider must outlive the session.
  FuzzedDataProvider& in_;
  CHCString s_[kSlots];
  std::string m_[kSlots];
};

}  // namespace

// libFuzzer calls this once before the first input, so the code page option is applied before any
// Session exists.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ApplyCodePageOption();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // A new session for each input means that no string or lock carries over, so an input behaves
  // the same when run alone.
  Session session(in);
  session.Run();
  return 0;
}
