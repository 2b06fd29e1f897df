#!/usr/bin/env bash
# The C++ suites built with ThreadSanitizer (clang), the native stress suite
# among them at a bounded heavy size: sixteen threads on the AES module
# state, the payload cipher and the common map. Any report fails its test.
#   VANDREL_TSAN_ITERATIONS  rounds per thread of the heavy stress run (default 20000)
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

dir=$(stage_build_dir tsan)
iterations=${VANDREL_TSAN_ITERATIONS:-20000}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVANDREL_SANITIZE=thread -DVANDREL_JVM_TESTS=OFF -DVANDREL_BUILD_TOOLS=OFF \
  -DVANDREL_STRESS_HEAVY_ITERATIONS="$iterations" > "$dir.configure.log" 2>&1 ||
  { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$stage_jobs"

status=0
(cd "$dir" &&
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:exitcode=66 \
  ctest -j "$stage_jobs" --output-on-failure --timeout 1800 -L unit) || status=$?

log="$dir/Testing/Temporary/LastTest.log"
reports=$(count_matches 'WARNING: ThreadSanitizer|ERROR: ThreadSanitizer' "$log")
calls=$(grep -E -o "stress: [0-9]+ calls" "$log" | awk '{s += $2} END {print s + 0}')
figure "TSan reports: $reports"
figure "native calls held under TSan: ${calls:-0} (16 threads; AES block functions, payload cipher, common map)"
stage_done tsan
if ((status != 0 || reports != 0)); then
  echo "tsan: failed (ctest status $status, $reports reports)" >&2
  exit 1
fi
