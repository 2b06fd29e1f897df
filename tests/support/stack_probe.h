// Threads of chosen stacks for the tests of deep JSON: one to run work on a
// small stack (an overflow kills the test binary, which is the failure), one
// whose stack is painted first so the bytes the work wrote can be counted
// (to show that nesting costs the readers and writers no stack per level,
// and to measure what jsoncpp's reader costs per level).
#ifndef VANDREL_TESTS_SUPPORT_STACK_PROBE_H
#define VANDREL_TESTS_SUPPORT_STACK_PROBE_H

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>

#include "under_valgrind.h"

// Under memcheck the stack of a thread that has ended is no longer
// addressable; StackUsedBy reads it on purpose.
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#endif
#if !defined(VALGRIND_MAKE_MEM_DEFINED)
#define VALGRIND_MAKE_MEM_DEFINED(address, size) ((void)(address), (void)(size))
#endif

namespace vandrel::test_support {

// The smallest stack the C library makes (128 KiB on aarch64, 16 KiB on x86-64).
inline std::size_t SmallestThreadStack() {
  const long smallest = sysconf(_SC_THREAD_STACK_MIN);
  return smallest > 0 ? static_cast<std::size_t>(smallest) : std::size_t{16384};
}

namespace detail {

struct Job {
  const std::function<void()>* work;
  std::exception_ptr failure;
  std::uintptr_t frame = 0;
};

inline void* RunJob(void* argument) {
  auto* job = static_cast<Job*>(argument);
  job->frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  try {
    (*job->work)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

inline void Run(pthread_attr_t* attributes, Job* job) {
  pthread_t thread;
  const int started = pthread_create(&thread, attributes, RunJob, job);
  ASSERT_EQ(started, 0) << "pthread_create: " << std::strerror(started);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// The first byte from the low end that no longer holds the paint. Not
// instrumented: the sanitizers keep no account of a finished thread's stack.
__attribute__((no_sanitize("address", "thread"))) inline std::size_t FirstTouched(
    const unsigned char* stack, std::size_t size, unsigned char paint) {
  std::size_t i = 0;
  while (i < size && stack[i] == paint) ++i;
  return i;
}

}  // namespace detail

// Runs `work` on a new thread with a stack of exactly `size` bytes (or the
// smallest the C library makes, if that is more) above a guard page, so an
// overflow kills the test; rethrows what it threw. The stack is the test's
// own: the C library would otherwise hand over a finished thread's stack up
// to four times the size asked for.
inline void RunOnStack(std::size_t size, const std::function<void()>& work) {
  const std::size_t smallest = SmallestThreadStack();
  if (size < smallest) size = smallest;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* block =
      mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED) << "no memory for a stack of " << size;
  ASSERT_EQ(mprotect(block, page, PROT_NONE), 0);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, static_cast<char*>(block) + page, size);
  detail::Job job{&work, nullptr};
  detail::Run(&attributes, &job);
  pthread_attr_destroy(&attributes);
  munmap(block, size + page);
  if (job.failure) std::rethrow_exception(job.failure);
}

// Runs `work` on a thread whose stack of `size` bytes is painted first, and
// gives how many bytes of it `work` wrote below the frame that called it.
inline std::size_t StackUsedBy(const std::function<void()>& work, std::size_t size = 4u << 20) {
  constexpr unsigned char kPaint = 0xA5;
  void* stack = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) {
    ADD_FAILURE() << "no memory for a painted stack";
    return 0;
  }
  std::memset(stack, kPaint, size);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack, size);
  detail::Job job{&work, nullptr};
  detail::Run(&attributes, &job);
  pthread_attr_destroy(&attributes);
  VALGRIND_MAKE_MEM_DEFINED(stack, size);
  const auto low = reinterpret_cast<std::uintptr_t>(stack);
  const std::uintptr_t touched =
      low + detail::FirstTouched(static_cast<unsigned char*>(stack), size, kPaint);
  munmap(stack, size);
  if (job.failure) std::rethrow_exception(job.failure);
  return job.frame > touched ? job.frame - touched : 0;
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_SUPPORT_STACK_PROBE_H
