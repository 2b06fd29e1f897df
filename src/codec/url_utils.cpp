#include "codec/url_utils.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";

// The unreserved characters of RFC 3986: ASCII letters, digits and "-._~".
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The lenient digit value of an escape character: letters of either case are
// 10 to 35, anything else its code minus 48. Only the value mod 256 matters.
unsigned DigitValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10u;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10u;
  return c - 48u;  // wraps below '0'; harmless mod 256
}

}  // namespace

std::string UrlUtils::UrlEncode(const std::string& text) {
  std::string encoded;
  encoded.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      encoded.push_back(ch);
    } else if (c == ' ') {
      encoded.push_back('+');
    } else {
      const char escape[3] = {'%', kUpperDigits[c >> 4], kUpperDigits[c & 0x0F]};
      encoded.append(escape, sizeof escape);
    }
  }
  return encoded;
}

std::string UrlUtils::UrlDecode(const std::string& text) {
  std::string decoded;
  decoded.reserve(text.size());
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const char ch = text[i];
    if (ch == '%' && size - i > 2) {
      const unsigned high = DigitValue(static_cast<unsigned char>(text[i + 1]));
      const unsigned low = DigitValue(static_cast<unsigned char>(text[i + 2]));
      decoded.push_back(static_cast<char>(static_cast<uint8_t>(high * 16 + low)));
      i += 3;
    } else {
      // A '%' with fewer than two characters after it stays as it is.
      decoded.push_back(ch == '+' ? ' ' : ch);
      ++i;
    }
  }
  return decoded;
}
