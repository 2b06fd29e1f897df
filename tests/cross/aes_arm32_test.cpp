// The AES core on 32-bit ARM (armeabi-v7a), built statically with the
// arm-linux-gnueabihf cross compiler and run under qemu-arm; see
// CMakeLists.txt beside this file. Self-contained: no GoogleTest and no
// OpenSSL in that build, so the published vectors are typed in and every
// other back end is checked against the portable one.
//
//   aes_arm32_test EXPECTED_BACKEND
//
// fails unless the back end the core chose is EXPECTED_BACKEND, and runs:
// FIPS-197 C.1 and SP 800-38A F.2.1/F.2.2 (CBC) and F.5.1 (CTR) on every
// usable back end; random keys, messages and counters on every back end
// against the portable one; and the CBC chaining and partial blocks of the
// five exported C functions. Ends with "N passed, N failed".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "crypto/aes_core.h"

namespace {

using vandrel::aes::Backend;
using Bytes = std::vector<uint8_t>;

int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

Bytes FromHex(const char* hex) {
  Bytes out;
  for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    unsigned byte = 0;
    std::sscanf(hex + i, "%2x", &byte);
    out.push_back(static_cast<uint8_t>(byte));
  }
  return out;
}

std::string ToHex(const uint8_t* p, std::size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}
std::string ToHex(const Bytes& b) { return ToHex(b.data(), b.size()); }

// SplitMix64: a fixed sequence, so a failure is repeatable.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  Bytes Fill(std::size_t n) {
    Bytes b(n);
    for (uint8_t& x : b) x = static_cast<uint8_t>(Next());
    return b;
  }
};

constexpr const char* kSp800Key = "2b7e151628aed2a6abf7158809cf4f3c";
constexpr const char* kSp800Plain =
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710";
constexpr const char* kCbcIv = "000102030405060708090a0b0c0d0e0f";
constexpr const char* kCbcCipher =
    "7649abac8119b246cee98e9b12e9197d"
    "5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e22229516"
    "3ff1caa1681fac09120eca307586e1a7";
constexpr const char* kCtrCounter = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
constexpr const char* kCtrCipher =
    "874d6191b620e3261bef6864990db6ce"
    "9806f66b7970fdff8617187bb9fffdff"
    "5ae4df3edbd5d35e5b4f09020db03eab"
    "1e031dda2fbe03d1792170a0f3009cee";

void PublishedVectors(const Backend& b) {
  const std::string name = std::string(b.name) + ": ";
  vandrel::aes::Context ctx;
  {
    const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    vandrel::aes::ExpandKey(ctx, key.data(), b);
    uint8_t out[16];
    vandrel::aes::EncryptBlock(ctx, plain.data(), out);
    Check(ToHex(out, 16) == "69c4e0d86a7b0430d8cdb78070b4c55a", name + "FIPS-197 C.1 encrypt");
    vandrel::aes::DecryptBlock(ctx, out, out);
    Check(ToHex(out, 16) == ToHex(plain), name + "FIPS-197 C.1 decrypt");
  }
  const Bytes key = FromHex(kSp800Key);
  const Bytes plain = FromHex(kSp800Plain);
  vandrel::aes::ExpandKey(ctx, key.data(), b);
  {
    Bytes iv = FromHex(kCbcIv), out(plain.size());
    vandrel::aes::CbcEncrypt(ctx, iv.data(), plain.data(), out.data(), 4);
    Check(ToHex(out) == kCbcCipher, name + "SP 800-38A F.2.1 CBC encrypt");
    Check(ToHex(iv) == std::string(kCbcCipher).substr(96), name + "F.2.1 iv ends as last block");
    iv = FromHex(kCbcIv);
    vandrel::aes::CbcDecrypt(ctx, iv.data(), out.data(), out.data(), 4);
    Check(ToHex(out) == kSp800Plain, name + "SP 800-38A F.2.2 CBC decrypt in place");
    Check(ToHex(iv) == std::string(kCbcCipher).substr(96), name + "F.2.2 iv ends as last block");
  }
  {
    Bytes counter = FromHex(kCtrCounter), out(plain.size());
    vandrel::aes::CtrXcrypt(ctx, counter.data(), plain.data(), out.data(), plain.size());
    Check(ToHex(out) == kCtrCipher, name + "SP 800-38A F.5.1 CTR");
    Check(ToHex(counter) == "f0f1f2f3f4f5f6f7f8f9fafbfcfdff03", name + "F.5.1 counter advanced");
  }
}

