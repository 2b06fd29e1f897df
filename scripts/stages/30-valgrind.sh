#!/usr/bin/env bash
# The C++ suites (label "unit"; the heavy ones excluded) of the main tree
# under valgrind's memcheck, through ctest -T memcheck (the options are in
# cmake/VandrelMemcheck.cmake): no invalid access, no use of undefined
# values, no definite or indirect leak. The stress suite runs at a small
# size here.
#   VANDREL_VALGRIND_STRESS_ITERATIONS  its rounds per thread (default 100)
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

stage_tree ci
stage_build

checks="$stage_dir/Testing/Temporary"
rm -f "$checks"/MemoryChecker.*.log "$checks"/LastDynamicAnalysis_*.log "$checks"/LastTestsFailed_*.log
VANDREL_STRESS_ITERATIONS="${VANDREL_VALGRIND_STRESS_ITERATIONS:-100}" \
  stage_test -T memcheck --timeout 1200 -L unit -LE heavy
stage_log=$(echo "$checks"/LastDynamicAnalysis_*.log)

# memcheck's own log of each test, MemoryChecker.<test number>.log: the
# count of errors, and the whole log of every test that failed.
errors=0
for check in "$checks"/MemoryChecker.*.log; do
  [[ -f "$check" ]] || continue
  summary=$(grep -E -o 'ERROR SUMMARY: [0-9]+' "$check" | tail -1 | grep -E -o '[0-9]+' || echo 0)
  errors=$((errors + summary))
done
for failed in "$checks"/LastTestsFailed_*.log; do
  [[ -f "$failed" ]] || continue
  while IFS=: read -r number name; do
    echo "=== $name: valgrind log"
    cat "$checks/MemoryChecker.$number.log" || true
  done < "$failed"
done

tests=$(stage_tests_run)
if ((tests == 0)); then
  echo "valgrind: no C++ test found in $stage_dir" >&2
  exit 1
fi
figure "valgrind errors: $errors ($tests C++ test binaries, leak check definite+indirect)"
stage_finish valgrind "$errors" errors
