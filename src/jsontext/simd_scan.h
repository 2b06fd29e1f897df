// The primitive under the scans of json_scan.h: a block of bytes loaded at
// once, compared with a byte, and the marks of the block as a mask. The
// scans themselves are written once, over any of these forms:
//
//   Sse2       sixteen bytes in an SSE2 register (every x86-64, and the
//              Android x86 ABI), a bit per byte (movemask)
//   Neon       sixteen bytes in a NEON register (every AArch64, and the
//              Android armeabi-v7a ABI), four bits per byte (a narrowing
//              shift, as AArch64 has no movemask)
//   Words      sixteen bytes in two 64-bit words, for every other target
//   Word       eight bytes in one word: the tail of a scan after the
//              blocks of sixteen, whatever the form
//
// A form is a struct of static functions:
//
//   using Bytes, Marks, Mask;
//   static constexpr std::size_t kSize;      // bytes in a block
//   static Bytes Load(const char* p);         // kSize bytes, all readable
//   static Marks Equal(Bytes, char c);        // the bytes equal to c
//   static Marks BelowSigned(Bytes, char c);  // below c as signed bytes, 0 < c < 0x80:
//                                             // the bytes below c and from 0x80 up
//   static Marks Or(Marks, Marks);
//   static Marks Not(Marks);
//   static Mask ToMask(Marks);
//   static bool Any(Mask);
//   static std::size_t First(Mask);           // the first marked byte; Any(mask)
//
// The word forms mark a byte by its top bit, computed so that no byte's
// sum carries into the next: each mark is exact, not only the first.
#ifndef VANDREL_JSONTEXT_SIMD_SCAN_H
#define VANDREL_JSONTEXT_SIMD_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__ARM_NEON) || defined(__ARM_NEON__)
#include <arm_neon.h>
#endif

namespace vandrel::simd_scan {

struct Word {
  using Bytes = uint64_t;
  using Marks = uint64_t;  // 0x80 in each marked byte
  using Mask = uint64_t;
  static constexpr std::size_t kSize = 8;
  static constexpr uint64_t kOnes = 0x0101010101010101u;
  static constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  static constexpr uint64_t kHigh = 0x8080808080808080u;

  // The first byte in memory is the lowest byte of the word.
  static Bytes Load(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
  }
  // A zero byte after the exclusive or: its low seven bits do not reach
  // the top bit when 0x7F is added, and its top bit is clear.
  static Marks Equal(Bytes bytes, char c) {
    const uint64_t x = bytes ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
  }
  // A byte from 0x80 up has its top bit; below it, adding 0x80 - c reaches
  // the top bit unless the byte is below c.
  static Marks BelowSigned(Bytes bytes, char c) {
    const uint64_t reach = kOnes * (0x80u - static_cast<unsigned char>(c));
    return (bytes | ~((bytes & kLow7) + reach)) & kHigh;
  }
  static Marks Or(Marks a, Marks b) { return a | b; }
  static Marks Not(Marks a) { return a ^ kHigh; }
  static Mask ToMask(Marks marks) { return marks; }
  static bool Any(Mask mask) { return mask != 0; }
  static std::size_t First(Mask mask) {
    return static_cast<std::size_t>(__builtin_ctzll(mask)) >> 3;
  }
};

struct Words {
  struct Pair {
    uint64_t low, high;  // bytes 0..7, 8..15
  };
  using Bytes = Pair;
  using Marks = Pair;
  using Mask = Pair;
  static constexpr std::size_t kSize = 16;

  static Bytes Load(const char* p) { return {Word::Load(p), Word::Load(p + 8)}; }
  static Marks Equal(Bytes bytes, char c) {
    return {Word::Equal(bytes.low, c), Word::Equal(bytes.high, c)};
  }
  static Marks BelowSigned(Bytes bytes, char c) {
    return {Word::BelowSigned(bytes.low, c), Word::BelowSigned(bytes.high, c)};
  }
  static Marks Or(Marks a, Marks b) { return {a.low | b.low, a.high | b.high}; }
  static Marks Not(Marks a) { return {Word::Not(a.low), Word::Not(a.high)}; }
  static Mask ToMask(Marks marks) { return marks; }
  static bool Any(Mask mask) { return (mask.low | mask.high) != 0; }
  static std::size_t First(Mask mask) {
    return mask.low != 0 ? Word::First(mask.low) : 8 + Word::First(mask.high);
  }
};

#if defined(__SSE2__)
#define VANDREL_SIMD_SCAN_SSE2 1
struct Sse2 {
  using Bytes = __m128i;
  using Marks = __m128i;
  using Mask = unsigned;  // bit i for byte i
  static constexpr std::size_t kSize = 16;

  static Bytes Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Marks Equal(Bytes bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
  static Marks BelowSigned(Bytes bytes, char c) { return _mm_cmplt_epi8(bytes, _mm_set1_epi8(c)); }
  static Marks Or(Marks a, Marks b) { return _mm_or_si128(a, b); }
  static Marks Not(Marks a) { return _mm_xor_si128(a, _mm_set1_epi8(-1)); }
  static Mask ToMask(Marks marks) { return static_cast<unsigned>(_mm_movemask_epi8(marks)); }
  static bool Any(Mask mask) { return mask != 0; }
  static std::size_t First(Mask mask) { return static_cast<std::size_t>(__builtin_ctz(mask)); }
};
#endif

#if defined(__ARM_NEON) || defined(__ARM_NEON__)
#define VANDREL_SIMD_SCAN_NEON 1
struct Neon {
  using Bytes = uint8x16_t;
  using Marks = uint8x16_t;
  using Mask = uint64_t;  // bits 4i..4i+3 for byte i
  static constexpr std::size_t kSize = 16;

  static Bytes Load(const char* p) { return vld1q_u8(reinterpret_cast<const uint8_t*>(p)); }
  static Marks Equal(Bytes bytes, char c) {
    return vceqq_u8(bytes, vdupq_n_u8(static_cast<uint8_t>(c)));
  }
  static Marks BelowSigned(Bytes bytes, char c) {
    return vcltq_s8(vreinterpretq_s8_u8(bytes), vdupq_n_s8(static_cast<int8_t>(c)));
  }
  static Marks Or(Marks a, Marks b) { return vorrq_u8(a, b); }
  static Marks Not(Marks a) { return vmvnq_u8(a); }
  // The narrowing shift keeps four bits of each byte's mark.
  static Mask ToMask(Marks marks) {
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(marks), 4)), 0);
  }
  static bool Any(Mask mask) { return mask != 0; }
  static std::size_t First(Mask mask) {
    return static_cast<std::size_t>(__builtin_ctzll(mask)) >> 2;
  }
};
#endif

// The form of sixteen bytes this build scans with. VANDREL_SIMD_SCAN_PORTABLE
// builds the portable one on any target.
#if defined(VANDREL_SIMD_SCAN_PORTABLE)
using Native = Words;
#elif defined(VANDREL_SIMD_SCAN_SSE2)
using Native = Sse2;
#elif defined(VANDREL_SIMD_SCAN_NEON)
using Native = Neon;
#else
using Native = Words;
#endif

}  // namespace vandrel::simd_scan

#endif  // VANDREL_JSONTEXT_SIMD_SCAN_H
