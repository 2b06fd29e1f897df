// MD5: the digest of any bytes fed in any split equals the digest of one
// call, of md5(), of the text constructor and of OpenSSL's MD5.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "codec/md5.h"
#include "fuzz_check.h"

namespace {

std::string OpenSslMd5(const uint8_t* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  FUZZ_CHECK(EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) == 1, "OpenSSL MD5");
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0x0F]);
  }
  return hex;
}

// Split lengths drawn from a small generator seeded by the input itself, so
// each input has one fixed split: mostly short pieces, sometimes empty ones,
// sometimes more than a block.
class Splitter {
 public:
  Splitter(const uint8_t* data, size_t size) : state_(0x9e3779b97f4a7c15ull ^ size) {
    for (size_t i = 0; i < size && i < 8; ++i) state_ = state_ * 31 + data[i];
    if (state_ == 0) state_ = 1;
  }
  size_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    switch (state_ % 8) {
      case 0:
        return 0;
      case 1:
        return 64 + (state_ >> 8) % 130;
      default:
        return (state_ >> 8) % 70;
    }
  }

 private:
  uint64_t state_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string expected = OpenSslMd5(data, size);

  FUZZ_CHECK(md5(text) == expected, "md5() against OpenSSL");
  FUZZ_CHECK(MD5(text).HexDigest() == expected, "text constructor against OpenSSL");

  MD5 pieces;
  FUZZ_CHECK(pieces.HexDigest().empty(), "an open object has no digest");
  Splitter split(data, size);
  bool as_chars = false;
  for (size_t at = 0; at < size;) {
    size_t length = split.Next();
    if (length > size - at) length = size - at;
    if (as_chars) {
      pieces.update(reinterpret_cast<const char*>(data + at), static_cast<uint32_t>(length));
    } else {
      pieces.update(data + at, static_cast<uint32_t>(length));
    }
    as_chars = !as_chars;
    at += length;
  }
  FUZZ_CHECK(pieces.finalize().HexDigest() == expected, "digest of the pieces");
  FUZZ_CHECK(pieces.finalize().HexDigest() == expected, "a second finalize changes nothing");
  std::ostringstream out;
  out << pieces;
  FUZZ_CHECK(out.str() == expected, "operator<< writes the digest");

  pieces.init();
  pieces.update(data, static_cast<uint32_t>(size));
  FUZZ_CHECK(pieces.finalize().HexDigest() == expected, "a reused object digests afresh");
  return 0;
}
