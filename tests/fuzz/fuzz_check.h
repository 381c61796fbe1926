// What a fuzz target asserts: FUZZ_CHECK(condition) prints the condition and
// where it failed, then aborts, which libFuzzer reports as a crash with the
// input that caused it (and the corpus replay as a failed test).
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
