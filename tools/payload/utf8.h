// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
// above U+10FFFF.
#ifndef VANDREL_TOOLS_PAYLOAD_UTF8_H
#define VANDREL_TOOLS_PAYLOAD_UTF8_H

#include <cstddef>

namespace payload {

// The length of the well-formed sequence that starts at s[0] (a byte from
// 0x80 up) within `left` bytes, or 0.
inline size_t Utf8SequenceLength(const unsigned char* s, size_t left) {
  const unsigned lead = s[0];
  size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;   // no overlong forms
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (left < length || s[1] < low || s[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (s[i] < 0x80 || s[i] > 0xbf) return 0;
  }
  return length;
}

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_UTF8_H
