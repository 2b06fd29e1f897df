// Sixteen threads at once on what the library shares process-wide: the AES
// module state (key schedule and chaining value) behind the five block
// functions, the payload cipher built on it, and the common map. Every
// result that does not depend on another thread's call is checked against
// OpenSSL, computed before the threads start. Chained calls, which continue
// whatever state another thread left, are checked against OpenSSL
// continuing from a state that some order of the calls allows. Run it under
// ThreadSanitizer for the races.
#include <gtest/gtest.h>
#include <json/json.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "codec/hex_utils.h"
#include "common/comm_map.h"
#include "common/request_json.h"
#include "crypto/aes.h"
#include "crypto/aes_utils.h"
#include "hex_bytes.h"
#include "host/tool_kit.h"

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
  Bytes message;       // whole blocks
  Bytes cbc;           // CBC of message under key, iv
  Bytes ctr;           // CTR of message under key, nonce
  Bytes ecb;           // first block of message, ECB
  std::string plain;   // printable text, for the payload cipher
  std::string sealed;  // its sealed payload text (iv = key reversed, PKCS#7)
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
    c.sealed = ToHex(OpenSsl(EVP_aes_128_cbc(), true, Bytes(c.plain.begin(), c.plain.end()), c.key,
                             reversed, true));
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

      // Continuing whatever chain and schedule another thread left: here
      // the call must only be whole (see the mixed case below for checks).
      AES_CBC_encrypt_buffer(out.data(), in.data(), length, nullptr, nullptr);
      AES_CBC_decrypt_buffer(back.data(), out.data(), length, nullptr, nullptr);
      made += 7;
    }
    calls.fetch_add(made);
  });
  ReportCalls("the AES block functions", calls.load());
  EXPECT_EQ(0, mismatches.count()) << mismatches.first();
}

// --- Full calls mixed with chaining calls ---
//
// Every thread mixes full CBC calls (its own key and iv; some on a thread
// of their own that ends at once) with chaining calls (null key and iv)
// over blocks of its own. A chaining call must give
// OpenSSL's CBC continued from one state that some order of the calls
// allows: the key and chain left together by one call that did not start
// after it ended, with no call that ran wholly between the two. Each call
// is stamped from one clock just before it starts and just after it ends,
// so that "wholly between" is known; every chaining call leaves a chain
// of its own, which at most one later chaining call can continue.

using Block = std::array<uint8_t, kBlock>;

Block BlockAt(const uint8_t* bytes) {
  Block block;
  std::memcpy(block.data(), bytes, kBlock);
  return block;
}

// Clock readings just before a call starts and just after it ends.
struct Span {
  uint32_t start;
  uint32_t end;
};

// A chaining call over two blocks.
struct ChainingCall {
  bool encrypt = true;
  uint8_t in[2 * kBlock] = {};
  uint8_t out[2 * kBlock] = {};
  Span span = {};

  // The chain it leaves: its last cipher-text block.
  Block ChainAfter() const { return BlockAt(encrypt ? out + kBlock : in + kBlock); }
};

// One-block AES decryption under a fixed key (OpenSSL, ECB, no padding).
class BlockDecrypter {
 public:
  explicit BlockDecrypter(const uint8_t* key) : ctx_(EVP_CIPHER_CTX_new()) {
    EVP_DecryptInit_ex(ctx_, EVP_aes_128_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx_, 0);
  }
  ~BlockDecrypter() { EVP_CIPHER_CTX_free(ctx_); }
  BlockDecrypter(const BlockDecrypter&) = delete;
  BlockDecrypter& operator=(const BlockDecrypter&) = delete;

  Block operator()(const uint8_t* in) const {
    Block out{};
    int written = 0;
    EVP_DecryptUpdate(ctx_, out.data(), &written, in, static_cast<int>(kBlock));
    return out;
  }

 private:
  EVP_CIPHER_CTX* ctx_;
};

// Every call that changes the state, for the question "did one run wholly
// between these two clock readings?".
class Writers {
 public:
  void Add(const Span& span) { spans_.push_back(span); }

