// Sixteen threads at once on what the library shares process-wide: the AES
// module state (key schedule and chaining value) behind the five block
// functions, the payload cipher built on it, and the common map. Every
// result that does not depend on another thread's call is checked against
// OpenSSL, computed before the threads start; the rest (chained calls that
// continue whatever state another thread left) must merely not crash or
// race. Run it under ThreadSanitizer for the races.
#include <gtest/gtest.h>
#include <json/json.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec/hex_utils.h"
#include "common/comm_map.h"
#include "crypto/aes.h"
#include "crypto/aes_utils.h"
#include "hex_bytes.h"

namespace {

constexpr int kThreads = 16;
constexpr size_t kBlock = 16;

int Iterations() {
  const char* text = std::getenv("VANDREL_STRESS_ITERATIONS");
  const int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : 500;
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Heap = std::unique_ptr<char, FreeDeleter>;

using vandrel::test_support::Bytes;
using vandrel::test_support::ToHex;

Bytes OpenSsl(const EVP_CIPHER* cipher, bool encrypt, const Bytes& input, const uint8_t* key,
              const uint8_t* iv, bool padding) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, cipher, nullptr, key, iv, encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0);
  Bytes out(input.size() + kBlock);
  int written = 0;
  int last = 0;
  EVP_CipherUpdate(ctx, out.data(), &written, input.data(), static_cast<int>(input.size()));
  EVP_CipherFinal_ex(ctx, out.data() + written, &last);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(written + last));
  return out;
}

// One thread's fixed work, with OpenSSL's answers.
struct Case {
  uint8_t key[kBlock + 1] = {};  // zero-terminated, no zero byte inside
  uint8_t iv[kBlock] = {};
  uint8_t nonce[kBlock] = {};
  Bytes message;      // whole blocks
  Bytes cbc;          // CBC of message under key, iv
  Bytes ctr;          // CTR of message under key, nonce
  Bytes ecb;          // first block of message, ECB
  std::string plain;  // printable text, for the payload cipher
  std::string sealed; // its sealed payload text (iv = key reversed, PKCS#7)
};

std::vector<Case> MakeCases() {
  std::mt19937 random(20240611);
  std::vector<Case> cases(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    Case& c = cases[static_cast<size_t>(t)];
    for (size_t i = 0; i < kBlock; ++i) {
      c.key[i] = static_cast<uint8_t>(1 + random() % 255);
      c.iv[i] = static_cast<uint8_t>(random());
      c.nonce[i] = static_cast<uint8_t>(random());
    }
    c.nonce[15] = 0xFE;  // the counter carries into byte 14 within the message
    c.message.resize(kBlock * static_cast<size_t>(1 + t % 5 + t));
    for (uint8_t& b : c.message) b = static_cast<uint8_t>(random());
    c.cbc = OpenSsl(EVP_aes_128_cbc(), true, c.message, c.key, c.iv, false);
    c.ctr = OpenSsl(EVP_aes_128_ctr(), true, c.message, c.key, c.nonce, false);
    c.ecb = OpenSsl(EVP_aes_128_ecb(), true, Bytes(c.message.begin(), c.message.begin() + kBlock),
                    c.key, nullptr, false);
    c.plain = "{\"thread\":" + std::to_string(t) + ",\"text\":\"";
    for (int i = 0; i < 7 * t + 3; ++i) c.plain += static_cast<char>('a' + random() % 26);
    c.plain += "\"}";
    uint8_t reversed[kBlock];
    for (size_t i = 0; i < kBlock; ++i) reversed[i] = c.key[kBlock - 1 - i];
    c.sealed = ToHex(OpenSsl(EVP_aes_128_cbc(), true, Bytes(c.plain.begin(), c.plain.end()),
                             c.key, reversed, true));
  }
  return cases;
}

// Counts mismatches and keeps the first few descriptions.
class Mismatches {
 public:
  void Add(const std::string& what) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (++count_ <= 5) first_ += what + "\n";
  }
  int count() const { return count_; }
  const std::string& first() const { return first_; }

 private:
  std::mutex mutex_;
  int count_ = 0;
  std::string first_;
};

// Runs body(thread index) on kThreads threads started together.
template <typename Body>
void OnAllThreads(Body body) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      body(t);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

void ReportCalls(const char* what, long calls) {
  std::printf("stress: %ld calls of %s from %d threads\n", calls, what, kThreads);
}

