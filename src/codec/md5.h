// The MD5 digest of RFC 1321 as 32 lower-case hex digits.
//
// Use: construct, update() any number of times, finalize(), then HexDigest()
// as often as wanted; or md5(text) in one call. An object belongs to one
// thread at a time. No heap allocation but the returned strings.
#ifndef VANDREL_CODEC_MD5_H
#define VANDREL_CODEC_MD5_H

#include <cstdint>
#include <iosfwd>
#include <string>

#include "vandrel_export.h"

class VANDREL_API MD5 {
 public:
  MD5();                                  // open, in the start state
  explicit MD5(const std::string& text);  // finalized digest of all bytes
  void init();                            // start over (also after finalize)
  void update(const unsigned char* input, uint32_t length);
  void update(const char* input, uint32_t length);
  MD5& finalize();                // a second call changes nothing
  std::string HexDigest() const;  // "" until finalized

 private:
  void transform(const uint8_t block[64]);
  static void decode(uint32_t* output, const uint8_t* input, uint32_t length);
  static void encode(uint8_t* output, const uint32_t* input, uint32_t length);

  bool finalized;
  uint8_t buffer[64];  // input not yet transformed
  uint32_t count[2];   // bits so far, mod 2^64, low word first
  uint32_t state[4];   // A, B, C, D
  uint8_t digest[16];  // state, little-endian, once finalized
};

// Writes the object's HexDigest() (nothing when it is not finalized).
VANDREL_API std::ostream& operator<<(std::ostream& out, MD5 md5);

// The digest of all bytes of the text.
VANDREL_API std::string md5(const std::string& text);

#endif  // VANDREL_CODEC_MD5_H
