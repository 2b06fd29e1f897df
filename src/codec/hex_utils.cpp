/*
 * Wraps the hex_core conversions in malloc'd, zero-terminated results: each call checks its input,
 * sizes the buffer and leaves the digits to vandrel.
 */
#include "codec/hex_utils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codec/hex_core.h"

char* HexUtils::HexEncode(const unsigned char* data, uint32_t count) {
  if (data == nullptr || count == 0) return nullptr;
  const size_t size = size_t{count} * 2;
  // With a 32-bit size_t a count of 0x80000000 doubles to 0, and halving it back reveals the loss.
  if (size / 2 != count || size + 1 < size) return nullptr;  // 32-bit size_t
  auto* text = static_cast<char*>(std::malloc(size + 1));
  if (text == nullptr) return nullptr;
  vandrel::HexEncodeTo(data, count, text);
  text[size] = '\0';
  return text;
}

unsigned char* HexUtils::HexDecode(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  if (length == 0 || length % 2 != 0) return nullptr;
  const size_t count = length / 2;
  auto* bytes = static_cast<unsigned char*>(std::malloc(count + 1));
  if (bytes == nullptr) return nullptr;
  // A bad digit comes to light only while decoding, so the buffer already exists and has to be
  // freed.
  if (!vandrel::HexDecodeTo(text, count, bytes)) {
    std::free(bytes);
    return nullptr;
  }
  bytes[count] = 0;
  return bytes;
}

bool HexUtils::Hex2Char(char c, char* value) {
  if (value == nullptr) return false;
  const int digit = vandrel::HexDigitValue(c);
  if (digit < 0) return false;
  *value = static_cast<char>(digit);
  return true;
}
