/*
 * Converts names and messages between UTF-8 and the process's code page by way of wide characters,
 * using the library's functions. Towards the code page the conversion is strict and fails rather
 * than lose a character. Towards UTF-8 it always gives a result, trying the code page, then GBK
 * through iconv, then single bytes. IsUtf8 guards both directions.
 */
#include "interchange/text.h"

#include <iconv.h>

#include <vector>

#include "tarnwick/core.h"

namespace tarnwick_interchange {

namespace {

using TarnwickLib::HCStringUtils::Ansi2Unicode;
using TarnwickLib::HCStringUtils::Unicode2Ansi;
using TarnwickLib::HCStringUtils::Unicode2UTF8;
using TarnwickLib::HCStringUtils::UTF82Unicode;

// Converts NUL-free `in` with a pair of the library's functions (size query,
// then the conversion). False when either step fails.
bool Convert(int (*first)(const char*, wchar_t*, int), int (*second)(const wchar_t*, char*, int),
             const std::string& in, std::string* out) {
  // The sizes include the closing NUL, which is why one byte is dropped at the end. A single
  // Chinese character going from UTF-8 to GBK takes 2 wide units, then 3 bytes, of which 2 are
  // kept.
  int wide = first(in.c_str(), nullptr, 0);
  if (wide <= 0) return false;
  std::vector<wchar_t> units(static_cast<std::size_t>(wide));
  if (first(in.c_str(), units.data(), wide) == 0) return false;
  int bytes = second(units.data(), nullptr, 0);
  if (bytes <= 0) return false;
  std::vector<char> text(static_cast<std::size_t>(bytes));
  if (second(units.data(), text.data(), bytes) == 0) return false;
  out->assign(text.data(), static_cast<std::size_t>(bytes - 1));
  return true;
}

// GBK to UTF-8 for the library's own messages, which are GBK whatever the
// process's code page is.
bool GbkToUtf8(const std::string& text, std::string* out) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Three bytes of room per input byte is ample: ASCII stays one byte, and a two-byte GBK
  // character needs at most three in UTF-8.
  std::string buffer(text.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* to = &buffer[0];
  std::size_t outLeft = buffer.size();
  std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
  // Closed before the result is tested, so that the failing path releases the descriptor too.
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return false;
  // Cuts off the unused room: 4 bytes of GBK get a buffer of 16, and two characters of 3 bytes
  // leave 10 over, so 6 remain.
  buffer.resize(buffer.size() - outLeft);
  *out = buffer;
  return true;
}

}  // namespace

bool IsUtf8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = p[i];
    int extra = c < 0x80             ? 0
                : (c & 0xE0) == 0xC0 ? 1
                : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3
                                     : -1;
    // Refuses a stray continuation byte, and a sequence that the end of the text cuts short,
    // before its further bytes are read.
    if (extra < 0 || n - i <= static_cast<std::size_t>(extra)) return false;
    // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes.
    // E4 B8 AD gives 4, then 0x138, then 0x4E2D.
    unsigned long cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    // The smallest code point that needs each length; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static const unsigned long kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

bool Utf8ToCodePage(const std::string& text, std::string* out) {
  // NUL is valid UTF-8, but Convert works on C strings and would drop whatever follows it.
  if (!IsUtf8(text) || text.find('\0') != std::string::npos) return false;
  if (TarnwickLib::GetAnsiCodePage() == 65001 || text.empty()) {
    *out = text;
    return true;
  }
  // A character the code page has no place for may come out as a
  // substitute: only a conversion that comes back the same is taken.
  std::string back;
  return Convert(UTF82Unicode, Unicode2Ansi, text, out) &&
         Convert(Ansi2Unicode, Unicode2UTF8, *out, &back) && back == text;
}

std::string CodePageToUtf8(const std::string& text) {
  std::string out;
  if (TarnwickLib::GetAnsiCodePage() == 65001 || text.empty()) {
    if (IsUtf8(text)) return text;
  } else if (text.find('\0') == std::string::npos &&
             Convert(Ansi2Unicode, Unicode2UTF8, text, &out)) {
    return out;
  }
  if (GbkToUtf8(text, &out) && IsUtf8(out)) return out;
  out.clear();
  // Last resort, one character per byte: E9 becomes C3 A9. It cannot fail, so the function always
  // returns valid text here.
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace tarnwick_interchange
