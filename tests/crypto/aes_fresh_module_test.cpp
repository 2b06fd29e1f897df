// The module state before any key or iv is given: an all-zero schedule and
// an all-zero chain. A process of its own, so that no other test has
// installed a key first; each check runs on the main thread and on a new
// one, whose own context holds no key either.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "aes_test_support.h"
#include "crypto/aes.h"
#include "crypto/aes_core.h"

namespace vandrel::aes::testing {
namespace {

const Bytes kPlain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
const Bytes kNonce = FromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");

// What each function gives over an all-zero schedule, from the bitsliced
// back end's contexts (every back end reads all-zero round keys alike; see
// aes_vectors_test.cpp).
struct ZeroState {
  Bytes cbc = Bytes(32);
  Bytes cbc_plain = Bytes(32);
  Bytes ecb = Bytes(16);
  Bytes ecb_plain = Bytes(16);
  Bytes ctr = Bytes(32);

  ZeroState() {
    Context zero;
    zero.backend = &PortableBackend();
    uint8_t chain[16] = {};
    CbcEncrypt(zero, chain, kPlain.data(), cbc.data(), 2);
    uint8_t chain_again[16] = {};
    CbcDecrypt(zero, chain_again, kPlain.data(), cbc_plain.data(), 2);
    EncryptBlock(zero, kPlain.data(), ecb.data());
    DecryptBlock(zero, kPlain.data(), ecb_plain.data());
    uint8_t counter[16];
    std::copy(kNonce.begin(), kNonce.end(), counter);
    CtrXcrypt(zero, counter, kPlain.data(), ctr.data(), 32);
  }
};

// ECB and CTR with a null key read the schedule and leave the state alone.
void ExpectZeroState(const ZeroState& want) {
  Bytes in = kPlain;
  Bytes out(32);
  AES_ECB_encrypt(kPlain.data(), nullptr, out.data(), 16);
  EXPECT_EQ(ToHex(out.data(), 16), ToHex(want.ecb));
  AES_ECB_decrypt(kPlain.data(), nullptr, out.data(), 16);
  EXPECT_EQ(ToHex(out.data(), 16), ToHex(want.ecb_plain));
  AES_CTR_xcrypt_buffer(out.data(), in.data(), 32, nullptr, kNonce.data());
  EXPECT_EQ(ToHex(out), ToHex(want.ctr));
}

TEST(AesFreshModule, BeforeAnyKeyTheScheduleAndTheChainAreZero) {
  const ZeroState want;
  ExpectZeroState(want);
  std::thread([&] { ExpectZeroState(want); }).join();

  // A CBC call with neither key nor iv starts from the zero chain (and
  // leaves its own), under the zero schedule.
  Bytes in = kPlain;
  Bytes out(32);
  std::thread([&] { AES_CBC_encrypt_buffer(out.data(), in.data(), 32, nullptr, nullptr); }).join();
  EXPECT_EQ(ToHex(out), ToHex(want.cbc));
  const Bytes zero_iv(16, 0);
  AES_CBC_decrypt_buffer(out.data(), in.data(), 32, nullptr, zero_iv.data());
  EXPECT_EQ(ToHex(out), ToHex(want.cbc_plain));
}

}  // namespace
}  // namespace vandrel::aes::testing