// Every back end must agree with the portable one byte for byte, on the
// outputs and on the iv and counter each call leaves.
void AgreesWithPortable(const Backend& b, Random& random) {
  const Backend& ref = vandrel::aes::PortableBackend();
  if (&b == &ref) return;
  const std::string name = std::string(b.name) + " vs portable: ";
  vandrel::aes::Context ours, theirs;
  for (int round = 0; round < 40; ++round) {
    const Bytes key = random.Fill(16);
    vandrel::aes::ExpandKey(ours, key.data(), b);
    vandrel::aes::ExpandKey(theirs, key.data(), ref);
    const std::string tag = name + "key " + ToHex(key) + ", ";
    {
      const Bytes block = random.Fill(16);
      uint8_t x[16], y[16];
      vandrel::aes::EncryptBlock(ours, block.data(), x);
      vandrel::aes::EncryptBlock(theirs, block.data(), y);
      Check(std::memcmp(x, y, 16) == 0, tag + "block encrypt");
      vandrel::aes::DecryptBlock(ours, block.data(), x);
      vandrel::aes::DecryptBlock(theirs, block.data(), y);
      Check(std::memcmp(x, y, 16) == 0, tag + "block decrypt");
    }
    // Up to nine blocks: below, at and past the blocks some back ends keep
    // in flight, plus their tails.
    const std::size_t blocks = static_cast<std::size_t>(round % 10);
    {
      const Bytes in = random.Fill(16 * blocks), iv = random.Fill(16);
      Bytes x(in.size()), y(in.size()), iv_x = iv, iv_y = iv;
      vandrel::aes::CbcEncrypt(ours, iv_x.data(), in.data(), x.data(), blocks);
      vandrel::aes::CbcEncrypt(theirs, iv_y.data(), in.data(), y.data(), blocks);
      Check(x == y && iv_x == iv_y, tag + "CBC encrypt of " + std::to_string(blocks) + " blocks");
      iv_x = iv_y = iv;
      x = in;
      vandrel::aes::CbcDecrypt(ours, iv_x.data(), x.data(), x.data(), blocks);
      vandrel::aes::CbcDecrypt(theirs, iv_y.data(), in.data(), y.data(), blocks);
      Check(x == y && iv_x == iv_y, tag + "CBC decrypt of " + std::to_string(blocks) + " blocks");
    }
    {
      // Counters whose low half, or all 128 bits, wrap inside the message.
      Bytes counter = random.Fill(16);
      if (round % 3 == 1) std::memset(counter.data() + 8, 0xff, 7);
      if (round % 3 == 2) std::memset(counter.data(), 0xff, 15);
      const std::size_t length = static_cast<std::size_t>(random.Next() % 150);
      const Bytes in = random.Fill(length);
      Bytes x = in, y(length), c_x = counter, c_y = counter;
      vandrel::aes::CtrXcrypt(ours, c_x.data(), x.data(), x.data(), length);
      vandrel::aes::CtrXcrypt(theirs, c_y.data(), in.data(), y.data(), length);
      Check(x == y && c_x == c_y, tag + "CTR of " + std::to_string(length) +
                                      " bytes from counter " + ToHex(counter));
    }
  }
}

