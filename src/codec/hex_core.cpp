#include "codec/hex_core.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include "codec/neon_ops.h"
#endif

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

constexpr auto kValues = MakeValues();

}  // namespace

constexpr std::array<std::array<char, 2>, 256> kHexPairs = MakePairs();

namespace {

inline uint8_t ValueOf(char c) { return kValues[static_cast<unsigned char>(c)]; }

// Sixteen bytes at a time with the vector unit of the build's baseline
// (SSE2 on x86-64, NEON on 64-bit ARM and on 32-bit ARM built with it), by
// tables elsewhere and for the last bytes.
#if defined(__SSE2__) || defined(__ARM_NEON)
constexpr bool kVectorHex = true;

// The 32 digits of 16 bytes. All 16 are loaded before any digit is stored,
// so `out` may overlap them (encoding in place).
inline void EncodeGroup(const uint8_t* data, char* out) {
#if defined(__SSE2__)
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero_digit = _mm_set1_epi8('0');
  const __m128i letter_gap = _mm_set1_epi8('a' - '0' - 10);
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), low_nibble);
  const __m128i low = _mm_and_si128(bytes, low_nibble);
  __m128i first = _mm_unpacklo_epi8(high, low);  // nibbles in text order
  __m128i second = _mm_unpackhi_epi8(high, low);
  first = _mm_add_epi8(_mm_add_epi8(first, zero_digit),
                       _mm_and_si128(_mm_cmpgt_epi8(first, nine), letter_gap));
  second = _mm_add_epi8(_mm_add_epi8(second, zero_digit),
                        _mm_and_si128(_mm_cmpgt_epi8(second, nine), letter_gap));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), second);
#else
  const uint8x16_t digits = vld1q_u8(reinterpret_cast<const uint8_t*>(kDigits));
  const uint8x16_t bytes = vld1q_u8(data);
  uint8x16x2_t text;
  text.val[0] = neon::Lookup16(digits, vshrq_n_u8(bytes, 4));
  text.val[1] = neon::Lookup16(digits, vandq_u8(bytes, vdupq_n_u8(0x0F)));
  vst2q_u8(reinterpret_cast<uint8_t*>(out), text);  // interleaves high, low
#endif
}
#else
constexpr bool kVectorHex = false;
inline void EncodeGroup(const uint8_t*, char*) {}
#endif

inline void EncodeByte(uint8_t byte, char* out) { std::memcpy(out, kHexPairs[byte].data(), 2); }

// Sixteen characters of text as bytes, ready for the digit test: a byte
// text as it is; UTF-16 narrowed, a unit above 0xFF becoming a byte that is
// no digit (0xFF, or 0 for one above 0x7FFF).
#if defined(__SSE2__)
inline __m128i Load16(const char* text) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
}
inline __m128i Load16(const char16_t* text) {
  return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8)));
}
#elif defined(__ARM_NEON)
// 32 characters, even ones (high digits) in val[0], odd ones in val[1].
inline uint8x16x2_t LoadPairs32(const char* text) {
  return vld2q_u8(reinterpret_cast<const uint8_t*>(text));
}
inline uint8x16x2_t LoadPairs32(const char16_t* text) {
  const uint16x8x2_t first = vld2q_u16(reinterpret_cast<const uint16_t*>(text));
  const uint16x8x2_t second = vld2q_u16(reinterpret_cast<const uint16_t*>(text + 16));
  uint8x16x2_t pairs;
  pairs.val[0] = vcombine_u8(vqmovn_u16(first.val[0]), vqmovn_u16(second.val[0]));
  pairs.val[1] = vcombine_u8(vqmovn_u16(first.val[1]), vqmovn_u16(second.val[1]));
  return pairs;
}
#endif

