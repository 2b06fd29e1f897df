// Shared pieces of the benchmark files: the run's mode, deterministic
// inputs and the registration entry points each file provides.
#ifndef VANDREL_BENCH_SUPPORT_H
#define VANDREL_BENCH_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct RunMode {
  // OPENSSL_ia32cap is set: libcrypto read it when it was loaded, so its
  // AES-NI code is masked for this whole process. The AES benchmarks then
  // compare our portable back end with OpenSSL's non-AES-NI code, and the
  // others are left out (they don't depend on it).
  bool openssl_aesni_masked = false;
  // Our AES back end in this process ("aesni", "armv8" or "portable").
  std::string backend;
};

const RunMode& Mode();

// `size` bytes of a fixed pseudo-random sequence: the same inputs for every
// implementation and every run.
std::vector<uint8_t> Bytes(std::size_t size, uint32_t seed);

// Each registers its benchmarks and summary pairs for the run's mode.
void RegisterAes();
void RegisterCodec();
void RegisterPayload();

}  // namespace bench

#endif  // VANDREL_BENCH_SUPPORT_H
