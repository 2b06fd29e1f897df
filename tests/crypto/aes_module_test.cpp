// The five exported functions and their process-wide state (schedule of the
// last key, CBC chaining value), checked against NIST SP 800-38A F.2 and
// F.5 and FIPS-197 C.1, also with two threads taking turns on one message.
// Every test installs its own key and iv first, so no test depends on
// another's leftovers.
#include <gtest/gtest.h>
#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "aes_test_support.h"
#include "aes_vectors.h"
#include "crypto/aes.h"
#include "crypto/aes_core.h"
#include "crypto/aes_module_state.h"

extern "C" int vandrel_aes_c_header_check(void);

namespace vandrel::aes::testing {
namespace {

namespace vectors = test_support::aes_vectors;

const Bytes kKey = FromHex(vectors::kSp800Key);
const Bytes kIv = FromHex(vectors::kSp800Cbc.iv);
const Bytes kNonce = FromHex(vectors::kSp800Ctr.iv);
const Bytes kPlain = FromHex(vectors::kSp800Plain);
const Bytes kCbcCipher = FromHex(vectors::kSp800Cbc.cipher);
const Bytes kCtrCipher = FromHex(vectors::kSp800Ctr.cipher);
const Bytes kFipsKey = FromHex(vectors::kFips197C1.key);
const Bytes kFipsPlain = FromHex(vectors::kFips197C1.plain);
const Bytes kFipsCipher = FromHex(vectors::kFips197C1.cipher);

constexpr uint8_t kGuard = 0xa5;

TEST(AesModule, UsesTheBackendTheEnvironmentAsksFor) {
  const char* wanted = std::getenv("VANDREL_AES_BACKEND");
  if (wanted != nullptr && FindBackend(wanted) != nullptr) {
    EXPECT_STREQ(ActiveBackendName(), wanted);
  } else {
    // Automatic: the AES instructions there are, else byte shuffles, else
    // the portable back end.
    const Backend* best = AesNiBackend() != nullptr   ? AesNiBackend()
                          : Armv8Backend() != nullptr ? Armv8Backend()
                          : VpermBackend() != nullptr ? VpermBackend()
                                                      : &PortableBackend();
    EXPECT_STREQ(ActiveBackendName(), best->name);
  }
}

// One CBC call of a message split into several: the first call passes what
// `key` and `iv` say, each later one likewise.
struct CbcCall {
  std::size_t length;
  bool key;
  enum { kGivenIv, kNullIv, kChainAsIv } iv;
};

struct CbcSplit {
  const char* name;
  std::vector<CbcCall> calls;
};

const CbcSplit kSplits[] = {
    {"OneCall", {{64, true, CbcCall::kGivenIv}}},
    {"BlockByBlock",
     {{16, true, CbcCall::kGivenIv},
      {16, false, CbcCall::kNullIv},
      {16, false, CbcCall::kNullIv},
      {16, false, CbcCall::kNullIv}}},
    {"ThreeBlocksThenOne", {{48, true, CbcCall::kGivenIv}, {16, false, CbcCall::kNullIv}}},
    {"EmptyCallInstallsKeyAndIv", {{0, true, CbcCall::kGivenIv}, {64, false, CbcCall::kNullIv}}},
    {"NullKeyWithTheChainAsExplicitIv",
     {{32, true, CbcCall::kGivenIv}, {32, false, CbcCall::kChainAsIv}}},
    {"SameKeyAgainMidMessage", {{16, true, CbcCall::kGivenIv}, {48, true, CbcCall::kNullIv}}},
};

void RunSplit(const CbcSplit& split, bool encrypt) {
  SCOPED_TRACE(split.name);
  Bytes in = encrypt ? kPlain : kCbcCipher;
  const Bytes& expected = encrypt ? kCbcCipher : kPlain;
  const Bytes original = in;
  Bytes out(64 + 16, kGuard);
  std::size_t at = 0;
  for (const CbcCall& call : split.calls) {
    const uint8_t* key = call.key ? kKey.data() : nullptr;
    const uint8_t* iv = nullptr;
    if (call.iv == CbcCall::kGivenIv) iv = kIv.data();
    // The chaining value is the previous cipher-text block either way.
    if (call.iv == CbcCall::kChainAsIv) iv = &kCbcCipher[at - 16];
    const auto length = static_cast<uint32_t>(call.length);
    if (encrypt) {
      AES_CBC_encrypt_buffer(&out[at], &in[at], length, key, iv);
    } else {
      AES_CBC_decrypt_buffer(&out[at], &in[at], length, key, iv);
    }
    at += call.length;
  }
  EXPECT_EQ(ToHex(out.data(), 64), ToHex(expected));
  EXPECT_EQ(ToHex(&out[64], 16), ToHex(Bytes(16, kGuard)));
  EXPECT_EQ(ToHex(in), ToHex(original));
}

TEST(AesModule, CbcEncryptionSplitAcrossCallsMatchesSp800_38aF21) {
  for (const CbcSplit& split : kSplits) RunSplit(split, true);
}

TEST(AesModule, CbcDecryptionSplitAcrossCallsMatchesSp800_38aF22) {
  for (const CbcSplit& split : kSplits) RunSplit(split, false);
}

// Runs each function given to Run() on a thread of its own, one at a time:
// a second thread to take part in a message, with its own context.
class Worker {
 public:
  Worker() : thread_([this] { Serve(); }) {}
  ~Worker() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Run(std::function<void()> work) {
    std::unique_lock<std::mutex> hold(mutex_);
    work_ = std::move(work);
    wake_.notify_all();
    wake_.wait(hold, [this] { return !work_; });
  }

