#include "common/key_text.h"

#include "crypto/aes_core.h"

namespace vandrel {

bool UsableKeyText(const UtfChars& key) { return key && key.size() >= aes::kKeySize; }

}  // namespace vandrel
