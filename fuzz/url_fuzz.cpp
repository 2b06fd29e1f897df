// UrlUtils: encoding any bytes gives only unreserved characters, '+' and
// upper-case escapes, and decodes back; decoding any text follows the
// lenient digit rule byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/url_utils.h"
#include "fuzz_check.h"

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// 'A'-'Z' and 'a'-'z' are 10 to 35, everything else its code minus 48.
unsigned LenientDigit(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10u;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10u;
  return c - 48u;
}

std::string ReferenceDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const unsigned value = LenientDigit(static_cast<unsigned char>(text[i + 1])) * 16 +
                             LenientDigit(static_cast<unsigned char>(text[i + 2]));
      out.push_back(static_cast<char>(value & 0xFF));
      i += 3;
    } else {
      // A '%' cut short by the end of the text stays as it is.
      out.push_back(text[i] == '+' ? ' ' : text[i]);
      ++i;
    }
  }
  return out;
}

void CheckEncoded(const std::string& encoded) {
  for (size_t i = 0; i < encoded.size(); ++i) {
    const auto c = static_cast<unsigned char>(encoded[i]);
    if (c == '%') {
      FUZZ_CHECK(i + 2 < encoded.size(), "escape has two digits");
      FUZZ_CHECK(IsUpperHexDigit(encoded[i + 1]) && IsUpperHexDigit(encoded[i + 2]),
                 "escape digits are upper-case hex");
      i += 2;
    } else {
      FUZZ_CHECK(IsUnreserved(c) || c == '+', "only unreserved characters stand bare");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string encoded = UrlUtils::UrlEncode(text);
  CheckEncoded(encoded);
  FUZZ_CHECK(UrlUtils::UrlDecode(encoded) == text, "decoding the encoding gives the text back");

  FUZZ_CHECK(UrlUtils::UrlDecode(text) == ReferenceDecode(text), "decoding follows the digit rule");
  return 0;
}
