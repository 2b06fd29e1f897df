// Whether the test runs under valgrind, asked of valgrind itself (a client
// request that costs nothing outside it): ctest's memcheck sets nothing a
// test could read. Tests use it to shrink what is slow there, or to skip
// what valgrind cannot see (stacks painted below the stack pointer).
#ifndef VANDREL_TESTS_SUPPORT_UNDER_VALGRIND_H
#define VANDREL_TESTS_SUPPORT_UNDER_VALGRIND_H

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace vandrel::test_support {

inline bool UnderValgrind() {
#if defined(RUNNING_ON_VALGRIND)
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_SUPPORT_UNDER_VALGRIND_H
