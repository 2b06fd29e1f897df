#include "crypto/aes_module_lock.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace vandrel::aes {
namespace {

// A few hundred rounds of spinning (well under a microsecond to a few,
// as the core's pause goes) and a few offers of the CPU before a thread
// parks: far longer than a short hold, far shorter than a long one.
constexpr int kSpins = 256;
constexpr int kYields = 8;

// Where parked threads sleep. Parking is rare (only a long hold leads to
// it), so the lot need not sit near the lock.
struct ParkingLot {
  std::mutex mutex;
  std::condition_variable wake;
};

// Built in static storage and never destroyed: a thread that ends after
// the process has begun to exit still gives back its slot under the lock,
// and may have to park for it.
ParkingLot& Lot() {
  alignas(ParkingLot) static unsigned char storage[sizeof(ParkingLot)];
  static ParkingLot* const lot = new (storage) ParkingLot;
  return *lot;
}

}  // namespace

void ModuleLock::LockSlowly() {
  for (int i = 0; i < kSpins + kYields; ++i) {
    // Read before trying, so that waiting threads share the line instead
    // of taking it from one another.
    if (word_.load(std::memory_order_relaxed) == 0 && TryLock()) return;
    if (i < kSpins) {
      CpuRelax();
    } else {
      std::this_thread::yield();
    }
  }
  ParkingLot& lot = Lot();
  std::unique_lock<std::mutex> hold(lot.mutex);
  // Counted before the last try: an unlock that comes after that try then
  // sees the count and wakes the lot (both sides are sequentially
  // consistent, so one of them sees the other).
  parked_.fetch_add(1, std::memory_order_seq_cst);
  for (;;) {
    uint32_t free = 0;
    if (word_.compare_exchange_strong(free, 1, std::memory_order_seq_cst)) break;
    lot.wake.wait(hold);
  }
  parked_.fetch_sub(1, std::memory_order_relaxed);
}

void ModuleLock::unlock() {
  word_.store(0, std::memory_order_seq_cst);
  if (parked_.load(std::memory_order_seq_cst) != 0) {
    // Under the lot's mutex, so that a thread between its last try and its
    // wait is not passed over.
    ParkingLot& lot = Lot();
    std::lock_guard<std::mutex> hold(lot.mutex);
    lot.wake.notify_all();
  }
}

}  // namespace vandrel::aes
