#include "codec/utf_transcode.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include "codec/neon_ops.h"
#endif

namespace vandrel {
namespace {

constexpr size_t kGroup = 16;  // units or bytes the vector loops take at once
constexpr char16_t kReplacement = 0xFFFD;

inline bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }
inline bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

inline char Byte(uint32_t value) { return static_cast<char>(static_cast<uint8_t>(value)); }

// Each of the vector runs below works in whole groups while every unit or
// byte of a group is ASCII and returns how many it did; the callers finish
// by hand. Loads are unaligned and never pass `count`.

// ASCII units to bytes.
size_t NarrowAsciiRun(const char16_t* units, size_t count, char* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i not_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  for (; i + kGroup <= count; i += kGroup) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    const __m128i high = _mm_and_si128(_mm_or_si128(first, second), not_ascii);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
  }
#elif defined(__ARM_NEON)
  for (; i + kGroup <= count; i += kGroup) {
    const uint16x8_t first = vld1q_u16(reinterpret_cast<const uint16_t*>(units + i));
    const uint16x8_t second = vld1q_u16(reinterpret_cast<const uint16_t*>(units + i + 8));
    if (neon::MaxAcross(vorrq_u16(first, second)) >= 0x80) break;
    vst1q_u8(reinterpret_cast<uint8_t*>(out + i), vcombine_u8(vmovn_u16(first), vmovn_u16(second)));
  }
#else
  (void)units;
  (void)count;
  (void)out;
#endif
  return i;
}

// ASCII bytes to units.
size_t WidenAsciiRun(const char* bytes, size_t size, char16_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + kGroup <= size; i += kGroup) {
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(group) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(group, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(group, zero));
  }
#elif defined(__ARM_NEON)
  for (; i + kGroup <= size; i += kGroup) {
    const uint8x16_t group = vld1q_u8(reinterpret_cast<const uint8_t*>(bytes + i));
    if (neon::MaxAcross(group) >= 0x80) break;
    vst1q_u16(reinterpret_cast<uint16_t*>(out + i), vmovl_u8(vget_low_u8(group)));
    vst1q_u16(reinterpret_cast<uint16_t*>(out + i + 8), vmovl_u8(vget_high_u8(group)));
  }
#else
  (void)bytes;
  (void)size;
  (void)out;
#endif
  return i;
}

// Bytes from 0x01 to 0x7F.
size_t PlainAsciiRun(const char* bytes, size_t size) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + kGroup <= size; i += kGroup) {
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(_mm_or_si128(group, _mm_cmpeq_epi8(group, zero))) != 0) break;
  }
#elif defined(__ARM_NEON)
  for (; i + kGroup <= size; i += kGroup) {
    const uint8x16_t group = vld1q_u8(reinterpret_cast<const uint8_t*>(bytes + i));
    if (neon::MaxAcross(group) >= 0x80 || neon::MinAcross(group) == 0) break;
  }
#else
  (void)bytes;
  (void)size;
#endif
  return i;
}

// Units from U+0001 to U+007F to bytes.
size_t PlainAsciiFromUtf16Run(const char16_t* units, size_t count, char* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i not_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  for (; i + kGroup <= count; i += kGroup) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    const __m128i high = _mm_and_si128(_mm_or_si128(first, second), not_ascii);
    const __m128i nul = _mm_or_si128(_mm_cmpeq_epi16(first, zero), _mm_cmpeq_epi16(second, zero));
    if (_mm_movemask_epi8(_mm_andnot_si128(nul, _mm_cmpeq_epi16(high, zero))) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
  }
#elif defined(__ARM_NEON)
  for (; i + kGroup <= count; i += kGroup) {
    const uint16x8_t first = vld1q_u16(reinterpret_cast<const uint16_t*>(units + i));
    const uint16x8_t second = vld1q_u16(reinterpret_cast<const uint16_t*>(units + i + 8));
    if (neon::MaxAcross(vorrq_u16(first, second)) >= 0x80 ||
        neon::MinAcross(vminq_u16(first, second)) == 0) {
      break;
    }
    vst1q_u8(reinterpret_cast<uint8_t*>(out + i), vcombine_u8(vmovn_u16(first), vmovn_u16(second)));
  }
#else
  (void)units;
  (void)count;
  (void)out;
#endif
  return i;
}

}  // namespace

