// MD5 and hex text: ours against OpenSSL's on the same inputs.
//
//   md5/ours          MD5 object: update over the input, finalize
//   md5/openssl       MD5() of libcrypto (one call)
//   md5/openssl_evp   EVP_DigestInit_ex/Update/Final_ex, digest fetched once
//   hex_*/ours        HexUtils::HexEncode / HexDecode, result freed
//   hex_*/ours_core   the table code under them, into a caller buffer
//   hex_*/openssl     OPENSSL_buf2hexstr_ex / OPENSSL_hexstr2buf_ex with no
//                     separator ('\0'), into a caller buffer
// Hex throughput counts the binary bytes (half the text).
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "codec/hex_core.h"
#include "codec/hex_utils.h"
#include "codec/md5.h"
#include "common/heap_text.h"
#include "openssl_md5.h"
#include "summary.h"

namespace bench {
namespace {

// Called after the timed loop, since state.iterations() is the final count only then. For 1000
// iterations at 16384 bytes it records 16384000 bytes, from which the library works out the rate.
void Finish(benchmark::State& state, std::size_t n) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}

std::size_t SizeOf(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

// --- MD5 ---

std::string HexOf(const uint8_t* bytes, std::size_t n) {
  // Lower-case digits, high nibble first: 0xA7 gives "a7". The MD5 and hex checks both compare
  // against this spelling, so changing the case here makes them report a disagreement.
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// Hashes the same bytes with both implementations and compares the digests as 32 hex characters.
// An empty result means they agree; otherwise the text becomes the error the benchmarks are
// skipped with. The two sizes are the ones RegisterCodec registers, so a size added there needs
// adding here to be checked as well.
std::string Md5Disagreement() {
  for (const std::size_t n : {std::size_t{64}, std::size_t{16384}}) {
    const std::vector<uint8_t> data = Bytes(n, 11);
    MD5 ours;
    ours.update(data.data(), static_cast<uint32_t>(n));
    uint8_t digest[16];
    OpensslMd5(data.data(), n, digest);
    if (ours.finalize().HexDigest() != HexOf(digest, sizeof digest)) {
      return "our MD5 differs from OpenSSL's at " + std::to_string(n) + " bytes";
    }
  }
  return {};
}

bool Md5Agreed(benchmark::State& state) {
  // Being a function-local static, the comparison runs once, on the first MD5 benchmark to get
  // here, and every later call reuses its answer. It runs before the caller's loop, so it isn't
  // timed.
  static const std::string problem = Md5Disagreement();
  if (problem.empty()) return true;
  state.SkipWithError(problem.c_str());
  return false;
}

void Md5Ours(benchmark::State& state) {
  if (!Md5Agreed(state)) return;
  const std::vector<uint8_t> data = Bytes(SizeOf(state), 11);
  for (auto _ : state) {
    // A new object each iteration, so each hash starts from the initial state and its construction
    // is part of the measured cost. The hex digest text isn't made here.
    MD5 digest;
    digest.update(data.data(), static_cast<uint32_t>(data.size()));
    digest.finalize();
    benchmark::DoNotOptimize(digest);
  }
  Finish(state, data.size());
}

void Md5Openssl(benchmark::State& state) {
  if (!Md5Agreed(state)) return;
  const std::vector<uint8_t> data = Bytes(SizeOf(state), 11);
  uint8_t digest[16];
  for (auto _ : state) {
    OpensslMd5(data.data(), data.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  Finish(state, data.size());
}

void Md5OpensslEvp(benchmark::State& state) {
  if (!Md5Agreed(state)) return;
  const std::vector<uint8_t> data = Bytes(SizeOf(state), 11);
  // Fetching looks the algorithm up by name among the providers; done inside the loop, that cost
  // would weigh heavily on the 64-byte figure. The context is reused too, as EVP_DigestInit_ex
  // resets it for each hash.
  EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    if (EVP_DigestInit_ex(ctx, md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx, data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx, digest, &length) != 1) {
      state.SkipWithError("EVP MD5 failed");
      // Leaves the loop rather than the function, so the context and digest below are still freed.
      break;
    }
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
  Finish(state, data.size());
}

// --- hex ---

std::string LowerHex(const std::vector<uint8_t>& data) { return HexOf(data.data(), data.size()); }

// Checks both directions against text built by HexOf, which uses neither implementation under
// test, so a mistake common to both would still show. Returns an empty string on agreement.
std::string HexDisagreement() {
  for (const std::size_t n : {std::size_t{64}, std::size_t{16384}}) {
    const std::vector<uint8_t> data = Bytes(n, 13);
    const std::string want = LowerHex(data);

    const vandrel::HeapText ours(HexUtils::HexEncode(data.data(), static_cast<uint32_t>(n)));
    // Two characters per byte and one for the terminating zero: 129 for 64 bytes.
    std::vector<char> theirs(2 * n + 1);
    std::size_t length = 0;
    if (!OPENSSL_buf2hexstr_ex(theirs.data(), theirs.size(), &length, data.data(), n, '\0')) {
      return "OPENSSL_buf2hexstr_ex failed";
    }
    std::string theirs_lower(theirs.data());
    // OpenSSL writes upper-case digits and ours are lower-case, so the case is levelled before
    // comparing. The cast to unsigned char matters because tolower is undefined for negative
    // values other than EOF.
    for (char& c : theirs_lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The null test comes first, as comparing a string with a null pointer is undefined.
    if (!ours || want != ours.get() || theirs_lower != want) return "hex encodings differ";

    // The decoder returns a bare pointer with no length, so the comparison below covers exactly
    // the n bytes expected.
    std::unique_ptr<unsigned char, decltype(&std::free)> decoded(HexUtils::HexDecode(want.c_str()),
                                                                 &std::free);
    std::vector<uint8_t> back(n);
    if (!OPENSSL_hexstr2buf_ex(back.data(), n, &length, want.c_str(), '\0') || length != n) {
      return "OPENSSL_hexstr2buf_ex failed";
    }
    if (!decoded || std::memcmp(decoded.get(), data.data(), n) != 0 || back != data) {
      return "hex decodings differ";
    }
  }
  return {};
}

bool HexAgreed(benchmark::State& state) {
  static const std::string problem = HexDisagreement();
  if (problem.empty()) return true;
  state.SkipWithError(problem.c_str());
  return false;
}

void HexEncodeOurs(benchmark::State& state) {
  if (!HexAgreed(state)) return;
  const std::vector<uint8_t> data = Bytes(SizeOf(state), 13);
  for (auto _ : state) {
    char* text = HexUtils::HexEncode(data.data(), static_cast<uint32_t>(data.size()));
    benchmark::DoNotOptimize(text);
    // The result is the caller's to free, so this row also pays for an allocation and a release
    // per call, which the core and OpenSSL rows don't.
    std::free(text);
  }
  Finish(state, data.size());
}

void HexEncodeOursCore(benchmark::State& state) {
  if (!HexAgreed(state)) return;
  const std::vector<uint8_t> data = Bytes(SizeOf(state), 13);
  // No room for a terminator: the core may write just two characters per byte, 128 for 64 bytes.
  std::vector<char> text(2 * data.size());
  for (auto _ : state) {
    vandrel::HexEncodeTo(data.data(), data.size(), text.data());
    benchmark::DoNotOptimize(text.data());
    // Makes the compiler treat the buffer's contents as read, so the writes can't be dropped as
    // dead stores.
    benchmark::ClobberMemory();
  }
  Finish(state, data.size());
}

void HexEncodeOpenssl(benchmark::State& state) {
  if (!HexAgreed(state)) return;
  const std::vector<uint8_t> data = Bytes(SizeOf(state), 13);
  std::vector<char> text(2 * data.size() + 1);
  std::size_t length = 0;
  for (auto _ : state) {
    // The result isn't tested in the loop; HexAgreed has already made this call successfully on
    // the same data at both registered sizes.
    OPENSSL_buf2hexstr_ex(text.data(), text.size(), &length, data.data(), data.size(), '\0');
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  Finish(state, data.size());
}

void HexDecodeOurs(benchmark::State& state) {
  if (!HexAgreed(state)) return;
  const std::vector<uint8_t> data = Bytes(SizeOf(state), 13);
  const std::string text = LowerHex(data);
  for (auto _ : state) {
    unsigned char* bytes = HexUtils::HexDecode(text.c_str());
    benchmark::DoNotOptimize(bytes);
    std::free(bytes);
  }
  Finish(state, data.size());
}

void HexDecodeOursCore(benchmark::State& state) {
  if (!HexAgreed(state)) return;
  const std::vector<uint8_t> data = Bytes(SizeOf(state), 13);
  const std::string text = LowerHex(data);
  std::vector<uint8_t> bytes(data.size());
  for (auto _ : state) {
    // The count is in decoded bytes, not characters: 64 for a text of 128.
    benchmark::DoNotOptimize(vandrel::HexDecodeTo(text.data(), data.size(), bytes.data()));
    benchmark::ClobberMemory();
  }
  Finish(state, data.size());
}

void HexDecodeOpenssl(benchmark::State& state) {
  if (!HexAgreed(state)) return;
  const std::vector<uint8_t> data = Bytes(SizeOf(state), 13);
  const std::string text = LowerHex(data);
  std::vector<uint8_t> bytes(data.size());
  std::size_t length = 0;
  for (auto _ : state) {
    OPENSSL_hexstr2buf_ex(bytes.data(), bytes.size(), &length, text.c_str(), '\0');
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  Finish(state, data.size());
}

}  // namespace

// Each benchmark is named group/impl, and the pairs and goals spell the same group and impl
// separately, so a rename has to be made in both places.
void RegisterCodec() {
  benchmark::RegisterBenchmark("md5/ours", Md5Ours)->Arg(64)->Arg(16384);
  benchmark::RegisterBenchmark("md5/openssl", Md5Openssl)->Arg(64)->Arg(16384);
  benchmark::RegisterBenchmark("md5/openssl_evp", Md5OpensslEvp)->Arg(64)->Arg(16384);
  AddPair({"md5", "ours", "openssl"});
  AddPair({"md5", "ours", "openssl_evp"});
  AddGoal({{"md5", "ours", "openssl"}, 16384, 0.9});

  benchmark::RegisterBenchmark("hex_encode/ours", HexEncodeOurs)->Arg(64)->Arg(16384);
  benchmark::RegisterBenchmark("hex_encode/ours_core", HexEncodeOursCore)->Arg(64)->Arg(16384);
  benchmark::RegisterBenchmark("hex_encode/openssl", HexEncodeOpenssl)->Arg(64)->Arg(16384);
  benchmark::RegisterBenchmark("hex_decode/ours", HexDecodeOurs)->Arg(64)->Arg(16384);
  benchmark::RegisterBenchmark("hex_decode/ours_core", HexDecodeOursCore)->Arg(64)->Arg(16384);
  benchmark::RegisterBenchmark("hex_decode/openssl", HexDecodeOpenssl)->Arg(64)->Arg(16384);
  for (const char* group : {"hex_encode", "hex_decode"}) {
    AddPair({group, "ours", "openssl"});
    AddPair({group, "ours_core", "openssl"});
    AddGoal({{group, "ours", "openssl"}, 16384, 3.0});
  }
}

}  // namespace bench
