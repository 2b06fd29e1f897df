#include "common/key_text.h"

#include <cstring>

#include "jnisupport/java_text.h"

namespace vandrel {

KeyText::KeyText(JNIEnv* env, jstring key) {
  // Every character is at least one byte: the first 16 give 16 bytes or
  // the whole text.
  char text[3 * aes::kKeySize];
  const size_t size = JavaStringModifiedUtf8Prefix(env, key, aes::kKeySize, text);
  // Modified UTF-8 holds no zero byte, so all 16 bytes are key.
  usable_ = size >= aes::kKeySize;
  if (usable_) std::memcpy(bytes_, text, aes::kKeySize);
}

}  // namespace vandrel