// The exported functions keep one key and one chain between calls.
void ExportedFunctions() {
  Bytes key = FromHex(kSp800Key), iv = FromHex(kCbcIv), plain = FromHex(kSp800Plain);
  const std::string cipher = kCbcCipher;
  {
    Bytes out(64);
    AES_CBC_encrypt_buffer(out.data(), plain.data(), 32, key.data(), iv.data());
    AES_CBC_encrypt_buffer(out.data() + 32, plain.data() + 32, 32, nullptr, nullptr);
    Check(ToHex(out) == cipher, "AES_CBC_encrypt_buffer: second call continues the chain");
    Check(ToHex(iv) == kCbcIv, "AES_CBC_encrypt_buffer: the caller's iv is not changed");
  }
  {
    // A final partial block is zero-filled and encrypted but not chained:
    // the next call goes on from the last whole block.
    Bytes out(32), zero_filled(16, 0);
    std::memcpy(zero_filled.data(), plain.data() + 16, 5);
    AES_CBC_encrypt_buffer(out.data(), plain.data(), 21, key.data(), iv.data());
    Check(ToHex(out.data(), 16) == cipher.substr(0, 32), "partial CBC: first block");
    Bytes expected(16);
    AES_CBC_encrypt_buffer(expected.data(), zero_filled.data(), 16, nullptr,
                           FromHex(cipher.substr(0, 32).c_str()).data());
    Check(ToHex(out.data() + 16, 16) == ToHex(expected), "partial CBC: zero-filled last block");
    AES_CBC_encrypt_buffer(out.data(), plain.data(), 16, key.data(), iv.data());
    AES_CBC_encrypt_buffer(out.data() + 16, plain.data() + 16, 5, nullptr, nullptr);
    AES_CBC_encrypt_buffer(out.data(), plain.data() + 16, 16, nullptr, nullptr);
    Check(ToHex(out.data(), 16) == cipher.substr(32, 32),
          "partial CBC: a partial block leaves the chain where it was");
  }
  {
    Bytes c = FromHex(kCbcCipher), out(64);
    AES_CBC_decrypt_buffer(out.data(), c.data(), 16, key.data(), iv.data());
    AES_CBC_decrypt_buffer(out.data() + 16, c.data() + 16, 48, nullptr, nullptr);
    Check(ToHex(out) == kSp800Plain, "AES_CBC_decrypt_buffer: second call continues the chain");
    // Bytes of a final partial block are neither read nor written.
    Bytes guard(32, 0xa5);
    AES_CBC_decrypt_buffer(guard.data(), c.data(), 31, key.data(), iv.data());
    Check(ToHex(guard.data(), 16) == std::string(kSp800Plain).substr(0, 32) &&
              guard[16] == 0xa5 && guard[31] == 0xa5,
          "AES_CBC_decrypt_buffer: partial block left alone");
    // A new iv restarts the chain, with the key kept from before.
    AES_CBC_decrypt_buffer(out.data(), c.data() + 16, 16, nullptr, c.data());
    Check(ToHex(out.data(), 16) == std::string(kSp800Plain).substr(32, 32),
          "AES_CBC_decrypt_buffer: null key keeps the schedule, new iv restarts the chain");
  }
  {
    Bytes k = FromHex("000102030405060708090a0b0c0d0e0f");
    Bytes block = FromHex("00112233445566778899aabbccddeeff"), out(16);
    AES_ECB_encrypt(block.data(), k.data(), out.data(), 16);
    Check(ToHex(out) == "69c4e0d86a7b0430d8cdb78070b4c55a", "AES_ECB_encrypt: FIPS-197 C.1");
    AES_ECB_decrypt(out.data(), nullptr, out.data(), 16);
    Check(ToHex(out) == ToHex(block), "AES_ECB_decrypt: null key keeps the schedule");
  }
  {
    Bytes nonce = FromHex(kCtrCounter), out(64);
    AES_CTR_xcrypt_buffer(out.data(), plain.data(), 64, key.data(), nonce.data());
    Check(ToHex(out) == kCtrCipher, "AES_CTR_xcrypt_buffer: F.5.1");
    Check(ToHex(nonce) == kCtrCounter, "AES_CTR_xcrypt_buffer: the caller's nonce is not changed");
    AES_CTR_xcrypt_buffer(out.data(), out.data(), 64, key.data(), nonce.data());
    Check(ToHex(out) == kSp800Plain, "AES_CTR_xcrypt_buffer: in place, back to the plaintext");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s EXPECTED_BACKEND\n", argv[0]);
    return 2;
  }
  const char* active = vandrel::aes::ActiveBackendName();
  std::string usable;
  for (const Backend* b : vandrel::aes::UsableBackends()) usable += std::string(" ") + b->name;
  std::printf("AES back end: %s (usable:%s)\n", active, usable.c_str());
  Check(std::strcmp(active, argv[1]) == 0,
        std::string("active back end is ") + active + ", expected " + argv[1]);
  Random random{0x5eed0a7e5u};
  for (const Backend* b : vandrel::aes::UsableBackends()) {
    PublishedVectors(*b);
    AgreesWithPortable(*b, random);
  }
  ExportedFunctions();
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