  void Seal() {
    std::sort(spans_.begin(), spans_.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    earliest_end_.assign(spans_.size() + 1, UINT32_MAX);
    for (size_t i = spans_.size(); i-- > 0;) {
      earliest_end_[i] = std::min(earliest_end_[i + 1], spans_[i].end);
    }
  }

  // True when a call started after `after` and ended before `before`.
  bool AnyBetween(uint32_t after, uint32_t before) const {
    const auto first = std::upper_bound(spans_.begin(), spans_.end(), after,
                                        [](uint32_t a, const Span& s) { return a < s.start; });
    return earliest_end_[static_cast<size_t>(first - spans_.begin())] < before;
  }

 private:
  std::vector<Span> spans_;
  std::vector<uint32_t> earliest_end_;
};

// The states the calls can leave: the full calls of each key (all of them
// leave that key's one chain) and each chaining call's own chain.
class StateOrder {
 public:
  // `full[k]` are the spans of the full calls that leave (key k, chains[k]).
  StateOrder(std::vector<const uint8_t*> keys, std::vector<Block> chains,
             std::vector<std::vector<Span>> full, const std::vector<ChainingCall>& calls)
      : keys_(std::move(keys)), chains_(std::move(chains)), full_(std::move(full)), calls_(calls) {
    for (const uint8_t* key : keys_) decrypt_.push_back(std::make_unique<BlockDecrypter>(key));
    for (const std::vector<Span>& spans : full_) {
      for (const Span& span : spans) writers_.Add(span);
    }
    for (size_t i = 0; i < calls_.size(); ++i) {
      writers_.Add(calls_[i].span);
      left_by_.emplace(calls_[i].ChainAfter(), i);
    }
    writers_.Seal();
  }

  // Checks every chaining call; returns what is wrong with the first few.
  void Check(Mismatches& mismatches) const {
    if (left_by_.size() != calls_.size()) mismatches.Add("two chaining calls left one chain");
    std::vector<size_t> key_of(calls_.size(), SIZE_MAX);
    std::vector<size_t> continued_by(calls_.size(), SIZE_MAX);
    std::vector<size_t> from_call(calls_.size(), SIZE_MAX);
    for (size_t x = 0; x < calls_.size(); ++x) {
      const ChainingCall& call = calls_[x];
      const std::string name = "chaining call " + std::to_string(x);
      // Under key k the first block fixes the chain it continued.
      size_t found = 0;
      Block chain{};
      for (size_t k = 0; k < keys_.size(); ++k) {
        Block c = (*decrypt_[k])(call.encrypt ? call.out : call.in);
        for (size_t i = 0; i < kBlock; ++i) c[i] ^= call.encrypt ? call.in[i] : call.out[i];
        const bool full = c == chains_[k];
        const auto left = left_by_.find(c);
        if (!full && left == left_by_.end()) continue;
        ++found;
        key_of[x] = k;
        chain = c;
        from_call[x] = full ? SIZE_MAX : left->second;
      }
      if (found != 1) {
        mismatches.Add(name + " continues " + std::to_string(found) + " states, not one");
        continue;
      }
      const size_t k = key_of[x];
      const Bytes in(call.in, call.in + sizeof call.in);
      const Bytes want =
          OpenSsl(EVP_aes_128_cbc(), call.encrypt, in, keys_[k], chain.data(), false);
      if (want != Bytes(call.out, call.out + sizeof call.out)) {
        mismatches.Add(name + " is not CBC continued from the state it began from");
      }
      uint32_t left_at = 0;
      if (from_call[x] == SIZE_MAX) {
        // The latest full call of key k that began before this call ended.
        const std::vector<Span>& spans = full_[k];
        const auto after =
            std::upper_bound(spans.begin(), spans.end(), call.span.end,
                             [](uint32_t end, const Span& s) { return end < s.start; });
        if (after == spans.begin()) {
          mismatches.Add(name + " continues a full call that began after it ended");
          continue;
        }
        left_at = std::prev(after)->end;
      } else {
        const ChainingCall& from = calls_[from_call[x]];
        if (from.span.start > call.span.end) {
          mismatches.Add(name + " continues a chaining call that began after it ended");
        }
        if (continued_by[from_call[x]] != SIZE_MAX) {
          mismatches.Add(name + " continues a chain that another call continued already");
        }
        continued_by[from_call[x]] = x;
        left_at = from.span.end;
      }
      if (writers_.AnyBetween(left_at, call.span.start)) {
        mismatches.Add(name + " continues a state that a later call had replaced");
      }
    }
    // A chaining call keeps the key: what it left pairs with the key it ran
    // under, so a state is one call's key and chain.
    for (size_t x = 0; x < calls_.size(); ++x) {
      if (from_call[x] != SIZE_MAX && key_of[from_call[x]] != key_of[x]) {
        mismatches.Add("chaining call " + std::to_string(x) +
                       " ran under another call's key than its chain's");
      }
    }
  }

