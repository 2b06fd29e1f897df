// AES-128-CBC encryption and decryption and CTR: ours through the exported
// functions and through the context API, OpenSSL through EVP (padding off),
// on the same key, iv and input.
//
// Rows per operation (impl names; in a run with OpenSSL's AES-NI masked
// "ours" reads as our constant-time back end in use, "vperm" or "portable",
// and "openssl" reads "openssl_noaesni"):
//   ours          AES_CBC_encrypt_buffer etc. with key and iv on every call;
//                 the same key each time, so the thread keeps its schedule
//   ours_ctx      a Context keyed once, only the iv reset per call
//   ours_rekey    exported functions, alternating between two keys: every
//                 call expands its key
//   openssl       an EVP context keyed once, the iv reset per call
//   openssl_rekey EVP re-initialised with key and iv on every call,
//                 alternating between the same two keys
// and "aes_cbc_encrypt_<n>threads": ours, ours_ctx and openssl at 64 B and
// 1 KiB on 1, 2, 4 and 8 threads at once (total throughput), each thread
// with buffers of its own and, for openssl, one EVP context per thread;
// ours shares the module state of the exported functions across the
// threads, which at 64 B is most of what a call does.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "crypto/aes.h"
#include "crypto/aes_core.h"
#include "summary.h"

namespace bench {
namespace {

enum class Op { kCbcEncrypt, kCbcDecrypt, kCtr };

constexpr int64_t kSizes[] = {64, 1024, 16384};

// The threaded rows: CBC encryption of these many bytes per call; the goals
// are at the larger.
constexpr int kThreadCounts[] = {1, 2, 4, 8};
constexpr int64_t kThreadedSmall = 64;
constexpr int64_t kThreadedSize = 1024;

std::string ThreadedGroup(int threads) {
  return "aes_cbc_encrypt_" + std::to_string(threads) + (threads == 1 ? "thread" : "threads");
}

const char* GroupName(Op op) {
  switch (op) {
    case Op::kCbcEncrypt:
      return "aes_cbc_encrypt";
    case Op::kCbcDecrypt:
      return "aes_cbc_decrypt";
    case Op::kCtr:
      return "aes_ctr";
  }
  return "";
}

struct Keys {
  std::vector<uint8_t> key[2] = {Bytes(16, 100), Bytes(16, 200)};
  std::vector<uint8_t> iv = Bytes(16, 101);
};

const Keys& TheKeys() {
  static const Keys keys;
  return keys;
}

std::string OursName() { return Mode().openssl_aesni_masked ? Mode().backend : "ours"; }
std::string OpensslName() { return Mode().openssl_aesni_masked ? "openssl_noaesni" : "openssl"; }

// --- ours ---

void OursApi(Op op, const uint8_t* key, const uint8_t* iv, uint8_t* in, uint8_t* out, uint32_t n) {
  switch (op) {
    case Op::kCbcEncrypt:
      AES_CBC_encrypt_buffer(out, in, n, key, iv);
      break;
    case Op::kCbcDecrypt:
      AES_CBC_decrypt_buffer(out, in, n, key, iv);
      break;
    case Op::kCtr:
      AES_CTR_xcrypt_buffer(out, in, n, key, iv);
      break;
  }
}

void OursContext(Op op, const vandrel::aes::Context& ctx, const uint8_t* iv, const uint8_t* in,
                 uint8_t* out, std::size_t n) {
  uint8_t chain[16];
  std::memcpy(chain, iv, sizeof chain);
  switch (op) {
    case Op::kCbcEncrypt:
      vandrel::aes::CbcEncrypt(ctx, chain, in, out, n / 16);
      break;
    case Op::kCbcDecrypt:
      vandrel::aes::CbcDecrypt(ctx, chain, in, out, n / 16);
      break;
    case Op::kCtr:
      vandrel::aes::CtrXcrypt(ctx, chain, in, out, n);
      break;
  }
}

// --- OpenSSL ---

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct CipherFree {
  void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};

class Evp {
 public:
  explicit Evp(Op op)
      : op_(op),
        cipher_(EVP_CIPHER_fetch(nullptr, op == Op::kCtr ? "AES-128-CTR" : "AES-128-CBC", nullptr)),
        ctx_(EVP_CIPHER_CTX_new()) {
    Init(TheKeys().key[0].data(), TheKeys().iv.data(), cipher_.get());
    EVP_CIPHER_CTX_set_padding(ctx_.get(), 0);
  }