 private:
  void Serve() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [this] { return stop_ || work_; });
      if (stop_) return;
      work_();
      work_ = nullptr;
      wake_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::function<void()> work_;
  bool stop_ = false;
  std::thread thread_;
};

// One step of a message that two threads take turns on: CBC over the next
// `length` bytes (a null key or iv where it says so), or an ECB or CTR call
// that installs `key` without touching the chain.
struct TurnStep {
  int thread;  // 0 or 1
  enum { kCbc, kEcb, kCtr } what;
  std::size_t length;
  const Bytes* key;
  bool iv;
};

struct Turns {
  const char* name;
  bool encrypt;
  std::vector<TurnStep> steps;
};

// clang-format off
const Turns kTurns[] = {
    {"ANewThreadContinuesTheChain", true,
     {{0, TurnStep::kCbc, 32, &kKey, true}, {1, TurnStep::kCbc, 32, nullptr, false}}},
    {"AThreadThatHeldAnotherKeyTakesTheInstalledOne", true,
     {{1, TurnStep::kEcb, 0, &kFipsKey, false},
      {0, TurnStep::kCbc, 32, &kKey, true},
      {1, TurnStep::kCbc, 32, nullptr, false}}},
    {"BlockByBlockInTurns", true,
     {{0, TurnStep::kCbc, 16, &kKey, true},
      {1, TurnStep::kCbc, 16, nullptr, false},
      {0, TurnStep::kCbc, 16, nullptr, false},
      {1, TurnStep::kCbc, 16, nullptr, false}}},
    {"TheKeyOfAnEcbCallElsewhere", true,
     {{0, TurnStep::kEcb, 0, &kKey, false}, {1, TurnStep::kCbc, 64, nullptr, true}}},
    {"TheKeyOfACtrCallElsewhere", true,
     {{0, TurnStep::kCbc, 0, &kFipsKey, true},
      {0, TurnStep::kCtr, 0, &kKey, false},
      {1, TurnStep::kCbc, 64, nullptr, true}}},
    {"AGivenKeyWithTheChainLeftElsewhere", true,
     {{0, TurnStep::kCbc, 16, &kKey, true}, {1, TurnStep::kCbc, 48, &kKey, false}}},
    {"DecryptionInTurns", false,
     {{0, TurnStep::kCbc, 32, &kKey, true}, {1, TurnStep::kCbc, 32, nullptr, false}}},
};
// clang-format on

TEST(AesModule, ACallContinuesWhatACallOnAnotherThreadLeft) {
  Worker workers[2];
  for (const Turns& turns : kTurns) {
    SCOPED_TRACE(turns.name);
    Bytes in = turns.encrypt ? kPlain : kCbcCipher;
    Bytes out(64, kGuard);
    std::size_t at = 0;
    for (const TurnStep& step : turns.steps) {
      const uint8_t* key = step.key != nullptr ? step.key->data() : nullptr;
      const uint8_t* iv = step.iv ? kIv.data() : nullptr;
      workers[step.thread].Run([&] {
        Bytes scratch(16);
        const auto length = static_cast<uint32_t>(step.length);
        switch (step.what) {
          case TurnStep::kEcb:
            AES_ECB_encrypt(kFipsPlain.data(), key, scratch.data(), 16);
            break;
          case TurnStep::kCtr:
            AES_CTR_xcrypt_buffer(scratch.data(), scratch.data(), 16, key, kNonce.data());
            break;
          case TurnStep::kCbc:
            if (turns.encrypt) {
              AES_CBC_encrypt_buffer(&out[at], &in[at], length, key, iv);
            } else {
              AES_CBC_decrypt_buffer(&out[at], &in[at], length, key, iv);
            }
            break;
        }
      });
      if (step.what == TurnStep::kCbc) at += step.length;
    }
    EXPECT_EQ(ToHex(out), ToHex(turns.encrypt ? kCbcCipher : kPlain));
  }
}

// Each call on a thread of its own that has ended before the next call: the
// chain of the first and the keys of the others are what later calls see,
// also when a new thread takes over what an ended one held.
TEST(AesModule, WhatAThreadLeftOutlivesIt) {
  const auto on_a_thread_that_ends = [](const std::function<void()>& call) {
    std::thread(call).join();
  };
  Bytes in = kPlain;
  Bytes out(64, kGuard);
  on_a_thread_that_ends(
      [&] { AES_CBC_encrypt_buffer(out.data(), in.data(), 32, kKey.data(), kIv.data()); });
  on_a_thread_that_ends([&] {
    Bytes scratch(16);
    AES_ECB_encrypt(kPlain.data(), kFipsKey.data(), scratch.data(), 16);
  });
  Bytes block(16);
  on_a_thread_that_ends([&] { AES_ECB_encrypt(kFipsPlain.data(), nullptr, block.data(), 16); });
  EXPECT_EQ(ToHex(block), ToHex(kFipsCipher));
  on_a_thread_that_ends([&] {
    Bytes scratch(16);
    AES_CTR_xcrypt_buffer(scratch.data(), in.data(), 16, kKey.data(), kNonce.data());
  });
  AES_CBC_encrypt_buffer(&out[32], &in[32], 32, nullptr, nullptr);
  EXPECT_EQ(ToHex(out), ToHex(kCbcCipher));
}

// The thread's key cache tells keys apart by every byte: right after a
// key, one that differs from it in a single byte encrypts as it does on a
// thread that has cached nothing.
TEST(AesModule, AKeyThatDiffersInOneByteIsExpandedAnew) {
  for (const std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{15}}) {
    Bytes other = kFipsKey;
    other[at] ^= 0x01;
    Bytes fresh(16);
    std::thread([&] { AES_ECB_encrypt(kFipsPlain.data(), other.data(), fresh.data(), 16); }).join();
    Bytes first(16);
    Bytes second(16);
    AES_ECB_encrypt(kFipsPlain.data(), kFipsKey.data(), first.data(), 16);
    AES_ECB_encrypt(kFipsPlain.data(), other.data(), second.data(), 16);
    EXPECT_EQ(ToHex(first), ToHex(kFipsCipher)) << "byte " << at;
    EXPECT_EQ(ToHex(second), ToHex(fresh)) << "byte " << at;
    EXPECT_NE(ToHex(second), ToHex(kFipsCipher)) << "byte " << at;
  }
}

