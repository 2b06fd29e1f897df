#include "crypto/aes_key_cache.h"

#include <cstddef>
#include <cstring>

namespace vandrel::aes {
namespace {

// Compares without a branch on the bytes themselves.
bool SameKey(const uint8_t* a, const uint8_t* b) {
  unsigned diff = 0;
  for (std::size_t i = 0; i < kKeySize; ++i) diff |= static_cast<unsigned>(a[i] ^ b[i]);
  return diff == 0;
}

// The thread's slot: wiped when the thread ends, so that no key outlives
// the thread that used it.
struct ThreadSlot : KeyedContext {
  ~ThreadSlot() {
    Wipe(context);
    volatile uint8_t* bytes = key;
    for (std::size_t i = 0; i < kKeySize; ++i) bytes[i] = 0;
  }
};

thread_local ThreadSlot t_slot;

}  // namespace

const KeyedContext& ThreadContext(const uint8_t* key) {
  ThreadSlot& slot = t_slot;
  if (!slot.has_key || !SameKey(slot.key, key)) {
    // Copied first, so that the expansion reads the bytes it keeps.
    std::memcpy(slot.key, key, kKeySize);
    ExpandKey(slot.context, slot.key);
    slot.has_key = true;
  }
  return slot;
}

}  // namespace vandrel::aes
