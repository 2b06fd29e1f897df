#!/usr/bin/env bash
# Instructions per call of the job natives' C++ steps on 64-bit ARM, where
# no machine here can time them: vandrel_insn_probe (bench/insn_probe.cpp)
# run under qemu-aarch64 with one instruction per translated block and every
# executed block logged (-singlestep -d exec,nochain), so that the log's
# lines count the instructions. A run of CALLS + 10 calls less a run of CALLS
# calls, over ten, is one call (start-up and the first call's warm-up fall
# out).
#
#   scripts/insn-count.sh [BUILD_DIR]   (default build-arm64-probe)
#
# Configures BUILD_DIR with preset linux-arm64 (Release, benchmarks on,
# tests and tools off), builds the probe and prints one line per request,
# step and size: "order|ascii STEP BYTES instructions".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-arm64-probe}
cmake -S "$root" --preset linux-arm64 -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DVANDREL_BUILD_BENCH=ON -DVANDREL_BUILD_TESTS=OFF -DVANDREL_BUILD_TOOLS=OFF > "$build.configure.log"
cmake --build "$build" -j "${VANDREL_JOBS:-$(nproc)}" --target vandrel_insn_probe > /dev/null
probe="$build/bench/vandrel_insn_probe"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() {  # instructions of one run: count STEP BYTES CALLS
  local fifo="$work/log"
  rm -f "$fifo"
  mkfifo "$fifo"
  grep -c '^Trace' "$fifo" > "$work/count" &
  qemu-aarch64 -L /usr/aarch64-linux-gnu -singlestep -d exec,nochain -D "$fifo" "$probe" "$@" > /dev/null
  wait
  cat "$work/count"
}

for kind in order ascii; do
  for size in 256 4096 65536; do
    for step in invoke road text open; do
      one=$(count "$step" "$size" 1 "$kind")
      eleven=$(count "$step" "$size" 11 "$kind")
      echo "$kind $step $size $(( (eleven - one) / 10 ))"
    done
  done
done
