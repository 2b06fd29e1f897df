// The payload cipher's pure half; Encrypt2 and Decrypt2, which call the
// host's Java class, live in host/host_aes.cpp.
#include "crypto/aes_utils.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#if defined(__ANDROID__)
#include <stdlib.h>  // arc4random_buf
#else
#include <sys/random.h>
#include <sys/types.h>
#endif

#include "codec/hex_core.h"
#include "crypto/aes_core.h"
#include "crypto/sealed_text.h"

namespace {

using vandrel::aes::kBlockSize;
using vandrel::aes::kKeySize;
constexpr size_t kKeyChars = 16;
constexpr char kKeyAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr unsigned kAlphabetSize = sizeof kKeyAlphabet - 1;
// 256 rounded down to a multiple of the alphabet size (252): bytes from here
// up are drawn again, so that every character is equally likely.
constexpr unsigned kDrawLimit = 256 / kAlphabetSize * kAlphabetSize;

char* NewEmptyText() {
  auto* text = static_cast<char*>(std::malloc(1));
  if (text != nullptr) text[0] = '\0';
  return text;
}

// True when the key text holds `size` bytes before its first zero byte;
// nothing past that zero byte is read.
bool HoldsBytes(const void* key, size_t size) {
  return key != nullptr && std::memchr(key, 0, size) == nullptr;
}

// Bytes size-1 down to 0 of the key.
void ReverseInto(const unsigned char* key, size_t size, uint8_t* out) {
  for (size_t i = 0; i < size; ++i) out[i] = key[size - 1 - i];
}

// The padded length of a text of `length` bytes: whole blocks, at least one
// pad byte.
size_t PaddedLength(size_t length) { return (length / kBlockSize + 1) * kBlockSize; }

// Writes the text followed by its PKCS#7 padding (padded bytes in all).
void WritePadded(uint8_t* out, const char* text, size_t length, size_t padded) {
  std::memcpy(out, text, length);
  const size_t pad = padded - length;  // 1 to 16
  std::memset(out + length, static_cast<int>(pad), pad);
}

// Index of the first byte from 1 to 16, or `length`.
size_t PaddingIndex(const unsigned char* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(data[i] - 1u) < kBlockSize) return i;
  }
  return length;
}

// Zero-fills valid PKCS#7 padding (last byte k from 1 to 16 and the last k
// bytes all k). Otherwise, as from a peer that pads with zeros or a wrong
// key, zero-fills from the first byte from 1 to 16.
void StripPadding(unsigned char* data, size_t length) {
  const unsigned pad = length > 0 ? data[length - 1] : 0u;
  if (pad >= 1 && pad <= kBlockSize && pad <= length) {
    unsigned differ = 0;
    for (size_t i = length - pad; i < length; ++i) differ |= data[i] ^ pad;
    if (differ == 0) {
      std::memset(data + length - pad, 0, pad);
      return;
    }
  }
  const size_t index = PaddingIndex(data, length);
  std::memset(data + index, 0, length - index);
}

// Fills `size` bytes from the system's cryptographic generator.
bool SystemRandom(uint8_t* out, size_t size) {
#if defined(__ANDROID__)
  arc4random_buf(out, size);
  return true;
#else
  while (size > 0) {
    const ssize_t got = getrandom(out, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    size -= static_cast<size_t>(got);
  }
  return true;
#endif
}

// Writes kKeyChars characters of the key alphabet, each drawn uniformly.
bool WriteRandomKeyChars(char* out) {
  uint8_t pool[32];
  size_t written = 0;
  while (written < kKeyChars) {
    if (!SystemRandom(pool, sizeof pool)) return false;
    for (size_t i = 0; i < sizeof pool && written < kKeyChars; ++i) {
      if (pool[i] < kDrawLimit) out[written++] = kKeyAlphabet[pool[i] % kAlphabetSize];
    }
  }
  return true;
}

// The digits of a sealed C text.
bool CTextDigits(const void* source, size_t first, size_t count, uint8_t* out) {
  return vandrel::HexDecodeTo(static_cast<const char*>(source) + first, count / 2, out);
}

}  // namespace