 private:
  struct BlockHash {
    size_t operator()(const Block& b) const {
      uint64_t word;
      std::memcpy(&word, b.data(), sizeof word);
      return static_cast<size_t>(word);
    }
  };

  std::vector<const uint8_t*> keys_;
  std::vector<Block> chains_;
  std::vector<std::vector<Span>> full_;
  const std::vector<ChainingCall>& calls_;
  std::vector<std::unique_ptr<BlockDecrypter>> decrypt_;
  Writers writers_;
  std::unordered_map<Block, size_t, BlockHash> left_by_;
};

// Runs call() between two readings of the clock.
template <typename Call>
Span Timed(std::atomic<uint32_t>& clock, Call call) {
  Span span;
  span.start = clock.fetch_add(1);
  call();
  span.end = clock.fetch_add(1);
  return span;
}

// A chaining call over two blocks drawn from `random`.
ChainingCall Chain(std::atomic<uint32_t>& clock, std::mt19937& random, bool encrypt) {
  ChainingCall call;
  call.encrypt = encrypt;
  for (uint8_t& b : call.in) b = static_cast<uint8_t>(random());
  call.span = Timed(clock, [&] {
    if (encrypt) {
      AES_CBC_encrypt_buffer(call.out, call.in, sizeof call.in, nullptr, nullptr);
    } else {
      AES_CBC_decrypt_buffer(call.out, call.in, sizeof call.in, nullptr, nullptr);
    }
  });
  return call;
}

TEST(NativeStress, ChainingCallsContinueAStateSomeOrderAllows) {
  const std::vector<Case> cases = MakeCases();
  // Every chaining call is kept for the check, so the rounds are bounded.
  const int rounds = std::min(Iterations(), 2500);
  std::atomic<uint32_t> clock{0};

  // Key k < kThreads is thread k's. Its full calls encrypt its message or
  // decrypt its cipher text, and either leaves its last cipher-text block.
  // The last key is that of a first state, left before the threads start.
  std::vector<const uint8_t*> keys;
  std::vector<Block> chains;
  for (const Case& c : cases) {
    keys.push_back(c.key);
    chains.push_back(BlockAt(c.cbc.data() + c.cbc.size() - kBlock));
  }
  std::mt19937 random(6000);
  uint8_t first_key[kBlock];
  uint8_t first_iv[kBlock];
  uint8_t first_block[kBlock];
  for (size_t i = 0; i < kBlock; ++i) {
    first_key[i] = static_cast<uint8_t>(random());
    first_iv[i] = static_cast<uint8_t>(random());
    first_block[i] = static_cast<uint8_t>(random());
  }
  const Span first = Timed(clock, [&] {
    AES_CBC_encrypt_buffer(first_block, first_block, kBlock, first_key, first_iv);
  });
  keys.push_back(first_key);
  chains.push_back(BlockAt(first_block));

  Mismatches mismatches;
  std::vector<std::vector<Span>> full(kThreads + 1);
  full[kThreads].push_back(first);
  std::vector<std::vector<ChainingCall>> chaining(kThreads);
  OnAllThreads([&](int t) {
    const Case& c = cases[static_cast<size_t>(t)];
    std::vector<Span>& spans = full[static_cast<size_t>(t)];
    std::vector<ChainingCall>& calls = chaining[static_cast<size_t>(t)];
    spans.reserve(2 * static_cast<size_t>(rounds));
    calls.reserve(3 * static_cast<size_t>(rounds));
    std::mt19937 blocks(7000 + static_cast<uint32_t>(t));
    Bytes in = c.message;
    Bytes cbc = c.cbc;
    Bytes out(c.message.size());
    const auto length = static_cast<uint32_t>(c.message.size());
    for (int round = 0; round < rounds; ++round) {
      const auto encrypt = [&] {
        AES_CBC_encrypt_buffer(out.data(), in.data(), length, c.key, c.iv);
      };
      // Now and then on a thread that ends at once, whose state must then
      // outlive it, while other threads come and go too.
      if (round % 40 == t % 40) {
        spans.push_back(Timed(clock, [&] { std::thread(encrypt).join(); }));
      } else {
        spans.push_back(Timed(clock, encrypt));
      }
      if (out != c.cbc) mismatches.Add("full CBC encryption, thread " + std::to_string(t));
      calls.push_back(Chain(clock, blocks, true));
      spans.push_back(Timed(
          clock, [&] { AES_CBC_decrypt_buffer(out.data(), cbc.data(), length, c.key, c.iv); }));
      if (out != c.message) mismatches.Add("full CBC decryption, thread " + std::to_string(t));
      calls.push_back(Chain(clock, blocks, false));
      calls.push_back(Chain(clock, blocks, round % 2 == 0));
    }
  });

  // And the state they all left, continued once more.
  std::vector<ChainingCall> calls;
  for (const std::vector<ChainingCall>& some : chaining) {
    calls.insert(calls.end(), some.begin(), some.end());
  }
  calls.push_back(Chain(clock, random, true));
  ReportCalls("full and chaining CBC calls mixed", static_cast<long>(clock.load() / 2));

  const StateOrder order(keys, chains, full, calls);
  order.Check(mismatches);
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
// the map's mutex; readers take snapshots, and the text of a request with
// the map (written from the map itself, under the mutex, as invokeJob
// writes it). In a whole map every thread's a is its b or one ahead of it.
TEST(NativeStress, CommonMapSnapshotsAndTextsAreWhole) {
  CommMap& map = *CommMap::GetInstance();
  const int rounds = Iterations();
  Mismatches mismatches;
  std::atomic<long> calls{0};
  OnAllThreads([&](int t) {
    const std::string a = "stress_" + std::to_string(t) + "_a";
    const std::string b = "stress_" + std::to_string(t) + "_b";
    const auto check = [&](const Json::Value& seen, const char* what, int round) {
      if (!seen.isObject() && !seen.isNull())
        mismatches.Add(std::string(what) + " is not an object");
      if (!seen.isObject()) return;
      for (int writer = 0; writer < kThreads; writer += 2) {
        const std::string wa = "stress_" + std::to_string(writer) + "_a";
        const std::string wb = "stress_" + std::to_string(writer) + "_b";
        const Json::Value* va = seen.find(wa.data(), wa.data() + wa.size());
        const Json::Value* vb = seen.find(wb.data(), wb.data() + wb.size());
        const int ia = va != nullptr ? va->asInt() : 0;
        const int ib = vb != nullptr ? vb->asInt() : 0;
        if (ia - ib != 0 && ia - ib != 1) {
          mismatches.Add(std::string("torn ") + what + ": " + wa + "=" + std::to_string(ia) + ", " +
                         wb + "=" + std::to_string(ib));
        }
        if (writer == t && (ia != round || ib != round)) {
          mismatches.Add(std::string(what) + ": thread " + std::to_string(t) +
                         " does not see its own last write");
        }
      }
    };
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
      check(map.Snapshot(), "snapshot", round);
      std::string json;
      if (vandrel::WriteRequestJson("{}", &json) != vandrel::RequestJson::kWritten) {
        mismatches.Add("a request not written");
        continue;
      }
      const Json::Value request = ToolKit::ToJsonObject(json);
      check(request["common"], "request text", round);
      made += 2;
    }
    calls.fetch_add(made);
  });
  ReportCalls("the common map", calls.load());
  EXPECT_EQ(0, mismatches.count()) << mismatches.first();
}

}  // namespace
