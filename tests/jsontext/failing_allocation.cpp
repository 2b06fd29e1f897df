#include "failing_allocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Allocations left before they fail on this thread; negative: none fails.
thread_local long allowed_allocations = -1;
}  // namespace

namespace vandrel::test_support {

FailAllocationsAfter::FailAllocationsAfter(long allowed) noexcept { allowed_allocations = allowed; }
FailAllocationsAfter::~FailAllocationsAfter() { allowed_allocations = -1; }

}  // namespace vandrel::test_support

// Kept in a file of its own, so no allocation is inlined against the
// replaced functions.
void* operator new(std::size_t size) {
  if (allowed_allocations == 0) throw std::bad_alloc();
  if (allowed_allocations > 0) --allowed_allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