// A thread-local whose destructor makes a call. Made before its thread's
// first AES call, it is destroyed after what that call set up for the
// thread has been given back.
struct CallAtThreadEnd {
  std::function<void()> call;
  ~CallAtThreadEnd() {
    if (call) call();
  }
};

// The full call made at the thread's very end leaves its key and chain to
// the next call that reads the state, as any other full call does.
TEST(AesModule, ACallFromAThreadLocalDestructorAfterTheThreadsEndIsKept) {
  Bytes in = kPlain;
  Bytes out(64, kGuard);
  std::thread([&] {
    thread_local CallAtThreadEnd at_end;
    at_end.call = [&] {
      AES_CBC_encrypt_buffer(out.data(), in.data(), 32, kKey.data(), kIv.data());
    };
    Bytes scratch(16);
    AES_ECB_encrypt(kFipsPlain.data(), kFipsKey.data(), scratch.data(), 16);
  }).join();
  AES_CBC_encrypt_buffer(&out[32], &in[32], 32, nullptr, nullptr);
  EXPECT_EQ(ToHex(out), ToHex(kCbcCipher));
}

// Threads that end one after another take turns on one slot, also when
// their last call comes from a thread-local destructor after the end.
TEST(AesModule, ThreadsThatHaveEndedGiveTheirSlotsBack) {
  const std::size_t before = SlotsMade();
  for (int i = 0; i < 40; ++i) {
    std::thread([] {
      Bytes in = kPlain;
      Bytes out(32);
      thread_local CallAtThreadEnd at_end;
      at_end.call = [] {
        Bytes late_in = kPlain;
        Bytes late_out(32);
        AES_CBC_encrypt_buffer(late_out.data(), late_in.data(), 32, kKey.data(), kIv.data());
      };
      AES_CBC_encrypt_buffer(out.data(), in.data(), 32, kKey.data(), kIv.data());
    }).join();
  }
  EXPECT_LE(SlotsMade(), before + 1);
}

