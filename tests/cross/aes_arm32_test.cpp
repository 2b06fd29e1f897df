// The AES core on 32-bit ARM (armeabi-v7a), built statically with the
// arm-linux-gnueabihf cross compiler and run under qemu-arm; see
// CMakeLists.txt beside this file. Self-contained: no GoogleTest and no
// OpenSSL in that build, so the published vectors come from
// tests/support/aes_vectors.h and every other back end is checked against
// the portable one.
//
//   aes_arm32_test EXPECTED_BACKEND
//
// fails unless the back end the core chose is EXPECTED_BACKEND, and runs:
// FIPS-197 C.1 and SP 800-38A F.2.1/F.2.2 (CBC) and F.5.1 (CTR) on every
// usable back end; random keys, messages and counters on every back end
// against the portable one; and the CBC chaining and partial blocks of the
// five exported C functions. A failed check prints what it expected and
// what it got; the run ends with "N passed, N failed".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "aes_vectors.h"
#include "crypto/aes.h"
#include "crypto/aes_core.h"
#include "hex_bytes.h"

namespace {

using vandrel::aes::Backend;
using vandrel::test_support::Bytes;
using vandrel::test_support::FromHex;
using vandrel::test_support::ToHex;
namespace vectors = vandrel::test_support::aes_vectors;

int g_passed = 0;
int g_failed = 0;

// Counts one check: `actual` must equal `expected` (hex texts mostly);
// a failure prints both.
void Check(const std::string& actual, const std::string& expected, const std::string& what) {
  if (actual == expected) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("FAILED: %s\n  expected %s\n  actual   %s\n", what.c_str(), expected.c_str(),
                actual.c_str());
  }
}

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

const vectors::Vector& kFips = vectors::kFips197C1;
const vectors::Vector& kCbc = vectors::kSp800Cbc;
const vectors::Vector& kCtr = vectors::kSp800Ctr;
const std::string kSp800Plain = vectors::kSp800Plain;
// The chaining value a CBC call over the four blocks leaves: the last one.
const std::string kCbcLastBlock = std::string(kCbc.cipher).substr(96);

