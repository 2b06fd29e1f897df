#!/usr/bin/env bash
# Builds the benchmark suite (Release) and runs both benchmarks:
#   1. vandrel_bench: our AES-128, MD5 and hex code side by side with
#      OpenSSL's libcrypto, plus the C++ steps of sealing a request;
#   2. vandrel_bench again, AES only, with OpenSSL's AES-NI masked
#      (OPENSSL_ia32cap, read when libcrypto loads, hence a process of its
#      own) against our portable back end (VANDREL_AES_BACKEND=portable);
#   3. JobBench: invokeJob and parseJob through JNI against the pure-Java
#      path (org.json, javax.crypto, hex) in the same JVM.
#
#   scripts/bench.sh [--quick]
#
# --quick: one short repetition each, for a smoke run; figures for the docs
# come from a full run. Environment: VANDREL_BENCH_BUILD (build folder,
# default build-bench, the tree of preset bench), VANDREL_BENCH_CPUS (a CPU list for taskset, e.g. 2,
# to pin every run). The summaries and the machine's description are left in
# <build>/bench-results/ and printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

scripts/install-deps.sh bench

# The tree of configure preset bench (CMakePresets.json), or another folder.
build=${VANDREL_BENCH_BUILD:-build-bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target vandrel_bench vandrel_job_bench

results="$build/bench-results"
mkdir -p "$results"
pin=()
if [[ -n "${VANDREL_BENCH_CPUS:-}" ]]; then
  pin=(taskset -c "$VANDREL_BENCH_CPUS")
fi

if ((quick)); then
  gbench=(--benchmark_min_time=0.02)
  jobbench=(--quick)
else
  # Repetitions in random order, so that a slow spell of a shared machine
  # falls on ours and OpenSSL's rows alike; the summary takes the medians.
  gbench=(--benchmark_min_time=0.1 --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
          --benchmark_report_aggregates_only=true)
  jobbench=()
fi

{
  echo "CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -n1)," \
       "$(nproc) logical CPUs ($(lscpu | sed -n 's/^Core(s) per socket: *//p' | head -n1) cores per socket)"
  echo "OS: $(. /etc/os-release && echo "$PRETTY_NAME"), Linux $(uname -r)"
  echo "C++: $(c++ --version | head -n1)"
  echo "Java: $(java -version 2>&1 | head -n1)"
  echo "OpenSSL: $(openssl version)"
  arch=$(dpkg --print-architecture)
  echo "jsoncpp: $(dpkg-query -W -f='${Version}' "libjsoncpp-dev:$arch" 2>/dev/null)," \
       "Google Benchmark: $(dpkg-query -W -f='${Version}' "libbenchmark-dev:$arch" 2>/dev/null)"
  echo "Build: Release (-O3), $(grep -m1 '^CMAKE_CXX_COMPILER:' "$build/CMakeCache.txt" | cut -d= -f2)"
  # A shared machine's other work shows in every figure: say how busy it was.
  echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
} > "$results/machine.txt"

[[ -t 1 ]] || gbench+=(--benchmark_color=false)

bench="$build/bench/vandrel_bench"
echo "=== vandrel_bench: ours and OpenSSL"
"${pin[@]}" "$bench" "${gbench[@]}" --summary_out="$results/crypto.md"

# Without AES instructions a device runs one of our constant-time back ends:
# vperm (byte shuffles: SSSE3, NEON), chosen where it can run, or portable
# (bitsliced, plain C++). Each against OpenSSL with its AES-NI masked.
for backend in vperm portable; do
  echo "=== vandrel_bench: AES without AES-NI (OpenSSL masked, our $backend back end)"
  OPENSSL_ia32cap="~0x200000200000000" VANDREL_AES_BACKEND=$backend \
    "${pin[@]}" "$bench" "${gbench[@]}" --benchmark_filter='^aes_' \
    --summary_out="$results/crypto-noaesni-$backend.md"
done

echo "=== JobBench: job natives and the pure-Java path"
mapfile -t java_command < "$build/bench/job_bench.args"
"${pin[@]}" "${java_command[@]}" "${jobbench[@]}" --summary_out="$results/jobs.md"

echo
echo "=== machine"
cat "$results/machine.txt"
for part in crypto crypto-noaesni-vperm crypto-noaesni-portable jobs; do
  echo
  echo "=== $part"
  cat "$results/$part.md"
done
echo
echo "=== load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
