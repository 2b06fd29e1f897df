// How much of the calling thread's machine stack is left for work that
// recurses: the natives run on the game's threads, whose stacks may be small.
#ifndef VANDREL_JSONTEXT_THREAD_STACK_H
#define VANDREL_JSONTEXT_THREAD_STACK_H

#include <cstddef>
#include <cstdint>

namespace vandrel {

// A thread's stack as the C library reports it: [low, high), growing down.
struct StackBounds {
  std::uintptr_t low;
  std::uintptr_t high;
};

// What the JVMs keep at the low end of a Java thread's stack, inside what
// pthread_getattr_np reports, and native code must never touch: HotSpot's
// reserved, yellow and red zones (one, two and one page on x86-64 and
// aarch64); ART's protected page and the 8 KiB it reserves above it for its
// own overflow handling are less. Counted in pages for larger page sizes.
constexpr std::size_t kJvmGuardPages = 4;
// Kept free on top of the guard zones: a signal handler that runs on this
// stack, and the code below a check that no measurement covers.
constexpr std::size_t kStackSlack = 16 * 1024;
// What a stack of unknown bounds is taken to have left (the bounds cannot be
// read, or the caller runs on a fiber's or a signal's stack outside them):
// less than any JVM leaves to native code on its smallest threads.
constexpr std::size_t kUnknownStackLeft = 32 * 1024;

// The bytes of a stack with these bounds left below `frame`, less the guard
// zones and the slack: 0 when there are fewer, kUnknownStackLeft when the
// bounds are unknown (all zero) or `frame` lies outside them.
std::size_t StackLeftBelow(std::uintptr_t frame, StackBounds bounds,
                           std::size_t page_size) noexcept;

// The calling thread's stack bounds, read once per thread and kept; all zero
// when the C library cannot tell.
StackBounds CallingThreadStack() noexcept;

// StackLeftBelow for the caller's frame on the calling thread.
std::size_t StackLeft() noexcept;

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_THREAD_STACK_H
