// The key-text rule that sealing and opening a job share.
#ifndef VANDREL_COMMON_KEY_TEXT_H
#define VANDREL_COMMON_KEY_TEXT_H

#include "jnisupport/jni_scoped.h"

namespace vandrel {

// Bytes 0 to 15 of the key text are the AES-128 key: a null or shorter key
// text seals and opens nothing.
bool UsableKeyText(const UtfChars& key);

}  // namespace vandrel

#endif  // VANDREL_COMMON_KEY_TEXT_H
