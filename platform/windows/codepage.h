// Which Win32 code page carries the layer's ANSI code page. Internal to the
// Windows implementation of the platform contract.
#ifndef TARNWICK_PLATFORM_WINDOWS_CODEPAGE_H_
#define TARNWICK_PLATFORM_WINDOWS_CODEPAGE_H_

namespace TarnwickLib {
namespace platform {

// The code page to hand MultiByteToWideChar and WideCharToMultiByte for the
// layer's current ANSI page: CP_UTF8 for 65001; for 936 the process's own
// ANSI code page (CP_ACP) when that is 936, as on a Chinese system, and page
// 936 by number on any other system, so that conversions always agree with
// the GBK character walk of the text functions.
unsigned int WindowsAnsiCodePage();

// True when the layer's ANSI page is the process's ANSI page, so that the
// "A" functions of the Win32 API read our 8-bit text as we mean it.
bool AnsiPageIsProcessPage();

}  // namespace platform
}  // namespace TarnwickLib

#endif  // TARNWICK_PLATFORM_WINDOWS_CODEPAGE_H_
