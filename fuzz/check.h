// What every harness shares: a check that aborts, so that libFuzzer keeps
// the input that broke it (unlike assert it stays in every build), and the
// choice of code page.
#ifndef TARNWICK_FUZZ_CHECK_H_
#define TARNWICK_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#include "tarnwick/core.h"

#define CHECK(cond)                                                           \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

// The harnesses run with the default GBK code page, or with UTF-8 when the
// environment holds TARNWICK_FUZZ_UTF8=1. Call before any string exists.
inline void ApplyCodePageOption() {
  const char* utf8 = std::getenv("TARNWICK_FUZZ_UTF8");
  if (utf8 && *utf8 == '1') TarnwickLib::SetAnsiCodePage(65001);
}

#endif  // TARNWICK_FUZZ_CHECK_H_
