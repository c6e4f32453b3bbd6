// CHCString::Format and FormatV.
//
// The format dialect is that of the original run time: the size prefix "I64"
// marks a 64-bit integer; %S (or %ls) takes a wide string and %hs a narrow
// one; %C (or %lc) a wide character. C99 length modifiers (hh h l ll j z t L)
// are honoured as well.
//
// Every conversion is parsed here, its argument fetched with the type the C
// library would read, and formatted on its own with snprintf; wide text is
// converted to the ANSI code page by the platform layer rather than by the C
// library's locale. Alongside, the length of the result is estimated before
// anything is formatted:
//   text outside conversions   its bytes; "%%" counts 1
//   each '#' flag              2
//   c, C                       2, capped by a nonzero precision, raised to the width
//   s, S                       the string's length (at least 1; 6 for null),
//                              capped by a nonzero precision, raised to the width
//   d i u x X o p              max(32, width + precision)
//   e E g G (a A F)            max(128, width + precision)
//   f                          max(128, 312 + precision)
//   n and anything else        0
// The buffer gets at least the estimated capacity, and more when the text
// needs it. Example: Format("%d-%s", 7, "ab") estimates 32 + 1 + 2 = 35.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {

namespace {

enum class Size { kNone, khh, kh, kl, kll, kj, kz, kt, kL, kI64 };

struct Directive {
  std::string flags;  // as written, without '*'
  int hashes = 0;
  int width = 0;
  bool hasWidth = false;
  int precision = 0;
  bool hasPrecision = false;
  Size size = Size::kNone;
  bool narrowPrefix = false;  // 'h' before s S c C
  bool widePrefix = false;    // 'l' before s S c C
  char conv = 0;
};

int ClampAdd(int a, int digit) {
  const std::int64_t v = static_cast<std::int64_t>(a) * 10 + digit;
  return v > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(v);
}

bool IsConversionAfterFarPrefix(char c) {
  return c && std::strchr("sScCdiouxXpneEfgG", c) != nullptr;
}

// Parses one conversion after its '%'. Returns false when the format ends
// inside it. '*' widths and precisions are taken from the arguments.
bool ParseDirective(const char*& p, va_list* args, Directive& directive) {
  for (;; ++p) {
    const char c = *p;
    if (c == '-' || c == '+' || c == '0' || c == ' ' || c == '#') {
      if (c == '#') ++directive.hashes;
      directive.flags += c;
    } else if (c == '*') {
      int w = va_arg(*args, int);
      if (w < 0) {
        directive.flags += '-';
        w = w == INT_MIN ? INT_MAX / 2 : -w;
      }
      directive.width = w > INT_MAX / 2 ? INT_MAX / 2 : w;
      directive.hasWidth = true;
    } else {
      break;
    }
  }
  if (!directive.hasWidth) {
    while (*p >= '0' && *p <= '9') {
      directive.width = ClampAdd(directive.width, *p++ - '0');
      directive.hasWidth = true;
    }
  }
  if (*p == '.') {
    ++p;
    directive.hasPrecision = true;
    if (*p == '*') {
      ++p;
      const int prec = va_arg(*args, int);
      if (prec < 0) {
        directive.hasPrecision = false;  // a negative precision counts as none
      } else {
        directive.precision = prec > INT_MAX / 2 ? INT_MAX / 2 : prec;
      }
    } else {
      while (*p >= '0' && *p <= '9')
        directive.precision = ClampAdd(directive.precision, *p++ - '0');
    }
  }
  for (;;) {
    const char c = *p;
    if (c == 'I' && p[1] == '6' && p[2] == '4') {
      directive.size = Size::kI64;
      p += 3;
    } else if (c == 'h') {
      directive.size = p[1] == 'h' ? Size::khh : Size::kh;
      p += p[1] == 'h' ? 2 : 1;
      directive.narrowPrefix = true;
    } else if (c == 'l') {
      directive.size = p[1] == 'l' ? Size::kll : Size::kl;
      p += p[1] == 'l' ? 2 : 1;
      directive.widePrefix = directive.size == Size::kl;
    } else if (c == 'j' || c == 'z' || c == 't') {
      directive.size = c == 'j' ? Size::kj : (c == 'z' ? Size::kz : Size::kt);
      ++p;
    } else if (c == 'L') {
      directive.size = Size::kL;
      ++p;
    } else if ((c == 'F' || c == 'N') && IsConversionAfterFarPrefix(p[1])) {
      ++p;  // far and near pointer prefixes mean nothing here
    } else {
      break;
    }
  }
  if (*p == '\0') return false;
  directive.conv = *p++;
  return true;
}

// The C format for one conversion: flags, width and precision as numbers.
std::string CFormat(const Directive& directive, const char* length, char conv) {
  std::string f = "%";
  f += directive.flags;
  if (directive.hasWidth) f += std::to_string(directive.width);
  if (directive.hasPrecision) {
    f += '.';
    f += std::to_string(directive.precision);
  }
  f += length;
  f += conv;
  return f;
}

template <class T>
void AppendC(std::string& out, const std::string& format, T value) {
  const int n = std::snprintf(nullptr, 0, format.c_str(), value);
  if (n <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(n) + 1);
  std::snprintf(&out[at], static_cast<std::size_t>(n) + 1, format.c_str(), value);
  out.resize(at + static_cast<std::size_t>(n));
}

std::string WideToAnsi(const wchar_t* text, std::size_t units) {
  const std::size_t bytes = units * sizeof(wchar_t);
  const std::size_t need = platform::Convert(platform::Encoding::kWide, platform::Encoding::kAnsi,
                                             text, bytes, nullptr, 0);
  std::string s(need, '\0');
  if (need) {
    platform::Convert(platform::Encoding::kWide, platform::Encoding::kAnsi, text, bytes, &s[0],
                      need);
  }
  return s;
}

// Pads or cuts already-converted text as %s with the directive's width (and, for
// strings, precision in bytes) would.
void AppendText(std::string& out, const Directive& directive, const std::string& text,
                bool applyPrecision) {
  Directive s = directive;
  if (!applyPrecision) s.hasPrecision = false;
  AppendC(out, CFormat(s, "", 's'), text.c_str());
}

int CharsOrStringEstimate(const Directive& directive, std::int64_t count) {
  if (directive.hasPrecision && directive.precision != 0 && count > directive.precision)
    count = directive.precision;
  if (count < directive.width) count = directive.width;
  return count > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(count);
}

int Max(int a, std::int64_t b) {
  return b > a ? static_cast<int>(b > INT_MAX / 2 ? INT_MAX / 2 : b) : a;
}

// A wide character argument. Where wint_t is narrower than int (16 bits on
// Windows) the caller's value was promoted to int, and reading it as wint_t
// would be undefined.
template <bool Promoted>
struct WideCharArg {
  static wchar_t Next(va_list* args) { return static_cast<wchar_t>(va_arg(*args, int)); }
};
template <>
struct WideCharArg<false> {
  static wchar_t Next(va_list* args) { return static_cast<wchar_t>(va_arg(*args, wint_t)); }
};
wchar_t NextWideChar(va_list* args) {
  return WideCharArg<(sizeof(wint_t) < sizeof(int))>::Next(args);
}

// Formats one integer conversion with the argument type the C library reads.
void AppendInteger(std::string& out, const Directive& directive, va_list* args) {
  const bool isSigned = directive.conv == 'd' || directive.conv == 'i';
  switch (directive.size) {
    case Size::kI64:
    case Size::kll:
      if (isSigned) {
        AppendC(out, CFormat(directive, "ll", directive.conv), va_arg(*args, long long));
      } else {
        AppendC(out, CFormat(directive, "ll", directive.conv), va_arg(*args, unsigned long long));
      }
      break;
    case Size::kl:
      if (isSigned) {
        AppendC(out, CFormat(directive, "l", directive.conv), va_arg(*args, long));
      } else {
        AppendC(out, CFormat(directive, "l", directive.conv), va_arg(*args, unsigned long));
      }
      break;
    case Size::kj:
      AppendC(out, CFormat(directive, "j", directive.conv), va_arg(*args, std::intmax_t));
      break;
    case Size::kz:
      AppendC(out, CFormat(directive, "z", directive.conv), va_arg(*args, std::size_t));
      break;
    case Size::kt:
      AppendC(out, CFormat(directive, "t", directive.conv), va_arg(*args, std::ptrdiff_t));
      break;
    case Size::khh:
      AppendC(out, CFormat(directive, "hh", directive.conv), va_arg(*args, int));
      break;
    case Size::kh:
      AppendC(out, CFormat(directive, "h", directive.conv), va_arg(*args, int));
      break;
    default:
      AppendC(out, CFormat(directive, "", directive.conv), va_arg(*args, int));
      break;
  }
}

void StoreCount(const Directive& directive, va_list* args, std::size_t count) {
  switch (directive.size) {
    case Size::khh:
      *va_arg(*args, signed char*) = static_cast<signed char>(count);
      break;
    case Size::kh:
      *va_arg(*args, short*) = static_cast<short>(count);
      break;
    case Size::kl:
      *va_arg(*args, long*) = static_cast<long>(count);
      break;
    case Size::kll:
    case Size::kI64:
      *va_arg(*args, long long*) = static_cast<long long>(count);
      break;
    case Size::kj:
      *va_arg(*args, std::intmax_t*) = static_cast<std::intmax_t>(count);
      break;
    case Size::kz:
      *va_arg(*args, std::size_t*) = count;
      break;
    case Size::kt:
      *va_arg(*args, std::ptrdiff_t*) = static_cast<std::ptrdiff_t>(count);
      break;
    default:
      *va_arg(*args, int*) = static_cast<int>(count);
      break;
  }
}

// Formats one conversion into `out` and returns its estimate.
int FormatOne(std::string& out, const Directive& directive, va_list* args) {
  const int widthPrec = directive.width + (directive.hasPrecision ? directive.precision : 0);
  switch (directive.conv) {
    case 'c':
    case 'C': {
      const bool wide = directive.conv == 'C' ? !directive.narrowPrefix : directive.widePrefix;
      std::string ch;
      if (wide) {
        const wchar_t w = NextWideChar(args);
        ch = WideToAnsi(&w, 1);
      } else {
        ch.assign(1, static_cast<char>(va_arg(*args, int)));
      }
      if (ch[0] == '\0') {
        // A NUL is written like any character (the text then ends there).
        Directive bare = directive;
        bare.hasPrecision = false;
        AppendC(out, CFormat(bare, "", 'c'), 0);
      } else {
        AppendText(out, directive, ch, false);
      }
      return CharsOrStringEstimate(directive, 2);
    }
    case 's':
    case 'S': {
      const bool wide = directive.conv == 'S' ? !directive.narrowPrefix : directive.widePrefix;
      if (wide) {
        const wchar_t* w = va_arg(*args, const wchar_t*);
        if (w == nullptr) {
          AppendText(out, directive, "(null)", true);
          return CharsOrStringEstimate(directive, 6);
        }
        // With a precision the array may end there: read no further.
        std::size_t units = directive.hasPrecision && directive.precision > 0
                                ? wcsnlen(w, static_cast<std::size_t>(directive.precision))
                                : std::wcslen(w);
        const std::size_t count = units;
        if (directive.hasPrecision && static_cast<std::size_t>(directive.precision) < units)
          units = directive.precision;
        AppendText(out, directive, WideToAnsi(w, units), false);
        return CharsOrStringEstimate(directive, count == 0 ? 1 : static_cast<std::int64_t>(count));
      }
      const char* s = va_arg(*args, const char*);
      if (s == nullptr) {
        AppendText(out, directive, "(null)", true);
        return CharsOrStringEstimate(directive, 6);
      }
      AppendC(out, CFormat(directive, "", 's'), s);
      const std::size_t len = directive.hasPrecision && directive.precision > 0
                                  ? strnlen(s, static_cast<std::size_t>(directive.precision))
                                  : std::strlen(s);
      return CharsOrStringEstimate(directive, len == 0 ? 1 : static_cast<std::int64_t>(len));
    }
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      AppendInteger(out, directive, args);
      return Max(32, widthPrec);
    case 'p':
      AppendC(out, CFormat(directive, "", 'p'), va_arg(*args, void*));
      return Max(32, widthPrec);
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'f':
    case 'F':
    case 'a':
    case 'A':
      if (directive.size == Size::kL) {
        AppendC(out, CFormat(directive, "L", directive.conv), va_arg(*args, long double));
      } else {
        AppendC(out, CFormat(directive, "", directive.conv), va_arg(*args, double));
      }
      if (directive.conv == 'f')
        return Max(
            128, 312 + static_cast<std::int64_t>(directive.hasPrecision ? directive.precision : 0));
      return Max(128, widthPrec);
    case 'n':
      StoreCount(directive, args, out.size());
      return 0;
    default:
      // Not a conversion: it stands for itself and takes no argument.
      out += directive.conv;
      return 0;
  }
}

}  // namespace

