// Hexadecimal text of byte buffers. Results are new malloc'd buffers that
// the caller releases with free(); failures give null and allocate nothing.
#ifndef VANDREL_CODEC_HEX_UTILS_H
#define VANDREL_CODEC_HEX_UTILS_H

#include <cstdint>

#include "vandrel_export.h"

class VANDREL_API HexUtils {
 public:
  // 2 * count lower-case hex digits, high nibble first, then a zero byte.
  // Null for null data or a count of 0.
  static char* HexEncode(const unsigned char* data, uint32_t count);
  // The bytes of a text of 2n hex digits (either case) followed by one zero
  // byte: n + 1 bytes. The decoded length is n, half the text's length, as
  // the bytes may hold zeros. Null for a null, empty or odd-length text or
  // any character that is not a hex digit.
  static unsigned char* HexDecode(const char* text);
  // Stores the value (0 to 15) of one hex digit; false, with *value
  // unchanged, for a non-digit or a null destination.
  static bool Hex2Char(char c, char* value);
};

#endif  // VANDREL_CODEC_HEX_UTILS_H
