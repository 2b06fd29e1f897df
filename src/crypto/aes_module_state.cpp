#include "crypto/aes_module_state.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "crypto/aes_module_lock.h"

namespace vandrel::aes {

// What one thread's full calls left last. Written only by its thread, and
// read by holds once `writing` is 0. One cache line, its thread's alone.
struct alignas(64) PublicationSlot {
  std::atomic<uint32_t> writing{0};  // 1 from before its stamp to after its writes
  uint32_t taken = 0;                // a thread has it; under the lock
  uint64_t key_stamp = 0;
  uint64_t chain_stamp = 0;
  uint8_t key[kKeySize] = {};
  uint8_t chain[kBlockSize] = {};
  PublicationSlot* next = nullptr;  // set once, under the lock, before it is linked
};

namespace {

// The clock counts in its upper bits; its lowest bit is the reader flag.
// A full call adds kTick, a hold kTick + kReaderFlag and, at its end, takes
// the flag back off. A stamp is the count after the add, so every call has
// a stamp of its own and 0 means "none".
constexpr uint64_t kReaderFlag = 1;
constexpr uint64_t kTick = 2;

uint64_t StampAfter(uint64_t clock_before) { return clock_before / kTick + 1; }

// Every full call adds to it, so it has a cache line of its own.
struct alignas(64) Clock {
  std::atomic<uint64_t> word{0};
};
Clock g_clock;

// The lock, the slots, and the state as the last hold gathered it, with
// what full calls left under the lock and threads left when they ended.
// All of it under the lock.
struct alignas(64) Shared {
  ModuleLock lock;
  uint64_t key_stamp = 0;
  uint64_t chain_stamp = 0;
  ModuleState state;
  PublicationSlot* slots = nullptr;  // never freed: a slot outlives its thread
};
Shared g_shared;

// Takes in a slot's key and chain where they are newer. Under the lock.
void Gather(const PublicationSlot& slot) {
  if (slot.key_stamp > g_shared.key_stamp) {
    g_shared.key_stamp = slot.key_stamp;
    std::memcpy(g_shared.state.key, slot.key, kKeySize);
    g_shared.state.has_key = true;
  }
  if (slot.chain_stamp > g_shared.chain_stamp) {
    g_shared.chain_stamp = slot.chain_stamp;
    std::memcpy(g_shared.state.chain, slot.chain, kBlockSize);
  }
}

void Wipe(PublicationSlot& slot) {
  WipeKey(slot.key);
  std::memset(slot.chain, 0, kBlockSize);
  slot.key_stamp = 0;
  slot.chain_stamp = 0;
}

// A slot a thread ended with, or a new one; null when there is no memory
// for one (the thread then leaves its state under the lock).
PublicationSlot* TakeSlot() {
  std::lock_guard<ModuleLock> hold(g_shared.lock);
  for (PublicationSlot* slot = g_shared.slots; slot != nullptr; slot = slot->next) {
    if (slot->taken == 0) {
      slot->taken = 1;
      return slot;
    }
  }
  PublicationSlot* slot = new (std::nothrow) PublicationSlot;
  if (slot == nullptr) return nullptr;
  slot->taken = 1;
  slot->next = g_shared.slots;
  g_shared.slots = slot;
  return slot;
}

void Store(uint8_t* to, uint64_t& stamp_to, const uint8_t* from, std::size_t size, uint64_t stamp) {
  std::memcpy(to, from, size);
  stamp_to = stamp;
}

}  // namespace

std::size_t SlotsMade() {
  std::lock_guard<ModuleLock> hold(g_shared.lock);
  std::size_t count = 0;
  for (const PublicationSlot* slot = g_shared.slots; slot != nullptr; slot = slot->next) ++count;
  return count;
}

void SlotLease::Return() {
  if (slot_ == nullptr) return;
  std::lock_guard<ModuleLock> hold(g_shared.lock);
  Gather(*slot_);
  Wipe(*slot_);
  slot_->taken = 0;
  slot_ = nullptr;
}

void PublishFullCall(SlotLease& lease, const uint8_t* key, const uint8_t* chain) {
  if (lease.slot_ == nullptr) lease.slot_ = TakeSlot();
  if (PublicationSlot* slot = lease.slot_) {
    // Raised before the add, so that a hold whose add comes later sees it
    // (the add releases it) and waits for the writes.
    slot->writing.store(1, std::memory_order_relaxed);
    const uint64_t before = g_clock.word.fetch_add(kTick, std::memory_order_acq_rel);
    if ((before & kReaderFlag) == 0) {
      const uint64_t stamp = StampAfter(before);
      Store(slot->key, slot->key_stamp, key, kKeySize, stamp);
      if (chain != nullptr) Store(slot->chain, slot->chain_stamp, chain, kBlockSize, stamp);
      slot->writing.store(0, std::memory_order_release);
      return;
    }
    slot->writing.store(0, std::memory_order_release);
  }
  // A hold is on (or there is no slot): after it, under the lock, with a
  // stamp later than every one gathered so far.
  std::lock_guard<ModuleLock> hold(g_shared.lock);
  const uint64_t stamp = StampAfter(g_clock.word.fetch_add(kTick, std::memory_order_acq_rel));
  Store(g_shared.state.key, g_shared.key_stamp, key, kKeySize, stamp);
  g_shared.state.has_key = true;
  if (chain != nullptr) Store(g_shared.state.chain, g_shared.chain_stamp, chain, kBlockSize, stamp);
}

StateHold::StateHold() {
  g_shared.lock.lock();
  stamp_ = StampAfter(g_clock.word.fetch_add(kTick + kReaderFlag, std::memory_order_acq_rel));
  // Full calls that stamped before this are gathered; the rest see the
  // flag and leave their slots alone until it is down.
  for (PublicationSlot* slot = g_shared.slots; slot != nullptr; slot = slot->next) {
    for (int spins = 0; slot->writing.load(std::memory_order_acquire) != 0; ++spins) {
      // A slot is written in nanoseconds, unless its thread was stalled.
      if (spins < 64) {
        CpuRelax();
      } else {
        std::this_thread::yield();
      }
    }
    Gather(*slot);
  }
}

StateHold::~StateHold() {
  // All of it is now this call's, whether it changed it or not.
  if (g_shared.state.has_key) g_shared.key_stamp = stamp_;
  g_shared.chain_stamp = stamp_;
  g_clock.word.fetch_sub(kReaderFlag, std::memory_order_release);
  g_shared.lock.unlock();
}

ModuleState& StateHold::state() { return g_shared.state; }

}  // namespace vandrel::aes
