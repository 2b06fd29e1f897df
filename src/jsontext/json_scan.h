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
// Each scan is written once, over a form of simd_scan.h: sixteen bytes at a
// time in the vector unit every target of the architecture has (SSE2, NEON)
// or in two words elsewhere, then eight in a word, then byte by byte, so no
// scan reads past its end. The tests run every form the machine can run
// against the byte-wise rule.
#ifndef VANDREL_JSONTEXT_JSON_SCAN_H
#define VANDREL_JSONTEXT_JSON_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "jsontext/simd_scan.h"

namespace vandrel::json_scan {

// An ASCII digit: the only digits of JSON's numbers.
inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// A number token of strict form (RFC 8259): an optional '-', an integer
// part (0, or digits not starting with 0), then optionally a fraction and an
// exponent, each with at least one digit.
struct NumberToken {
  const char* digits;  // the integer part, after any '-'
  const char* digits_end;
  const char* end;  // past the token
  bool integer;     // no fraction and no exponent
};

// The fraction and exponent of a number token, either optional, p at the
// first byte after its integer part: past them, or null for a form that is
// not strict. Out of line: most numbers are integers.
__attribute__((noinline)) inline const char* ScanFractionAndExponent(const char* p,
                                                                     const char* end) {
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

// What ends a scan: byte by byte, and as the marks of a block of any form.
struct PlainStop {
  static bool At(unsigned char c) { return c < 0x20 || c >= 0x80 || c == '"' || c == '\\'; }
  template <typename V>
  static typename V::Marks In(typename V::Bytes bytes) {
    // Compared as signed bytes, 0x80..0xFF are below 0x20 too.
    return V::Or(V::BelowSigned(bytes, 0x20), V::Or(V::Equal(bytes, '"'), V::Equal(bytes, '\\')));
  }
};

// The raw run of a JSON string for a reader: every byte but '"' and '\\'.
// The reader keeps controls and bytes of any UTF-8, well-formed or not, as
// they stand, so only the closing quote and an escape end the run; a string
// of CJK text is one run, where the writer's plain run would stop at each
// character.
struct RawStop {
  static bool At(unsigned char c) { return c == '"' || c == '\\'; }
  template <typename V>
  static typename V::Marks In(typename V::Bytes bytes) {
    return V::Or(V::Equal(bytes, '"'), V::Equal(bytes, '\\'));
  }
};

// A byte from 0x80 up, where a writer's plain text has its three-byte
// steps; a block marks NUL too.
struct HighStop {
  static bool At(unsigned char c) { return c >= 0x80 || c == 0; }
  template <typename V>
  static typename V::Marks In(typename V::Bytes bytes) {
    return V::BelowSigned(bytes, 1);
  }
};

// Anything but JSON's whitespace.
struct SpaceStop {
  static bool At(unsigned char c) { return c != ' ' && c != '\n' && c != '\r' && c != '\t'; }
  template <typename V>
  static typename V::Marks In(typename V::Bytes bytes) {
    return V::Not(V::Or(V::Or(V::Equal(bytes, ' '), V::Equal(bytes, '\n')),
                        V::Or(V::Equal(bytes, '\r'), V::Equal(bytes, '\t'))));
  }
};

// Anything but an ASCII digit.
struct DigitStop {
  static bool At(unsigned char c) { return !IsDigit(static_cast<char>(c)); }
  template <typename V>
  static typename V::Marks In(typename V::Bytes bytes) {
    // Compared as signed bytes, 0x80..0xFF are below '0'.
    return V::Or(V::BelowSigned(bytes, '0'), V::Not(V::BelowSigned(bytes, ':')));
  }
};

// The first byte of [p, end) that Stop stops at, or end: blocks of V while
// they fit, then words, then bytes.
template <typename Stop, typename V>
inline const char* ScanWith(const char* p, const char* end) {
  for (; static_cast<std::size_t>(end - p) >= V::kSize; p += V::kSize) {
    const typename V::Mask mask = V::ToMask(Stop::template In<V>(V::Load(p)));
    if (V::Any(mask)) return p + V::First(mask);
  }
  using W = simd_scan::Word;
  if (end - p >= 8) {
    const W::Mask mask = W::ToMask(Stop::template In<W>(W::Load(p)));
    if (W::Any(mask)) return p + W::First(mask);
    p += 8;
  }
  while (p < end && !Stop::At(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The run before Stop within the kSize bytes at p, all of which must be
// readable: the offset of the first byte Stop stops at, or kSize.
template <typename Stop, typename V>
inline std::size_t RunInBlock(const char* p) {
  const typename V::Mask mask = V::ToMask(Stop::template In<V>(V::Load(p)));
  return V::Any(mask) ? V::First(mask) : V::kSize;
}

inline bool IsPlain(unsigned char c) { return !PlainStop::At(c); }

// The first byte of [p, end) that is not plain, or end.
inline const char* ScanPlain(const char* p, const char* end) {
  return ScanWith<PlainStop, simd_scan::Native>(p, end);
}

// The plain run at p within sixteen bytes, all of which must be readable:
// the offset of the first byte that is not plain, or 16. Keys and most
// values are that short, so one load tells where the string ends, and the
// same sixteen bytes can be copied without a look at the length.
inline std::size_t PlainRun16(const char* p) { return RunInBlock<PlainStop, simd_scan::Native>(p); }

// The digits at p within sixteen bytes, all of which must be readable: the
// offset of the first byte that is not a digit, or 16.
inline std::size_t DigitRun16(const char* p) { return RunInBlock<DigitStop, simd_scan::Native>(p); }

// The run before HighStop within the sixteen bytes at p, all of which
// must be readable: the offset of the first byte it stops at, or 16.
inline std::size_t HighRun16(const char* p) { return RunInBlock<HighStop, simd_scan::Native>(p); }

inline bool IsRaw(char c) { return !RawStop::At(static_cast<unsigned char>(c)); }

// The first byte of [p, end) that is not raw, or end.
inline const char* ScanRaw(const char* p, const char* end) {
  return ScanWith<RawStop, simd_scan::Native>(p, end);
}

inline bool IsSpace(unsigned char c) { return !SpaceStop::At(c); }

// The first byte of [p, end) that is not JSON's whitespace, or end.
__attribute__((noinline)) inline const char* SkipSpaceRun(const char* p, const char* end) {
  return ScanWith<SpaceStop, simd_scan::Native>(p, end);
}
inline const char* SkipSpace(const char* p, const char* end) {
  // Compact text has none: one comparison says so. Pretty text has single
  // spaces about its colons and a line feed with an indent before a member
  // or an element: a block at a time only for such a run.
  // Every byte above ' ' ends a run at once: one comparison for most.
  if (p == end || static_cast<unsigned char>(*p) > ' ') return p;
  if (!IsSpace(static_cast<unsigned char>(*p))) return p;
  ++p;
  if (p == end || static_cast<unsigned char>(*p) > ' ') return p;
  return SkipSpaceRun(p, end);
}

}  // namespace vandrel::json_scan

#endif  // VANDREL_JSONTEXT_JSON_SCAN_H