void PublishedVectors(const Backend& b) {
  const std::string name = std::string(b.name) + ": ";
  vandrel::aes::Context ctx;
  {
    const Bytes key = FromHex(kFips.key);
    const Bytes plain = FromHex(kFips.plain);
    vandrel::aes::ExpandKey(ctx, key.data(), b);
    uint8_t out[16];
    vandrel::aes::EncryptBlock(ctx, plain.data(), out);
    Check(ToHex(out, 16), kFips.cipher, name + "FIPS-197 C.1 encrypt");
    vandrel::aes::DecryptBlock(ctx, out, out);
    Check(ToHex(out, 16), kFips.plain, name + "FIPS-197 C.1 decrypt");
  }
  const Bytes key = FromHex(vectors::kSp800Key);
  const Bytes plain = FromHex(kSp800Plain);
  vandrel::aes::ExpandKey(ctx, key.data(), b);
  {
    Bytes iv = FromHex(kCbc.iv), out(plain.size());
    vandrel::aes::CbcEncrypt(ctx, iv.data(), plain.data(), out.data(), 4);
    Check(ToHex(out), kCbc.cipher, name + "SP 800-38A F.2.1 CBC encrypt");
    Check(ToHex(iv), kCbcLastBlock, name + "F.2.1 iv ends as last block");
    iv = FromHex(kCbc.iv);
    vandrel::aes::CbcDecrypt(ctx, iv.data(), out.data(), out.data(), 4);
    Check(ToHex(out), kSp800Plain, name + "SP 800-38A F.2.2 CBC decrypt in place");
    Check(ToHex(iv), kCbcLastBlock, name + "F.2.2 iv ends as last block");
  }
  {
    // Sealing's road: the cipher text as hex digits over the plain text.
    Bytes iv = FromHex(kCbc.iv), buffer = plain;
    buffer.resize(2 * plain.size());
    vandrel::aes::CbcEncryptToHexInPlace(ctx, iv.data(), buffer.data(), 4);
    Check(std::string(buffer.begin(), buffer.end()), kCbc.cipher,
          name + "F.2.1 CBC encrypt to hex");
    Check(ToHex(iv), kCbcLastBlock, name + "F.2.1 to hex: iv ends as last block");
  }
  {
    Bytes counter = FromHex(kCtr.iv), out(plain.size());
    vandrel::aes::CtrXcrypt(ctx, counter.data(), plain.data(), out.data(), plain.size());
    Check(ToHex(out), kCtr.cipher, name + "SP 800-38A F.5.1 CTR");
    Check(ToHex(counter), vectors::kSp800CtrCounterAfter, name + "F.5.1 counter advanced");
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
      Check(ToHex(x, 16), ToHex(y, 16), tag + "block encrypt of " + ToHex(block));
      vandrel::aes::DecryptBlock(ours, block.data(), x);
      vandrel::aes::DecryptBlock(theirs, block.data(), y);
      Check(ToHex(x, 16), ToHex(y, 16), tag + "block decrypt of " + ToHex(block));
    }
    // Up to nine blocks: below, at and past the blocks some back ends keep
    // in flight, plus their tails.
    const std::size_t blocks = static_cast<std::size_t>(round % 10);
    {
      const Bytes in = random.Fill(16 * blocks), iv = random.Fill(16);
      const std::string cbc = tag + "iv " + ToHex(iv) + ", CBC ";
      const std::string of = " of " + std::to_string(blocks) + " blocks";
      Bytes x(in.size()), y(in.size()), iv_x = iv, iv_y = iv;
      vandrel::aes::CbcEncrypt(ours, iv_x.data(), in.data(), x.data(), blocks);
      vandrel::aes::CbcEncrypt(theirs, iv_y.data(), in.data(), y.data(), blocks);
      Check(ToHex(x), ToHex(y), cbc + "encrypt" + of);
      Check(ToHex(iv_x), ToHex(iv_y), cbc + "encrypt" + of + ", the iv left");
      iv_x = iv_y = iv;
      x = in;
      vandrel::aes::CbcDecrypt(ours, iv_x.data(), x.data(), x.data(), blocks);
      vandrel::aes::CbcDecrypt(theirs, iv_y.data(), in.data(), y.data(), blocks);
      Check(ToHex(x), ToHex(y), cbc + "decrypt" + of);
      Check(ToHex(iv_x), ToHex(iv_y), cbc + "decrypt" + of + ", the iv left");
    }
    {
      // Counters whose low half, or all 128 bits, wrap inside the message.
      Bytes counter = random.Fill(16);
      if (round % 3 == 1) std::memset(counter.data() + 8, 0xff, 7);
      if (round % 3 == 2) std::memset(counter.data(), 0xff, 15);
      const std::size_t length = static_cast<std::size_t>(random.Next() % 150);
      const Bytes in = random.Fill(length);
      const std::string ctr =
          tag + "CTR of " + std::to_string(length) + " bytes from counter " + ToHex(counter);
      Bytes x = in, y(length), c_x = counter, c_y = counter;
      vandrel::aes::CtrXcrypt(ours, c_x.data(), x.data(), x.data(), length);
      vandrel::aes::CtrXcrypt(theirs, c_y.data(), in.data(), y.data(), length);
      Check(ToHex(x), ToHex(y), ctr);
      Check(ToHex(c_x), ToHex(c_y), ctr + ", the counter left");
    }
  }
}

