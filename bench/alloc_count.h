// Heap allocations counted in this benchmark binary: malloc, calloc and
// realloc are replaced here (on glibc, forwarding to its own), so what
// jsoncpp, libstdc++ and the library allocate is counted alike. Each thread
// counts its own, so a count taken around a benchmark's loop is that loop's.
// Page faults are counted beside them: memory given back and taken again
// between calls shows as faults, not as allocations.
#ifndef VANDREL_BENCH_ALLOC_COUNT_H
#define VANDREL_BENCH_ALLOC_COUNT_H

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

// False where the allocator could not be replaced (the counts then stay 0).
bool AllocationsCounted();
uint64_t AllocationsSoFar();
// The calling thread's minor page faults so far (0 where not known).
uint64_t PageFaultsSoFar();

// Sets the counters "allocs" (allocations per iteration) and "faults"
// (minor page faults per iteration) of a benchmark from its construction
// to Finish, called after the loop.
class AllocationCount {
 public:
  AllocationCount() : start_(AllocationsSoFar()), faults_(PageFaultsSoFar()) {}
  void Finish(benchmark::State& state) const {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(PageFaultsSoFar() - faults_),
                                                  benchmark::Counter::kAvgIterations);
    if (!AllocationsCounted()) return;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationsSoFar() - start_),
                                                  benchmark::Counter::kAvgIterations);
  }

 private:
  uint64_t start_;
  uint64_t faults_;
};

}  // namespace bench

#endif  // VANDREL_BENCH_ALLOC_COUNT_H
