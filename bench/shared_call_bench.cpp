// The exported 64-byte CBC call as an app makes it: through libvandrel.so,
// whose thread-locals are a shared object's (ELF TLS through the dynamic
// loader's look-up, or emulated ones with VANDREL_BENCH_EMULATED_TLS), not
// the cheaper ones of an executable that vandrel_bench links statically.
//
//   shared_cbc_encrypt/64   AES_CBC_encrypt_buffer with key and iv on every
//                           call; the same key each time, so the thread
//                           keeps its schedule
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "crypto/aes.h"

namespace {

void SharedCbcEncrypt(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> in(n, 7), out(n);
  const std::vector<uint8_t> key(16, 100), iv(16, 101);
  for (auto _ : state) {
    AES_CBC_encrypt_buffer(out.data(), in.data(), n, key.data(), iv.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}

BENCHMARK(SharedCbcEncrypt)->Name("shared_cbc_encrypt")->Arg(64);

}  // namespace

BENCHMARK_MAIN();