  bool ok() const { return cipher_ && ctx_; }

  // A null key keeps the installed one.
  bool Run(const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out, int n) {
    if (!Init(key, iv, nullptr)) return false;
    int written = 0;
    const int done = op_ == Op::kCbcDecrypt ? EVP_DecryptUpdate(ctx_.get(), out, &written, in, n)
                                            : EVP_EncryptUpdate(ctx_.get(), out, &written, in, n);
    return done == 1 && written == n;
  }

 private:
  bool Init(const uint8_t* key, const uint8_t* iv, const EVP_CIPHER* cipher) {
    return (op_ == Op::kCbcDecrypt
                ? EVP_DecryptInit_ex2(ctx_.get(), cipher, key, iv, nullptr)
                : EVP_EncryptInit_ex2(ctx_.get(), cipher, key, iv, nullptr)) == 1;
  }

  Op op_;
  std::unique_ptr<EVP_CIPHER, CipherFree> cipher_;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx_;
};

// Every impl gives OpenSSL's bytes for every op and size, or the run's AES
// rows are skipped with an error: a fast wrong answer is no figure.
const std::string& Disagreement() {
  static const std::string problem = [] {
    const Keys& k = TheKeys();
    for (const Op op : {Op::kCbcEncrypt, Op::kCbcDecrypt, Op::kCtr}) {
      for (const int64_t size : kSizes) {
        const auto n = static_cast<std::size_t>(size);
        std::vector<uint8_t> in = Bytes(n, 7);
        std::vector<uint8_t> want(n), api(n), ctx_out(n);
        Evp evp(op);
        if (!evp.ok() ||
            !evp.Run(nullptr, k.iv.data(), in.data(), want.data(), static_cast<int>(n))) {
          return std::string("OpenSSL's EVP failed for ") + GroupName(op);
        }
        OursApi(op, k.key[0].data(), k.iv.data(), in.data(), api.data(), static_cast<uint32_t>(n));
        vandrel::aes::Context ctx;
        vandrel::aes::ExpandKey(ctx, k.key[0].data());
        OursContext(op, ctx, k.iv.data(), in.data(), ctx_out.data(), n);
        if (api != want || ctx_out != want) {
          return std::string("our ") + GroupName(op) + " differs from OpenSSL at " +
                 std::to_string(size) + " bytes";
        }
      }
    }
    return std::string();
  }();
  return problem;
}

bool Agreed(benchmark::State& state) {
  if (Disagreement().empty()) return true;
  state.SkipWithError(Disagreement().c_str());
  return false;
}

struct Buffers {
  explicit Buffers(int64_t size) : n(static_cast<std::size_t>(size)), in(Bytes(n, 7)), out(n) {}
  std::size_t n;
  std::vector<uint8_t> in;
  std::vector<uint8_t> out;
};

void Finish(benchmark::State& state, std::size_t n) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BenchOurs(benchmark::State& state, Op op) {
  if (!Agreed(state)) return;
  Buffers b(state.range(0));
  const Keys& k = TheKeys();
  for (auto _ : state) {
    OursApi(op, k.key[0].data(), k.iv.data(), b.in.data(), b.out.data(),
            static_cast<uint32_t>(b.n));
    benchmark::DoNotOptimize(b.out.data());
    benchmark::ClobberMemory();
  }
  Finish(state, b.n);
}

void BenchOursRekey(benchmark::State& state, Op op) {
  if (!Agreed(state)) return;
  Buffers b(state.range(0));
  const Keys& k = TheKeys();
  std::size_t turn = 0;
  for (auto _ : state) {
    OursApi(op, k.key[turn].data(), k.iv.data(), b.in.data(), b.out.data(),
            static_cast<uint32_t>(b.n));
    turn ^= 1;
    benchmark::DoNotOptimize(b.out.data());
    benchmark::ClobberMemory();
  }
  Finish(state, b.n);
}

void BenchOursContext(benchmark::State& state, Op op) {
  if (!Agreed(state)) return;
  Buffers b(state.range(0));
  const Keys& k = TheKeys();
  vandrel::aes::Context ctx;
  vandrel::aes::ExpandKey(ctx, k.key[0].data());
  for (auto _ : state) {
    OursContext(op, ctx, k.iv.data(), b.in.data(), b.out.data(), b.n);
    benchmark::DoNotOptimize(b.out.data());
    benchmark::ClobberMemory();
  }
  Finish(state, b.n);
}

void BenchOpenssl(benchmark::State& state, Op op, bool rekey) {
  if (!Agreed(state)) return;
  Buffers b(state.range(0));
  const Keys& k = TheKeys();
  Evp evp(op);
  std::size_t turn = 0;
  for (auto _ : state) {
    const uint8_t* key = rekey ? k.key[turn].data() : nullptr;
    turn ^= 1;
    if (!evp.Run(key, k.iv.data(), b.in.data(), b.out.data(), static_cast<int>(b.n))) {
      state.SkipWithError("EVP failed");
      break;
    }
    benchmark::DoNotOptimize(b.out.data());
    benchmark::ClobberMemory();
  }
  Finish(state, b.n);
}

void Register(const std::string& name, void (*fn)(benchmark::State&, Op), Op op) {
  benchmark::RegisterBenchmark(name.c_str(), fn, op)
      ->Arg(kSizes[0])
      ->Arg(kSizes[1])
      ->Arg(kSizes[2]);
}

}  // namespace

void RegisterAes() {
  const std::string ours = OursName();
  const std::string openssl = OpensslName();
  for (const Op op : {Op::kCbcEncrypt, Op::kCbcDecrypt, Op::kCtr}) {
    const std::string group = GroupName(op);
    Register(group + "/" + ours, BenchOurs, op);
    Register(group + "/" + ours + "_ctx", BenchOursContext, op);
    Register(group + "/" + ours + "_rekey", BenchOursRekey, op);
    benchmark::RegisterBenchmark((group + "/" + openssl).c_str(), BenchOpenssl, op, false)
        ->Arg(kSizes[0])
        ->Arg(kSizes[1])
        ->Arg(kSizes[2]);
    benchmark::RegisterBenchmark((group + "/" + openssl + "_rekey").c_str(), BenchOpenssl, op, true)
        ->Arg(kSizes[0])
        ->Arg(kSizes[1])
        ->Arg(kSizes[2]);

    AddPair({group, ours, openssl});
    AddPair({group, ours + "_ctx", openssl});
    AddPair({group, ours + "_rekey", openssl + "_rekey"});
  }

  // The exported function on 1, 2, 4 and 8 threads at once, against the
  // context API and OpenSSL; each thread keeps its own buffers, context or
  // EVP context. Total throughput.
  for (const int threads : kThreadCounts) {
    const std::string group = ThreadedGroup(threads);
    for (const auto& [impl, fn] :
         {std::pair{ours, &BenchOurs}, std::pair{ours + "_ctx", &BenchOursContext}}) {
      benchmark::RegisterBenchmark((group + "/" + impl).c_str(), fn, Op::kCbcEncrypt)
          ->Arg(kThreadedSmall)
          ->Arg(kThreadedSize)
          ->Threads(threads)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark((group + "/" + openssl).c_str(), BenchOpenssl, Op::kCbcEncrypt,
                                 false)
        ->Arg(kThreadedSmall)
        ->Arg(kThreadedSize)
        ->Threads(threads)
        ->UseRealTime();
    AddPair({group, ours, openssl});
    AddPair({group, ours + "_ctx", openssl});
  }

  if (Mode().openssl_aesni_masked) {
    AddGoal({{"aes_cbc_encrypt", ours, openssl}, 16384, 0.25});
    AddGoal({{"aes_cbc_decrypt", ours, openssl}, 16384, 0.4});
  } else {
    AddGoal({{"aes_cbc_encrypt", ours, openssl}, 16384, 0.95});
    AddGoal({{"aes_cbc_decrypt", ours, openssl}, 16384, 0.8});
    AddGoal({{"aes_ctr", ours, openssl}, 16384, 0.8});
    AddGoal({{ThreadedGroup(4), ours, openssl}, kThreadedSize, 0.9});
    AddGoal({{ThreadedGroup(8), ours, openssl}, kThreadedSize, 0.9});
  }
}

}  // namespace bench
