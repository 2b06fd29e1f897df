#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang, ASan + UBSan) and runs
# each for a while, as many at once as there are cores.
#   scripts/fuzz.sh [SECONDS [TARGET...]]   default: 300 seconds, every target
# Seeds come from fuzz/corpus/<target>/, or fuzz/corpus/json/ for the targets
# that read JSON text (read only; fuzz/CMakeLists.txt names the folder of
# each in <build>/fuzz/<target>.seeds); what the fuzzer learns
# is kept in the build tree's corpus/<target>/ for the next run. A crash
# stops with the input saved as <build>/artifacts/<target>-crash-*: turn it
# into a regression case (a unit test, or a file in fuzz/corpus/<target>/)
# before fixing it. Appends "fuzz executions <target>: N" to $VANDREL_FIGURES
# when that is set.
#   VANDREL_FUZZ_BUILD  the build tree (default: the stages' build-fuzz,
#                       which VANDREL_BUILD_PREFIX moves)
set -euo pipefail
source "$(dirname "$0")/stages/stage-lib.bash"

seconds=${1:-300}
shift || true
stage_tree fuzz "${VANDREL_FUZZ_BUILD:-}"
stage_build
dir=$stage_dir
jobs=$stage_jobs

if (($# > 0)); then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi

mkdir -p "$dir/artifacts" "$dir/logs"

run_target() {
  local name=$1 seconds=$2 dir=$3
  local work="$dir/corpus/$name"
  mkdir -p "$work"
  local status=0
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
    "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" \
      "$work" "$(cat "$dir/fuzz/$name.seeds")" > "$dir/logs/$name.log" 2>&1 || status=$?
  echo "$status" > "$dir/logs/$name.status"
  echo "fuzz: $name finished with status $status"
}
export -f run_target

printf '%s\n' "${targets[@]}" | xargs -I{} -P "$jobs" bash -c 'run_target "$@"' _ {} "$seconds" "$dir"

failed=()
for name in "${targets[@]}"; do
  runs=$(grep -E -o 'stat::number_of_executed_units: [0-9]+' "$dir/logs/$name.log" | grep -E -o '[0-9]+$' || echo 0)
  figure "fuzz executions $name: $runs (${seconds} s)"
  if [[ "$(cat "$dir/logs/$name.status")" != 0 ]]; then
    failed+=("$name")
    echo "=== fuzz_$name failed; the end of its log:"
    tail -n 60 "$dir/logs/$name.log"
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzz: findings in ${failed[*]}; inputs are in $dir/artifacts/" >&2
  ls -l "$dir/artifacts/" >&2
  exit 1
fi
