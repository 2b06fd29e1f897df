// Allocation failure on demand: the test binary that links
// failing_allocation.cpp replaces the global operator new, which then
// throws std::bad_alloc on the calling thread once the scope below has let
// a given number of allocations through. jsoncpp's containers and the
// library's buffers allocate through it; malloc itself is left alone.
#ifndef VANDREL_TESTS_JSONTEXT_FAILING_ALLOCATION_H
#define VANDREL_TESTS_JSONTEXT_FAILING_ALLOCATION_H

namespace vandrel::test_support {

class FailAllocationsAfter {
 public:
  // The allocation after the first `allowed` on this thread fails, and every
  // one after it, until the scope ends.
  explicit FailAllocationsAfter(long allowed) noexcept;
  ~FailAllocationsAfter();
  FailAllocationsAfter(const FailAllocationsAfter&) = delete;
  FailAllocationsAfter& operator=(const FailAllocationsAfter&) = delete;
};

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_FAILING_ALLOCATION_H
