// HCStringUtils: NUL-terminated text between the ANSI code page, UTF-8 and
// wide characters, into a caller's buffer, with the size-query pattern.
#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "tarnwick/core.h"

namespace TarnwickLib {
namespace HCStringUtils {

namespace {

using platform::Encoding;

// Converts `inBytes` bytes (terminator included) into `out` of `outSize`
// units of `unit` bytes each. Returns units written or needed, or 0.
template <class Out>
int ConvertInto(Encoding from, Encoding to, const void* in, std::size_t inBytes, Out* out,
                int outSize) {
  if (in == nullptr || outSize < 0) return 0;
  if (outSize == 0 && out != nullptr) return 0;
  if (out == nullptr && outSize != 0) return 0;
  const std::size_t needBytes = platform::Convert(from, to, in, inBytes, nullptr, 0);
  const std::size_t needUnits = needBytes / sizeof(Out);
  if (needUnits > 0x7FFFFFFF) return 0;
  if (out == nullptr) return static_cast<int>(needUnits);
  if (needUnits > static_cast<std::size_t>(outSize)) return 0;
  platform::Convert(from, to, in, inBytes, out, static_cast<std::size_t>(outSize) * sizeof(Out));
  if (needUnits > 0) out[needUnits - 1] = 0;
  return static_cast<int>(needUnits);
}

std::size_t WideBytes(const wchar_t* in) {
  return in ? (std::wcslen(in) + 1) * sizeof(wchar_t) : 0;
}
std::size_t NarrowBytes(const char* in) { return in ? std::strlen(in) + 1 : 0; }

}  // namespace

int Unicode2Ansi(const wchar_t* in, char* out, int outSize) {
  return ConvertInto(Encoding::kWide, Encoding::kAnsi, in, WideBytes(in), out, outSize);
}

int Ansi2Unicode(const char* in, wchar_t* out, int outSize) {
  return ConvertInto(Encoding::kAnsi, Encoding::kWide, in, NarrowBytes(in), out, outSize);
}

int Unicode2UTF8(const wchar_t* in, char* out, int outSize) {
  return ConvertInto(Encoding::kWide, Encoding::kUtf8, in, WideBytes(in), out, outSize);
}

int UTF82Unicode(const char* in, wchar_t* out, int outSize) {
  return ConvertInto(Encoding::kUtf8, Encoding::kWide, in, NarrowBytes(in), out, outSize);
}

}  // namespace HCStringUtils
}  // namespace TarnwickLib
