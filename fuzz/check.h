// A harness check that aborts, so that libFuzzer keeps the input that broke
// it; unlike assert it stays in every build.
#ifndef TARNWICK_FUZZ_CHECK_H_
#define TARNWICK_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define CHECK(cond)                                                           \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

#endif  // TARNWICK_FUZZ_CHECK_H_
