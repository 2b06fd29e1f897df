// The payload cipher: sealed payload texts and their helpers.
//
// A sealed payload text is the lower-case hex of the AES-128-CBC ciphertext
// of the PKCS#7-padded plain text. The key is bytes 0 to 15 of the key text
// (later bytes are ignored) and the iv is those 16 bytes in reverse order.
// There is no prefix, length or authentication tag.
//
// Every char* / unsigned char* result is a new malloc'd block that the caller
// releases with free(); Encrypt2 and Decrypt2 return strings. The class keeps
// no state.
#ifndef VANDREL_CRYPTO_AES_UTILS_H
#define VANDREL_CRYPTO_AES_UTILS_H

#include <cstdint>
#include <string>

#include "vandrel_export.h"
#include "vandrel_jni_fwd.h"

class VANDREL_API AesUtils {
 public:
  // Seals a zero-terminated text: 32 * (len / 16 + 1) hex digits. A key text
  // shorter than 16 bytes (a zero byte before byte 16) or null arguments
  // give a new empty text; nothing past the key's zero byte is read. Null
  // when its memory cannot be had.
  static char* Encrypt(const char* text, const unsigned char* key);
  // Opens a sealed text (hex of either case; bytes after the last whole
  // block are ignored). Valid PKCS#7 padding is removed exactly; otherwise
  // the text is cut at its first byte from 1 to 16. Not hex, or a short key:
  // a new empty text. A wrong key is not detected. Null when its memory
  // cannot be had.
  static char* Decrypt(const char* hex, const unsigned char* key);

  // The text followed by its PKCS#7 padding and a zero byte.
  static char* GetPaddingInput(const char* text);
  // Index of the first byte from 1 to 16, or `length` when there is none.
  static int32_t FindPaddingIndex(unsigned char* data, uint32_t length);
  // Zero-fills from FindPaddingIndex to `length`.
  static void RemovePadding(unsigned char* data, uint32_t length);

  // 16 random characters of [0-9a-z] from the system's cryptographic
  // generator, then the current seconds: at most 26 characters.
  static char* GetRawKey();
  // 16 random characters of [0-9a-z], as above.
  static char* GetKey();

  // Key bytes 15 down to 0, then a zero byte (17 bytes); null for a key text
  // shorter than 16 bytes.
  static unsigned char* GetIv(const unsigned char* key);
  // Key bytes 31 down to 0, then a zero byte (33 bytes); null for a key text
  // shorter than 32 bytes.
  static unsigned char* GetIv32(const char* key);

  // The host's own cipher, cn/qbex/support/encryption/aes/AesUtils.encrypt
  // and .decrypt, called with the two texts in order; "" when the host class
  // or method is missing or throws.
  static std::string Encrypt2(JNIEnv* env, const std::string& first, const std::string& second);
  static std::string Decrypt2(JNIEnv* env, const std::string& first, const std::string& second);
};

#endif  // VANDREL_CRYPTO_AES_UTILS_H
