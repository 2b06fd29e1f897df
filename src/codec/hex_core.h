// Hex conversion over caller buffers (sixteen bytes at a time with SSE2 or
// NEON, by tables elsewhere and for the last bytes), for code that wants the
// text or the bytes in a buffer of its own (the payload cipher encodes
// straight into its result). HexUtils, which allocates its results, is built
// on these.
#ifndef VANDREL_CODEC_HEX_CORE_H
#define VANDREL_CODEC_HEX_CORE_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace vandrel {

// The two lower-case hex digits of every byte value, high nibble first.
extern const std::array<std::array<char, 2>, 256> kHexPairs;

// Writes 2 * count lower-case hex digits of `data` to `out` (no zero byte).
// Each byte is read before its two digits are written, so `data` may lie in
// the same buffer as long as it starts at least `count` bytes after `out`
// (encoding the second half of a buffer into the whole of it).
void HexEncodeTo(const uint8_t* data, size_t count, char* out);

// The same in place: the 2 * count digits of the first `count` bytes of
// `buffer` written over its first 2 * count bytes (a sealed text encoded
// where it was encrypted, with no second buffer).
void HexEncodeInPlace(uint8_t* buffer, size_t count);

// Decodes the 2 * count hex digits (either case) at `text` into count bytes
// at `out`. False when any of them is not a hex digit; `out` then holds
// unspecified bytes.
bool HexDecodeTo(const char* text, size_t count, uint8_t* out);
// The same for hex digits in UTF-16 units, as a Java string holds them; a
// unit beyond ASCII is no digit.
bool HexDecodeTo(const char16_t* text, size_t count, uint8_t* out);

// The value 0 to 15 of a hex digit of either case, -1 for any other
// character.
int HexDigitValue(char c);

// True when all `length` characters at `text` are hex digits.
bool IsHexText(const char* text, size_t length);

}  // namespace vandrel

#endif  // VANDREL_CODEC_HEX_CORE_H
