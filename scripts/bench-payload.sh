#!/usr/bin/env bash
# The payload tool's benchmark: vandrel-payload open --lines over a capture
# of sealed 4 KiB requests, on one core and on four, against
# AesUtils::Decrypt called in a loop over the same lines already in memory
# (bench/payload_capture.cpp). Goals (docs/benchmarks.md): one core at least
# half the loop's throughput, four cores at least 3x one core. More rows
# show what the machine allows: the loop on four threads (how far the
# library's own work scales), the least that reading the file costs
# (read() and Decrypt per line, no checks, no output, one core), and
# Decrypt of one line over and over on one core and on four (how far the
# cores themselves scale, nothing read from memory).
#
# The page cache holds a file as its writer left it: this capture, written
# by stdio 4 KiB at a time, sits in 4 KiB pages, which the kernel copies out
# at less than half the rate of the larger pieces that reading a file from
# disk leaves. The goals are taken on the capture as a file read from disk
# (flushed, dropped from the cache and read back once); a few rounds before
# that give the one-core figures as written.
#
#   scripts/bench-payload.sh [--quick]
#
# --quick: 10,000 lines and two rounds, a smoke run; figures for the docs come
# from a full run (100,000 lines, seven rounds). Each round runs the loop and
# right after it the tool on one core, then the loop on four threads and the
# tool on four cores, so that a busy spell of a shared machine falls on both
# sides of a ratio; the summary takes the median of each round's ratios, and
# gives their range.
# Environment: VANDREL_BENCH_PAYLOAD_BUILD (build folder, default
# build-bench-payload, the tree of preset bench-payload), VANDREL_BENCH_ONE_CPU and VANDREL_BENCH_FOUR_CPUS
# (taskset CPU lists; default the first one and the first four CPUs this
# process may use). The capture (822 MB for the full run) is made in the build
# folder and removed at the end. The summary goes to
# <build>/bench-results/payload.md and is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

lines=100000
rounds=7
written_rounds=3
case "${1:-}" in
  "") ;;
  --quick) lines=10000 rounds=2 written_rounds=1 ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
size=4096

scripts/install-deps.sh bench

# The tree of configure preset bench-payload (CMakePresets.json), or another folder.
build=${VANDREL_BENCH_PAYLOAD_BUILD:-build-bench-payload}
cmake --preset bench-payload -B "$build" >/dev/null
cmake --build "$build" --target vandrel-payload payload_capture

