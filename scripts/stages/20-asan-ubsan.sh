#!/usr/bin/env bash
# The C++ suites (GoogleTest, label "unit"; the heavy ones excluded) built
# with AddressSanitizer and UndefinedBehaviorSanitizer. Any report fails its
# test: the tree is built with -fno-sanitize-recover=all and LeakSanitizer
# is on.
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

dir=$(stage_build_dir asan)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_WERROR=ON \
  -DVANDREL_SANITIZE=address,undefined -DVANDREL_JVM_TESTS=OFF > "$dir.configure.log" 2>&1 ||
  { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$stage_jobs"

status=0
(cd "$dir" &&
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -j "$stage_jobs" --output-on-failure --timeout 900 -L unit -LE heavy) || status=$?

log="$dir/Testing/Temporary/LastTest.log"
reports=$(count_matches 'ERROR: (AddressSanitizer|LeakSanitizer)|Sanitizer: CHECK failed|runtime error:' "$log")
tests=$(count_matches '^[0-9]+/[0-9]+ Testing:' "$log")
figure "ASan/UBSan reports: $reports ($tests C++ test binaries)"
stage_done asan-ubsan
if ((status != 0 || reports != 0)); then
  echo "asan-ubsan: failed (ctest status $status, $reports reports)" >&2
  exit 1
fi
