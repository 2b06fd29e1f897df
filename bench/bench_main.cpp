// vandrel_bench: our AES-128, MD5 and hex code side by side with OpenSSL's
// libcrypto on the same inputs, and the C++ pieces of sealing a request.
//
//   vandrel_bench [--summary_out=FILE] [Google Benchmark flags]
//
// After the usual table it prints a summary of each pair (ours and the
// reference, both in MB/s, and the ratio) and the goals met or missed; with
// --summary_out the summary also goes to FILE. Run it a second time with
// OPENSSL_ia32cap="~0x200000200000000" and VANDREL_AES_BACKEND=portable in
// the environment for the AES figures without AES-NI on either side
// (scripts/bench.sh does both).
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/opensslv.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "crypto/aes_core.h"
#include "summary.h"

namespace bench {

const RunMode& Mode() {
  static const RunMode mode = [] {
    RunMode m;
    const char* cap = std::getenv("OPENSSL_ia32cap");
    m.openssl_aesni_masked = cap != nullptr && *cap != '\0';
    m.backend = vandrel::aes::ActiveBackendName();
    return m;
  }();
  return mode;
}

std::vector<uint8_t> Bytes(std::size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed * 2654435761u + 1u;  // xorshift32; never zero
  for (uint8_t& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

}  // namespace bench

int main(int argc, char** argv) {
  std::string summary_path;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    static constexpr char kSummaryFlag[] = "--summary_out=";
    if (std::strncmp(argv[i], kSummaryFlag, sizeof kSummaryFlag - 1) == 0) {
      summary_path = argv[i] + sizeof kSummaryFlag - 1;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  const bench::RunMode& mode = bench::Mode();
  std::ostringstream heading;
  heading << "Summary: ours with AES back end \"" << mode.backend << "\", "
          << OpenSSL_version(OPENSSL_VERSION)
          << (mode.openssl_aesni_masked ? " with AES-NI masked (OPENSSL_ia32cap)" : "")
          << "; throughput in MB/s (10^6 bytes per second), median of the repetitions";
  std::cout << heading.str() << "\n";
  if (mode.openssl_aesni_masked && mode.backend != "portable" && mode.backend != "vperm") {
    std::cerr << "warning: OpenSSL's AES-NI is masked but our back end is \"" << mode.backend
              << "\"; set VANDREL_AES_BACKEND=vperm or portable as well\n";
  }

  bench::RegisterAes();
  if (!mode.openssl_aesni_masked) {
    bench::RegisterCodec();
    bench::RegisterPayload();
  }

  bench::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int missed = reporter.PrintSummary(std::cout, heading.str());
  if (!summary_path.empty()) {
    std::ofstream file(summary_path);
    reporter.PrintSummary(file, heading.str());
  }
  benchmark::Shutdown();
  // Missed goals are reported, not failed: a benchmark is no test.
  (void)missed;
  return 0;
}
