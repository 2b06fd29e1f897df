// How much machine stack a piece of code takes: it runs on a thread whose
// stack was filled with a pattern, and the deepest byte changed tells. Used
// to show that nesting costs the writers no stack per level.
#ifndef VANDREL_TESTS_JSONTEXT_STACK_USE_H
#define VANDREL_TESTS_JSONTEXT_STACK_USE_H

#include <pthread.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <functional>

// Under memcheck the stack of a thread that has ended is no longer
// addressable; it is read here on purpose.
#if defined(__has_include)
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#endif
#endif
#if !defined(VALGRIND_MAKE_MEM_DEFINED)
#define VALGRIND_MAKE_MEM_DEFINED(address, size) ((void)(address), (void)(size))
#endif

namespace vandrel::test_support {

inline size_t StackBytesUsed(const std::function<void()>& work, size_t size = size_t{4} << 20) {
  constexpr unsigned char kPaint = 0xA5;
  void* stack = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) std::abort();
  std::memset(stack, kPaint, size);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack, size);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  if (pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)) != 0) {
    std::abort();
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  VALGRIND_MAKE_MEM_DEFINED(stack, size);
  // The stack grows down from its top.
  const auto* bytes = static_cast<const unsigned char*>(stack);
  size_t untouched = 0;
  while (untouched < size && bytes[untouched] == kPaint) ++untouched;
  munmap(stack, size);
  return size - untouched;
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_STACK_USE_H
