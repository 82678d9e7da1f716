#pragma once

#include <cstdio>
#include <cstdlib>

// A fuzz target's assertion: reports the failed condition and aborts, so that libFuzzer
// keeps the input and the corpus replay fails, whatever the build type.
#define QUORVEL_FUZZ_CHECK(condition)                                                    \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
