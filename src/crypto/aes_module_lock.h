// The lock of the AES module state (aes_module_state.h). Some holds last a
// whole call (one that reads the state), most a few nanoseconds (a call
// that publishes behind one of those, a thread taking or giving back its
// slot). A thread that finds it taken spins a while, as the holder will
// most likely be gone before a sleep and a wake-up could even begin, and
// only then parks until the holder lets go.
//
// Its two words are meant to share a cache line with the state it guards,
// so that a holder finds both where the last one left them. std::mutex
// sleeps at the first sign of a rival: for holds this short, the sleeping
// and the waking cost far more than the holds themselves.
#ifndef VANDREL_CRYPTO_AES_MODULE_LOCK_H
#define VANDREL_CRYPTO_AES_MODULE_LOCK_H

#include <atomic>
#include <cstdint>

namespace vandrel::aes {

// Tells the core that this is a wait loop (and lets a sibling thread run).
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  __asm__ __volatile__("yield");
#endif
}

// Meets BasicLockable, for std::lock_guard. Not recursive.
class ModuleLock {
 public:
  void lock() {
    if (!TryLock()) LockSlowly();
  }
  void unlock();

 private:
  bool TryLock() {
    uint32_t free = 0;
    return word_.compare_exchange_strong(free, 1, std::memory_order_acquire,
                                         std::memory_order_relaxed);
  }
  void LockSlowly();

  std::atomic<uint32_t> word_{0};    // 1 while held
  std::atomic<uint32_t> parked_{0};  // threads parked, or about to park
};

}  // namespace vandrel::aes

#endif  // VANDREL_CRYPTO_AES_MODULE_LOCK_H