// Calls from a pthread key's destructor, which runs after every
// thread_local destructor of its thread, and on the key's road (aes.cpp)
// after the module's own key when this key is made later: the first half of
// a message encrypted there, its chain kept for the next call, and the slot
// given back by each of many threads that end so.
struct LateCall {
  Bytes* out;
  const Bytes* in;
};

void CallAtKeyEnd(void* value) {
  auto* late = static_cast<LateCall*>(value);
  AES_CBC_encrypt_buffer(late->out->data(), const_cast<uint8_t*>(late->in->data()), 32, kKey.data(),
                         kIv.data());
}

TEST(AesModule, CallsFromAKeyDestructorAtTheThreadsEndAreKeptAndGiveTheirSlotsBack) {
  Bytes scratch(16);
  AES_ECB_encrypt(kFipsPlain.data(), kFipsKey.data(), scratch.data(), 16);
  pthread_key_t key;
  ASSERT_EQ(pthread_key_create(&key, CallAtKeyEnd), 0);
  const std::size_t before = SlotsMade();
  const Bytes in = kPlain;
  for (int i = 0; i < 40; ++i) {
    Bytes out(64, kGuard);
    LateCall late{&out, &in};
    std::thread([&] {
      Bytes block(16);
      AES_ECB_encrypt(kFipsPlain.data(), kFipsKey.data(), block.data(), 16);
      pthread_setspecific(key, &late);
    }).join();
    Bytes rest = in;
    AES_CBC_encrypt_buffer(&out[32], &rest[32], 32, nullptr, nullptr);
    ASSERT_EQ(ToHex(out), ToHex(kCbcCipher)) << "thread " << i;
  }
  EXPECT_LE(SlotsMade(), before + 1);
  pthread_key_delete(key);
}

TEST(AesModule, EmptyCbcCallWritesNothing) {
  Bytes out(16, kGuard);
  Bytes in = kPlain;
  AES_CBC_encrypt_buffer(out.data(), in.data(), 0, kKey.data(), kIv.data());
  AES_CBC_decrypt_buffer(out.data(), in.data(), 0, kKey.data(), kIv.data());
  EXPECT_EQ(ToHex(out), ToHex(Bytes(16, kGuard)));
}

TEST(AesModule, NullBuffersStillInstallKeyAndIv) {
  AES_ECB_encrypt(kFipsPlain.data(), kFipsKey.data(), nullptr, 16);
  AES_CBC_encrypt_buffer(nullptr, nullptr, 64, kKey.data(), kIv.data());
  Bytes in = kPlain;
  Bytes out(64);
  AES_CBC_encrypt_buffer(out.data(), in.data(), 64, nullptr, nullptr);
  EXPECT_EQ(ToHex(out), ToHex(kCbcCipher));
  AES_CTR_xcrypt_buffer(nullptr, nullptr, 64, kFipsKey.data(), kNonce.data());
  AES_ECB_encrypt(kFipsPlain.data(), nullptr, out.data(), 16);
  EXPECT_EQ(ToHex(out.data(), 16), ToHex(kFipsCipher));
}

