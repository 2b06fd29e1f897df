// The sealed payload text (see aes_utils.h) for callers that do not hold it
// as a C text: its size, known before anything is sealed, so that a caller
// can refuse a text whose sealed form it cannot hold (a Java string holds at
// most 2^31 - 1 characters) before it encrypts anything; sealing in place;
// and opening it from wherever its characters are, with the rules of
// AesUtils::Decrypt.
#ifndef VANDREL_CRYPTO_SEALED_TEXT_H
#define VANDREL_CRYPTO_SEALED_TEXT_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "crypto/aes_core.h"

namespace vandrel {

// The characters of the sealed text of a plain text of `length` bytes: two
// hex digits per byte of the padded text (whole blocks, at least one pad
// byte). Empty when that count does not fit a size_t.
constexpr std::optional<size_t> SealedTextLength(size_t length) {
  const size_t blocks = length / aes::kBlockSize + 1;
  if (blocks > std::numeric_limits<size_t>::max() / (2 * aes::kBlockSize)) return std::nullopt;
  return blocks * 2 * aes::kBlockSize;
}

// True when the sealed text of a plain text of `length` bytes has at most
// `limit` characters.
constexpr bool SealedTextFits(size_t length, size_t limit) {
  const std::optional<size_t> sealed = SealedTextLength(length);
  return sealed.has_value() && *sealed <= limit;
}

// Seals the plain text in the first `length` bytes of `buffer` in place, as
// AesUtils::Encrypt seals a C text: pads it, encrypts it and writes the
// sealed text's SealedTextLength(length) hex digits over the buffer, which
// holds that many bytes (no zero byte is written). `key` is a key text of
// at least 16 bytes. A caller that writes its text into a buffer with that
// room already (the request road, for invokeJob) needs no second buffer
// and no copy.
void SealInPlace(uint8_t* buffer, size_t length, const unsigned char* key);

// Decodes the hex digits [first, first + count) of a sealed text (`count` is
// even) into count / 2 bytes at `out`; false when one of them is not a hex
// digit, or they cannot be read (the source then keeps the reason).
using SealedDigits = bool (*)(const void* source, size_t first, size_t count, uint8_t* out);

// Opens a sealed text of `length` characters whose digits `digits` reads
// from `source`, exactly as AesUtils::Decrypt opens a C text: a new malloc'd
// zero-terminated text, empty for a text that is not hex, of odd length or
// shorter than a block, or a key text shorter than 16 bytes; null when its
// memory cannot be had.
char* OpenSealedText(size_t length, SealedDigits digits, const void* source,
                     const unsigned char* key);

}  // namespace vandrel

#endif  // VANDREL_CRYPTO_SEALED_TEXT_H
