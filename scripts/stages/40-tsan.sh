#!/usr/bin/env bash
# The C++ suites built with ThreadSanitizer (clang; preset tsan), the native
# stress suite among them at a bounded heavy size: sixteen threads on the AES
# module state, the payload cipher and the common map. Any report fails its
# test.
#   VANDREL_TSAN_ITERATIONS  rounds per thread of the heavy stress run
#                            (default: VANDREL_STRESS_HEAVY_ITERATIONS's, 20000)
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

stage_tree tsan
# Unset, the tree takes the default of tests/stress/CMakeLists.txt again,
# not a size an earlier run left in its cache.
if [[ -n "${VANDREL_TSAN_ITERATIONS:-}" ]]; then
  stage_build "-DVANDREL_STRESS_HEAVY_ITERATIONS=$VANDREL_TSAN_ITERATIONS"
else
  stage_build -UVANDREL_STRESS_HEAVY_ITERATIONS
fi
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:exitcode=66 stage_test --timeout 1800 -L unit

reports=$(stage_count 'WARNING: ThreadSanitizer|ERROR: ThreadSanitizer')
calls=$({ grep -E -o "stress: [0-9]+ calls" "$stage_log" || true; } | awk '{s += $2} END {print s + 0}')
figure "TSan reports: $reports"
figure "native calls held under TSan: $calls (16 threads; AES block functions, payload cipher, common map)"
stage_finish tsan "$reports" reports
