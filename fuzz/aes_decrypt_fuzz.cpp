// AesUtils::Decrypt of any text under any key gives what OpenSSL's
// AES-128-CBC and the opening rule give: valid PKCS#7 padding removed
// exactly, otherwise the plain text cut at its first byte from 1 to 16; the
// empty text for a short key or text that is not whole hex blocks. Sealing
// the same bytes with AesUtils::Encrypt matches OpenSSL and opens exactly.
//
// Input: byte 0 picks the key length (low 5 bits, 0 to 31) and whether the
// rest is the text itself or bytes to be written as hex (top bit); then the
// key bytes; then the rest.
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "crypto/aes_utils.h"
#include "fuzz_check.h"

namespace {

constexpr size_t kBlock = 16;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Heap = std::unique_ptr<char, FreeDeleter>;

std::string ToHex(const uint8_t* data, size_t size, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    hex.push_back(digits[data[i] >> 4]);
    hex.push_back(digits[data[i] & 0x0F]);
  }
  return hex;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<uint8_t> OpenSsl(bool encrypt, const std::vector<uint8_t>& input, const uint8_t* key,
                             bool padding) {
  uint8_t iv[kBlock];
  for (size_t i = 0; i < kBlock; ++i) iv[i] = key[kBlock - 1 - i];
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  FUZZ_CHECK(ctx != nullptr, "OpenSSL context");
  FUZZ_CHECK(EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1,
             "OpenSSL init");
  EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0);
  std::vector<uint8_t> out(input.size() + kBlock);
  int written = 0;
  int last = 0;
  FUZZ_CHECK(EVP_CipherUpdate(ctx, out.data(), &written, input.data(),
                              static_cast<int>(input.size())) == 1,
             "OpenSSL update");
  FUZZ_CHECK(EVP_CipherFinal_ex(ctx, out.data() + written, &last) == 1, "OpenSSL final");
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(written + last));
  return out;
}

// What opening gives, as the text a caller reads (up to the first zero).
std::string ExpectedOpen(const std::string& text, const uint8_t* key, bool usable_key) {
  if (!usable_key || text.size() % 2 != 0) return "";
  for (const char c : text) {
    if (DigitValue(c) < 0) return "";
  }
  const size_t whole = text.size() / 2 / kBlock * kBlock;
  if (whole == 0) return "";
  std::vector<uint8_t> cipher(whole);
  for (size_t i = 0; i < whole; ++i) {
    cipher[i] = static_cast<uint8_t>(DigitValue(text[2 * i]) * 16 + DigitValue(text[2 * i + 1]));
  }
  std::vector<uint8_t> plain = OpenSsl(false, cipher, key, false);
  const uint8_t pad = plain.back();
  bool valid = pad >= 1 && pad <= kBlock;
  for (size_t i = 0; valid && i < pad; ++i) valid = plain[plain.size() - 1 - i] == pad;
  size_t end = plain.size();
  if (valid) {
    end -= pad;
  } else {
    for (size_t i = 0; i < plain.size(); ++i) {
      if (plain[i] >= 1 && plain[i] <= kBlock) {
        end = i;
        break;
      }
    }
  }
  const std::string opened(reinterpret_cast<const char*>(plain.data()), end);
  return opened.substr(0, opened.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t key_length = std::min<size_t>(data[0] & 0x1F, size - 1);
  const bool as_hex = (data[0] & 0x80) != 0;
  // The key text as a caller holds it: its bytes, then a zero byte.
  std::vector<uint8_t> key(data + 1, data + 1 + key_length);
  key.push_back(0);
  const bool usable_key = std::memchr(key.data(), 0, kBlock) == nullptr;
  const uint8_t* rest = data + 1 + key_length;
  const size_t rest_size = size - 1 - key_length;

  std::string text = as_hex ? ToHex(rest, rest_size, (data[0] & 0x40) != 0)
                            : std::string(reinterpret_cast<const char*>(rest), rest_size);
  text = text.substr(0, text.find('\0'));  // the callee reads a zero-terminated text

  const Heap opened(AesUtils::Decrypt(text.c_str(), key.data()));
  FUZZ_CHECK(opened != nullptr, "opening gives a text");
  FUZZ_CHECK(opened.get() == ExpectedOpen(text, key.data(), usable_key),
             "opening against OpenSSL and the padding rule");

  // The same bytes as a plain text: sealed as OpenSSL seals them, opened exactly.
  const Heap sealed(AesUtils::Encrypt(text.c_str(), key.data()));
  FUZZ_CHECK(sealed != nullptr, "sealing gives a text");
  if (!usable_key) {
    FUZZ_CHECK(sealed.get()[0] == '\0', "a short key seals to the empty text");
    return 0;
  }
  const std::vector<uint8_t> plain(text.begin(), text.end());
  const std::vector<uint8_t> cipher = OpenSsl(true, plain, key.data(), true);
  FUZZ_CHECK(sealed.get() == ToHex(cipher.data(), cipher.size(), false), "sealing against OpenSSL");
  const Heap back(AesUtils::Decrypt(sealed.get(), key.data()));
  FUZZ_CHECK(back != nullptr && back.get() == text, "a sealed text opens exactly");
  return 0;
}
