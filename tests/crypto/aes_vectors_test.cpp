// Every back end's context functions against the published AES-128 vectors
// (FIPS-197 Appendix C.1, NIST SP 800-38A F.2.1/F.2.2 and F.5.1/F.5.2), and
// every hardware back end against the portable one on random data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "aes_test_support.h"
#include "aes_vectors.h"
#include "crypto/aes_core.h"

namespace vandrel::aes::testing {
namespace {

using namespace test_support::aes_vectors;

// Runs one direction of a vector through a context; `iv` is updated.
Bytes RunVector(const Context& ctx, const Vector& v, bool encrypt, Bytes& iv, const Bytes& in) {
  Bytes out(in.size());
  switch (v.mode) {
    case Mode::kEcb:
      encrypt ? EncryptBlock(ctx, in.data(), out.data()) : DecryptBlock(ctx, in.data(), out.data());
      break;
    case Mode::kCbc:
      encrypt ? CbcEncrypt(ctx, iv.data(), in.data(), out.data(), in.size() / 16)
              : CbcDecrypt(ctx, iv.data(), in.data(), out.data(), in.size() / 16);
      break;
    case Mode::kCtr:
      CtrXcrypt(ctx, iv.data(), in.data(), out.data(), in.size());
      break;
  }
  return out;
}

using BackendVectorsTest = BackendTest;

TEST_P(BackendVectorsTest, ReproducesPublishedVectorsBothWays) {
  for (const Vector& v : kAll) {
    SCOPED_TRACE(v.name);
    Context ctx;
    ExpandKey(ctx, FromHex(v.key).data(), backend());
    const Bytes plain = FromHex(v.plain);
    const Bytes cipher = FromHex(v.cipher);
    Bytes iv = FromHex(v.iv);
    EXPECT_EQ(ToHex(RunVector(ctx, v, true, iv, plain)), v.cipher);
    iv = FromHex(v.iv);
    EXPECT_EQ(ToHex(RunVector(ctx, v, false, iv, cipher)), v.plain);
  }
}

TEST_P(BackendVectorsTest, ChainAndCounterEndReadyForTheNextCall) {
  Context ctx;
  ExpandKey(ctx, FromHex(kSp800Key).data(), backend());
  const Bytes plain = FromHex(kSp800Plain);
  const Vector& cbc = kSp800Cbc;
  const Vector& ctr = kSp800Ctr;
  const Bytes cbc_cipher = FromHex(cbc.cipher);

  // Block by block, each call continuing from the iv the last one left.
  Bytes iv = FromHex(cbc.iv);
  Bytes out(64);
  for (std::size_t i = 0; i < 64; i += 16) CbcEncrypt(ctx, iv.data(), &plain[i], &out[i], 1);
  EXPECT_EQ(ToHex(out), cbc.cipher);
  EXPECT_EQ(ToHex(iv), ToHex(&cbc_cipher[48], 16));

  iv = FromHex(cbc.iv);
  CbcDecrypt(ctx, iv.data(), cbc_cipher.data(), out.data(), 1);
  CbcDecrypt(ctx, iv.data(), &cbc_cipher[16], &out[16], 3);
  EXPECT_EQ(ToHex(out), kSp800Plain);
  EXPECT_EQ(ToHex(iv), ToHex(&cbc_cipher[48], 16));

  Bytes counter = FromHex(ctr.iv);
  CtrXcrypt(ctx, counter.data(), plain.data(), out.data(), 16);
  CtrXcrypt(ctx, counter.data(), &plain[16], &out[16], 48);
  EXPECT_EQ(ToHex(out), ctr.cipher);
  EXPECT_EQ(ToHex(counter), kSp800CtrCounterAfter);

  // A final partial block still takes a whole counter value.
  counter = FromHex(ctr.iv);
  CtrXcrypt(ctx, counter.data(), plain.data(), out.data(), 20);
  EXPECT_EQ(ToHex(out.data(), 20), std::string(ctr.cipher).substr(0, 40));
  EXPECT_EQ(ToHex(counter), "f0f1f2f3f4f5f6f7f8f9fafbfcfdff01");
}

TEST_P(BackendVectorsTest, WorksInPlace) {
  Context ctx;
  ExpandKey(ctx, FromHex(kSp800Key).data(), backend());
  // Long enough for every multi-block path, with a tail.
  Bytes message;
  for (int i = 0; i < 5; ++i) {
    const Bytes plain = FromHex(kSp800Plain);
    message.insert(message.end(), plain.begin(), plain.end());
  }
  message.resize(16 * 19);
  const Bytes original = message;

  Bytes iv = FromHex(kSp800Cbc.iv);
  Bytes copy(message.size());
  CbcEncrypt(ctx, iv.data(), message.data(), copy.data(), 19);
  iv = FromHex(kSp800Cbc.iv);
  CbcEncrypt(ctx, iv.data(), message.data(), message.data(), 19);
  EXPECT_EQ(ToHex(message), ToHex(copy));
  iv = FromHex(kSp800Cbc.iv);
  CbcDecrypt(ctx, iv.data(), message.data(), message.data(), 19);
  EXPECT_EQ(ToHex(message), ToHex(original));

  Bytes counter = FromHex(kSp800Ctr.iv);
  CtrXcrypt(ctx, counter.data(), message.data(), message.data(), message.size() - 5);
  counter = FromHex(kSp800Ctr.iv);
  CtrXcrypt(ctx, counter.data(), message.data(), message.data(), message.size() - 5);
  EXPECT_EQ(ToHex(message), ToHex(original));

  Bytes block = FromHex(kFips197C1.plain);
  Context fips;
  ExpandKey(fips, FromHex(kFips197C1.key).data(), backend());
  EncryptBlock(fips, block.data(), block.data());
  EXPECT_EQ(ToHex(block), kFips197C1.cipher);
  DecryptBlock(fips, block.data(), block.data());
  EXPECT_EQ(ToHex(block), kFips197C1.plain);
}

// The portable back end is checked against OpenSSL elsewhere; here every
// hardware back end must give exactly its results, wherever this suite runs
// (a cross build's emulator included).
using HardwareAgreementTest = BackendTest;

TEST_P(HardwareAgreementTest, AgreesWithPortableBackendOnRandomData) {
  const Backend& portable = PortableBackend();
  std::mt19937 rng(20240611);
  auto random_bytes = [&rng](std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
  };
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const Bytes key = random_bytes(16);
    Context mine, ref;
    ExpandKey(mine, key.data(), backend());
    ExpandKey(ref, key.data(), portable);
    const std::size_t blocks = rng() % 40;
    const Bytes in = random_bytes(16 * blocks + 15);
    Bytes iv = random_bytes(16);
    // Some counters sit just below a carry out of the low 64 bits, or below
    // the wrap of all 128.
    if (trial % 5 == 1) std::memset(&iv[8], 0xff, 8);
    if (trial % 5 == 2) std::memset(iv.data(), 0xff, 16);
    if (trial % 5 == 3) {
      std::memset(&iv[8], 0xff, 7);
      iv[15] = 0xfa;
    }

    Bytes a(in.size()), b(in.size());
    Bytes iv_a = iv, iv_b = iv;
    CbcEncrypt(mine, iv_a.data(), in.data(), a.data(), blocks);
    CbcEncrypt(ref, iv_b.data(), in.data(), b.data(), blocks);
    EXPECT_EQ(ToHex(a), ToHex(b));
    EXPECT_EQ(ToHex(iv_a), ToHex(iv_b));

    iv_a = iv_b = iv;
    CbcDecrypt(mine, iv_a.data(), in.data(), a.data(), blocks);
    CbcDecrypt(ref, iv_b.data(), in.data(), b.data(), blocks);
    EXPECT_EQ(ToHex(a), ToHex(b));
    EXPECT_EQ(ToHex(iv_a), ToHex(iv_b));

    const std::size_t length = rng() % in.size();
    iv_a = iv_b = iv;
    CtrXcrypt(mine, iv_a.data(), in.data(), a.data(), length);
    CtrXcrypt(ref, iv_b.data(), in.data(), b.data(), length);
    EXPECT_EQ(ToHex(a.data(), length), ToHex(b.data(), length));
    EXPECT_EQ(ToHex(iv_a), ToHex(iv_b));

    if (blocks == 0) continue;  // `in` is shorter than a block
    EncryptBlock(mine, in.data(), a.data());
    EncryptBlock(ref, in.data(), b.data());
    EXPECT_EQ(ToHex(a.data(), 16), ToHex(b.data(), 16));
    DecryptBlock(mine, in.data(), a.data());
    DecryptBlock(ref, in.data(), b.data());
    EXPECT_EQ(ToHex(a.data(), 16), ToHex(b.data(), 16));
  }
}

// The module state starts with an all-zero schedule before any key is given;
// every back end reads that the same way.
TEST_P(BackendVectorsTest, AllZeroScheduleMatchesPortableBackend) {
  Context mine, ref;
  mine.backend = &backend();
  ref.backend = &PortableBackend();
  const Bytes in = FromHex(kSp800Plain);
  Bytes a(16), b(16);
  EncryptBlock(mine, in.data(), a.data());
  EncryptBlock(ref, in.data(), b.data());
  EXPECT_EQ(ToHex(a), ToHex(b));
  DecryptBlock(mine, in.data(), a.data());
  DecryptBlock(ref, in.data(), b.data());
  EXPECT_EQ(ToHex(a), ToHex(b));
}

INSTANTIATE_TEST_SUITE_P(UsableBackends, BackendVectorsTest,
                         ::testing::ValuesIn(UsableBackendNames()), test_support::RowName());

std::vector<std::string> HardwareBackendNames() {
  std::vector<std::string> names = UsableBackendNames();
  names.erase(std::remove(names.begin(), names.end(), PortableBackend().name), names.end());
  return names;
}

// A CPU without AES instructions has nothing to compare.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HardwareAgreementTest);
INSTANTIATE_TEST_SUITE_P(HardwareBackends, HardwareAgreementTest,
                         ::testing::ValuesIn(HardwareBackendNames()), test_support::RowName());

}  // namespace
}  // namespace vandrel::aes::testing
