// Text conversions through the Win32 code-page functions.
//
// Every conversion goes through UTF-16, the native wide text of Windows:
// the source is decoded into UTF-16 units, with input that is not valid in
// its encoding replaced one byte or unit at a time, and the units are then
// encoded into the target. MultiByteToWideChar is asked to refuse invalid
// input (MB_ERR_INVALID_CHARS) so that a refusal can be located character by
// character rather than silently dropped, and WideCharToMultiByte is asked
// not to substitute look-alike characters (WC_NO_BEST_FIT_CHARS), so that a
// character the ANSI code page lacks becomes '?' as it does through iconv.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/windows/codepage.h"

static_assert(sizeof(wchar_t) == 2, "wchar_t is UTF-16 on Windows");

namespace TarnwickLib {
namespace platform {

unsigned int WindowsAnsiCodePage() {
  if (AnsiCodePage() == kCodePageUtf8) return CP_UTF8;
  return GetACP() == static_cast<UINT>(kCodePageGbk) ? CP_ACP : static_cast<UINT>(kCodePageGbk);
}

bool AnsiPageIsProcessPage() { return GetACP() == static_cast<UINT>(AnsiCodePage()); }

namespace {

// Longest run handed to one Win32 call; the calls count in int. Longer text
// takes the character-by-character path, which has no such limit.
constexpr std::size_t kMaxRun = std::size_t{1} << 28;

inline bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u < 0xDC00; }
inline bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u < 0xE000; }

unsigned int MultiBytePage(Encoding e) {
  return e == Encoding::kAnsi ? WindowsAnsiCodePage() : CP_UTF8;
}

// ---- Decoding into UTF-16 -----------------------------------------------------

// Appends the UTF-16 form of n bytes that must all be valid; returns false,
// appending nothing, when any is not.
bool AppendValidMultiByte(unsigned int page, const char* in, int n, std::wstring* out) {
  const int units = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in, n, nullptr, 0);
  if (units <= 0) return false;
  const std::size_t old = out->size();
  out->resize(old + static_cast<std::size_t>(units));
  MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in, n, &(*out)[old], units);
  return true;
}

// The shortest prefix of up to four bytes that converts is one character; a
// byte that starts none is replaced by `bad` and skipped on its own.
void DecodeMultiByteByCharacter(unsigned int page, const char* in, std::size_t n, wchar_t bad,
                                std::wstring* out) {
  for (std::size_t i = 0; i < n;) {
    std::size_t len = 0;
    for (std::size_t k = 1; k <= 4 && i + k <= n; ++k) {
      if (AppendValidMultiByte(page, in + i, static_cast<int>(k), out)) {
        len = k;
        break;
      }
    }
    if (len == 0) {
      out->push_back(bad);
      len = 1;
    }
    i += len;
  }
}

void DecodeMultiByte(unsigned int page, const char* in, std::size_t n, wchar_t bad,
                     std::wstring* out) {
  if (n <= kMaxRun && AppendValidMultiByte(page, in, static_cast<int>(n), out)) return;
  DecodeMultiByteByCharacter(page, in, n, bad, out);
}

// UTF-16 little-endian units: a surrogate pair is one character, a lone
// surrogate and an odd last byte are bad.
void DecodeUtf16(const unsigned char* in, std::size_t n, wchar_t bad, std::wstring* out) {
  const std::size_t units = n / 2;
  out->reserve(units + 1);
  auto unit = [in](std::size_t i) { return unsigned{in[2 * i]} | (unsigned{in[2 * i + 1]} << 8); };
  for (std::size_t i = 0; i < units; ++i) {
    const unsigned u = unit(i);
    if (IsHighSurrogate(u) && i + 1 < units && IsLowSurrogate(unit(i + 1))) {
      out->push_back(static_cast<wchar_t>(u));
      out->push_back(static_cast<wchar_t>(unit(++i)));
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      out->push_back(bad);
    } else {
      out->push_back(static_cast<wchar_t>(u));
    }
  }
  if (n % 2 != 0) out->push_back(bad);
}

std::wstring Decode(Encoding from, const void* in, std::size_t inBytes, wchar_t bad) {
  std::wstring wide;
  if (from == Encoding::kWide || from == Encoding::kUtf16LE) {
    DecodeUtf16(static_cast<const unsigned char*>(in), inBytes, bad, &wide);
  } else {
    DecodeMultiByte(MultiBytePage(from), static_cast<const char*>(in), inBytes, bad, &wide);
  }
  return wide;
}

// ---- Encoding from UTF-16 -------------------------------------------------------

