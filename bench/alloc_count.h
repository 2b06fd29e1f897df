// Heap allocations counted in this benchmark binary: malloc, calloc and
// realloc are replaced here (on glibc, forwarding to its own), so what
// jsoncpp, libstdc++ and the library allocate is counted alike. Each thread
// counts its own, so a count taken around a benchmark's loop is that loop's.
#ifndef VANDREL_BENCH_ALLOC_COUNT_H
#define VANDREL_BENCH_ALLOC_COUNT_H

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

// False where the allocator could not be replaced (the counts then stay 0).
bool AllocationsCounted();
uint64_t AllocationsSoFar();

// Sets the counter "allocs" (allocations per iteration) of a benchmark from
// its construction to Finish, called after the loop.
class AllocationCount {
 public:
  AllocationCount() : start_(AllocationsSoFar()) {}
  void Finish(benchmark::State& state) const {
    if (!AllocationsCounted()) return;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationsSoFar() - start_),
                                                  benchmark::Counter::kAvgIterations);
  }

 private:
  uint64_t start_;
};

}  // namespace bench

#endif  // VANDREL_BENCH_ALLOC_COUNT_H
