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

}  // namespace

void KeyCache::Forget() {
  Wipe(keyed_.context);
  WipeKey(keyed_.key);
  keyed_.has_key = false;
}

const KeyedContext& KeyCache::For(const uint8_t* key) {
  if (!keyed_.has_key || !SameKey(keyed_.key, key)) {
    // Copied first, so that the expansion reads the bytes it keeps.
    std::memcpy(keyed_.key, key, kKeySize);
    ExpandKey(keyed_.context, keyed_.key);
    keyed_.has_key = true;
  }
  return keyed_;
}

}  // namespace vandrel::aes