char* vandrel::OpenSealedText(size_t length, SealedDigits digits, const void* source,
                              const unsigned char* key) {
  if (!HoldsBytes(key, kKeySize) || length % 2 != 0) return NewEmptyText();
  const size_t whole = length / 2 / kBlockSize * kBlockSize;
  if (whole == 0) return NewEmptyText();
  // Bytes after the last whole block are ignored, but must still be hex.
  const size_t used = 2 * whole;
  uint8_t tail[kBlockSize];
  if (!digits(source, used, length - used, tail)) return NewEmptyText();

  // One buffer: the ciphertext is decoded into it and decrypted in place.
  auto* plain = static_cast<unsigned char*>(std::malloc(whole + 1));
  if (plain == nullptr) return nullptr;
  if (!digits(source, 0, used, plain)) {
    plain[0] = 0;
    return reinterpret_cast<char*>(plain);
  }
  uint8_t iv[kBlockSize];
  ReverseInto(key, kKeySize, iv);
  vandrel::aes::CbcDecryptOnce(key, iv, plain, plain, whole);
  plain[whole] = 0;
  StripPadding(plain, whole);
  return reinterpret_cast<char*>(plain);
}

void vandrel::SealInPlace(uint8_t* buffer, size_t length, const unsigned char* key) {
  const size_t padded = PaddedLength(length);
  const size_t pad = padded - length;  // 1 to 16
  std::memset(buffer + length, static_cast<int>(pad), pad);
  uint8_t iv[kBlockSize];
  ReverseInto(key, kKeySize, iv);
  vandrel::aes::CbcEncryptToHexInPlaceOnce(key, iv, buffer, padded);
}

char* AesUtils::Encrypt(const char* text, const unsigned char* key) {
  if (text == nullptr || !HoldsBytes(key, kKeySize)) return NewEmptyText();
  const size_t length = std::strlen(text);
  const std::optional<size_t> digits = vandrel::SealedTextLength(length);
  if (!digits) return nullptr;
  // One buffer: the text is padded, encrypted and hex-encoded where it lies.
  auto* sealed = static_cast<char*>(std::malloc(*digits + 1));
  if (sealed == nullptr) return nullptr;
  std::memcpy(sealed, text, length);
  vandrel::SealInPlace(reinterpret_cast<uint8_t*>(sealed), length, key);
  sealed[*digits] = '\0';
  return sealed;
}

char* AesUtils::Decrypt(const char* hex, const unsigned char* key) {
  if (hex == nullptr) return NewEmptyText();
  return vandrel::OpenSealedText(std::strlen(hex), CTextDigits, hex, key);
}

char* AesUtils::GetPaddingInput(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  const size_t padded = PaddedLength(length);
  auto* out = static_cast<char*>(std::malloc(padded + 1));
  if (out == nullptr) return nullptr;
  WritePadded(reinterpret_cast<uint8_t*>(out), text, length, padded);
  out[padded] = '\0';
  return out;
}

int32_t AesUtils::FindPaddingIndex(unsigned char* data, uint32_t length) {
  if (data == nullptr) return static_cast<int32_t>(length);
  return static_cast<int32_t>(PaddingIndex(data, length));
}

void AesUtils::RemovePadding(unsigned char* data, uint32_t length) {
  if (data == nullptr) return;
  const size_t index = PaddingIndex(data, length);
  std::memset(data + index, 0, length - index);
}

char* AesUtils::GetRawKey() {
  const long seconds = static_cast<long>(std::time(nullptr));
  // 16 characters, at most 10 of seconds, the zero byte.
  constexpr size_t kSize = kKeyChars + 10 + 1;
  auto* key = static_cast<char*>(std::calloc(kSize, 1));
  if (key == nullptr) return nullptr;
  if (!WriteRandomKeyChars(key)) {
    std::free(key);
    return nullptr;
  }
  std::snprintf(key + kKeyChars, kSize - kKeyChars, "%ld", seconds);
  return key;
}

char* AesUtils::GetKey() {
  auto* key = static_cast<char*>(std::malloc(kKeyChars + 1));
  if (key == nullptr) return nullptr;
  if (!WriteRandomKeyChars(key)) {
    std::free(key);
    return nullptr;
  }
  key[kKeyChars] = '\0';
  return key;
}

unsigned char* AesUtils::GetIv(const unsigned char* key) {
  if (!HoldsBytes(key, kKeySize)) return nullptr;
  auto* iv = static_cast<unsigned char*>(std::malloc(kKeySize + 1));
  if (iv == nullptr) return nullptr;
  ReverseInto(key, kKeySize, iv);
  iv[kKeySize] = 0;
  return iv;
}

unsigned char* AesUtils::GetIv32(const char* key) {
  constexpr size_t kSize = 2 * kKeySize;
  if (!HoldsBytes(key, kSize)) return nullptr;
  auto* iv = static_cast<unsigned char*>(std::malloc(kSize + 1));
  if (iv == nullptr) return nullptr;
  ReverseInto(reinterpret_cast<const unsigned char*>(key), kSize, iv);
  iv[kSize] = 0;
  return iv;
}