tool=$build/bin/vandrel-payload
capture_tool=$build/bench/payload_capture
results=$build/bench-results
work=$(mktemp -d "$PWD/$build/payload-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$results"

mapfile -t cpus < <(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) for (i = $1; i <= $2; i++) print i; else print $1 }')
if ((${#cpus[@]} < 4)) && [[ -z ${VANDREL_BENCH_FOUR_CPUS:-} ]]; then
  echo "bench-payload: needs four CPUs, this process may use ${#cpus[@]}" >&2
  exit 1
fi
one_cpu=${VANDREL_BENCH_ONE_CPU:-${cpus[0]}}
four_cpus=${VANDREL_BENCH_FOUR_CPUS:-${cpus[0]},${cpus[1]},${cpus[2]},${cpus[3]}}

umask 077
printf 'k3j9x0m2p8q1w7e5\n' > "$work/key.txt"
echo "=== making a capture of $lines sealed requests of $size bytes"
"$capture_tool" make "$work/key.txt" "$lines" "$size" > "$work/capture.txt"
# The figures count only if the tool opens every line to its request.
"$capture_tool" requests "$lines" "$size" | md5sum > "$work/requests.md5"
"$tool" open --lines --quiet --key-file "$work/key.txt" "$work/capture.txt" | md5sum > "$work/opened.md5"
if ! cmp -s "$work/requests.md5" "$work/opened.md5"; then
  echo "bench-payload: the tool does not open the capture to its requests" >&2
  exit 1
fi

# tool_rate CPUS JOBS: lines per second of one run. The shell that starts
# the tool is pinned first, so the time is the tool's alone, its own start
# and end included: no taskset, date or time process inside it, which on
# this kind of machine cost a few milliseconds, several percent of a
# four-core run.
tool_rate() {
  (
    taskset -pc "$1" "$BASHPID" > /dev/null
    start=$EPOCHREALTIME
    "$tool" open --lines --quiet --jobs "$2" --key-file "$work/key.txt" "$work/capture.txt" > /dev/null
    end=$EPOCHREALTIME
    # Microseconds; the locale may write the point as a comma.
    echo $((lines * 1000000 / (${end//[.,]/} - ${start//[.,]/})))
  )
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
for name in loop loop4 stream one four cached cached4 one_ratio four_ratio loop4_ratio stream_ratio cached_ratio \
    share rss written_one_ratio; do
  : > "$work/$name"
done

# One core on the capture as its writer left it in the page cache.
for ((round = 1; round <= written_rounds; round++)); do
  loop=$(taskset -c "$one_cpu" "$capture_tool" decrypt "$work/key.txt" "$work/capture.txt" 3 | cut -d' ' -f1)
  one=$(tool_rate "$one_cpu" 1)
  echo "as written, round $round: AesUtils::Decrypt loop $loop lines/s, tool on 1 core $one ($(ratio "$one" "$loop"))"
  ratio "$one" "$loop" >> "$work/written_one_ratio"; echo >> "$work/written_one_ratio"
done

# The capture as a file read from disk: flushed, dropped from the page
# cache (dd's nocache) and read back whole.
sync "$work/capture.txt"
dd if="$work/capture.txt" iflag=nocache count=0 status=none
cat "$work/capture.txt" > /dev/null
for ((round = 1; round <= rounds; round++)); do
  loop=$(taskset -c "$one_cpu" "$capture_tool" decrypt "$work/key.txt" "$work/capture.txt" 3 | cut -d' ' -f1)
  one=$(tool_rate "$one_cpu" 1)
  stream=$(taskset -c "$one_cpu" "$capture_tool" stream "$work/key.txt" "$work/capture.txt" 3 | cut -d' ' -f1)
  loop4=$(taskset -c "$four_cpus" "$capture_tool" decrypt "$work/key.txt" "$work/capture.txt" 3 4 | cut -d' ' -f1)
  four=$(tool_rate "$four_cpus" 4)
  cached=$(taskset -c "$one_cpu" "$capture_tool" cached "$work/key.txt" "$work/capture.txt" 3 | cut -d' ' -f1)
  cached4=$(taskset -c "$four_cpus" "$capture_tool" cached "$work/key.txt" "$work/capture.txt" 3 4 | cut -d' ' -f1)
  echo "round $round: AesUtils::Decrypt loop $loop lines/s, tool on 1 core $one ($(ratio "$one" "$loop")," \
       "read() and Decrypt $stream); loop on 4 threads $loop4, tool on 4 cores $four ($(ratio "$four" "$one") x 1 core);" \
       "in cache $cached, on 4 threads $cached4 ($(ratio "$cached4" "$cached") x)"
  for name in loop loop4 stream one four cached cached4; do echo "${!name}" >> "$work/$name"; done
  ratio "$stream" "$loop" >> "$work/stream_ratio"; echo >> "$work/stream_ratio"
  ratio "$one" "$loop" >> "$work/one_ratio"; echo >> "$work/one_ratio"
  ratio "$four" "$one" >> "$work/four_ratio"; echo >> "$work/four_ratio"
  ratio "$loop4" "$loop" >> "$work/loop4_ratio"; echo >> "$work/loop4_ratio"
  ratio "$cached4" "$cached" >> "$work/cached_ratio"; echo >> "$work/cached_ratio"
  # The tool's four-core scaling as a share of the cores' own in the round.
  ratio "$(ratio "$four" "$one")" "$(ratio "$cached4" "$cached")" >> "$work/share"; echo >> "$work/share"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Peak resident memory, from runs of their own: GNU time is a process more
# inside the timed runs.
if [[ -x /usr/bin/time ]]; then
  for jobs in 1 4; do
    /usr/bin/time -f %M -o "$work/rss.txt" "$tool" open --lines --quiet --jobs "$jobs" --key-file "$work/key.txt" \
      "$work/capture.txt" > /dev/null
    tail -n1 "$work/rss.txt" >> "$work/rss"
  done
fi

for name in loop loop4 stream one four cached cached4 one_ratio four_ratio loop4_ratio stream_ratio cached_ratio \
    share written_one_ratio; do
  printf -v "$name" '%s' "$(median < "$work/$name")"
done
range() { sort -n "$work/$1" | sed -n '1p;$p' | paste -sd' ' | awk '{ print $1 " to " $2 }'; }
rss=$(sort -n "$work/rss" | tail -n1)
verdict() { awk -v r="$1" -v goal="$2" 'BEGIN { print (r >= goal ? "met" : "missed") }'; }
{
  echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc) logical CPUs;" \
       "Linux $(uname -r); $(c++ --version | head -n1)"
  echo "Load average: $load_before at the start, $load_after at the end"
  echo "Capture: $lines sealed requests of $size bytes ($(($(wc -c < "$work/capture.txt") / 1000000)) MB)," \
       "$rounds rounds, medians; one core = CPU $one_cpu, four = CPUs $four_cpus;" \
       "the capture as a file read from disk"
  echo
  echo "| run | lines/s | ratio (range over the rounds) | goal |"
  echo "|---|---:|---|---|"
  echo "| AesUtils::Decrypt in a loop, lines in memory, 1 core | $loop | | |"
  echo "| read() and Decrypt per line, no checks, no output, 1 core | $stream | $stream_ratio of the loop ($(range stream_ratio)) | (the least a tool that reads the file does) |"
  echo "| open --lines --jobs 1, 1 core | $one | $one_ratio of the loop ($(range one_ratio)) | >= 0.50: $(verdict "$one_ratio" 0.5) |"
  echo "| the loop on 4 threads, 4 cores | $loop4 | $loop4_ratio x the loop ($(range loop4_ratio)) | (the library's work alone, lines read from memory) |"
  echo "| open --lines --jobs 4, 4 cores | $four | $four_ratio x 1 core ($(range four_ratio)) | >= 3.00: $(verdict "$four_ratio" 3) |"
  echo "| Decrypt of one line over and over, in cache, 1 core | $cached | | |"
  echo "| the same on 4 threads, 4 cores | $cached4 | $cached_ratio x 1 core ($(range cached_ratio)) | (the cores' own scaling) |"
  echo
  echo "The tool's four-core scaling over the cores' own in the same round: $share ($(range share))"
  echo
  echo "The capture as written, still in the page cache from its writes (4 KiB pages): open --lines --jobs 1" \
       "reached $written_one_ratio of the loop ($(range written_one_ratio), rounds: $written_rounds)"
  [[ -n $rss ]] && echo && echo "Peak resident memory of the tool: $((rss / 1024)) MiB"
} > "$results/payload.md"
echo
cat "$results/payload.md"
