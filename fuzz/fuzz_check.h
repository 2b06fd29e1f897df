// What every fuzz target uses: a check that stops the run with a message.
// libFuzzer treats the abort as a crash and saves the input that caused it.
#ifndef VANDREL_FUZZ_FUZZ_CHECK_H
#define VANDREL_FUZZ_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                    \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, what, \
                   #condition);                                                        \
      std::abort();                                                                    \
    }                                                                                  \
  } while (false)

#endif  // VANDREL_FUZZ_FUZZ_CHECK_H