TEST(AesModule, PartialFinalCbcBlockIsWrittenButNotChained) {
  Bytes in(kPlain.begin(), kPlain.begin() + 20);
  Bytes out(32, kGuard);
  AES_CBC_encrypt_buffer(out.data(), in.data(), 20, kKey.data(), kIv.data());
  EXPECT_EQ(ToHex(out.data(), 16), ToHex(kCbcCipher.data(), 16));
  EXPECT_NE(ToHex(&out[16], 16), ToHex(Bytes(16, kGuard)));
  EXPECT_EQ(ToHex(in), ToHex(kPlain.data(), 20));
  // The chain is still the first block's cipher text.
  Bytes next(kPlain.begin() + 16, kPlain.begin() + 32);
  AES_CBC_encrypt_buffer(out.data(), next.data(), 16, nullptr, nullptr);
  EXPECT_EQ(ToHex(out.data(), 16), ToHex(&kCbcCipher[16], 16));
}

TEST(AesModule, CbcDecryptionOfAPartialBlockTouchesOnlyWholeBlocks) {
  // 37 bytes: two whole blocks and five bytes that are neither read into
  // the chain nor written.
  Bytes in(kCbcCipher.begin(), kCbcCipher.begin() + 37);
  Bytes out(48, kGuard);
  AES_CBC_decrypt_buffer(out.data(), in.data(), 37, kKey.data(), kIv.data());
  EXPECT_EQ(ToHex(out.data(), 32), ToHex(kPlain.data(), 32));
  EXPECT_EQ(ToHex(&out[32], 16), ToHex(Bytes(16, kGuard)));
  Bytes rest(kCbcCipher.begin() + 32, kCbcCipher.end());
  AES_CBC_decrypt_buffer(out.data(), rest.data(), 32, nullptr, nullptr);
  EXPECT_EQ(ToHex(out.data(), 32), ToHex(&kPlain[32], 32));
}

TEST(AesModule, CbcEncryptionInPlace) {
  Bytes buffer = kPlain;
  AES_CBC_encrypt_buffer(buffer.data(), buffer.data(), 64, kKey.data(), kIv.data());
  EXPECT_EQ(ToHex(buffer), ToHex(kCbcCipher));
}

TEST(AesModule, EcbTransformsTheFirstBlockAndCopiesTheRest) {
  Bytes in = kFipsPlain;
  in.insert(in.end(), kPlain.begin(), kPlain.begin() + 20);
  Bytes out(36, kGuard);
  AES_ECB_encrypt(in.data(), kFipsKey.data(), out.data(), 36);
  EXPECT_EQ(ToHex(out.data(), 16), ToHex(kFipsCipher));
  EXPECT_EQ(ToHex(&out[16], 20), ToHex(kPlain.data(), 20));

  Bytes back(36, kGuard);
  AES_ECB_decrypt(out.data(), kFipsKey.data(), back.data(), 36);
  EXPECT_EQ(ToHex(back), ToHex(in));

  Bytes block = kFipsCipher;
  AES_ECB_decrypt(block.data(), kFipsKey.data(), block.data(), 16);
  EXPECT_EQ(ToHex(block), ToHex(kFipsPlain));
}

TEST(AesModule, EcbAndCtrInstallTheirKeyForLaterCbcCalls) {
  Bytes out(64);
  Bytes in = kPlain;
  AES_ECB_encrypt(kFipsPlain.data(), kKey.data(), out.data(), 16);
  AES_CBC_encrypt_buffer(out.data(), in.data(), 64, nullptr, kIv.data());
  EXPECT_EQ(ToHex(out), ToHex(kCbcCipher));

  AES_ECB_encrypt(kFipsPlain.data(), kFipsKey.data(), out.data(), 16);
  AES_CTR_xcrypt_buffer(out.data(), in.data(), 16, kKey.data(), kNonce.data());
  AES_CBC_encrypt_buffer(out.data(), in.data(), 64, nullptr, kIv.data());
  EXPECT_EQ(ToHex(out), ToHex(kCbcCipher));
}

