// The key text that sealing and opening a job share: bytes 0 to 15 of the
// runtime's modified UTF-8 of the host's key string (GetStringUTFChars'
// bytes), made here from the string's first 16 characters, so that a long
// key costs no more than a short one and reading it needs no Java heap.
#ifndef VANDREL_COMMON_KEY_TEXT_H
#define VANDREL_COMMON_KEY_TEXT_H

#include <jni.h>

#include "crypto/aes_core.h"

namespace vandrel {

class KeyText {
 public:
  KeyText(JNIEnv* env, jstring key);

  // False for a null key or one shorter than 16 bytes: it seals and opens
  // nothing.
  bool usable() const { return usable_; }
  // The 16 key bytes and a zero byte; all zero when not usable.
  const unsigned char* bytes() const { return bytes_; }

 private:
  unsigned char bytes_[aes::kKeySize + 1] = {};
  bool usable_ = false;
};

}  // namespace vandrel

#endif  // VANDREL_COMMON_KEY_TEXT_H
