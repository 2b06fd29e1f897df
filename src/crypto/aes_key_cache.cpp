#include "crypto/aes_key_cache.h"

#include <cstddef>
#include <cstring>

namespace vandrel::aes {
namespace {

// Compares without a branch on the bytes themselves: two words each.
bool SameKey(const uint8_t* a, const uint8_t* b) {
  static_assert(kKeySize == 16, "two words of eight bytes");
  uint64_t a_words[2];
  uint64_t b_words[2];
  std::memcpy(a_words, a, sizeof a_words);
  std::memcpy(b_words, b, sizeof b_words);
  return ((a_words[0] ^ b_words[0]) | (a_words[1] ^ b_words[1])) == 0;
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
