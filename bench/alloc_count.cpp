#include "alloc_count.h"

#include <cstddef>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace bench {
namespace {

// Static TLS of the executable: reading it allocates nothing.
thread_local uint64_t allocations = 0;

}  // namespace

#if defined(__GLIBC__)

bool AllocationsCounted() { return true; }

}  // namespace bench

// Exported (the build hides symbols by default), so the shared libraries'
// calls come here too.
#define VANDREL_BENCH_EXPORT __attribute__((visibility("default")))

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

VANDREL_BENCH_EXPORT void* malloc(size_t size) {
  ++bench::allocations;
  return __libc_malloc(size);
}
VANDREL_BENCH_EXPORT void* calloc(size_t count, size_t size) {
  ++bench::allocations;
  return __libc_calloc(count, size);
}
VANDREL_BENCH_EXPORT void* realloc(void* block, size_t size) {
  ++bench::allocations;
  return __libc_realloc(block, size);
}
}

namespace bench {

#else

bool AllocationsCounted() { return false; }

#endif

uint64_t AllocationsSoFar() { return allocations; }

uint64_t PageFaultsSoFar() {
#if defined(__linux__) && defined(RUSAGE_THREAD)
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) == 0) return static_cast<uint64_t>(usage.ru_minflt);
#endif
  return 0;
}

}  // namespace bench
