// Bytes as lower-case hex text and back, so checks compare byte strings by
// their hex and a failure shows both. No GoogleTest: the self-contained
// cross-built checks use it too.
#ifndef VANDREL_TESTS_SUPPORT_HEX_BYTES_H
#define VANDREL_TESTS_SUPPORT_HEX_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel::test_support {

using Bytes = std::vector<uint8_t>;

// Hex texts here are literals of the tests: an odd length or a character
// that is no hex digit is a typo, and stops the program instead of giving
// other bytes.
[[noreturn]] inline void NotHex(std::string_view hex) {
  std::fprintf(stderr, "not a hex text: %.*s\n", static_cast<int>(hex.size()), hex.data());
  std::abort();
}

inline uint8_t HexDigit(char c, std::string_view hex) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  NotHex(hex);
}

inline Bytes FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) NotHex(hex);
  Bytes out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(HexDigit(hex[i], hex) << 4 | HexDigit(hex[i + 1], hex)));
  }
  return out;
}

inline std::string ToHex(const uint8_t* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 15]);
  }
  return out;
}

inline std::string ToHex(const Bytes& data) { return ToHex(data.data(), data.size()); }

// The bytes of a std::string (a sealed or opened payload) as lower-case hex.
inline std::string ToHex(const std::string& data) {
  return ToHex(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_SUPPORT_HEX_BYTES_H