TEST(AesModule, CtrLeavesTheCbcChainAlone) {
  Bytes in = kPlain;
  Bytes out(64);
  AES_CBC_encrypt_buffer(out.data(), in.data(), 16, kKey.data(), kIv.data());
  Bytes scratch(64);
  AES_CTR_xcrypt_buffer(scratch.data(), in.data(), 64, kKey.data(), kNonce.data());
  AES_CBC_encrypt_buffer(&out[16], &in[16], 48, nullptr, nullptr);
  EXPECT_EQ(ToHex(out), ToHex(kCbcCipher));
}

TEST(AesModule, CtrMatchesSp800_38aF51F52AndKeepsTheNonce) {
  struct Case {
    const char* name;
    uint32_t length;
  };
  const Case cases[] = {{"FourBlocks", 64}, {"PartialLastBlock", 60}, {"OneByte", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes in = kPlain;
    const Bytes nonce = kNonce;
    Bytes out(64, kGuard);
    AES_CTR_xcrypt_buffer(out.data(), in.data(), c.length, kKey.data(), nonce.data());
    EXPECT_EQ(ToHex(out.data(), c.length), ToHex(kCtrCipher.data(), c.length));
    EXPECT_EQ(ToHex(&out[c.length], 64 - c.length), ToHex(Bytes(64 - c.length, kGuard)));
    EXPECT_EQ(ToHex(nonce), ToHex(kNonce));
    EXPECT_EQ(ToHex(in), ToHex(kPlain));

    Bytes back(64, kGuard);
    AES_CTR_xcrypt_buffer(back.data(), out.data(), c.length, kKey.data(), nonce.data());
    EXPECT_EQ(ToHex(back.data(), c.length), ToHex(kPlain.data(), c.length));
  }
}

TEST(AesModule, CtrTwiceInPlaceRestoresTheInput) {
  Bytes buffer = kPlain;
  AES_CTR_xcrypt_buffer(buffer.data(), buffer.data(), 64, kKey.data(), kNonce.data());
  EXPECT_EQ(ToHex(buffer), ToHex(kCtrCipher));
  AES_CTR_xcrypt_buffer(buffer.data(), buffer.data(), 64, kKey.data(), kNonce.data());
  EXPECT_EQ(ToHex(buffer), ToHex(kPlain));
}

TEST(AesModule, OnceHelpersNeedNoModuleState) {
  // A chain in progress in the module ...
  Bytes in = kPlain;
  Bytes out(64);
  AES_CBC_encrypt_buffer(out.data(), in.data(), 16, kKey.data(), kIv.data());
  // ... is not disturbed by once-off calls under another key ...
  Bytes other(48);
  CbcEncryptOnce(kFipsKey.data(), kIv.data(), kPlain.data(), other.data(), 48);
  Bytes plain(48);
  CbcDecryptOnce(kFipsKey.data(), kIv.data(), other.data(), plain.data(), 48);
  EXPECT_EQ(ToHex(plain), ToHex(kPlain.data(), 48));
  // ... which give the published results under the published key.
  Bytes once(64 + 16, kGuard);
  CbcEncryptOnce(kKey.data(), kIv.data(), kPlain.data(), once.data(), 64 + 7);
  EXPECT_EQ(ToHex(once.data(), 64), ToHex(kCbcCipher));
  EXPECT_EQ(ToHex(&once[64], 16), ToHex(Bytes(16, kGuard)));
  CbcDecryptOnce(kKey.data(), kIv.data(), kCbcCipher.data(), once.data(), 64);
  EXPECT_EQ(ToHex(once.data(), 64), ToHex(kPlain));

  AES_CBC_encrypt_buffer(&out[16], &in[16], 48, nullptr, nullptr);
  EXPECT_EQ(ToHex(out), ToHex(kCbcCipher));
}

TEST(AesCHeader, CompilesAndRunsAsC) { EXPECT_EQ(vandrel_aes_c_header_check(), 0); }

}  // namespace
}  // namespace vandrel::aes::testing