TEST(NativeStress, BlockFunctionsKeepEachCallWhole) {
  const std::vector<Case> cases = MakeCases();
  const int rounds = Iterations();
  Mismatches mismatches;
  std::atomic<long> calls{0};
  OnAllThreads([&](int t) {
    const Case& c = cases[static_cast<size_t>(t)];
    Bytes in = c.message;
    Bytes out(c.message.size());
    const auto length = static_cast<uint32_t>(c.message.size());
    long made = 0;
    for (int round = 0; round < rounds; ++round) {
      AES_CBC_encrypt_buffer(out.data(), in.data(), length, c.key, c.iv);
      if (out != c.cbc) mismatches.Add("CBC encryption, thread " + std::to_string(t));
      Bytes back(out.size());
      AES_CBC_decrypt_buffer(back.data(), out.data(), length, c.key, c.iv);
      if (back != c.message) mismatches.Add("CBC decryption, thread " + std::to_string(t));

      AES_CTR_xcrypt_buffer(out.data(), in.data(), length, c.key, c.nonce);
      if (out != c.ctr) mismatches.Add("CTR, thread " + std::to_string(t));

      uint8_t block[kBlock];
      AES_ECB_encrypt(c.message.data(), c.key, block, kBlock);
      if (!std::equal(block, block + kBlock, c.ecb.begin())) {
        mismatches.Add("ECB encryption, thread " + std::to_string(t));
      }
      AES_ECB_decrypt(c.ecb.data(), c.key, block, kBlock);
      if (!std::equal(block, block + kBlock, c.message.begin())) {
        mismatches.Add("ECB decryption, thread " + std::to_string(t));
      }

      // Continuing whatever chain and schedule another thread left: the
      // output is not defined, the call must still be whole.
      AES_CBC_encrypt_buffer(out.data(), in.data(), length, nullptr, nullptr);
      AES_CBC_decrypt_buffer(back.data(), out.data(), length, nullptr, nullptr);
      made += 7;
    }
    calls.fetch_add(made);
  });
  ReportCalls("the AES block functions", calls.load());
  EXPECT_EQ(0, mismatches.count()) << mismatches.first();
}

TEST(NativeStress, PayloadCipherSealsAndOpensExactly) {
  const std::vector<Case> cases = MakeCases();
  const int rounds = Iterations();
  Mismatches mismatches;
  std::atomic<long> calls{0};
  OnAllThreads([&](int t) {
    const Case& c = cases[static_cast<size_t>(t)];
    long made = 0;
    for (int round = 0; round < rounds; ++round) {
      const Heap sealed(AesUtils::Encrypt(c.plain.c_str(), c.key));
      if (sealed == nullptr || sealed.get() != c.sealed) {
        mismatches.Add("Encrypt, thread " + std::to_string(t));
      }
      const Heap opened(AesUtils::Decrypt(c.sealed.c_str(), c.key));
      if (opened == nullptr || opened.get() != c.plain) {
        mismatches.Add("Decrypt, thread " + std::to_string(t));
      }
      // Another thread's sealed text under this thread's key: not detected,
      // but never longer than the ciphertext.
      const Case& other = cases[static_cast<size_t>((t + 1 + round) % kThreads)];
      const Heap wrong(AesUtils::Decrypt(other.sealed.c_str(), c.key));
      if (wrong == nullptr || std::strlen(wrong.get()) > other.sealed.size() / 2) {
        mismatches.Add("Decrypt under a wrong key, thread " + std::to_string(t));
      }
      // The block functions in between, as other native code would call them.
      uint8_t block[kBlock];
      AES_ECB_encrypt(c.message.data(), c.key, block, kBlock);
      if (!std::equal(block, block + kBlock, c.ecb.begin())) {
        mismatches.Add("ECB between sealings, thread " + std::to_string(t));
      }
      const Heap key(AesUtils::GetKey());
      if (key == nullptr || std::strlen(key.get()) != kBlock) {
        mismatches.Add("GetKey, thread " + std::to_string(t));
      }
      made += 5;
    }
    calls.fetch_add(made);
  });
  ReportCalls("the payload cipher", calls.load());
  EXPECT_EQ(0, mismatches.count()) << mismatches.first();
}

// Writers set two members per thread in order (a, then b, same number) under
// the map's mutex; readers take snapshots. In a whole snapshot every thread's
// a is its b or one ahead of it.
TEST(NativeStress, CommonMapSnapshotsAreWhole) {
  CommMap& map = *CommMap::GetInstance();
  const int rounds = Iterations();
  Mismatches mismatches;
  std::atomic<long> calls{0};
  OnAllThreads([&](int t) {
    const std::string a = "stress_" + std::to_string(t) + "_a";
    const std::string b = "stress_" + std::to_string(t) + "_b";
    long made = 0;
    for (int round = 1; round <= rounds; ++round) {
      if (t % 2 == 0) {
        {
          const std::lock_guard<std::mutex> lock(CommMap::Mutex());
          map[a] = round;
        }
        {
          const std::lock_guard<std::mutex> lock(CommMap::Mutex());
          map[b] = round;
        }
        made += 2;
      }
      const Json::Value snapshot = map.Snapshot();
      ++made;
      if (!snapshot.isObject() && !snapshot.isNull()) mismatches.Add("snapshot is not an object");
      if (!snapshot.isObject()) continue;
      for (int writer = 0; writer < kThreads; writer += 2) {
        const std::string wa = "stress_" + std::to_string(writer) + "_a";
        const std::string wb = "stress_" + std::to_string(writer) + "_b";
        const Json::Value* va = snapshot.find(wa.data(), wa.data() + wa.size());
        const Json::Value* vb = snapshot.find(wb.data(), wb.data() + wb.size());
        const int ia = va != nullptr ? va->asInt() : 0;
        const int ib = vb != nullptr ? vb->asInt() : 0;
        if (ia - ib != 0 && ia - ib != 1) {
          mismatches.Add("torn snapshot: " + wa + "=" + std::to_string(ia) + ", " + wb + "=" +
                         std::to_string(ib));
        }
        if (writer == t && (ia != round || ib != round)) {
          mismatches.Add("thread " + std::to_string(t) + " does not see its own last write");
        }
      }
    }
    calls.fetch_add(made);
  });
  ReportCalls("the common map", calls.load());
  EXPECT_EQ(0, mismatches.count()) << mismatches.first();
}

}  // namespace
