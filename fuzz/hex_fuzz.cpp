// HexUtils: any bytes encode to lower-case digits that decode back; any text
// decodes exactly as the digit rule says (or not at all); Hex2Char agrees.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codec/hex_utils.h"
#include "fuzz_check.h"

namespace {

// Worked out without the codec, so that it can serve as the yardstick for it. The failure value is
// -1 because 0 is a digit's value.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The decoding the codec promises: null for an empty or odd text or any
// non-digit, otherwise half as many bytes.
bool ReferenceDecode(const std::string& text, std::vector<uint8_t>* bytes) {
  if (text.empty() || text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = DigitValue(text[i]);
    const int low = DigitValue(text[i + 1]);
    // A bad pair late in the text leaves the earlier bytes in the vector, so its content counts
    // only when the result is true.
    if (high < 0 || low < 0) return false;
    // "2f" gives 2 * 16 + 15 = 47.
    bytes->push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return true;
}

void RoundTrip(const uint8_t* data, size_t size) {
  char* text = HexUtils::HexEncode(data, static_cast<uint32_t>(size));
  if (size == 0) {
    FUZZ_CHECK(text == nullptr, "no bytes encode to null");
    return;
  }
  FUZZ_CHECK(text != nullptr, "encoding failed");
  FUZZ_CHECK(std::strlen(text) == 2 * size, "two digits per byte");
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < size; ++i) {
    FUZZ_CHECK(text[2 * i] == kDigits[data[i] >> 4], "high nibble first, lower case");
    FUZZ_CHECK(text[2 * i + 1] == kDigits[data[i] & 0x0F], "low nibble second");
  }
  // The text is known to be right by now, so a failure from here on points at the decoder.
  unsigned char* back = HexUtils::HexDecode(text);
  FUZZ_CHECK(back != nullptr, "own text decodes");
  // Compared by length, not as a string, since the input may hold zero bytes.
  FUZZ_CHECK(std::memcmp(back, data, size) == 0, "round trip gives the bytes back");
  FUZZ_CHECK(back[size] == 0, "decoded bytes end with a zero byte");
  // Both results are heap blocks that the caller has to free; without this, memory would grow with
  // each input.
  std::free(back);
  std::free(text);
}

void DecodeAnything(const uint8_t* data, size_t size) {
  // The codec reads a zero-terminated text: up to the first zero byte.
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  std::vector<uint8_t> expected;
  const bool valid = ReferenceDecode(text, &expected);
  // Passes the copy, not the raw input, which need not end in a zero byte.
  unsigned char* decoded = HexUtils::HexDecode(text.c_str());
  if (!valid) {
    FUZZ_CHECK(decoded == nullptr, "invalid text decodes to null");
    return;
  }
  FUZZ_CHECK(decoded != nullptr, "valid text decodes");
  FUZZ_CHECK(std::memcmp(decoded, expected.data(), expected.size()) == 0, "decoded bytes");
  FUZZ_CHECK(decoded[expected.size()] == 0, "zero byte after the decoded bytes");
  std::free(decoded);
}

void DigitByDigit(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    // 'x' lies outside 0 to 15, so a destination that was left alone can be told from one that was
    // written. A non-digit must leave it as 'x'.
    char value = 'x';
    const bool digit = HexUtils::Hex2Char(c, &value);
    const int expected = DigitValue(c);
    FUZZ_CHECK(digit == (expected >= 0), "Hex2Char knows the digits");
    FUZZ_CHECK(value == (digit ? static_cast<char>(expected) : 'x'), "Hex2Char's value");
  }
  // '0' is a valid digit, so only the null destination can be the cause of the refusal. It stands
  // outside the loop and so runs for an empty input too.
  FUZZ_CHECK(!HexUtils::Hex2Char('0', nullptr), "null destination");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The same bytes serve as binary data, as a possible hex text and as single characters. The
  // checks share no state, and the first failure aborts the run.
  RoundTrip(data, size);
  DecodeAnything(data, size);
  DigitByDigit(data, size);
  return 0;
}
