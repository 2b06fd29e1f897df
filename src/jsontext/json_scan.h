// Scans over JSON text: its whitespace, and the runs of a string that need
// no work.
//
// The plain run of a JSON string: bytes 0x20 to 0x7F other than '"' and
// '\\', which the compact writer copies unchanged and the reader takes as
// they stand. Anything else ends the run: a control byte, the quote, the
// backslash, or a byte from 0x80 up (the start of a UTF-8 sequence, which the
// writer escapes). Strings are mostly plain, so finding the end of a run is
// most of the work of copying one.
//
// ScanPlain uses the vector unit every target of the architecture has (SSE2
// on x86-64, NEON on AArch64), sixteen bytes at a time; elsewhere, and for
// the last bytes, eight at a time in a word. Every variant is compiled where
// it can run, so the tests hold them to the byte-wise one.
#ifndef VANDREL_JSONTEXT_JSON_SCAN_H
#define VANDREL_JSONTEXT_JSON_SCAN_H

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VANDREL_JSON_SCAN_VECTOR 1
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define VANDREL_JSON_SCAN_VECTOR 1
#endif

namespace vandrel::json_scan {

// The first byte of [p, end) that is not JSON's whitespace, or end.
inline const char* SkipSpace(const char* p, const char* end) {
  // Compact text has none: one comparison says so.
  while (p < end && static_cast<unsigned char>(*p) <= ' ' &&
         (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
    ++p;
  }
  return p;
}

// An ASCII digit: the only digits of JSON's numbers.
inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// A number token of strict form (RFC 8259): an optional '-', an integer
// part (0, or digits not starting with 0), then optionally a fraction and an
// exponent, each with at least one digit.
struct NumberToken {
  const char* digits;      // the integer part, after any '-'
  const char* digits_end;
  const char* end;         // past the token
  bool integer;            // no fraction and no exponent
};

// The fraction and exponent of a number token, either optional, p at the
// first byte after its integer part: past them, or null for a form that is
// not strict. Out of line: most numbers are integers.
__attribute__((noinline)) inline const char* ScanFractionAndExponent(const char* p, const char* end) {
  if (p < end && *p == '.') {
    ++p;
    if (p == end || !IsDigit(*p)) return nullptr;
    while (p < end && IsDigit(*p)) ++p;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !IsDigit(*p)) return nullptr;
    while (p < end && IsDigit(*p)) ++p;
  }
  return p;
}

// Scans the number token at p (at '-' or a digit) into *token; false when
// it is not of strict form. It stops where strict form stops: what follows
// ("01": the 1) is the caller's to refuse.
inline bool ScanNumber(const char* p, const char* end, NumberToken* token) {
  if (*p == '-') ++p;
  token->digits = p;
  if (p == end || !IsDigit(*p)) return false;
  if (*p++ != '0') {
    while (p < end && IsDigit(*p)) ++p;
  }
  token->digits_end = p;
  token->integer = true;
  // One look past the digits tells an integer, as most numbers are.
  if (p < end && (*p == '.' || *p == 'e' || *p == 'E')) {
    token->integer = false;
    p = ScanFractionAndExponent(p, end);
    if (p == nullptr) return false;
  }
  token->end = p;
  return true;
}

inline bool IsPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The first byte of [p, end) that is not plain, or end.
inline const char* ScanPlainBytes(const char* p, const char* end) {
  while (p < end && IsPlain(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Eight bytes in a word: a byte below 0x20 borrows in the subtraction, a
// byte from 0x80 up has its top bit, and the quote and backslash become zero
// bytes after the exclusive or. A borrow only ever marks bytes above a byte
// that really stops the run, so a word with no mark holds none; the byte-wise
// scan then finds the first one in a marked word.
inline const char* ScanPlainWords(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const uint64_t quote = word ^ (kOnes * '"');
    const uint64_t backslash = word ^ (kOnes * '\\');
    const uint64_t marks = ((word - kOnes * 0x20) | word | ((quote - kOnes) & ~quote) |
                            ((backslash - kOnes) & ~backslash)) &
                           kHigh;
    if (marks != 0) return ScanPlainBytes(p, p + 8);
    p += 8;
  }
  return ScanPlainBytes(p, end);
}

#if defined(VANDREL_JSON_SCAN_VECTOR)
inline const char* ScanPlainVector(const char* p, const char* end) {
#if defined(__SSE2__)
  // Compared as signed bytes, 0x80..0xFF are below 0x20 too.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops =
        _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#else
  const int8x16_t space = vdupq_n_s8(0x20);
  const uint8x16_t quote = vdupq_n_u8('"');
  const uint8x16_t backslash = vdupq_n_u8('\\');
  while (end - p >= 16) {
    const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const uint8_t*>(p));
    const uint8x16_t stops =
        vorrq_u8(vcltq_s8(vreinterpretq_s8_u8(bytes), space),
                 vorrq_u8(vceqq_u8(bytes, quote), vceqq_u8(bytes, backslash)));
    // Four bits per byte: the narrowing shift keeps one nibble of each.
    const uint64_t mask =
        vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(stops), 4)), 0);
    if (mask != 0) return p + (__builtin_ctzll(mask) >> 2);
    p += 16;
  }
