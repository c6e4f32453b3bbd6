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

struct Spec {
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

bool IsConversionAfterFarPrefix(char c) { return c && std::strchr("sScCdiouxXpneEfgG", c) != nullptr; }

// Parses one conversion after its '%'. Returns false when the format ends
// inside it. '*' widths and precisions are taken from the arguments.
bool ParseSpec(const char*& p, va_list* args, Spec& spec) {
  for (;; ++p) {
    const char c = *p;
    if (c == '-' || c == '+' || c == '0' || c == ' ' || c == '#') {
      if (c == '#') ++spec.hashes;
      spec.flags += c;
    } else if (c == '*') {
      int w = va_arg(*args, int);
      if (w < 0) {
        spec.flags += '-';
        w = w == INT_MIN ? INT_MAX / 2 : -w;
      }
      spec.width = w > INT_MAX / 2 ? INT_MAX / 2 : w;
      spec.hasWidth = true;
    } else {
      break;
    }
  }
  if (!spec.hasWidth) {
    while (*p >= '0' && *p <= '9') {
      spec.width = ClampAdd(spec.width, *p++ - '0');
      spec.hasWidth = true;
    }
  }
  if (*p == '.') {
    ++p;
    spec.hasPrecision = true;
    if (*p == '*') {
      ++p;
      const int prec = va_arg(*args, int);
      if (prec < 0) {
        spec.hasPrecision = false;  // a negative precision counts as none
      } else {
        spec.precision = prec > INT_MAX / 2 ? INT_MAX / 2 : prec;
      }
    } else {
      while (*p >= '0' && *p <= '9') spec.precision = ClampAdd(spec.precision, *p++ - '0');
    }
  }
  for (;;) {
    const char c = *p;
    if (c == 'I' && p[1] == '6' && p[2] == '4') {
      spec.size = Size::kI64;
      p += 3;
    } else if (c == 'h') {
      spec.size = p[1] == 'h' ? Size::khh : Size::kh;
      p += p[1] == 'h' ? 2 : 1;
      spec.narrowPrefix = true;
    } else if (c == 'l') {
      spec.size = p[1] == 'l' ? Size::kll : Size::kl;
      p += p[1] == 'l' ? 2 : 1;
      spec.widePrefix = spec.size == Size::kl;
    } else if (c == 'j' || c == 'z' || c == 't') {
      spec.size = c == 'j' ? Size::kj : (c == 'z' ? Size::kz : Size::kt);
      ++p;
    } else if (c == 'L') {
      spec.size = Size::kL;
      ++p;
    } else if ((c == 'F' || c == 'N') && IsConversionAfterFarPrefix(p[1])) {
      ++p;  // far and near pointer prefixes mean nothing here
    } else {
      break;
    }
  }
  if (*p == '\0') return false;
  spec.conv = *p++;
  return true;
}

// The C format for one conversion: flags, width and precision as numbers.
std::string CFormat(const Spec& spec, const char* length, char conv) {
  std::string f = "%";
  f += spec.flags;
  if (spec.hasWidth) f += std::to_string(spec.width);
  if (spec.hasPrecision) {
    f += '.';
    f += std::to_string(spec.precision);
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
  const std::size_t need =
      platform::Convert(platform::Encoding::kWide, platform::Encoding::kAnsi, text, bytes, nullptr, 0);
  std::string s(need, '\0');
  if (need) {
    platform::Convert(platform::Encoding::kWide, platform::Encoding::kAnsi, text, bytes, &s[0], need);
  }
  return s;
}

// Pads or cuts already-converted text as %s with the spec's width (and, for
// strings, precision in bytes) would.
void AppendText(std::string& out, const Spec& spec, const std::string& text, bool applyPrecision) {
  Spec s = spec;
  if (!applyPrecision) s.hasPrecision = false;
  AppendC(out, CFormat(s, "", 's'), text.c_str());
}

int CharsOrStringEstimate(const Spec& spec, std::int64_t count) {
  if (spec.hasPrecision && spec.precision != 0 && count > spec.precision) count = spec.precision;
  if (count < spec.width) count = spec.width;
  return count > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(count);
}

int Max(int a, std::int64_t b) { return b > a ? static_cast<int>(b > INT_MAX / 2 ? INT_MAX / 2 : b) : a; }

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
wchar_t NextWideChar(va_list* args) { return WideCharArg<(sizeof(wint_t) < sizeof(int))>::Next(args); }

// Formats one integer conversion with the argument type the C library reads.
void AppendInteger(std::string& out, const Spec& spec, va_list* args) {
  const bool isSigned = spec.conv == 'd' || spec.conv == 'i';
  switch (spec.size) {
    case Size::kI64:
    case Size::kll:
      if (isSigned) {
        AppendC(out, CFormat(spec, "ll", spec.conv), va_arg(*args, long long));
      } else {
        AppendC(out, CFormat(spec, "ll", spec.conv), va_arg(*args, unsigned long long));
      }
      break;
    case Size::kl:
      if (isSigned) {
        AppendC(out, CFormat(spec, "l", spec.conv), va_arg(*args, long));
      } else {
        AppendC(out, CFormat(spec, "l", spec.conv), va_arg(*args, unsigned long));
      }
      break;
    case Size::kj:
      AppendC(out, CFormat(spec, "j", spec.conv), va_arg(*args, std::intmax_t));
      break;
    case Size::kz:
      AppendC(out, CFormat(spec, "z", spec.conv), va_arg(*args, std::size_t));
      break;
    case Size::kt:
      AppendC(out, CFormat(spec, "t", spec.conv), va_arg(*args, std::ptrdiff_t));
      break;
    case Size::khh:
      AppendC(out, CFormat(spec, "hh", spec.conv), va_arg(*args, int));
      break;
    case Size::kh:
      AppendC(out, CFormat(spec, "h", spec.conv), va_arg(*args, int));
      break;
    default:
      AppendC(out, CFormat(spec, "", spec.conv), va_arg(*args, int));
      break;
  }
}

void StoreCount(const Spec& spec, va_list* args, std::size_t count) {
  switch (spec.size) {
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
int FormatOne(std::string& out, const Spec& spec, va_list* args) {
  const int widthPrec = spec.width + (spec.hasPrecision ? spec.precision : 0);
  switch (spec.conv) {
    case 'c':
    case 'C': {
      const bool wide = spec.conv == 'C' ? !spec.narrowPrefix : spec.widePrefix;
      std::string ch;
      if (wide) {
        const wchar_t w = NextWideChar(args);
        ch = WideToAnsi(&w, 1);
      } else {
        ch.assign(1, static_cast<char>(va_arg(*args, int)));
      }
      if (ch[0] == '\0') {
        // A NUL is written like any character (the text then ends there).
        Spec bare = spec;
        bare.hasPrecision = false;
        AppendC(out, CFormat(bare, "", 'c'), 0);
      } else {
        AppendText(out, spec, ch, false);
      }
      return CharsOrStringEstimate(spec, 2);
    }
    case 's':
    case 'S': {
      const bool wide = spec.conv == 'S' ? !spec.narrowPrefix : spec.widePrefix;
      if (wide) {
        const wchar_t* w = va_arg(*args, const wchar_t*);
        if (w == nullptr) {
          AppendText(out, spec, "(null)", true);
          return CharsOrStringEstimate(spec, 6);
        }
        // With a precision the array may end there: read no further.
        std::size_t units = spec.hasPrecision && spec.precision > 0
                                ? wcsnlen(w, static_cast<std::size_t>(spec.precision))
                                : std::wcslen(w);
        const std::size_t count = units;
        if (spec.hasPrecision && static_cast<std::size_t>(spec.precision) < units) units = spec.precision;
        AppendText(out, spec, WideToAnsi(w, units), false);
        return CharsOrStringEstimate(spec, count == 0 ? 1 : static_cast<std::int64_t>(count));
      }
      const char* s = va_arg(*args, const char*);
      if (s == nullptr) {
        AppendText(out, spec, "(null)", true);
        return CharsOrStringEstimate(spec, 6);
      }
      AppendC(out, CFormat(spec, "", 's'), s);
      const std::size_t len = spec.hasPrecision && spec.precision > 0
                                  ? strnlen(s, static_cast<std::size_t>(spec.precision))
                                  : std::strlen(s);
      return CharsOrStringEstimate(spec, len == 0 ? 1 : static_cast<std::int64_t>(len));
    }
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      AppendInteger(out, spec, args);
      return Max(32, widthPrec);
    case 'p':
      AppendC(out, CFormat(spec, "", 'p'), va_arg(*args, void*));
      return Max(32, widthPrec);
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'f':
    case 'F':
    case 'a':
    case 'A':
      if (spec.size == Size::kL) {
        AppendC(out, CFormat(spec, "L", spec.conv), va_arg(*args, long double));
      } else {
        AppendC(out, CFormat(spec, "", spec.conv), va_arg(*args, double));
      }
      if (spec.conv == 'f') return Max(128, 312 + static_cast<std::int64_t>(spec.hasPrecision ? spec.precision : 0));
      return Max(128, widthPrec);
    case 'n':
      StoreCount(spec, args, out.size());
      return 0;
    default:
      // Not a conversion: it stands for itself and takes no argument.
      out += spec.conv;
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
    Spec spec;
    if (!ParseSpec(p, &args, spec)) break;  // a '%' at the end stops the scan
    estimate += 2 * spec.hashes;
    estimate += FormatOne(out, spec, &args);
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