// The exported functions keep one key and one chain between calls.
void ExportedFunctions() {
  Bytes key = FromHex(vectors::kSp800Key), iv = FromHex(kCbc.iv), plain = FromHex(kSp800Plain);
  const std::string cipher = kCbc.cipher;
  {
    Bytes out(64);
    AES_CBC_encrypt_buffer(out.data(), plain.data(), 32, key.data(), iv.data());
    AES_CBC_encrypt_buffer(out.data() + 32, plain.data() + 32, 32, nullptr, nullptr);
    Check(ToHex(out), cipher, "AES_CBC_encrypt_buffer: second call continues the chain");
    Check(ToHex(iv), kCbc.iv, "AES_CBC_encrypt_buffer: the caller's iv is not changed");
  }
  {
    // A final partial block is zero-filled and encrypted but not chained:
    // the next call goes on from the last whole block.
    Bytes out(32), zero_filled(16, 0);
    std::memcpy(zero_filled.data(), plain.data() + 16, 5);
    AES_CBC_encrypt_buffer(out.data(), plain.data(), 21, key.data(), iv.data());
    Check(ToHex(out.data(), 16), cipher.substr(0, 32), "partial CBC: first block");
    Bytes expected(16);
    AES_CBC_encrypt_buffer(expected.data(), zero_filled.data(), 16, nullptr,
                           FromHex(cipher.substr(0, 32)).data());
    Check(ToHex(out.data() + 16, 16), ToHex(expected), "partial CBC: zero-filled last block");
    AES_CBC_encrypt_buffer(out.data(), plain.data(), 16, key.data(), iv.data());
    AES_CBC_encrypt_buffer(out.data() + 16, plain.data() + 16, 5, nullptr, nullptr);
    AES_CBC_encrypt_buffer(out.data(), plain.data() + 16, 16, nullptr, nullptr);
    Check(ToHex(out.data(), 16), cipher.substr(32, 32),
          "partial CBC: a partial block leaves the chain where it was");
  }
  {
    Bytes c = FromHex(cipher), out(64);
    AES_CBC_decrypt_buffer(out.data(), c.data(), 16, key.data(), iv.data());
    AES_CBC_decrypt_buffer(out.data() + 16, c.data() + 16, 48, nullptr, nullptr);
    Check(ToHex(out), kSp800Plain, "AES_CBC_decrypt_buffer: second call continues the chain");
    // Bytes of a final partial block are neither read nor written.
    Bytes guard(32, 0xa5);
    AES_CBC_decrypt_buffer(guard.data(), c.data(), 31, key.data(), iv.data());
    Check(ToHex(guard), kSp800Plain.substr(0, 32) + ToHex(Bytes(16, 0xa5)),
          "AES_CBC_decrypt_buffer: partial block left alone");
    // A new iv restarts the chain, with the key kept from before.
    AES_CBC_decrypt_buffer(out.data(), c.data() + 16, 16, nullptr, c.data());
    Check(ToHex(out.data(), 16), kSp800Plain.substr(32, 32),
          "AES_CBC_decrypt_buffer: null key keeps the schedule, new iv restarts the chain");
  }
  {
    Bytes k = FromHex(kFips.key);
    Bytes block = FromHex(kFips.plain), out(16);
    AES_ECB_encrypt(block.data(), k.data(), out.data(), 16);
    Check(ToHex(out), kFips.cipher, "AES_ECB_encrypt: FIPS-197 C.1");
    AES_ECB_decrypt(out.data(), nullptr, out.data(), 16);
    Check(ToHex(out), kFips.plain, "AES_ECB_decrypt: null key keeps the schedule");
  }
  {
    Bytes nonce = FromHex(kCtr.iv), out(64);
    AES_CTR_xcrypt_buffer(out.data(), plain.data(), 64, key.data(), nonce.data());
    Check(ToHex(out), kCtr.cipher, "AES_CTR_xcrypt_buffer: F.5.1");
    Check(ToHex(nonce), kCtr.iv, "AES_CTR_xcrypt_buffer: the caller's nonce is not changed");
    AES_CTR_xcrypt_buffer(out.data(), out.data(), 64, key.data(), nonce.data());
    Check(ToHex(out), kSp800Plain, "AES_CTR_xcrypt_buffer: in place, back to the plaintext");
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
  Check(active, argv[1], "the active back end");
  Random random{0x5eed0a7e5u};
  for (const Backend* b : vandrel::aes::UsableBackends()) {
    PublishedVectors(*b);
    AgreesWithPortable(*b, random);
  }
  ExportedFunctions();
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
