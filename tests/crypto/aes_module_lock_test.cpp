// The module state's lock: threads that take it in turns never overlap,
// and a thread that parked behind a long hold is woken when it ends (a lost
// wake-up would hang the test until its time-out).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "crypto/aes_module_lock.h"

namespace vandrel::aes {
namespace {

struct Holds {
  const char* name;
  int threads;
  int rounds;
  int long_every;  // every n-th hold of a thread sleeps (0: none does)
};

const Holds kHolds[] = {
    {"ShortHoldsOnly", 8, 20000, 0},
    // Holds of half a millisecond: the others spin out and park.
    {"LongHoldsAmongShort", 8, 400, 40},
    {"EveryHoldLong", 4, 30, 1},
};

TEST(AesModuleLock, HoldsNeverOverlapAndParkedThreadsWake) {
  for (const Holds& holds : kHolds) {
    SCOPED_TRACE(holds.name);
    ModuleLock lock;
    long counter = 0;  // guarded by lock, not atomic: a race shows in the sum
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < holds.threads; ++t) {
      threads.emplace_back([&] {
        for (int round = 1; round <= holds.rounds; ++round) {
          std::lock_guard<ModuleLock> hold(lock);
          if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
          const long seen = counter;
          if (holds.long_every != 0 && round % holds.long_every == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
          }
          counter = seen + 1;
          inside.fetch_sub(1);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, static_cast<long>(holds.threads) * holds.rounds);
    EXPECT_EQ(overlaps.load(), 0);
  }
}

}  // namespace
}  // namespace vandrel::aes
