// What sealing and opening a job share: the key-text rule and the owner of
// the payload cipher's heap texts.
#ifndef VANDREL_COMMON_JOB_TEXTS_H
#define VANDREL_COMMON_JOB_TEXTS_H

#include <cstdlib>
#include <memory>

#include "crypto/aes_core.h"
#include "host/jni_scoped.h"

namespace vandrel {

// A text returned by AesUtils::Encrypt or Decrypt, freed with free().
struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
using HeapText = std::unique_ptr<char, FreeText>;

// Bytes 0 to 15 of the key text are the AES-128 key: a null or shorter key
// text seals and opens nothing.
inline bool UsableKeyText(const UtfChars& key) { return key && key.size() >= aes::kKeySize; }

}  // namespace vandrel

#endif  // VANDREL_COMMON_JOB_TEXTS_H
