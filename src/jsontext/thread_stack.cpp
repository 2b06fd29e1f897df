#include "jsontext/thread_stack.h"

#include <pthread.h>
#include <unistd.h>

namespace vandrel {
namespace {

StackBounds ReadCallingThreadStack() noexcept {
  // glibc and bionic alike: for the main thread they find the stack's
  // mapping and its size limit, for every other thread the stack it was
  // made with (less the C library's own guard page).
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return {0, 0};
  void* low = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &low, &size) == 0 && low != nullptr;
  pthread_attr_destroy(&attributes);
  if (!known || size == 0) return {0, 0};
  const auto base = reinterpret_cast<std::uintptr_t>(low);
  return {base, base + size};
}

std::size_t PageSize() noexcept {
  static const std::size_t size = [] {
    const long reported = sysconf(_SC_PAGESIZE);
    return reported > 0 ? static_cast<std::size_t>(reported) : std::size_t{4096};
  }();
  return size;
}

}  // namespace

std::size_t StackLeftBelow(std::uintptr_t frame, StackBounds bounds,
                           std::size_t page_size) noexcept {
  if (bounds.low == 0 || bounds.high <= bounds.low) return kUnknownStackLeft;
  if (frame <= bounds.low || frame > bounds.high) return kUnknownStackLeft;
  const std::size_t kept = kJvmGuardPages * page_size + kStackSlack;
  const std::size_t below = frame - bounds.low;
  return below > kept ? below - kept : 0;
}

StackBounds CallingThreadStack() noexcept {
  // A thread's stack never moves, and reading the main thread's costs a
  // look at /proc/self/maps: once per thread.
  thread_local StackBounds bounds{0, 0};
  thread_local bool read = false;
  if (!read) {
    bounds = ReadCallingThreadStack();
    read = true;
  }
  return bounds;
}

// Not inlined, so the frame measured lies below the caller's own.
__attribute__((noinline)) std::size_t StackLeft() noexcept {
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return StackLeftBelow(frame, CallingThreadStack(), PageSize());
}

}  // namespace vandrel