// Sixteen bytes from 32 digits at a time, as for encoding; returns how many
// bytes it did and clears *valid when any of their digits is not one.
template <typename Char>
size_t HexDecodeVector(const Char* text, size_t count, uint8_t* out, bool* valid) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero_digit = _mm_set1_epi8('0');
  const __m128i first_letter = _mm_set1_epi8('a');
  const __m128i lower_case = _mm_set1_epi8(0x20);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i five = _mm_set1_epi8(5);
  const __m128i ten = _mm_set1_epi8(10);
  const __m128i low_byte = _mm_set1_epi16(0x00FF);
  __m128i all_digits = _mm_cmpeq_epi8(nine, nine);  // all ones
  // The values of 16 characters; clears all_digits where one is no digit.
  auto values = [&](__m128i chars) {
    const __m128i digit = _mm_sub_epi8(chars, zero_digit);
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, nine), digit);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(chars, lower_case), first_letter);
    const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, five), letter);
    all_digits = _mm_and_si128(all_digits, _mm_or_si128(is_digit, is_letter));
    return _mm_or_si128(_mm_and_si128(is_digit, digit),
                        _mm_and_si128(is_letter, _mm_add_epi8(letter, ten)));
  };
  // 16-bit lanes hold (high digit, low digit) pairs: make each one byte.
  auto pairs = [&](__m128i digits) {
    return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(digits, low_byte), 4),
                        _mm_srli_epi16(digits, 8));
  };
  for (; i + 16 <= count; i += 16) {
    const Char* at = text + 2 * i;
    const __m128i first = values(Load16(at));
    const __m128i second = values(Load16(at + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_packus_epi16(pairs(first), pairs(second)));
  }
  if (_mm_movemask_epi8(all_digits) != 0xFFFF) *valid = false;
#elif defined(__ARM_NEON)
  const uint8x16_t zero_digit = vdupq_n_u8('0');
  const uint8x16_t first_letter = vdupq_n_u8('a');
  const uint8x16_t lower_case = vdupq_n_u8(0x20);
  const uint8x16_t nine = vdupq_n_u8(9);
  const uint8x16_t five = vdupq_n_u8(5);
  const uint8x16_t ten = vdupq_n_u8(10);
  uint8x16_t all_digits = vdupq_n_u8(0xFF);
  auto values = [&](uint8x16_t chars) {
    const uint8x16_t digit = vsubq_u8(chars, zero_digit);
    const uint8x16_t is_digit = vcleq_u8(digit, nine);
    const uint8x16_t letter = vsubq_u8(vorrq_u8(chars, lower_case), first_letter);
    const uint8x16_t is_letter = vcleq_u8(letter, five);
    all_digits = vandq_u8(all_digits, vorrq_u8(is_digit, is_letter));
    return vbslq_u8(is_digit, digit, vaddq_u8(letter, ten));
  };
  for (; i + 16 <= count; i += 16) {
    const uint8x16x2_t chars = LoadPairs32(text + 2 * i);
    const uint8x16_t high = values(chars.val[0]);
    const uint8x16_t low = values(chars.val[1]);
    vst1q_u8(out + i, vorrq_u8(vshlq_n_u8(high, 4), low));
  }
  if (neon::MinAcross(all_digits) != 0xFF) *valid = false;
#else
  (void)text;
  (void)count;
  (void)out;
  (void)valid;
#endif
  return i;
}

inline uint8_t ValueOf(char16_t c) { return c <= 0xFF ? kValues[c] : kNotHex; }

template <typename Char>
bool HexDecodeText(const Char* text, size_t count, uint8_t* out) {
  bool valid = true;
  size_t i = HexDecodeVector(text, count, out, &valid);
  uint8_t seen = 0;  // OR of every digit value: high bits set means a non-digit
  for (; i < count; ++i) {
    const uint8_t high = ValueOf(text[2 * i]);
    const uint8_t low = ValueOf(text[2 * i + 1]);
    seen = static_cast<uint8_t>(seen | high | low);
    out[i] = static_cast<uint8_t>((high << 4) | low);
  }
  return valid && (seen & kNotHex) == 0;
}

}  // namespace

void HexEncodeTo(const uint8_t* data, size_t count, char* out) {
  size_t i = 0;
  if (kVectorHex) {
    for (; i + 16 <= count; i += 16) EncodeGroup(data + i, out + 2 * i);
  }
  for (; i < count; ++i) EncodeByte(data[i], out + 2 * i);
}

// From the end: the digits of byte i go to 2i and 2i + 1, which lie at or
// after every byte not read yet (those before i), so nothing is overwritten
// before it is read. The bytes after the last whole group come first.
void HexEncodeInPlace(uint8_t* buffer, size_t count) {
  char* const out = reinterpret_cast<char*>(buffer);
  const size_t groups = kVectorHex ? count / 16 * 16 : 0;
  for (size_t i = count; i > groups; --i) EncodeByte(buffer[i - 1], out + 2 * (i - 1));
  for (size_t i = groups; i > 0; i -= 16) EncodeGroup(buffer + i - 16, out + 2 * (i - 16));
}

bool HexDecodeTo(const char* text, size_t count, uint8_t* out) {
  return HexDecodeText(text, count, out);
}

bool HexDecodeTo(const char16_t* text, size_t count, uint8_t* out) {
  return HexDecodeText(text, count, out);
}

int HexDigitValue(char c) {
  const uint8_t value = ValueOf(c);
  return value <= 15 ? value : -1;
}

bool IsHexText(const char* text, size_t length) {
  uint8_t seen = 0;
  for (size_t i = 0; i < length; ++i) seen = static_cast<uint8_t>(seen | ValueOf(text[i]));
  return (seen & kNotHex) == 0;
}

}  // namespace vandrel