#endif
  return ScanPlainWords(p, end);
}
#endif

inline const char* ScanPlain(const char* p, const char* end) {
#if defined(VANDREL_JSON_SCAN_VECTOR)
  return ScanPlainVector(p, end);
#else
  return ScanPlainWords(p, end);
#endif
}

// The plain run at p within sixteen bytes, all of which must be readable:
// the offset of the first byte that is not plain, or 16. Keys and most
// values are that short, so one load tells where the string ends, and the
// same sixteen bytes can be copied without a look at the length.
inline size_t PlainRun16(const char* p) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i stops = _mm_or_si128(
      _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
  // A bit past the sixteen: no stop among them gives 16.
  return static_cast<size_t>(
      __builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(stops)) | 0x10000u));
#elif defined(VANDREL_JSON_SCAN_VECTOR)
  const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const uint8_t*>(p));
  const uint8x16_t stops =
      vorrq_u8(vcltq_s8(vreinterpretq_s8_u8(bytes), vdupq_n_s8(0x20)),
               vorrq_u8(vceqq_u8(bytes, vdupq_n_u8('"')), vceqq_u8(bytes, vdupq_n_u8('\\'))));
  const uint64_t mask =
      vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(stops), 4)), 0);
  return mask == 0 ? 16 : static_cast<size_t>(__builtin_ctzll(mask) >> 2);
#else
  return static_cast<size_t>(ScanPlainWords(p, p + 16) - p);
#endif
}

// The raw run of a JSON string for a reader: every byte but '"' and '\\'.
// The reader keeps controls and bytes of any UTF-8, well-formed or not, as
// they stand, so only the closing quote and an escape end the run; a string
// of CJK text is one run, where the writer's plain run would stop at each
// character.

inline bool IsRaw(unsigned char c) { return c != '"' && c != '\\'; }

// The first byte of [p, end) that is not raw, or end.
inline const char* ScanRawBytes(const char* p, const char* end) {
  while (p < end && IsRaw(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Eight bytes in a word: the quote and the backslash become zero bytes after
// the exclusive or, and a zero byte is marked by the borrow (which marks
// only bytes above a real zero, so an unmarked word holds neither).
inline const char* ScanRawWords(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const uint64_t quote = word ^ (kOnes * '"');
    const uint64_t backslash = word ^ (kOnes * '\\');
    const uint64_t marks = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash)) & kHigh;
    if (marks != 0) return ScanRawBytes(p, p + 8);
    p += 8;
  }
  return ScanRawBytes(p, end);
}

#if defined(VANDREL_JSON_SCAN_VECTOR)
inline const char* ScanRawVector(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#else
  const uint8x16_t quote = vdupq_n_u8('"');
  const uint8x16_t backslash = vdupq_n_u8('\\');
  while (end - p >= 16) {
    const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const uint8_t*>(p));
    const uint8x16_t stops = vorrq_u8(vceqq_u8(bytes, quote), vceqq_u8(bytes, backslash));
    const uint64_t mask =
        vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(stops), 4)), 0);
    if (mask != 0) return p + (__builtin_ctzll(mask) >> 2);
    p += 16;
  }
#endif
  return ScanRawWords(p, end);
}
#endif

inline const char* ScanRaw(const char* p, const char* end) {
#if defined(VANDREL_JSON_SCAN_VECTOR)
  return ScanRawVector(p, end);
#else
  return ScanRawWords(p, end);
#endif
}

}  // namespace vandrel::json_scan

#endif  // VANDREL_JSONTEXT_JSON_SCAN_H
