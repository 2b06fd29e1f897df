// The state the exported AES functions keep between calls (aes.cpp), and
// how calls on many threads leave it and read it.
//
// A call that is given all it needs (a key, and for CBC an iv) reads
// nothing of the state: a full call. It leaves its key and, for CBC, its
// chaining value in a slot of its own thread, stamped from one
// process-wide clock in a single atomic add. No lock is taken, so full
// calls on many threads never wait for one another, and one whose thread
// stalls midway holds up no other full call. For each of key and chain,
// the state is the one with the highest stamp; the stamp's add is the
// call's linearization point (the calls are linearizable).
//
// A call that reads the state (a null key, or a CBC call with a null iv)
// holds it with a StateHold. Holds take turns on the module lock, and each
// raises the clock's reader flag in the add that takes its stamp. A full
// call that stamps while the flag is up leaves its state under the lock
// instead, after the hold. The hold waits for the full calls that stamped
// before it and are still writing their slot, gathers the state from the
// slots, and stamps what it leaves with its own stamp.
//
// A thread's slot is set up at its first full call and kept for it; when
// the thread ends, its state is folded into the module's, the slot wiped
// and given to the next new thread. There are never more slots than
// threads that were alive at once.
#ifndef VANDREL_CRYPTO_AES_MODULE_STATE_H
#define VANDREL_CRYPTO_AES_MODULE_STATE_H

#include <cstddef>
#include <cstdint>

#include "crypto/aes_core.h"

namespace vandrel::aes {

struct ModuleState {
  bool has_key = false;  // none before the first key: the schedule is zero
  uint8_t key[kKeySize] = {};
  uint8_t chain[kBlockSize] = {};  // zero before the first iv
};

struct PublicationSlot;

// A thread's slot, taken at its first full call and given back when the
// thread ends: kept in the thread's own storage (aes.cpp). It has nothing
// to run when destroyed, so the thread-local that holds it needs no guard;
// its holder calls Return.
class SlotLease {
 public:
  SlotLease() = default;
  SlotLease(const SlotLease&) = delete;
  SlotLease& operator=(const SlotLease&) = delete;

  // Folds the slot's state into the module's, wipes the slot and gives it
  // to the next thread that needs one. A later full call takes a slot again.
  void Return();

 private:
  friend void PublishFullCall(SlotLease&, const uint8_t*, const uint8_t*);
  PublicationSlot* slot_ = nullptr;
};

// How many slots the process has made (they are never freed): no more than
// the threads that made full calls at one time.
std::size_t SlotsMade();

// Leaves `key` and, unless it is null, `chain` (16 bytes each) as the
// state: the end of a full call on the thread that holds `lease`.
void PublishFullCall(SlotLease& lease, const uint8_t* key, const uint8_t* chain);

// The state for a call that reads it: from its start to its end no other
// call takes effect. state() is what all the calls before it left; what
// the holder changes there is what it leaves.
class StateHold {
 public:
  StateHold();
  ~StateHold();
  StateHold(const StateHold&) = delete;
  StateHold& operator=(const StateHold&) = delete;

  ModuleState& state();

 private:
  uint64_t stamp_;
};

}  // namespace vandrel::aes

#endif  // VANDREL_CRYPTO_AES_MODULE_STATE_H