size_t Utf8FromUtf16(const char16_t* units, size_t count, char* out) {
  char* const begin = out;
  size_t i = 0;
  while (i < count) {
    const size_t run = NarrowAsciiRun(units + i, count - i, out);
    i += run;
    out += run;
    // The group the vector stopped at (or the last units): its ASCII by hand
    // up to the first unit that is not, then on while the text is not
    // ASCII, then back to the vector.
    const size_t group_end = std::min(count, i + kGroup);
    while (i < group_end && units[i] < 0x80) *out++ = Byte(units[i++]);
    while (i < count && units[i] >= 0x80) {
      const uint32_t c = units[i++];
      if (c < 0x800) {
        *out++ = Byte(0xC0 | (c >> 6));
        *out++ = Byte(0x80 | (c & 0x3F));
      } else if (!IsSurrogate(c)) {
        *out++ = Byte(0xE0 | (c >> 12));
        *out++ = Byte(0x80 | ((c >> 6) & 0x3F));
        *out++ = Byte(0x80 | (c & 0x3F));
      } else if (c <= 0xDBFF && i < count && IsLowSurrogate(units[i])) {
        const uint32_t code = 0x10000 + ((c - 0xD800) << 10) + (units[i++] - 0xDC00u);
        *out++ = Byte(0xF0 | (code >> 18));
        *out++ = Byte(0x80 | ((code >> 12) & 0x3F));
        *out++ = Byte(0x80 | ((code >> 6) & 0x3F));
        *out++ = Byte(0x80 | (code & 0x3F));
      } else {
        *out++ = '?';  // a lone surrogate
      }
    }
  }
  return static_cast<size_t>(out - begin);
}

size_t Utf16FromUtf8(const char* bytes, size_t size, char16_t* out) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes);
  char16_t* const begin = out;
  size_t i = 0;
  while (i < size) {
    const size_t run = WidenAsciiRun(bytes + i, size - i, out);
    i += run;
    out += run;
    // As above: ASCII by hand to the first byte that is not, then on while
    // the text is not ASCII.
    const size_t group_end = std::min(size, i + kGroup);
    while (i < group_end && s[i] < 0x80) *out++ = s[i++];
    while (i < size && s[i] >= 0x80) {
      const uint8_t b1 = s[i];
      if (b1 >= 0xC2 && b1 <= 0xDF) {
        if (i + 1 < size && IsContinuation(s[i + 1])) {
          *out++ = static_cast<char16_t>(((b1 & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu));
          i += 2;
        } else {
          *out++ = kReplacement;
          i += 1;
        }
      } else if (b1 >= 0xE0 && b1 <= 0xEF) {
        const uint8_t second_low = b1 == 0xE0 ? 0xA0 : 0x80;
        if (i + 1 >= size || s[i + 1] < second_low || s[i + 1] > 0xBF) {
          *out++ = kReplacement;
          i += 1;
        } else if (i + 2 >= size || !IsContinuation(s[i + 2])) {
          *out++ = kReplacement;
          i += 2;
        } else {
          const uint32_t c = ((b1 & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
          *out++ = IsSurrogate(c) ? kReplacement : static_cast<char16_t>(c);
          i += 3;
        }
      } else if (b1 >= 0xF0 && b1 <= 0xF4) {
        const uint8_t second_low = b1 == 0xF0 ? 0x90 : 0x80;
        const uint8_t second_high = b1 == 0xF4 ? 0x8F : 0xBF;
        if (i + 1 >= size || s[i + 1] < second_low || s[i + 1] > second_high) {
          *out++ = kReplacement;
          i += 1;
        } else if (i + 2 >= size || !IsContinuation(s[i + 2])) {
          *out++ = kReplacement;
          i += 2;
        } else if (i + 3 >= size || !IsContinuation(s[i + 3])) {
          *out++ = kReplacement;
          i += 3;
        } else {
          const uint32_t code = ((b1 & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) |
                                ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
          *out++ = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
          *out++ = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
          i += 4;
        }
      } else {
        *out++ = kReplacement;  // 80-C1, F5-FF: no sequence begins so
        i += 1;
      }
    }
  }
  return static_cast<size_t>(out - begin);
}

size_t ModifiedUtf8FromUtf16(const char16_t* units, size_t count, char* out) {
  char* const begin = out;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = units[i];
    // Zero is kept out of the one-byte case and falls into the two-byte one, so the output holds
    // no zero byte. Surrogates are not paired: D83D alone becomes ED A0 BD.
    if (c >= 0x01 && c < 0x80) {
      *out++ = Byte(c);
    } else if (c < 0x800) {
      *out++ = Byte(0xC0 | (c >> 6));
      *out++ = Byte(0x80 | (c & 0x3F));
    } else {
      *out++ = Byte(0xE0 | (c >> 12));
      *out++ = Byte(0x80 | ((c >> 6) & 0x3F));
      *out++ = Byte(0x80 | (c & 0x3F));
    }
  }
  return static_cast<size_t>(out - begin);
}

size_t PlainAsciiLength(const char* bytes, size_t size) {
  // The run counts whole groups only, so the loop finds the exact end among the bytes it left.
  size_t i = PlainAsciiRun(bytes, size);
  for (; i < size; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b == 0 || b >= 0x80) break;
  }
  return i;
}

void AsciiFromUtf16(const char16_t* units, size_t count, char stand_in, char* out) {
  // out[i] belongs to units[i] in the run and in the loop alike, so exactly `count` bytes are
  // written however many are replaced.
  for (size_t i = PlainAsciiFromUtf16Run(units, count, out); i < count; ++i) {
    const char16_t c = units[i];
    out[i] = c >= 0x01 && c < 0x80 ? Byte(c) : stand_in;
  }
}

}  // namespace vandrel
