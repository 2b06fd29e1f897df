// Each thread's expansion of the last key it used, so that the exported AES
// functions, called again and again with one key, expand it once per thread
// and never while they hold the module's lock.
//
// The key and its schedule stay in the thread's own storage until the
// thread uses another key or exits; at its exit both are overwritten with
// zeros. Nothing is allocated per call (the thread's storage is set up once,
// at its first use).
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

// The calling thread's context for `key` (16 bytes), expanded by the active
// back end unless it holds that key already. The reference stays valid, and
// its key unchanged, until this thread asks for another key; the caller's
// buffer is read only here.
const KeyedContext& ThreadContext(const uint8_t* key);

}  // namespace vandrel::aes

#endif  // VANDREL_CRYPTO_AES_KEY_CACHE_H
