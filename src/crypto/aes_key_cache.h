// A thread's expansion of the last key it used, so that the exported AES
// functions, called again and again with one key, expand it once per thread,
// and a call given its key expands it without holding the module's lock.
//
// Kept in the thread's own storage (aes.cpp), so the key and its schedule
// stay there until the thread uses another key or exits; at its exit both
// are overwritten with zeros. Nothing is allocated per call.
#ifndef VANDREL_CRYPTO_AES_KEY_CACHE_H
#define VANDREL_CRYPTO_AES_KEY_CACHE_H

#include <cstdint>

#include "crypto/aes_core.h"

namespace vandrel::aes {

// An expanded key and the key it was expanded from.
struct KeyedContext {
  Context context;
  uint8_t key[kKeySize] = {};
  bool has_key = false;
};

// Nothing runs when it is destroyed (see SlotLease): its holder calls
// Forget.
class KeyCache {
 public:
  KeyCache() = default;
  KeyCache(const KeyCache&) = delete;
  KeyCache& operator=(const KeyCache&) = delete;

  // Overwrites the key and its schedule with zeros; the next call of For
  // expands its key again.
  void Forget();

  // The context for `key` (16 bytes), expanded by the active back end
  // unless it holds that key already. The reference stays valid, and its
  // key unchanged, until the next call; the caller's buffer is read only
  // here.
  const KeyedContext& For(const uint8_t* key);

 private:
  KeyedContext keyed_;
};

}  // namespace vandrel::aes

#endif  // VANDREL_CRYPTO_AES_KEY_CACHE_H