void CHCString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CHCString::FormatV(const char* format, va_list argList) {
  if (format == nullptr) format = "";
  va_list args;
  va_copy(args, argList);
  std::string out;
  std::int64_t estimate = 0;
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      const char* start = p;
      while (*p != '\0' && *p != '%') ++p;
      out.append(start, static_cast<std::size_t>(p - start));
      estimate += p - start;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      ++estimate;
      ++p;
      continue;
    }
    Directive directive;
    if (!ParseDirective(p, &args, directive)) break;  // a '%' at the end stops the scan
    estimate += 2 * directive.hashes;
    estimate += FormatOne(out, directive, &args);
  }
  va_end(args);

  if (out.size() > static_cast<std::size_t>(INT_MAX - 16)) throw std::bad_alloc();
  const int written = static_cast<int>(out.size());
  if (estimate > INT_MAX - 16) estimate = INT_MAX - 16;
  const int capacity = estimate > written ? static_cast<int>(estimate) : written;
  // Every argument has been read into `out`, so this string's own buffer
  // (which an argument may point into) can be reused now, as GetBuffer
  // does: a private buffer that is large enough keeps its capacity and lock.
  char* buffer = GetBuffer(capacity);
  if (GetData()->nAllocLength == 0) return;  // the empty buffer: nothing to write
  std::memcpy(buffer, out.data(), static_cast<std::size_t>(written));
  // The text ends at its first NUL (a "%c" of 0).
  const int len = static_cast<int>(strnlen(out.data(), out.size()));
  GetData()->nDataLength = len;
  buffer[len] = '\0';
}

}  // namespace TarnwickLib
