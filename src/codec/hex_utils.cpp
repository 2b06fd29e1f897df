#include "codec/hex_utils.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codec/hex_core.h"

namespace vandrel {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Not a hex digit; any value above 15 works, the decoder ORs all values
// together and checks the high bits once.
constexpr uint8_t kNotHex = 0xF0;

// The two digits of every byte value, high nibble first.
constexpr std::array<std::array<char, 2>, 256> MakePairs() {
  std::array<std::array<char, 2>, 256> pairs{};
  for (size_t b = 0; b < 256; ++b) {
    pairs[b][0] = kDigits[b >> 4];
    pairs[b][1] = kDigits[b & 0x0F];
  }
  return pairs;
}

// The value of every character, kNotHex for a non-digit.
constexpr std::array<uint8_t, 256> MakeValues() {
  std::array<uint8_t, 256> values{};
  for (size_t c = 0; c < 256; ++c) values[c] = kNotHex;
  for (uint8_t v = 0; v < 10; ++v) values[static_cast<size_t>('0' + v)] = v;
  for (uint8_t v = 0; v < 6; ++v) {
    values[static_cast<size_t>('a' + v)] = static_cast<uint8_t>(10 + v);
    values[static_cast<size_t>('A' + v)] = static_cast<uint8_t>(10 + v);
  }
  return values;
}

constexpr auto kPairs = MakePairs();
constexpr auto kValues = MakeValues();

inline uint8_t ValueOf(char c) { return kValues[static_cast<unsigned char>(c)]; }

}  // namespace

void HexEncodeTo(const uint8_t* data, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = data[i];
    std::memcpy(out + 2 * i, kPairs[byte].data(), 2);
  }
}

bool HexDecodeTo(const char* text, size_t count, uint8_t* out) {
  uint8_t seen = 0;  // OR of every digit value: high bits set means a non-digit
  for (size_t i = 0; i < count; ++i) {
    const uint8_t high = ValueOf(text[2 * i]);
    const uint8_t low = ValueOf(text[2 * i + 1]);
    seen = static_cast<uint8_t>(seen | high | low);
    out[i] = static_cast<uint8_t>((high << 4) | low);
  }
  return (seen & kNotHex) == 0;
}

bool IsHexText(const char* text, size_t length) {
  uint8_t seen = 0;
  for (size_t i = 0; i < length; ++i) seen = static_cast<uint8_t>(seen | ValueOf(text[i]));
  return (seen & kNotHex) == 0;
}

}  // namespace vandrel

char* HexUtils::HexEncode(const unsigned char* data, uint32_t count) {
  if (data == nullptr || count == 0) return nullptr;
  const size_t size = size_t{count} * 2;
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
  if (!vandrel::HexDecodeTo(text, count, bytes)) {
    std::free(bytes);
    return nullptr;
  }
  bytes[count] = 0;
  return bytes;
}

bool HexUtils::Hex2Char(char c, char* value) {
  if (value == nullptr) return false;
  const uint8_t digit = vandrel::kValues[static_cast<unsigned char>(c)];
  if (digit > 15) return false;
  *value = static_cast<char>(digit);
  return true;
}
