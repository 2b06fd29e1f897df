// AES-128 against OpenSSL's libcrypto as the oracle: every back end's
// context functions on random keys, ivs and lengths; the exported
// module-state functions, streamed across calls and hammered from several
// threads; counters that carry across bytes and wrap.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "aes_test_support.h"
#include "crypto/aes.h"
#include "crypto/aes_core.h"

namespace vandrel::aes::testing {
namespace {

// Each test draws keys, ivs and messages from a seeded generator, gives the same bytes to the code
// under test and to OpenSsl(), and compares the results, mostly as hex. The back-end tests run
// once for each usable back end and work on a Context of their own, with the chaining value or
// counter in a caller's buffer that has to be set again from the iv before each new message. The
// module tests go through the exported functions, whose key and chain outlive a call, so the first
// call of each message passes both. The last test makes such calls from several threads at once.
enum class Cipher { kEcb, kCbc, kCtr };

// OpenSSL's AES-128 over whole blocks (any length for CTR), no padding.
Bytes OpenSsl(Cipher cipher, bool encrypt, const Bytes& key, const Bytes& iv, const uint8_t* in,
              std::size_t length) {
  const EVP_CIPHER* type = cipher == Cipher::kEcb   ? EVP_aes_128_ecb()
                           : cipher == Cipher::kCbc ? EVP_aes_128_cbc()
                                                    : EVP_aes_128_ctr();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // EVP_CipherUpdate may need up to a block more room than its input, so the buffer has 16 spare
  // bytes; the resize at the end cuts it to what was written.
  Bytes out(length + 16);
  int n = 0, tail = 0;
  // The chain stops at the first failure, so a null context is never used. An empty iv becomes a
  // null pointer, which is how the ECB callers pass none. Padding has to go off before any data:
  // with it on, encrypting 16 bytes would give 32, and decrypting random blocks would fail in the
  // final call.
  const bool ok = ctx != nullptr &&
                  EVP_CipherInit_ex(ctx, type, nullptr, key.data(),
                                    iv.empty() ? nullptr : iv.data(), encrypt ? 1 : 0) == 1 &&
                  EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                  EVP_CipherUpdate(ctx, out.data(), &n, in, static_cast<int>(length)) == 1 &&
                  EVP_CipherFinal_ex(ctx, out.data() + n, &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  // A failure here is recorded but doesn't end the test; the caller still gets the bytes counted
  // so far and goes on to compare them.
  EXPECT_TRUE(ok);
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

Bytes OpenSsl(Cipher cipher, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in) {
  return OpenSsl(cipher, encrypt, key, iv, in.data(), in.size());
}

// A fixed seed gives the same sequence on every run, so a failing trial can be repeated. Each draw
// moves the one generator on: adding or reordering draws in a test changes all the values after
// them.
class Random {
 public:
  explicit Random(uint32_t seed) : rng_(seed) {}
  Bytes Take(std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng_());
    return b;
  }
  // The result lies in 0 to n - 1, so callers that want n itself included pass n + 1. For n == 0
  // it is 0, without a division by zero and without a draw.
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : rng_() % n; }

 private:
  std::mt19937 rng_;
};

using BackendOpenSslTest = BackendTest;

TEST_P(BackendOpenSslTest, RandomKeysIvsAndLengthsMatchOpenSsl) {
  Random random(7);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const Bytes key = random.Take(16);
    Bytes iv = random.Take(16);
    // In every fourth trial bytes 9 to 15 are ff. As a counter, the iv then carries into byte 8 at
    // the second block, which random bytes alone would hardly ever do.
    if (trial % 4 == 1) std::fill(iv.begin() + 9, iv.end(), 0xff);
    Context ctx;
    ExpandKey(ctx, key.data(), backend());
    // From 0 to 69 blocks, so empty messages are covered as well as ones long enough for
    // multi-block passes.
    const std::size_t blocks = random.Below(70);
    const Bytes in = random.Take(16 * blocks);
    Bytes out(in.size());

    // The call replaces the chain with the last cipher-text block, so it works on a copy and iv
    // stays as it was for OpenSSL and the calls below.
    Bytes chain = iv;
    CbcEncrypt(ctx, chain.data(), in.data(), out.data(), blocks);
    ASSERT_EQ(ToHex(out), ToHex(OpenSsl(Cipher::kCbc, true, key, iv, in)));
    // With no blocks there is no last cipher-text block, and out.size() - 16 would wrap around.
    if (blocks > 0) {
      EXPECT_EQ(ToHex(chain), ToHex(&out[out.size() - 16], 16));
    }

    // The cipher text as hex digits over the plain text, by the back end's
    // own road where it has one.
    const std::string digits = ToHex(OpenSsl(Cipher::kCbc, true, key, iv, in));
    Bytes buffer = in;
    // Two digits for each byte: the plain text fills the front half and the digits end up over the
    // whole buffer. The first block's 32 digits cover the first two plain blocks, so the second
    // must not be lost before it is encrypted.
    buffer.resize(2 * in.size());
    chain = iv;
    CbcEncryptToHexInPlace(ctx, chain.data(), buffer.data(), blocks);
    ASSERT_EQ(std::string(buffer.begin(), buffer.end()), digits);
    if (blocks > 0) {
      EXPECT_EQ(ToHex(chain), ToHex(&out[out.size() - 16], 16));
    }
    // This entry is optional and null where a back end has none. The direct call takes the bare
    // schedule and writes to a separate buffer, so here the input isn't overwritten.
    if (backend().cbc_encrypt_to_hex != nullptr) {
      std::string hex(2 * in.size(), '\0');
      chain = iv;
      backend().cbc_encrypt_to_hex(ctx.schedule, chain.data(), in.data(), hex.data(), blocks);
      ASSERT_EQ(hex, digits);
    }

    chain = iv;
    // The random input serves as cipher text: without padding, any whole number of blocks can be
    // decrypted.
    CbcDecrypt(ctx, chain.data(), in.data(), out.data(), blocks);
    ASSERT_EQ(ToHex(out), ToHex(OpenSsl(Cipher::kCbc, false, key, iv, in)));

    // Any length from 0 to the whole input, so the last block is often partial. Only that many
    // bytes are compared, as the rest of out still holds the decryption from above.
    const std::size_t length = random.Below(in.size() + 1);
    chain = iv;
    CtrXcrypt(ctx, chain.data(), in.data(), out.data(), length);
    ASSERT_EQ(ToHex(out.data(), length),
              ToHex(OpenSsl(Cipher::kCtr, true, key, iv, in.data(), length)));

    const Bytes block = random.Take(16);
    Bytes one(16);
    EncryptBlock(ctx, block.data(), one.data());
    EXPECT_EQ(ToHex(one), ToHex(OpenSsl(Cipher::kEcb, true, key, {}, block)));
    // Decryption gets the same random block, not the cipher text just made. A round trip would
    // miss errors that cancel out; this checks each direction by itself.
    DecryptBlock(ctx, block.data(), one.data());
    EXPECT_EQ(ToHex(one), ToHex(OpenSsl(Cipher::kEcb, false, key, {}, block)));
  }
}

// The counter is one 128-bit big-endian number: a carry runs across bytes
// and across the two 64-bit halves, and all ff wraps to zero.
struct CounterCase {
  const char* name;
  const char* counter;
  const char* next;  // the counter of the second block, by the rule
};

// clang-format off
const CounterCase kCounterCases[] = {
    {"CarryAcrossSixBytes", "00112233445566778800ffffffffffff", "00112233445566778801000000000000"},
    {"CarryIntoTheHighHalf", "0123456789abcdefffffffffffffffff", "0123456789abcdf00000000000000000"},
    {"AllOnesWrapsToZero", "ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
    {"NoCarry", "000000000000000000000000000000fe", "000000000000000000000000000000ff"},
};
// clang-format on

TEST_P(BackendOpenSslTest, CounterCarriesAndWraps) {
  Random random(11);
  const Bytes key = random.Take(16);
  Context ctx;
  ExpandKey(ctx, key.data(), backend());
  for (const CounterCase& c : kCounterCases) {
    SCOPED_TRACE(c.name);
    // Zeros XORed with the keystream leave the keystream itself, so single encrypted counters can
    // be read from the output. Forty blocks give multi-block passes room to run.
    const Bytes zeros(16 * 40, 0);
    Bytes counter = FromHex(c.counter);
    Bytes keystream(zeros.size());
    CtrXcrypt(ctx, counter.data(), zeros.data(), keystream.data(), zeros.size());
    // The second keystream block is the encryption of the next counter.
    EXPECT_EQ(ToHex(&keystream[16], 16),
              ToHex(OpenSsl(Cipher::kEcb, true, key, {}, FromHex(c.next))));
    EXPECT_EQ(ToHex(keystream), ToHex(OpenSsl(Cipher::kCtr, true, key, FromHex(c.counter), zeros)));
    // Starting five blocks before it, the multi-block passes meet the carry
    // inside a pass (every row's last byte is at least 5).
    Bytes early = FromHex(c.counter);
    // No borrow can occur, so only this byte changes: ff becomes fa. Block 5, counting from 0,
    // then uses the row's own counter and block 6 its next one. In the row ending in fe the start
    // is f9, and the carry into byte 14 comes at block 7.
    early[15] = static_cast<uint8_t>(early[15] - 5);
    // The start is kept apart because the call gets early as writable memory.
    const Bytes early_start = early;
    CtrXcrypt(ctx, early.data(), zeros.data(), keystream.data(), zeros.size());
    EXPECT_EQ(ToHex(keystream), ToHex(OpenSsl(Cipher::kCtr, true, key, early_start, zeros)));
  }
}

INSTANTIATE_TEST_SUITE_P(UsableBackends, BackendOpenSslTest,
                         ::testing::ValuesIn(UsableBackendNames()), test_support::RowName());

// A message through the module functions in random pieces: the first call
// passes key and iv, the later ones neither.
TEST(AesModuleOpenSsl, StreamedCbcWithNullKeyAndIvMatchesOneShot) {
  Random random(3);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const Bytes key = random.Take(16);
    const Bytes iv = random.Take(16);
    const std::size_t blocks = random.Below(60);
    Bytes in = random.Take(16 * blocks);
    const Bytes expected_cipher = OpenSsl(Cipher::kCbc, true, key, iv, in);
    const Bytes expected_plain = OpenSsl(Cipher::kCbc, false, key, iv, in);
    // Each direction splits the message anew and starts with key and iv, so decryption can't go on
    // from the chain that encryption left.
    for (bool encrypt : {true, false}) {
      Bytes out(in.size() + 16, 0xa5);
      std::size_t at = 0;
      bool first = true;
      // An empty message still makes one call. With three blocks left the draw is 0 to 3; a draw
      // of 0 makes an empty call, which must leave the chain as it is or, if it comes first,
      // install key and iv for the calls after it.
      while (first || at < in.size()) {
        const std::size_t pieces = random.Below((in.size() - at) / 16 + 1);
        const auto length = static_cast<uint32_t>(16 * pieces);
        const uint8_t* k = first ? key.data() : nullptr;
        const uint8_t* v = first ? iv.data() : nullptr;
        if (encrypt) {
          AES_CBC_encrypt_buffer(out.data() + at, in.data() + at, length, k, v);
        } else {
          AES_CBC_decrypt_buffer(out.data() + at, in.data() + at, length, k, v);
        }
        at += length;
        first = false;
      }
      out.resize(in.size());
      EXPECT_EQ(ToHex(out), ToHex(encrypt ? expected_cipher : expected_plain));
    }
  }
}

TEST(AesModuleOpenSsl, PartialFinalBlockIsTheZeroFilledBlockChained) {
  Random random(5);
  // Lengths below one block, and partial blocks after one, two and six whole ones.
  for (uint32_t length : {1u, 15u, 20u, 31u, 33u, 100u}) {
    SCOPED_TRACE(length);
    const Bytes key = random.Take(16);
    const Bytes iv = random.Take(16);
    Bytes in = random.Take(length);
    // Rounds up to whole blocks: 20 gives 35 / 16 = 2 blocks, so 32 bytes. The call must write all
    // of them although it is told only 20.
    const std::size_t padded = (length + 15) / 16 * 16;
    Bytes zero_filled = in;
    zero_filled.resize(padded, 0);
    Bytes out(padded, 0xa5);
    AES_CBC_encrypt_buffer(out.data(), in.data(), length, key.data(), iv.data());
    EXPECT_EQ(ToHex(out), ToHex(OpenSsl(Cipher::kCbc, true, key, iv, zero_filled)));
  }
}

TEST(AesModuleOpenSsl, CtrAndEcbMatchOpenSsl) {
  Random random(9);
  for (int trial = 0; trial < 100; ++trial) {
    SCOPED_TRACE(trial);
    const Bytes key = random.Take(16);
    const Bytes nonce = random.Take(16);
    // From 0 to 599 bytes, so counter mode also meets empty input and partial last blocks.
    Bytes in = random.Take(random.Below(600));
    Bytes out(in.size());
    AES_CTR_xcrypt_buffer(out.data(), in.data(), static_cast<uint32_t>(in.size()), key.data(),
                          nonce.data());
    EXPECT_EQ(ToHex(out), ToHex(OpenSsl(Cipher::kCtr, true, key, nonce, in)));

    const Bytes block = random.Take(16);
    Bytes one(16);
    AES_ECB_encrypt(block.data(), key.data(), one.data(), 16);
    EXPECT_EQ(ToHex(one), ToHex(OpenSsl(Cipher::kEcb, true, key, {}, block)));
    AES_ECB_decrypt(block.data(), key.data(), one.data(), 16);
    EXPECT_EQ(ToHex(one), ToHex(OpenSsl(Cipher::kEcb, false, key, {}, block)));
  }
}

TEST(AesModuleOpenSsl, OnceHelpersMatchOpenSsl) {
  Random random(13);
  for (int trial = 0; trial < 100; ++trial) {
    const Bytes key = random.Take(16);
    const Bytes iv = random.Take(16);
    const Bytes in = random.Take(16 * random.Below(40));
    // From 0 to 39 blocks. Unlike the chain buffers above, the iv is const and serves both calls
    // without a copy.
    Bytes out(in.size());
    CbcEncryptOnce(key.data(), iv.data(), in.data(), out.data(), in.size());
    EXPECT_EQ(ToHex(out), ToHex(OpenSsl(Cipher::kCbc, true, key, iv, in)));
    CbcDecryptOnce(key.data(), iv.data(), in.data(), out.data(), in.size());
    EXPECT_EQ(ToHex(out), ToHex(OpenSsl(Cipher::kCbc, false, key, iv, in)));
  }
}

// Threads with keys of their own call the module functions at once. Each
// call passes its key and iv, so each result must be OpenSSL's: a call that
// ran on another thread's schedule or chain would show.
TEST(AesModuleOpenSsl, ConcurrentCallsNeverTearTheSharedState) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 150;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      // The generator has no lock, so each thread has its own; the seeds 100 to 107 give them
      // different keys and data.
      Random random(100 + static_cast<uint32_t>(t));
      for (int round = 0; round < kRounds; ++round) {
        const Bytes key = random.Take(16);
        const Bytes iv = random.Take(16);
        // At least one block, so every round has output in which a mix-up would show.
        Bytes in = random.Take(16 * (1 + random.Below(24)));
        const auto length = static_cast<uint32_t>(in.size());
        Bytes out(in.size());
        // The threads run the same cycle of calls but drift apart, so different kinds of call can
        // meet. In the counter round the iv is the starting counter.
        switch (round % 4) {
          case 0:
            AES_CBC_encrypt_buffer(out.data(), in.data(), length, key.data(), iv.data());
            if (out != OpenSsl(Cipher::kCbc, true, key, iv, in)) ++wrong;
            break;
          case 1:
            AES_CBC_decrypt_buffer(out.data(), in.data(), length, key.data(), iv.data());
            if (out != OpenSsl(Cipher::kCbc, false, key, iv, in)) ++wrong;
            break;
          case 2:
            AES_CTR_xcrypt_buffer(out.data(), in.data(), length, key.data(), iv.data());
            if (out != OpenSsl(Cipher::kCtr, true, key, iv, in)) ++wrong;
            break;
          default:
            CbcEncryptOnce(key.data(), iv.data(), in.data(), out.data(), in.size());
            if (out != OpenSsl(Cipher::kCbc, true, key, iv, in)) ++wrong;
            break;
        }
      }
    });
  }
  // Joining comes first so that the count is final when it is read.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vandrel::aes::testing
