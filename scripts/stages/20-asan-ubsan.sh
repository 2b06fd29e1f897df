#!/usr/bin/env bash
# The C++ suites (GoogleTest, label "unit"; the heavy ones excluded) built
# with AddressSanitizer and UndefinedBehaviorSanitizer (preset asan). Any
# report fails its test: the tree is built with -fno-sanitize-recover=all
# and LeakSanitizer is on.
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

stage_tree asan
stage_build
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  stage_test -L unit -LE heavy

reports=$(stage_count 'ERROR: (AddressSanitizer|LeakSanitizer)|Sanitizer: CHECK failed|runtime error:')
figure "ASan/UBSan reports: $reports ($(stage_tests_run) C++ test binaries)"
stage_finish asan-ubsan "$reports" reports