// WideCharToMultiByte for valid UTF-16; *lacked tells whether the page had
// to use its default character. CP_UTF8 takes neither flags nor a default.
int WideToMultiByte(unsigned int page, const wchar_t* w, int n, char* out, int outSize,
                    bool* lacked) {
  *lacked = false;
  if (page == CP_UTF8) return WideCharToMultiByte(CP_UTF8, 0, w, n, out, outSize, nullptr, nullptr);
  BOOL usedDefault = FALSE;
  const int got =
      WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, w, n, out, outSize, "?", &usedDefault);
  *lacked = usedDefault != FALSE;
  return got;
}

// One character (a unit or a surrogate pair) at a time: every character the
// page lacks becomes exactly one '?'.
void EncodeMultiByteByCharacter(unsigned int page, const std::wstring& w, std::string* out) {
  for (std::size_t i = 0; i < w.size();) {
    const int n = (IsHighSurrogate(w[i]) && i + 1 < w.size()) ? 2 : 1;
    char bytes[16];
    bool lacked = false;
    const int got = WideToMultiByte(page, &w[i], n, bytes, sizeof bytes, &lacked);
    if (got <= 0 || lacked) {
      out->push_back('?');
    } else {
      out->append(bytes, static_cast<std::size_t>(got));
    }
    i += static_cast<std::size_t>(n);
  }
}

std::string EncodeMultiByte(unsigned int page, const std::wstring& w) {
  std::string out;
  if (w.empty()) return out;
  if (w.size() <= kMaxRun) {
    const int n = static_cast<int>(w.size());
    bool lacked = false;
    const int size = WideToMultiByte(page, w.data(), n, nullptr, 0, &lacked);
    if (size > 0 && !lacked) {
      out.resize(static_cast<std::size_t>(size));
      WideToMultiByte(page, w.data(), n, &out[0], size, &lacked);
      return out;
    }
  }
  EncodeMultiByteByCharacter(page, w, &out);
  return out;
}

// ---- Handing out whole characters --------------------------------------------------

// The longest prefix of UTF-8 bytes within `room` bytes that ends on a
// character boundary. REQUIRES: room is less than the byte count.
std::size_t WholeUtf8(const char* bytes, std::size_t room) {
  std::size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// The longest prefix of the `total` encoded bytes that fits into `room`
// bytes without splitting a character, as iconv stops before the character
// that does not fit.
std::size_t WholeCharacters(Encoding to, const char* bytes, std::size_t total, std::size_t room) {
  if (room >= total) return total;
  switch (to) {
    case Encoding::kWide:
    case Encoding::kUtf16LE: {
      std::size_t cut = room & ~std::size_t{1};
      if (cut >= 2) {
        const unsigned last =
            static_cast<unsigned char>(bytes[cut - 2]) |
            (static_cast<unsigned>(static_cast<unsigned char>(bytes[cut - 1])) << 8);
        if (IsHighSurrogate(last)) cut -= 2;
      }
      return cut;
    }
    case Encoding::kUtf8:
      return WholeUtf8(bytes, room);
    case Encoding::kAnsi: {
      // The bytes come from WideCharToMultiByte, so every lead byte of a
      // double-byte page is followed by its trail byte.
      const unsigned int page = WindowsAnsiCodePage();
      if (page == CP_UTF8) return WholeUtf8(bytes, room);
      std::size_t cut = 0;
      while (cut < total) {
        const bool lead = IsDBCSLeadByteEx(page, static_cast<BYTE>(bytes[cut])) != FALSE;
        const std::size_t next = cut + (lead && cut + 1 < total ? 2 : 1);
        if (next > room) break;
        cut = next;
      }
      return cut;
    }
  }
  return 0;
}

}  // namespace

std::size_t Convert(Encoding from, Encoding to, const void* in, std::size_t inBytes, void* out,
                    std::size_t outBytes) {
  if (inBytes == 0) return 0;
  const wchar_t bad = to == Encoding::kAnsi ? L'?' : static_cast<wchar_t>(0xFFFD);
  const std::wstring wide = Decode(from, in, inBytes, bad);

  std::string encoded;
  const char* bytes;
  std::size_t total;
  if (to == Encoding::kWide || to == Encoding::kUtf16LE) {
    bytes = reinterpret_cast<const char*>(wide.data());  // little-endian units
    total = wide.size() * sizeof(wchar_t);
  } else {
    encoded = EncodeMultiByte(MultiBytePage(to), wide);
    bytes = encoded.data();
    total = encoded.size();
  }
  if (out != nullptr && outBytes > 0) {
    std::memcpy(out, bytes, WholeCharacters(to, bytes, total, outBytes));
  }
  return total;
}

}  // namespace platform
}  // namespace TarnwickLib
